/*
 * Checks how many threads a given amount of work gets, and how that amount is added up from
 * outline points and layers. The first test changes the OpenMP thread limit and puts it back at
 * its end.
 */
#include "parallelWork.h"

#include <gtest/gtest.h>
#include <omp.h>

#include "sliceDataStorage.h"
#include "tests/LoopsOnEveryThread.h"
#include "tests/PlanningFixture.h"

namespace lamira
{

class ParallelWorkTest : public PlanningFixture
{
};

TEST_F(ParallelWorkTest, ThreadsGrowWithTheWorkUpToTheLimit)
{
    const int previous = omp_get_max_threads();
    omp_set_num_threads(8);
    struct Case
    {
        uint64_t work;
        int threads;
    };
    // Work is divided by 4096, rounded down and kept within 1 to 8: 3 * 4096 + 4095 still gives 3.
    const Case cases[] = {
        {0, 1}, {1, 1}, {4095, 1}, {4096, 1}, {3 * 4096 + 4095, 3}, {8 * 4096, 8}, {1000000000, 8},
    };
    for (const Case& test_case : cases)
    {
        EXPECT_EQ(ParallelWork::threadCount(test_case.work), test_case.threads) << test_case.work;
    }
    {
        // While this object lives, one unit of work per thread is enough; the inner block ends its
        // life before the next check.
        const LoopsOnEveryThread every_thread;
        EXPECT_EQ(ParallelWork::threadCount(0), 1);
        EXPECT_EQ(ParallelWork::threadCount(5), 5);
        EXPECT_EQ(ParallelWork::threadCount(9), 8);
    }
    EXPECT_EQ(ParallelWork::threadCount(5), 1) << "the minimum is restored";
    omp_set_num_threads(1);
    EXPECT_EQ(ParallelWork::threadCount(1000000000), 1);
    // The limit outlives the test, so later tests would otherwise stay at one thread.
    omp_set_num_threads(previous);
}

TEST_F(ParallelWorkTest, OutlineWorkCountsPointsAndLayersOfEveryMesh)
{
    setUpJob(1, 2, 3);
    Polygons square;
    square.add(ClipperLib::Path{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    Polygons square_with_hole = square;
    square_with_hole.add(ClipperLib::Path{{200, 200}, {200, 800}, {800, 800}});
    storage->meshes[0].layers[0].parts.emplace_back().outline.add(square);
    storage->meshes[0].layers[2].parts.emplace_back().outline.add(square_with_hole);
    storage->meshes[0].layers[2].parts.emplace_back().outline.add(square);
    // Layer 1 has no parts but still counts; the 7 is the square's 4 points plus the hole's 3.
    EXPECT_EQ(ParallelWork::outlineWork(storage->meshes[0]), 3 * ParallelWork::work_per_layer + 4 + 7 + 4);
    EXPECT_EQ(ParallelWork::outlineWork(storage->meshes[1]), 3 * ParallelWork::work_per_layer);
    EXPECT_EQ(ParallelWork::outlineWork(*storage), 6 * ParallelWork::work_per_layer + 15);
}

} // namespace lamira
