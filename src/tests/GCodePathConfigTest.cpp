#include "GCodePathConfig.h"

#include <gtest/gtest.h>

namespace lamira
{

static const GCodePathConfig::SpeedDerivatives wall_speeds{50, 1000, 10};

TEST(GCodePathConfigTest, ExtrusionVolumePerMillimetre)
{
    const GCodePathConfig config(PrintFeatureType::OuterWall, 400, 200, 0.95, wall_speeds);
    EXPECT_DOUBLE_EQ(config.getExtrusionMM3perMM(), 0.4 * 0.2 * 0.95);
    EXPECT_FALSE(config.isTravelPath());
    EXPECT_EQ(config.getFanSpeed(), -1);
    EXPECT_FALSE(config.isBridgePath());

    const GCodePathConfig copy(config);
    EXPECT_DOUBLE_EQ(copy.getExtrusionMM3perMM(), config.getExtrusionMM3perMM());
    EXPECT_EQ(copy.getLineWidth(), 400);
    EXPECT_EQ(copy.getLayerThickness(), 200);
    EXPECT_EQ(copy.getPrintFeatureType(), PrintFeatureType::OuterWall);
    EXPECT_DOUBLE_EQ(copy.getSpeed(), 50);
    EXPECT_DOUBLE_EQ(copy.getAcceleration(), 1000);
    EXPECT_DOUBLE_EQ(copy.getJerk(), 10);
}

// Width 0 is travel whatever else the configuration says.
TEST(GCodePathConfigTest, ZeroWidthIsTravel)
{
    const GCodePathConfig travel(PrintFeatureType::Infill, 0, 200, 1.0, wall_speeds, true, 50);
    EXPECT_TRUE(travel.isTravelPath());
    EXPECT_EQ(travel.getExtrusionMM3perMM(), 0.0);
}

// Blending from the first-layer speeds: 20 -> 50 over 4 layers gives 20, 27.5, 35, 42.5, 50.
TEST(GCodePathConfigTest, SmoothSpeedRisesLinearly)
{
    const GCodePathConfig::SpeedDerivatives first_layer{20, 500, 5};
    const double expected_speed[] = {20, 27.5, 35, 42.5, 50};
    for (int layer = 0; layer <= 4; layer++)
    {
        GCodePathConfig config(PrintFeatureType::InnerWall, 400, 200, 1.0, wall_speeds);
        config.smoothSpeed(first_layer, layer, 4);
        EXPECT_NEAR(config.getSpeed(), expected_speed[layer], 1e-12) << layer;
    }
    GCodePathConfig at_start(PrintFeatureType::InnerWall, 400, 200, 1.0, wall_speeds);
    at_start.smoothSpeed(first_layer, 0, 4);
    EXPECT_NEAR(at_start.getAcceleration(), 500, 1e-12);
    EXPECT_NEAR(at_start.getJerk(), 5, 1e-12);
    GCodePathConfig at_end(PrintFeatureType::InnerWall, 400, 200, 1.0, wall_speeds);
    at_end.smoothSpeed(first_layer, 4, 4);
    EXPECT_NEAR(at_end.getAcceleration(), 1000, 1e-12);
    EXPECT_NEAR(at_end.getJerk(), 10, 1e-12);
}

} // namespace lamira
