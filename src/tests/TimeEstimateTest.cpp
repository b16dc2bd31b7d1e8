#include "timeEstimate.h"

#include <gtest/gtest.h>

namespace lamira
{

using Position = TimeEstimateCalculator::Position;

static double sum(const std::vector<Duration>& times)
{
    double total = 0;
    for (const Duration& time : times)
    {
        total += time;
    }
    return total;
}

// A 100 mm X move at 100 mm/s from rest, acceleration 3000, XY jerk 20: it enters at 10 mm/s, ends
// at 0.05 mm/s; by hand 1.65 mm (0.03 s) up, 96.683 mm (0.96683 s) cruise, 1.66667 mm (0.033317 s) down.
TEST(TimeEstimateTest, SingleMoveTrapezoid)
{
    TimeEstimateCalculator calculator;
    calculator.plan(Position(100, 0, 0, 0), 100, PrintFeatureType::OuterWall);
    ASSERT_EQ(calculator.getBlocks().size(), 1u);
    EXPECT_DOUBLE_EQ(calculator.getBlocks()[0].entry_speed, 10.0);

    const std::vector<Duration> times = calculator.calculate();
    ASSERT_EQ(times.size(), 11u);
    const TimeEstimateCalculator::Block& block = calculator.getBlocks()[0];
    EXPECT_NEAR(block.accelerate_until, 1.65, 1e-6);
    EXPECT_NEAR(block.decelerate_after - block.accelerate_until, 96.68333, 1e-4);
    EXPECT_NEAR(times[static_cast<int>(PrintFeatureType::OuterWall)], 1.03015, 1e-5);
    EXPECT_NEAR(sum(times), 1.03015, 1e-5);
}

// Two collinear 50 mm moves meet at full speed, so together they take as long as one 100 mm move,
// and each half is booked to its own kind of path.
TEST(TimeEstimateTest, CollinearMovesJoinAtFullSpeedAndSplitPerFeature)
{
    TimeEstimateCalculator calculator;
    calculator.plan(Position(50, 0, 0, 0), 100, PrintFeatureType::InnerWall);
    calculator.plan(Position(100, 0, 0, 0), 100, PrintFeatureType::Infill);
    EXPECT_DOUBLE_EQ(calculator.getBlocks()[1].max_entry_speed, 100.0);
    const std::vector<Duration> times = calculator.calculate();
    EXPECT_NEAR(sum(times), 1.03015, 1e-5);
    EXPECT_NEAR(times[static_cast<int>(PrintFeatureType::InnerWall)], 0.03 + 0.4835, 1e-5);
    EXPECT_NEAR(times[static_cast<int>(PrintFeatureType::Infill)], 0.48333 + 0.033317, 1e-4);
}

// At a right-angle corner at 100 mm/s the speed change is 100 * sqrt(2) per axis pair, so the
// jerk of 20 mm/s allows a junction of 100 * 20 / (100 * sqrt(2)) = 14.142 mm/s.
TEST(TimeEstimateTest, CornerJunctionLimitedByJerk)
{
    TimeEstimateCalculator calculator;
    calculator.plan(Position(50, 0, 0, 0), 100, PrintFeatureType::OuterWall);
    calculator.plan(Position(50, 50, 0, 0), 100, PrintFeatureType::OuterWall);
    EXPECT_NEAR(calculator.getBlocks()[1].max_entry_speed, 14.14214, 1e-5);
    // Slower at the corner than straight on.
    EXPECT_GT(sum(calculator.calculate()), 1.03015);
}

TEST(TimeEstimateTest, MoveToCurrentPositionAddsNoBlock)
{
    TimeEstimateCalculator calculator;
    calculator.plan(Position(10, 10, 0, 1), 50, PrintFeatureType::Skin);
    calculator.plan(Position(10, 10, 0, 1), 50, PrintFeatureType::Skin);
    EXPECT_EQ(calculator.getBlocks().size(), 1u);
}

// A retraction moves only E: its length is |dE| and the E limit of 25 mm/s caps the speed.
TEST(TimeEstimateTest, FilamentOnlyMoveLimitedByFilamentFeedrate)
{
    TimeEstimateCalculator calculator;
    calculator.plan(Position(0, 0, 0, -6.5), 100, PrintFeatureType::MoveRetraction);
    ASSERT_EQ(calculator.getBlocks().size(), 1u);
    EXPECT_DOUBLE_EQ(calculator.getBlocks()[0].distance, 6.5);
    EXPECT_DOUBLE_EQ(calculator.getBlocks()[0].nominal_feedrate, 25.0);
    EXPECT_GT(calculator.calculate()[static_cast<int>(PrintFeatureType::MoveRetraction)], 6.5 / 25.0);
}

TEST(TimeEstimateTest, DelaysCountAsNoneType)
{
    TimeEstimateCalculator calculator;
    calculator.addTime(2.5);
    calculator.addTime(1.0);
    const std::vector<Duration> times = calculator.calculate();
    EXPECT_DOUBLE_EQ(times[0], 3.5);
    EXPECT_DOUBLE_EQ(sum(times), 3.5);
}

// After a reset the next block enters at the safe speed although it continues the last move at the
// same speed; delays are forgotten too.
TEST(TimeEstimateTest, ResetPlansNextBlockFromSafeSpeed)
{
    TimeEstimateCalculator calculator;
    calculator.plan(Position(50, 0, 0, 0), 100, PrintFeatureType::OuterWall);
    calculator.addTime(4);
    calculator.calculate();
    calculator.reset();
    calculator.plan(Position(100, 0, 0, 0), 100, PrintFeatureType::OuterWall);
    ASSERT_EQ(calculator.getBlocks().size(), 1u);
    EXPECT_DOUBLE_EQ(calculator.getBlocks()[0].entry_speed, 10.0);
    EXPECT_DOUBLE_EQ(calculator.getBlocks()[0].distance, 50.0);
    EXPECT_DOUBLE_EQ(calculator.calculate()[0], 0.0);
}

// The limits that the G-code commands change are used by blocks planned afterwards.
TEST(TimeEstimateTest, LimitsApplyToLaterBlocks)
{
    TimeEstimateCalculator calculator;
    calculator.setAcceleration(1000);
    calculator.setMaxXyJerk(10);
    calculator.setMaxZFeedrate(2);
    calculator.plan(Position(0, 0, 10, 0), 100, PrintFeatureType::NoneType);
    const TimeEstimateCalculator::Block& block = calculator.getBlocks()[0];
    EXPECT_DOUBLE_EQ(block.nominal_feedrate, 2.0);
    EXPECT_DOUBLE_EQ(block.acceleration, 100.0); // the Z axis maximum
    EXPECT_DOUBLE_EQ(block.entry_speed, 0.2);    // half the Z jerk
}

} // namespace lamira
