#include "OrderedWorker.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace lamira
{

// Items are applied one at a time in the order handed in, also when the queue is full most of the
// time (one waiting item at most), and none is lost at the end.
TEST(OrderedWorkerTest, AppliesEveryItemInOrder)
{
    for (const size_t max_pending : {size_t(1), size_t(3), size_t(64)})
    {
        std::vector<std::string> applied;
        OrderedWorker<std::string> worker([&applied](std::string& item) { applied.push_back(item); }, max_pending);
        std::vector<std::string> expected;
        for (int n = 0; n < 500; n++)
        {
            expected.push_back(std::to_string(n));
            worker.handIn(std::to_string(n));
        }
        worker.finish();
        EXPECT_EQ(applied, expected) << "at most " << max_pending << " waiting";
    }
}

// What the handing thread wrote into an item before handing it in is seen by the worker, and what
// the worker wrote is seen by the caller after finish (checked under ThreadSanitizer as well).
TEST(OrderedWorkerTest, HandOverAndFinishOrderTheMemory)
{
    long sum = 0; // written by the worker only, read after finish
    {
        OrderedWorker<std::unique_ptr<std::vector<int>>> worker(
            [&sum](std::unique_ptr<std::vector<int>>& item)
            {
                for (const int value : *item)
                {
                    sum += value;
                }
            },
            2);
        for (int n = 1; n <= 200; n++)
        {
            auto item = std::make_unique<std::vector<int>>(static_cast<size_t>(n), n);
            worker.handIn(std::move(item));
        }
        worker.finish();
    }
    long expected = 0;
    for (long n = 1; n <= 200; n++)
    {
        expected += n * n;
    }
    EXPECT_EQ(sum, expected);
}

// A worker that is not finished (a job ended by an error) stops without blocking its owner.
TEST(OrderedWorkerTest, DestroyedUnfinishedWithoutBlocking)
{
    int applied = 0;
    {
        OrderedWorker<int> worker([&applied](int&) { applied++; }, 4);
        for (int n = 0; n < 3; n++)
        {
            worker.handIn(int(n));
        }
    }
    EXPECT_LE(applied, 3);
}

} // namespace lamira
