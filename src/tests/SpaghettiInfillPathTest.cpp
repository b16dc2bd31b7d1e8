#include <gtest/gtest.h>
#include <memory>
#include <utility>

#include "infill/SpaghettiInfillPathGenerator.h"
#include "tests/EmissionFixture.h"

namespace lamira
{

/// One part of a mesh with spaghetti infill whose (filling area, volume) records the tests set.
class SpaghettiInfillPathTest : public EmissionFixture
{
  protected:
    SliceLayerPart part;

    void SetUp() override
    {
        EmissionFixture::SetUp();
        meshSettings(0).add("spaghetti_infill_enabled", "true");
        meshSettings(0).add("infill_pattern", "lines");
        meshSettings(0).add("infill_line_distance", "2");
        meshSettings(0).add("infill_overlap_mm", "0");
        meshSettings(0).add("spaghetti_flow", "100");
        meshSettings(0).add("spaghetti_infill_extra_volume", "0");
    }

    bool spaghetti(LayerPlan& plan, size_t extruder_nr = 0)
    {
        return SpaghettiInfillPathGenerator::processSpaghettiInfill(*storage, writer, plan, mesh(), extruder_nr,
                                                                    configs(plan), part);
    }

    /// The filament volume (mm3) of the current extruder plan's extrusions; every extrusion here follows a
    /// travel, so the position before the first path does not count.
    static double extrudedVolume(const LayerPlan& plan)
    {
        double volume = 0;
        Point position(0, 0);
        for (const GCodePath& path : plan.extruder_plans.back().paths)
        {
            for (const Point& point : path.points)
            {
                if (!path.isTravelPath())
                {
                    volume += static_cast<double>(length(point - position)) / 1000 * path.getExtrusionMM3perMM();
                }
                position = point;
            }
        }
        return volume;
    }
};

TEST_F(SpaghettiInfillPathTest, EachRecordIsExtrudedWithExactlyItsVolume)
{
    struct Case
    {
        double flow_percent;
        double extra_volume;
        double expected; // of a 16 mm3 record
    };
    const Case cases[] = {{100, 0, 16}, {50, 0, 8}, {100, 2.5, 18.5}};
    for (const Case& test_case : cases)
    {
        SCOPED_TRACE(test_case.flow_percent);
        meshSettings(0).add("spaghetti_flow", std::to_string(test_case.flow_percent));
        meshSettings(0).add("spaghetti_infill_extra_volume", std::to_string(test_case.extra_volume));
        // Lines 2 mm apart over 10 x 10 mm hold about 4 mm3 at normal flow: the flow factor carries the rest.
        part.spaghetti_infill_volumes = {{rectangle(0, 0, 10000, 10000), 16.0}};
        const std::unique_ptr<LayerPlan> plan = makePlan(2);
        EXPECT_TRUE(spaghetti(*plan));
        EXPECT_NEAR(extrudedVolume(*plan), test_case.expected, 1e-3 * test_case.expected);
        for (const GCodePath* path : extrusions(*plan))
        {
            EXPECT_GT(path->flow.value, 1.0);
        }
    }
}

TEST_F(SpaghettiInfillPathTest, SeveralRecordsOfOnePartAreAllPrinted)
{
    part.spaghetti_infill_volumes = {{rectangle(0, 0, 10000, 10000), 3.0}, {rectangle(20000, 0, 30000, 10000), 5.0}};
    const std::unique_ptr<LayerPlan> plan = makePlan(2);
    EXPECT_TRUE(spaghetti(*plan));
    EXPECT_NEAR(extrudedVolume(*plan), 8.0, 8e-3);
}

TEST_F(SpaghettiInfillPathTest, NothingIsPlannedWithoutVolumeOrForAnotherExtruder)
{
    const std::unique_ptr<LayerPlan> plan = makePlan(2);
    EXPECT_FALSE(spaghetti(*plan)); // no records
    part.spaghetti_infill_volumes = {{rectangle(0, 0, 20000, 20000), 0.0}};
    EXPECT_FALSE(spaghetti(*plan)); // a record without volume is skipped
    part.spaghetti_infill_volumes = {{rectangle(0, 0, 20000, 20000), 16.0}};
    EXPECT_FALSE(spaghetti(*plan, 1)); // the mesh's infill extruder is 0
    ASSERT_EQ(plan->extruder_plans.size(), 1u);
    EXPECT_TRUE(extrusions(*plan).empty());
}

TEST_F(SpaghettiInfillPathTest, AnAreaTooSmallForThePatternGetsOneShortMoveWithTheWholeVolume)
{
    // Any line across a 40 um square is shorter than a fifth of the line width, so the pattern drops it.
    part.spaghetti_infill_volumes = {{rectangle(1000, 1000, 1040, 1040), 2.0}};
    const std::unique_ptr<LayerPlan> plan = makePlan(2);
    EXPECT_FALSE(spaghetti(*plan)); // only the centre move: no pattern lines were added
    const std::vector<const GCodePath*> moves = extrusions(*plan);
    ASSERT_EQ(moves.size(), 1u);
    ASSERT_EQ(moves[0]->points.size(), 1u);
    EXPECT_EQ(moves[0]->points[0], Point(1020, 1030)); // 10 um from the middle of the area
    EXPECT_NEAR(extrudedVolume(*plan), 2.0, 2e-3);
}

} // namespace lamira
