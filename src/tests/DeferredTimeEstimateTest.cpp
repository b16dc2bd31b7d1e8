#include "DeferredTimeEstimate.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "timeEstimate.h"

namespace lamira
{

// Batches are applied one at a time in the order handed in, also when the queue is full most of the
// time (one waiting batch at most), and none is lost at the end.
TEST(DeferredTimeEstimateTest, AppliesEveryBatchInOrder)
{
    for (const size_t max_pending : {size_t(1), size_t(3), size_t(64)})
    {
        std::vector<std::string> applied;
        DeferredTimeEstimate worker([&applied](DeferredBatch& batch) { applied.push_back(batch.text); }, max_pending);
        std::vector<std::string> expected;
        for (int n = 0; n < 500; n++)
        {
            DeferredBatch batch;
            batch.text = std::to_string(n);
            expected.push_back(batch.text);
            worker.handIn(std::move(batch));
        }
        worker.finish();
        EXPECT_EQ(applied, expected) << "at most " << max_pending << " waiting";
    }
}

// Each kind of recorded call does what the direct call does: the same estimate afterwards.
TEST(DeferredTimeEstimateTest, RecordedCallsActLikeDirectCalls)
{
    using Position = TimeEstimateCalculator::Position;
    TimeEstimateCalculator direct;
    direct.setAcceleration(800);
    direct.setMaxXyJerk(12);
    direct.setMaxZFeedrate(4);
    direct.plan(Position(10, 0, 0.2, 0.5), 40, PrintFeatureType::Infill);
    direct.plan(Position(10, 20, 0.4, 1.5), 30, PrintFeatureType::Skin);
    direct.addTime(2.5);

    TimeEstimateCalculator replayed;
    const EstimatorCall calls[] = {
        {EstimatorCall::Kind::Acceleration, PrintFeatureType::NoneType, 800, {}},
        {EstimatorCall::Kind::MaxXyJerk, PrintFeatureType::NoneType, 12, {}},
        {EstimatorCall::Kind::MaxZFeedrate, PrintFeatureType::NoneType, 4, {}},
        {EstimatorCall::Kind::Plan, PrintFeatureType::Infill, 40, Position(10, 0, 0.2, 0.5)},
        {EstimatorCall::Kind::Plan, PrintFeatureType::Skin, 30, Position(10, 20, 0.4, 1.5)},
        {EstimatorCall::Kind::AddTime, PrintFeatureType::NoneType, 2.5, {}},
    };
    for (const EstimatorCall& call : calls)
    {
        call.applyTo(replayed);
    }
    const std::vector<Duration> expected = direct.calculate();
    const std::vector<Duration> got = replayed.calculate();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t n = 0; n < got.size(); n++)
    {
        EXPECT_EQ(got[n], expected[n]) << "feature " << n;
    }
    EXPECT_GT(got[static_cast<size_t>(PrintFeatureType::Skin)], 0.0);
    EXPECT_EQ(got[static_cast<size_t>(PrintFeatureType::NoneType)], 2.5);
}

} // namespace lamira
