#include <gtest/gtest.h>

#include "ExtruderPlan.h"
#include "settings/PathConfigs.h"
#include "tests/PlanningFixture.h"

namespace lamira
{

/// Extrusion at 10 mm/s and travel at 100 mm/s, both on 400 um lines of 200 um.
class ExtruderPlanTimingTest : public testing::Test
{
  protected:
    const GCodePathConfig extrusion_config{PrintFeatureType::InnerWall, 400, 200, 1.0,
                                           GCodePathConfig::SpeedDerivatives{10, 1000, 10}};
    const GCodePathConfig travel_config{PrintFeatureType::MoveCombing, 0, 200, 1.0,
                                        GCodePathConfig::SpeedDerivatives{100, 1000, 10}};
    FanSpeedLayerTimeSettings fan;
    RetractionConfig retraction;

    ExtruderPlanTimingTest()
    {
        fan.cool_min_layer_time = 10;
        fan.cool_min_layer_time_fan_speed_max = 10;
        fan.cool_fan_speed_0 = 0;
        fan.cool_fan_speed_min = 40;
        fan.cool_fan_speed_max = 100;
        fan.cool_min_speed = 0;
        fan.cool_fan_full_layer = 0;
        retraction.distance = 4;
        retraction.speed = 40;
    }

    /// A plan that extrudes extrusion_mm along +X from the start, then travels travel_mm back.
    ExtruderPlan makePlan(double extrusion_mm, double travel_mm, LayerIndex layer_nr = 5, bool raft = false)
    {
        ExtruderPlan plan(0, layer_nr, false, raft, 200, fan, retraction);
        const coord_t end = static_cast<coord_t>(extrusion_mm * 1000);
        plan.paths.emplace_back(extrusion_config, "mesh", SpaceFillType::Lines, 1.0, false);
        plan.paths.back().points.push_back(Point(end, 0));
        plan.paths.emplace_back(travel_config, "mesh", SpaceFillType::None, 1.0, false);
        plan.paths.back().points.push_back(Point(end - static_cast<coord_t>(travel_mm * 1000), 0));
        return plan;
    }
};

TEST_F(ExtruderPlanTimingTest, NaiveEstimatesPerPath)
{
    ExtruderPlan plan = makePlan(80, 200);
    plan.paths[1].retract = true;
    const TimeMaterialEstimates estimates = plan.computeNaiveTimeEstimates(Point(0, 0));
    EXPECT_DOUBLE_EQ(plan.paths[0].estimates.extrude_time, 8);
    EXPECT_DOUBLE_EQ(plan.paths[0].estimates.material, 80 * 0.2 * 0.4);
    // Half the 0.1 s retraction in each travel bucket; the segment counts as retracted travel.
    EXPECT_DOUBLE_EQ(plan.paths[1].estimates.unretracted_travel_time, 0.05);
    EXPECT_DOUBLE_EQ(plan.paths[1].estimates.retracted_travel_time, 2.05);
    EXPECT_DOUBLE_EQ(estimates.getTotalTime(), 10.1);
    EXPECT_DOUBLE_EQ(plan.estimates.getMaterial(), 6.4);
}

TEST_F(ExtruderPlanTimingTest, SlowDownToTheMinimalLayerTime)
{
    const struct
    {
        double extrusion_mm;
        double travel_mm;
        double min_speed;
        double factor;
        double extra_time;
        double fan_speed;
    } cases[] = {
        {80, 200, 0, 1.0, 0, 40},   // 8 s + 2 s is not less than 10 s
        {40, 200, 0, 0.5, 0, 100},  // 4 s + 2 s: extrusion slowed to 8 s
        {40, 200, 8, 0.8, 3, 100},  // 8 mm/s at least: 5 s of extrusion, 3 s to wait
        {40, 200, 12, 1.0, 4, 100}, // a minimum above the speed itself: no slow-down, 4 s to wait
    };
    for (const auto& c : cases)
    {
        fan.cool_min_speed = c.min_speed;
        ExtruderPlan plan = makePlan(c.extrusion_mm, c.travel_mm);
        plan.processFanSpeedAndMinimalLayerTime(false, Point(0, 0));
        EXPECT_DOUBLE_EQ(plan.getExtrudeSpeedFactor(), c.factor) << c.extrusion_mm << " " << c.min_speed;
        EXPECT_NEAR(plan.extra_time, c.extra_time, 1e-9) << c.extrusion_mm << " " << c.min_speed;
        EXPECT_DOUBLE_EQ(plan.getFanSpeed(), c.fan_speed) << c.extrusion_mm << " " << c.min_speed;
        EXPECT_NEAR(plan.paths[0].estimates.extrude_time, c.extrusion_mm / 10 / c.factor, 1e-9);
    }
}

TEST_F(ExtruderPlanTimingTest, SlowDownDivisorIsAtLeastOneSecond)
{
    // 0.25 s of extrusion with 0.5 s of travel: 9.5 s of extrusion remain to fill.
    ExtruderPlan short_travel = makePlan(2.5, 50);
    short_travel.forceMinimalLayerTime(10, 0, 0.5, 0.25);
    EXPECT_DOUBLE_EQ(short_travel.getExtrudeSpeedFactor(), 0.25 / 9.5);
    // With 9.5 s of travel only 0.5 s would remain: divided by 1 s instead.
    ExtruderPlan long_travel = makePlan(2.5, 950);
    long_travel.forceMinimalLayerTime(10, 0, 9.5, 0.25);
    EXPECT_DOUBLE_EQ(long_travel.getExtrudeSpeedFactor(), 0.25);
    // Travel only: nothing changes.
    ExtruderPlan no_extrusion = makePlan(0, 100);
    no_extrusion.forceMinimalLayerTime(10, 0, 1, 0);
    EXPECT_DOUBLE_EQ(no_extrusion.getExtrudeSpeedFactor(), 1.0);
    EXPECT_DOUBLE_EQ(no_extrusion.extra_time, 0);
}

TEST_F(ExtruderPlanTimingTest, FanSpeedBetweenTheTwoLayerTimes)
{
    // Forced, a 15 s layer lies halfway between 10 s and 20 s: halfway from 100 % down to 40 %.
    fan.cool_min_layer_time_fan_speed_max = 20;
    ExtruderPlan plan = makePlan(130, 200);
    plan.processFanSpeedAndMinimalLayerTime(true, Point(0, 0));
    EXPECT_DOUBLE_EQ(plan.getFanSpeed(), 70);
}

TEST_F(ExtruderPlanTimingTest, FanRampOnTheFirstLayers)
{
    fan.cool_fan_speed_0 = 20;
    fan.cool_fan_full_layer = 2;
    const struct
    {
        LayerIndex layer_nr;
        bool raft;
        double fan_speed;
    } cases[] = {{0, false, 20}, {1, false, 30}, {2, false, 40}, {-2, false, 20}, {-2, true, 40}};
    for (const auto& c : cases)
    {
        ExtruderPlan plan = makePlan(80, 200, c.layer_nr, c.raft);
        plan.processFanSpeedAndMinimalLayerTime(false, Point(0, 0));
        EXPECT_DOUBLE_EQ(plan.getFanSpeed(), c.fan_speed) << c.layer_nr << (c.raft ? " raft" : "");
    }
}

class LayerPlanTimingTest : public PlanningFixture
{
};

// The second extruder plan starts where the first ended; after an empty last path the start is passed on.
TEST_F(LayerPlanTimingTest, ExtruderPlansChainTheirStartPositions)
{
    setUpJob(1, 1);
    const GCodePathConfig config{PrintFeatureType::InnerWall, 400, 200, 1.0,
                                 GCodePathConfig::SpeedDerivatives{10, 1, 1}};
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->extruder_plans.clear();
    for (int plan_idx = 0; plan_idx < 3; plan_idx++)
    {
        plan->extruder_plans.emplace_back(0, 1, false, false, 200, fan_speed_layer_time_settings[0],
                                          storage->retraction_configs[0]);
    }
    plan->extruder_plans[0].paths.emplace_back(config, "m", SpaceFillType::Lines, 1.0, false);
    plan->extruder_plans[0].paths.back().points = {Point(10000, 0)};
    plan->extruder_plans[1].paths.emplace_back(config, "m", SpaceFillType::Lines, 1.0, false); // no points
    plan->extruder_plans[2].paths.emplace_back(config, "m", SpaceFillType::Lines, 1.0, false);
    plan->extruder_plans[2].paths.back().points = {Point(10000, 20000)};
    plan->processFanSpeedAndMinimalLayerTime(Point(0, 0));
    EXPECT_DOUBLE_EQ(plan->extruder_plans[0].estimates.extrude_time, 1);
    EXPECT_DOUBLE_EQ(plan->extruder_plans[2].estimates.extrude_time, 2);
    plan->overrideFanSpeeds(33);
    for (const ExtruderPlan& extruder_plan : plan->extruder_plans)
    {
        EXPECT_DOUBLE_EQ(extruder_plan.getFanSpeed(), 33);
    }
}

} // namespace lamira
