/*
 * Checks the state of a freshly built path, how its fan speed and displayed width follow from its
 * own values and those of its config, and the arithmetic of time and material estimates. The path
 * tests share one set of speeds and build a config first, then a path on top of it, so that a
 * result shows which of the two it came from. The estimates are tested on their own, without a
 * path.
 */
#include "pathPlanning/GCodePath.h"

#include <gtest/gtest.h>

#include "pathPlanning/TimeMaterialEstimates.h"

namespace lamira
{

static const GCodePathConfig::SpeedDerivatives speeds{30, 1000, 10};

TEST(GCodePathTest, NewPathIsEmptyAndUnflagged)
{
    const GCodePathConfig config(PrintFeatureType::Skin, 400, 200, 1.0, speeds);
    const GCodePath path(config, "NONMESH", SpaceFillType::Lines, 0.9, false);
    EXPECT_TRUE(path.points.empty());
    EXPECT_FALSE(path.retract || path.perform_z_hop || path.perform_prime || path.done || path.spiralize);
    EXPECT_EQ(path.fan_speed, -1);
    EXPECT_DOUBLE_EQ(path.speed_factor, 1.0);
    EXPECT_EQ(path.estimates.getTotalTime(), 0.0);
    // 400 um wide by 200 um thick is 0.4 * 0.2 = 0.08 mm3 per mm, scaled by the path's own flow of
    // 0.9.
    EXPECT_DOUBLE_EQ(path.getExtrusionMM3perMM(), 0.9 * 0.08);
    EXPECT_FALSE(path.isTravelPath());
}

TEST(GCodePathTest, FanSpeedOwnOnlyWithinRange)
{
    const GCodePathConfig config(PrintFeatureType::Skin, 400, 200, 1.0, speeds, false, 35);
    const GCodePathConfig no_fan_config(PrintFeatureType::Skin, 400, 200, 1.0, speeds);
    // Both 0 and 100 still count as the path's own speed; a value outside, even by 0.5, falls back
    // to the config's 35.
    const struct
    {
        double path_fan;
        double expected;
    } cases[] = {{0, 0}, {100, 100}, {50, 50}, {-1, 35}, {-0.5, 35}, {100.5, 35}};
    for (const auto& c : cases)
    {
        GCodePath path(config, "m", SpaceFillType::Polygons, 1.0, false);
        path.setFanSpeed(c.path_fan);
        EXPECT_EQ(path.getFanSpeed(), c.expected) << c.path_fan;
    }
    // This config was given no fan speed, so the fallback itself yields -1.
    GCodePath path(no_fan_config, "m", SpaceFillType::Polygons, 1.0, false);
    path.setFanSpeed(101);
    EXPECT_EQ(path.getFanSpeed(), -1);
}

TEST(GCodePathTest, LayerViewWidthTruncates)
{
    // The width is multiplied by both flows and the fraction dropped: 401 * 1.0 * 0.5 = 200.5
    // gives 200.
    const struct
    {
        coord_t width;
        double config_flow;
        double path_flow;
        coord_t expected;
    } cases[] = {{400, 1.0, 0.5, 200}, {401, 1.0, 0.5, 200}, {400, 0.5, 0.5, 100}, {333, 1.0, 1.0, 333}};
    for (const auto& c : cases)
    {
        const GCodePathConfig config(PrintFeatureType::InnerWall, c.width, 200, c.config_flow, speeds);
        const GCodePath path(config, "m", SpaceFillType::Polygons, c.path_flow, false);
        EXPECT_EQ(path.getLineWidthForLayerView(), c.expected) << c.width;
    }
}

TEST(TimeMaterialEstimatesTest, SumsAndParts)
{
    // The arguments are extrude time, unretracted travel time, retracted travel time and material.
    // Travel is therefore 22 + 33 = 55, and unretracted time 11 + 22 = 33.
    const TimeMaterialEstimates a(1, 2, 3, 4);
    const TimeMaterialEstimates b(10, 20, 30, 40);
    const TimeMaterialEstimates sum = a + b;
    EXPECT_EQ(sum.getExtrudeTime(), 11);
    EXPECT_EQ(sum.getTravelTime(), 55);
    EXPECT_EQ(sum.getTotalTime(), 66);
    EXPECT_EQ(sum.getTotalUnretractedTime(), 33);
    EXPECT_EQ(sum.getMaterial(), 44);
    EXPECT_EQ((sum - b).getTotalTime(), a.getTotalTime());

    TimeMaterialEstimates running;
    running += b;
    running -= a;
    EXPECT_EQ(running.getMaterial(), 36);
    running.reset();
    EXPECT_EQ(running.getTotalTime(), 0);
    EXPECT_EQ(running.getMaterial(), 0);

    const TimeMaterialEstimates extrusion_only(5, 0, 0, 1);
    EXPECT_EQ(extrusion_only.getTravelTime(), 0);
}

} // namespace lamira
