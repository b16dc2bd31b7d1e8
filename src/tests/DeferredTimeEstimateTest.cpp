/*
 * Runs one sequence of limits, two moves and extra time through two estimators, once by direct
 * calls and once by replaying a table of EstimatorCall values, then compares their totals per
 * feature. Both sequences must keep the same order and numbers.
 */
#include "DeferredTimeEstimate.h"

#include <gtest/gtest.h>
#include <vector>

#include "timeEstimate.h"

namespace lamira
{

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
    // The third field depends on the kind: a limit, the speed of a Plan, or the seconds of
    // AddTime.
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
    // Stops the test here on a mismatch, because the loop indexes expected by the size of got.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t n = 0; n < got.size(); n++)
    {
        EXPECT_EQ(got[n], expected[n]) << "feature " << n;
    }
    // Equality alone would also hold if neither estimator had counted anything.
    EXPECT_GT(got[static_cast<size_t>(PrintFeatureType::Skin)], 0.0);
    EXPECT_EQ(got[static_cast<size_t>(PrintFeatureType::NoneType)], 2.5);
}

} // namespace lamira
