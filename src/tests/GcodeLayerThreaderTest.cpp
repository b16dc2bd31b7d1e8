#include "GcodeLayerThreader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <omp.h>
#include <random>
#include <thread>
#include <vector>

namespace lamira
{

namespace
{

struct Item
{
    int index;
};

} // namespace

/// Runs a threader over [start, end) with the given thread count and checks the invariants on the
/// way: each index produced once, consumed in increasing order without gaps, by one thread at a
/// time, with never more than max_tasks items produced or in production and not yet consumed.
static void runAndCheck(int start, int end, int thread_count, int max_tasks = 30)
{
    const int count = end - start;
    std::vector<std::atomic<int>> production_count(static_cast<size_t>(std::max(count, 0)));
    std::atomic<int> in_flight{0};
    std::atomic<int> most_in_flight{0};
    std::atomic<int> consumers_inside{0};
    std::vector<int> consumed; // written by the consumer only, under the threader's lock

    const auto produce = [&](int index)
    {
        const int now = ++in_flight;
        int most = most_in_flight.load();
        while (now > most && !most_in_flight.compare_exchange_weak(most, now))
        {
        }
        production_count[static_cast<size_t>(index - start)]++;
        // Uneven work, so that later items often finish before earlier ones.
        std::this_thread::sleep_for(std::chrono::microseconds(((index * 7919) % 13) * 100));
        return new Item{index};
    };
    const auto consume = [&](Item* item)
    {
        EXPECT_EQ(++consumers_inside, 1);
        consumed.push_back(item->index);
        delete item;
        --in_flight;
        --consumers_inside;
    };

    const int previous_thread_count = omp_get_max_threads();
    omp_set_num_threads(thread_count);
    {
        GcodeLayerThreader<Item> threader(start, end, produce, consume, max_tasks);
        threader.run();
    }
    omp_set_num_threads(previous_thread_count);

    ASSERT_EQ(static_cast<int>(consumed.size()), std::max(count, 0));
    for (int n = 0; n < count; n++)
    {
        EXPECT_EQ(consumed[n], start + n);
        EXPECT_EQ(production_count[n].load(), 1) << "item " << start + n;
    }
    EXPECT_LE(most_in_flight.load(), max_tasks);
    EXPECT_EQ(in_flight.load(), 0);
}

TEST(GcodeLayerThreaderTest, OneThreadProducesAndConsumesInOrder)
{
    runAndCheck(0, 50, 1);
}

TEST(GcodeLayerThreaderTest, EightThreadsConsumeInOrderWithAtMostThirtyInFlight)
{
    runAndCheck(0, 120, 8);
}

// Raft filler layers start below 0.
TEST(GcodeLayerThreaderTest, NegativeStartIndex)
{
    runAndCheck(-3, 20, 8);
}

TEST(GcodeLayerThreaderTest, SmallTaskLimitHolds)
{
    runAndCheck(0, 40, 8, 3);
    // One item at a time: every production waits for the consumption before it.
    runAndCheck(0, 30, 8, 1);
}

TEST(GcodeLayerThreaderTest, EmptyRangeReturnsAtOnce)
{
    runAndCheck(0, 0, 8);
    runAndCheck(5, 5, 1);
}

} // namespace lamira
