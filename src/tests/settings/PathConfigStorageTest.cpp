/*
 * Checks the line widths, flows, speeds and fan speeds that PathConfigStorage derives from the
 * settings for one layer. Each test first writes settings at the global, group, train or mesh
 * level and then builds a PathConfigStorage for a layer number and a thickness of 200, because the
 * results depend on both. Widths are set in millimetres and expected in micrometres, while flows
 * are set in percent and expected as ratios. The fixture's slowdown over 4 layers applies to all
 * the tests, so expected speeds on low layers are blends unless a test shows that a configuration
 * is exempt.
 */
#include <gtest/gtest.h>

#include "settings/PathConfigStorage.h"
#include "tests/PlanningFixture.h"

namespace lamira
{

class PathConfigStorageTest : public PlanningFixture
{
  protected:
    void SetUp() override
    {
        // The base set-up and setUpJob come first, since the calls after them write into the job's
        // settings, and the tests use trains 0 and 1 and mesh 0.
        PlanningFixture::SetUp();
        setUpJob(2, 1);
        group().add("speed_slowdown_layers", "4");
        global().add("speed_print_layer_0", "20");
        global().add("speed_wall_0", "50");
        global().add("acceleration_print_layer_0", "1000");
        global().add("acceleration_wall_0", "3000");
    }

    // Returns a copy, because the PathConfigStorage that owns the configurations is destroyed when
    // the method returns.
    PathConfigStorage::MeshPathConfigs meshConfigs(LayerIndex layer_nr)
    {
        PathConfigStorage configs(*storage, layer_nr, 200);
        return configs.mesh_configs[0];
    }
};

TEST_F(PathConfigStorageTest, OuterWallSpeedRisesOverTheSlowdownLayers)
{
    // Linear blend from the first-layer value to the normal one over 4 layers: layer 1 gives 20 +
    // (50 - 20) * 1 / 4 = 27.5, and layer 4 is the first at full speed. Acceleration follows the
    // same rule from 1000 to 3000.
    const double expected_speed[] = {20.0, 27.5, 35.0, 42.5, 50.0, 50.0};
    const double expected_acceleration[] = {1000.0, 1500.0, 2000.0, 2500.0, 3000.0, 3000.0};
    for (int layer_nr = 0; layer_nr < 6; ++layer_nr)
    {
        const PathConfigStorage::MeshPathConfigs configs = meshConfigs(layer_nr);
        EXPECT_DOUBLE_EQ(configs.inset0_config.getSpeed(), expected_speed[layer_nr]) << layer_nr;
        EXPECT_DOUBLE_EQ(configs.inset0_config.getAcceleration(), expected_acceleration[layer_nr]) << layer_nr;
    }
}

TEST_F(PathConfigStorageTest, SlowdownLayerCountZeroAndOne)
{
    // With 0 slowdown layers even layer 0 runs at the normal 50. With 1, layer 0 takes the
    // first-layer speed 20 and layer 1 is already at 50, with no step in between.
    group().add("speed_slowdown_layers", "0");
    EXPECT_DOUBLE_EQ(meshConfigs(0).inset0_config.getSpeed(), 50.0);
    group().add("speed_slowdown_layers", "1");
    EXPECT_DOUBLE_EQ(meshConfigs(0).inset0_config.getSpeed(), 20.0);
    EXPECT_DOUBLE_EQ(meshConfigs(1).inset0_config.getSpeed(), 50.0);
}

TEST_F(PathConfigStorageTest, FirstLayerWidthsAndFlowsAndRaftLayers)
{
    // 120 percent of the 400 micrometre wall gives the 480 expected on layer 0 and on the negative
    // raft layers; layer 1 is back at 400. The 90 percent flow shows up on layer 0 only.
    train(0).add("initial_layer_line_width_factor", "120");
    global().add("material_flow_layer_0", "90");
    global().add("material_flow", "100");
    global().add("wall_line_width_0", "0.4");
    struct Case
    {
        LayerIndex layer_nr;
        coord_t width;
        double flow;
        double speed;
    };
    // Raft layers scale the width but use the normal flow and get no speed-up.
    const Case cases[] = {{0, 480, 0.9, 20.0}, {1, 400, 1.0, 27.5}, {-1, 480, 1.0, 50.0}, {-3, 480, 1.0, 50.0}};
    for (const Case& test_case : cases)
    {
        const PathConfigStorage::MeshPathConfigs configs = meshConfigs(test_case.layer_nr);
        EXPECT_EQ(configs.inset0_config.getLineWidth(), test_case.width) << test_case.layer_nr;
        EXPECT_DOUBLE_EQ(configs.inset0_config.getFlowRatio(), test_case.flow) << test_case.layer_nr;
        EXPECT_DOUBLE_EQ(configs.inset0_config.getSpeed(), test_case.speed) << test_case.layer_nr;
        EXPECT_EQ(configs.inset0_config.getLayerThickness(), 200);
    }
}

TEST_F(PathConfigStorageTest, WhichConfigurationsIgnoreTheLineWidthFactor)
{
    // The two trains get different factors, 1.5 and 2, so the expected width also tells which
    // train's factor was used: 400 becomes 600 or 800.
    train(0).add("initial_layer_line_width_factor", "150");
    train(1).add("initial_layer_line_width_factor", "200");
    for (const char* key : {"skin_line_width", "roofing_line_width", "wall_line_width_0", "skirt_brim_line_width",
                            "prime_tower_line_width", "support_roof_line_width", "raft_base_line_width"})
    {
        global().add(key, "0.4");
    }
    PathConfigStorage configs(*storage, 0, 200);
    const PathConfigStorage::MeshPathConfigs& mesh = configs.mesh_configs[0];
    EXPECT_EQ(mesh.skin_config.getLineWidth(), 600);
    EXPECT_EQ(mesh.bridge_skin_config.getLineWidth(), 600);
    // Roofing and ironing keep the plain 400 on the first layer, unlike the skin above.
    EXPECT_EQ(mesh.roofing_config.getLineWidth(), 400);
    EXPECT_EQ(mesh.ironing_config.getLineWidth(), 400);
    // Half of the unscaled 400 wall width; with the factor applied it would be 300.
    EXPECT_EQ(mesh.perimeter_gap_config.getLineWidth(), 200);
    EXPECT_EQ(configs.raft_base_config.getLineWidth(), 400);
    EXPECT_EQ(configs.support_roof_config.getLineWidth(), 600);
    // Each extruder scales by its own factor.
    EXPECT_EQ(configs.skirt_brim_config_per_extruder[0].getLineWidth(), 600);
    EXPECT_EQ(configs.skirt_brim_config_per_extruder[1].getLineWidth(), 800);
    EXPECT_EQ(configs.prime_tower_config_per_extruder[1].getLineWidth(), 800);

    // With a raft, the skirt or brim, the prime tower and the support infill drop the factor and
    // return to 400, while the support roof and the mesh's walls keep it. A new PathConfigStorage
    // is built so that the changed setting is read.
    group().add("adhesion_type", "raft");
    PathConfigStorage raft_configs(*storage, 0, 200);
    EXPECT_EQ(raft_configs.skirt_brim_config_per_extruder[1].getLineWidth(), 400);
    EXPECT_EQ(raft_configs.prime_tower_config_per_extruder[0].getLineWidth(), 400);
    EXPECT_EQ(raft_configs.support_infill_config[0].getLineWidth(), 400);
    EXPECT_EQ(raft_configs.support_roof_config.getLineWidth(), 600);
    EXPECT_EQ(raft_configs.mesh_configs[0].inset0_config.getLineWidth(), 600);
}

TEST_F(PathConfigStorageTest, SupportInfillWidthInSinglePrecision)
{
    // 450 * 0.52 is exactly 234. In single precision 0.52 is stored slightly too small, so the
    // product falls just under 234 and is cut to 233. The wall width is expected at 234 from the
    // same numbers, so the two calculations must not be merged or changed to the same precision
    // without changing the printed widths.
    train(0).add("initial_layer_line_width_factor", "52");
    global().add("support_line_width", "0.45");
    global().add("wall_line_width_0", "0.45");
    PathConfigStorage configs(*storage, 0, 200);
    EXPECT_EQ(configs.support_infill_config[0].getLineWidth(), 233);
    EXPECT_EQ(configs.mesh_configs[0].inset0_config.getLineWidth(), 234);
}

TEST_F(PathConfigStorageTest, CombinedInfillAndSupportLayersWidenTheLineAtTheSameThickness)
{
    global().add("infill_line_width", "0.4");
    global().add("support_line_width", "0.4");
    PathConfigStorage configs(*storage, 3, 200);
    // Asserted rather than expected, because the lines below index into both lists.
    ASSERT_EQ(configs.mesh_configs[0].infill_config.size(), MAX_INFILL_COMBINE);
    ASSERT_EQ(configs.support_infill_config.size(), MAX_INFILL_COMBINE);
    // Index n stands for n + 1 combined layers, so index 2 is 3 * 400 = 1200 wide and index 7 is 8
    // * 400 = 3200. The thickness stays at 200, and the larger width alone carries the extra
    // material.
    const GCodePathConfig& three_layers = configs.mesh_configs[0].infill_config[2];
    EXPECT_EQ(three_layers.getLineWidth(), 1200);
    EXPECT_EQ(three_layers.getLayerThickness(), 200);
    EXPECT_DOUBLE_EQ(three_layers.getExtrusionMM3perMM(),
                     3 * configs.mesh_configs[0].infill_config[0].getExtrusionMM3perMM());
    EXPECT_EQ(configs.support_infill_config[7].getLineWidth(), 3200);
}

TEST_F(PathConfigStorageTest, PerimeterGapWidthAndEqualisedSpeed)
{
    global().add("speed_topbottom", "30");
    struct Case
    {
        const char* wall_width;
        const char* skin_width;
        bool equalize;
        coord_t expected_width;
        double expected_speed;
    };
    // The gap width is half the wall width in whole micrometres: 401 / 2 = 200 and 1 / 2 = 0. With
    // equalising on, the speed 30 is multiplied by the whole quotient of skin width and gap width,
    // so 400 / 200 = 2 gives 60, whereas 350 / 200 gives 1 and leaves 30. A zero gap width must
    // skip that division.
    const Case cases[] = {
        {"0.401", "0.4", false, 200, 30.0},
        {"0.4", "0.35", true, 200, 30.0}, // integer quotient 350 / 200 = 1
        {"0.4", "0.4", true, 200, 60.0},
        {"0.001", "0.4", true, 0, 30.0}, // no gap width: no quotient
    };
    for (const Case& test_case : cases)
    {
        meshSettings(0).add("wall_line_width_0", test_case.wall_width);
        meshSettings(0).add("skin_line_width", test_case.skin_width);
        meshSettings(0).add("speed_equalize_flow_enabled", test_case.equalize ? "true" : "false");
        // Layer 5 lies past the 4 slowdown layers, so the first-layer speed does not mix into the
        // expected values.
        const GCodePathConfig gap = createPerimeterGapConfig(storage->meshes[0], 200, 5);
        EXPECT_EQ(gap.getLineWidth(), test_case.expected_width) << test_case.wall_width;
        EXPECT_DOUBLE_EQ(gap.getSpeed(), test_case.expected_speed) << test_case.wall_width;
        EXPECT_EQ(gap.getPrintFeatureType(), PrintFeatureType::Skin);
    }
}

TEST_F(PathConfigStorageTest, InfillFlowFromTheMeshOrItsInfillExtruder)
{
    global().add("material_flow", "100");
    train(1).add("material_flow", "80");
    meshSettings(0).add("infill_extruder_nr", "1");
    // The mesh has no flow of its own yet, so the infill takes the 80 percent of train 1, its
    // infill extruder, and not the global 100.
    EXPECT_DOUBLE_EQ(meshConfigs(5).infill_config[0].getFlowRatio(), 0.8);
    // A flow set on the mesh itself wins over the infill extruder's and applies to walls and
    // infill alike.
    meshSettings(0).add("material_flow", "95");
    EXPECT_DOUBLE_EQ(meshConfigs(5).infill_config[0].getFlowRatio(), 0.95);
    EXPECT_DOUBLE_EQ(meshConfigs(5).inset0_config.getFlowRatio(), 0.95);
}

TEST_F(PathConfigStorageTest, BridgeConfigurationsKeepTheirSpeedsAndFlows)
{
    // Layer 0 is chosen on purpose: a bridge configuration that followed the first-layer rules
    // would show the 90 percent flow or the speed 20 in place of its own values.
    global().add("material_flow_layer_0", "90");
    global().add("bridge_wall_speed", "15");
    global().add("bridge_wall_material_flow", "50");
    global().add("bridge_skin_speed_3", "12");
    global().add("bridge_fan_speed_2", "40");
    const PathConfigStorage::MeshPathConfigs configs = meshConfigs(0);
    EXPECT_DOUBLE_EQ(configs.bridge_inset0_config.getSpeed(), 15.0);
    EXPECT_DOUBLE_EQ(configs.bridge_insetX_config.getFlowRatio(), 0.5);
    EXPECT_DOUBLE_EQ(configs.bridge_skin_config3.getSpeed(), 12.0);
    EXPECT_DOUBLE_EQ(configs.bridge_skin_config2.getFanSpeed(), 40.0);
    EXPECT_TRUE(configs.bridge_skin_config.isBridgePath());
    EXPECT_FALSE(configs.skin_config.isBridgePath());
    // A configuration that is not for a bridge reports -1, meaning that it sets no fan speed of
    // its own; 0 would be a real speed.
    EXPECT_DOUBLE_EQ(configs.skin_config.getFanSpeed(), -1);
}

TEST_F(PathConfigStorageTest, OneTravelConfigurationPerExtruderWithFirstLayerSpeed)
{
    global().add("speed_travel", "150");
    global().add("speed_travel_layer_0", "100");
    PathConfigStorage first(*storage, 0, 200);
    // The sizes are asserted because an empty list would let the loop below pass without checking
    // anything, and index 1 is read further down.
    ASSERT_EQ(first.travel_config_per_extruder.size(), 2u);
    ASSERT_EQ(first.skirt_brim_config_per_extruder.size(), 2u);
    ASSERT_EQ(first.prime_tower_config_per_extruder.size(), 2u);
    for (const GCodePathConfig& travel : first.travel_config_per_extruder)
    {
        EXPECT_TRUE(travel.isTravelPath());
        // Thickness and flow are both 0, so a travel move extrudes nothing.
        EXPECT_EQ(travel.getLayerThickness(), 0);
        EXPECT_DOUBLE_EQ(travel.getFlowRatio(), 0.0);
        EXPECT_DOUBLE_EQ(travel.getSpeed(), 100.0);
        EXPECT_EQ(travel.getPrintFeatureType(), PrintFeatureType::MoveCombing);
    }
    // Layer 10 is well past the slowdown, so travel is at its normal 150.
    PathConfigStorage later(*storage, 10, 200);
    EXPECT_DOUBLE_EQ(later.travel_config_per_extruder[1].getSpeed(), 150.0);
    // The raft configurations are never blended.
    EXPECT_DOUBLE_EQ(first.raft_base_config.getSpeed(), later.raft_base_config.getSpeed());
}

TEST_F(PathConfigStorageTest, SupportSpeedsRiseFromTheFirstLayerSupportExtruder)
{
    // Train 1 starts at 10, while train 0 keeps the global first-layer speed 20; the expected
    // speeds therefore show which train was asked.
    train(1).add("speed_print_layer_0", "10");
    group().add("support_extruder_nr_layer_0", "1");
    group().add("support_infill_extruder_nr", "0");
    group().add("support_roof_extruder_nr", "1");
    global().add("speed_support_infill", "60");
    global().add("speed_support_roof", "40");
    PathConfigStorage first(*storage, 0, 200);
    // Support infill on layer 0 is printed by the first-layer support extruder, train 1, so it
    // starts at 10 although train 0 is the support infill extruder. The rule holds for combined
    // layers too, as index 7 shows.
    EXPECT_DOUBLE_EQ(first.support_infill_config[0].getSpeed(), 10.0);
    EXPECT_DOUBLE_EQ(first.support_infill_config[7].getSpeed(), 10.0);
    EXPECT_DOUBLE_EQ(first.support_roof_config.getSpeed(), 10.0);
    // From layer 1 on the support infill extruder's first-layer speed is the start of the rise.
    PathConfigStorage second(*storage, 1, 200);
    // One of four slowdown layers is done: 20 * 3 / 4 + 60 / 4 = 30 for the infill, starting from
    // train 0's speed.
    EXPECT_DOUBLE_EQ(second.support_infill_config[0].getSpeed(), 20.0 * 3 / 4 + 60.0 / 4);
    // The roof belongs to train 1 on this layer, so its blend starts from 10 and gives 17.5.
    EXPECT_DOUBLE_EQ(second.support_roof_config.getSpeed(), 10.0 * 3 / 4 + 40.0 / 4);
}

} // namespace lamira
