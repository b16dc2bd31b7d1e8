/*
 * Checks how skin and perimeter gaps end up in a layer plan: which extruder plans them, in which
 * line direction, with which path config and in what order. A test adjusts settings, the skin part
 * or the layers below, makes a plan for a layer, runs the writer on it through the fixture's
 * helper and inspects the extrusions. Settings and geometry persist between the steps of a test,
 * so a later step sees what an earlier one changed. Configs are compared by address, so the
 * expected config must be taken from the same plan as the paths.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "tests/EmissionFixture.h"

namespace lamira
{

/// One part with one 20 x 5 mm skin part, its lines at the skin angle; layer 0 below it is filled by
/// the tests.
class FffGcodeWriterSkinTest : public EmissionFixture
{
  protected:
    // Handed straight to the writer and not added to the mesh's layers, so a test can reshape it
    // just before planning.
    SliceLayerPart part;

    void SetUp() override
    {
        EmissionFixture::SetUp();
        // Off by default, so tests about bridge configs have to switch it on.
        meshSettings(0).add("bridge_settings_enabled", "false");
        meshSettings(0).add("top_bottom_pattern", "lines");
        meshSettings(0).add("top_bottom_pattern_0", "lines");
        meshSettings(0).add("fill_perimeter_gaps", "nowhere");
        SkinPart skin_part;
        skin_part.outline.paths = rectangle(0, 0, 20000, 5000).paths;
        // The infill area equals the outline and no insets are added, so the skin starts without
        // walls of its own.
        skin_part.inner_infill = skin_part.outline;
        part.skin_parts.push_back(skin_part);
        // The layer below, under the whole skin.
        addPartBelow(0, 0, 20000, 5000);
    }

    // Appends to layer 0 and replaces nothing: a test that needs a gap or air below must clear the
    // layer's parts first, or the full-size part from SetUp still supports the skin. Coordinates
    // are in micrometres.
    void addPartBelow(coord_t x0, coord_t y0, coord_t x1, coord_t y1)
    {
        SliceLayerPart below;
        below.outline.paths = rectangle(x0, y0, x1, y1).paths;
        below.print_outline = below.outline;
        below.boundary_box.calculate(below.outline);
        mesh().layers[0].parts.push_back(below);
    }

    // Returns the writer's own result, which the tests expect to be false when nothing was
    // planned.
    bool skin(LayerPlan& plan, size_t extruder_nr = 0)
    {
        return writer.processSkinAndPerimeterGaps(*storage, plan, mesh(), extruder_nr, configs(plan), part);
    }

    /// Every extruded segment runs in this direction (degrees in [0, 180), 0 along +X).
    static void expectDirection(const LayerPlan& plan, double degrees)
    {
        const std::vector<double> directions = segmentDirections(plan);
        // Without this check an empty plan would pass, as the loop would compare nothing. A
        // failure leaves only this helper; the calling test goes on.
        ASSERT_FALSE(directions.empty());
        for (const double direction : directions)
        {
            EXPECT_NEAR(direction, degrees, 0.5);
        }
    }
};

TEST_F(FffGcodeWriterSkinTest, OtherExtrudersPlanNothing)
{
    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    EXPECT_FALSE(skin(*plan, 1));
    EXPECT_TRUE(plan->extruder_plans[0].paths.empty());

    // The outer-wall extruder alone gets the gaps, not the skin.
    meshSettings(0).add("wall_0_extruder_nr", "1");
    meshSettings(0).add("fill_perimeter_gaps", "everywhere");
    // Lies 10 mm to the right of the skin, so the two areas cannot overlap.
    part.perimeter_gaps = rectangle(30000, 0, 32000, 2000);
    const std::unique_ptr<LayerPlan> gaps_plan = makePlan(1);
    EXPECT_TRUE(skin(*gaps_plan, 1));
    EXPECT_EQ(gaps_plan->extruder_plans.back().extruder_nr, 1u);
    for (const GCodePath* path : extrusions(*gaps_plan))
    {
        EXPECT_EQ(path->config, &configs(*gaps_plan).perimeter_gap_config);
    }
}

TEST_F(FffGcodeWriterSkinTest, SkinAnglesCycleWithTheLayer)
{
    // Lines at skin angle a run in the direction 90 - a from +X.
    mesh().skin_angles = {AngleDegrees(0), AngleDegrees(90)};
    // Indexed by layer number; entry 0 goes unread because the loop starts at 1. Layer 1 takes the
    // second angle, 90 - 90 = 0, and layer 2 the first again, 90 - 0 = 90.
    const double expected_direction[] = {90, 0, 90, 0};
    for (LayerIndex layer_nr = 1; layer_nr <= 3; ++layer_nr)
    {
        const std::unique_ptr<LayerPlan> plan = makePlan(layer_nr);
        EXPECT_TRUE(skin(*plan));
        expectDirection(*plan, expected_direction[layer_nr]);
        for (const GCodePath* path : extrusions(*plan))
        {
            EXPECT_EQ(path->config, &configs(*plan).skin_config);
        }
    }
}

TEST_F(FffGcodeWriterSkinTest, AlternateRotationTurnsEveryOtherPairOfLayers)
{
    mesh().skin_angles = {AngleDegrees(90)};
    meshSettings(0).add("skin_alternate_rotation", "true");
    struct Case
    {
        const char* top_layers;
        LayerIndex layer_nr;
        double direction;
    };
    // With 4 layers the turn follows layer_nr / 2: it is 1 for layers 2 and 3, which are turned,
    // but 0 for layer 1 and 2 for layer 4, which are not. Direction 45 means the angle 90 has
    // become 45, as 90 - 45 = 45. With 3 layers even layer 2 keeps its angle.
    const Case cases[] = {{"4", 1, 0}, {"4", 2, 45}, {"4", 3, 45}, {"4", 4, 0}, {"3", 2, 0}};
    for (const Case& test_case : cases)
    {
        meshSettings(0).add("top_layers", test_case.top_layers);
        meshSettings(0).add("bottom_layers", test_case.top_layers);
        const std::unique_ptr<LayerPlan> plan = makePlan(test_case.layer_nr);
        EXPECT_TRUE(skin(*plan));
        SCOPED_TRACE(test_case.layer_nr);
        expectDirection(*plan, test_case.direction);
    }
}

TEST_F(FffGcodeWriterSkinTest, SkinOverTwoIslandsIsBridgeSkinAcrossTheGap)
{
    mesh().layers[0].parts.clear();
    addPartBelow(0, 0, 5000, 5000);
    addPartBelow(15000, 0, 20000, 5000);
    struct Case
    {
        const char* bridge_settings;
        bool bridge_config;
    };
    // Both cases expect the same direction: the setting changes the config here, not the way the
    // lines run.
    const Case cases[] = {{"false", false}, {"true", true}};
    for (const Case& test_case : cases)
    {
        meshSettings(0).add("bridge_settings_enabled", test_case.bridge_settings);
        const std::unique_ptr<LayerPlan> plan = makePlan(1);
        EXPECT_TRUE(skin(*plan));
        expectDirection(*plan, 0); // along X, from island to island
        for (const GCodePath* path : extrusions(*plan))
        {
            EXPECT_EQ(path->config,
                      test_case.bridge_config ? &configs(*plan).bridge_skin_config : &configs(*plan).skin_config);
        }
    }
}

TEST_F(FffGcodeWriterSkinTest, SecondAndThirdBridgeLayersCrossTheFirst)
{
    // Two islands on layer 0, full layers 1 and 2: the skin on layer 2 lies two layers above air.
    mesh().layers[0].parts.clear();
    addPartBelow(0, 0, 5000, 5000);
    addPartBelow(15000, 0, 20000, 5000);
    for (const size_t layer_nr : {1, 2})
    {
        SliceLayerPart full;
        full.outline.paths = rectangle(0, 0, 20000, 5000).paths;
        full.boundary_box.calculate(full.outline);
        mesh().layers[layer_nr].parts.push_back(full);
    }
    meshSettings(0).add("bridge_settings_enabled", "true");
    meshSettings(0).add("bridge_enable_more_layers", "true");
    meshSettings(0).add("bridge_skin_support_threshold", "0"); // supported share never decides
    struct Case
    {
        LayerIndex layer_nr;
        const char* bottom_layers;
        double direction; // of lines at the bridge angle 90 turned by 45 (90 with at most 2 bottom layers) or 135
    };
    // With direction = 90 - angle, modulo 180: layer 2 has 90 + 45 = 135, giving -45, that is 135;
    // with 2 bottom layers 90 + 90 = 180, giving -90, that is 90; layer 3 has 90 + 135 = 225,
    // giving -135, that is 45.
    const Case cases[] = {{2, "6", 135}, {2, "2", 90}, {3, "6", 45}};
    for (const Case& test_case : cases)
    {
        meshSettings(0).add("bottom_layers", test_case.bottom_layers);
        const std::unique_ptr<LayerPlan> plan = makePlan(test_case.layer_nr);
        EXPECT_TRUE(skin(*plan));
        SCOPED_TRACE(test_case.layer_nr);
        expectDirection(*plan, test_case.direction);
        // Must stay a reference: a copy would have another address and the comparison below would
        // fail.
        const GCodePathConfig& expected =
            test_case.layer_nr == 2 ? configs(*plan).bridge_skin_config2 : configs(*plan).bridge_skin_config3;
        for (const GCodePath* path : extrusions(*plan))
        {
            EXPECT_EQ(path->config, &expected);
        }
    }
}

TEST_F(FffGcodeWriterSkinTest, BridgeSkinOfDensityZeroPlansNothing)
{
    mesh().layers[0].parts.clear();
    addPartBelow(0, 0, 5000, 5000);
    addPartBelow(15000, 0, 20000, 5000);
    meshSettings(0).add("bridge_settings_enabled", "true");
    // The gap still makes this bridge skin, and at zero density it is dropped instead of being
    // printed as normal skin.
    meshSettings(0).add("bridge_skin_density", "0");
    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    EXPECT_FALSE(skin(*plan));
    EXPECT_TRUE(plan->extruder_plans[0].paths.empty());
}

TEST_F(FffGcodeWriterSkinTest, TheFirstLayerIsNeverBridgeSkin)
{
    mesh().layers[0].parts.clear(); // nothing below: on any other layer the skin would be a bridge
    meshSettings(0).add("bridge_settings_enabled", "true");
    const std::unique_ptr<LayerPlan> plan = makePlan(0);
    EXPECT_TRUE(skin(*plan));
    for (const GCodePath* path : extrusions(*plan))
    {
        EXPECT_EQ(path->config, &configs(*plan).skin_config);
    }
}

TEST_F(FffGcodeWriterSkinTest, SkinWallsComeBeforeRoofingAndSkin)
{
    SkinPart& skin_part = part.skin_parts[0];
    skin_part.insets.push_back(rectangle(0, 0, 20000, 5000).offset(-200));
    // Skin and roofing get separate halves, x from 400 to 9600 and from 10400 to 19600, so their
    // paths can be told apart and ordered.
    skin_part.inner_infill = rectangle(0, 0, 10000, 5000).offset(-400);
    skin_part.roofing_fill = rectangle(10000, 0, 20000, 5000).offset(-400);
    meshSettings(0).add("roofing_layer_count", "1");
    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    EXPECT_TRUE(skin(*plan));
    const std::vector<const GCodePath*> paths = extrusions(*plan);
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(paths.front()->space_fill_type, SpaceFillType::Polygons); // the skin wall
    // Both start values mean "not found": index 0 is the skin wall, and paths.size() is past the
    // end. The checks after the loop rely on this to prove that both kinds occur.
    size_t last_roofing = 0;
    size_t first_skin = paths.size();
    for (size_t idx = 1; idx < paths.size(); ++idx)
    {
        if (paths[idx]->config == &configs(*plan).roofing_config)
        {
            last_roofing = idx;
        }
        // The fill type is tested too, so that polygons printed with the skin config, such as a
        // wall, don't count as skin lines.
        if (paths[idx]->config == &configs(*plan).skin_config && paths[idx]->space_fill_type == SpaceFillType::Lines)
        {
            first_skin = std::min(first_skin, idx);
        }
    }
    EXPECT_GT(last_roofing, 0u);
    // The last roofing path before the first skin line means that no roofing follows any skin
    // line.
    EXPECT_LT(last_roofing, first_skin);
    EXPECT_LT(first_skin, paths.size());
}

TEST_F(FffGcodeWriterSkinTest, SeamAvoidingLocationIsTheNearerEndAcrossTheLines)
{
    const Polygons area = rectangle(0, 0, 10000, 10000);
    // Lines at 45 degrees run towards (0, 10) and (10, 0) mm; their ends across are those corners.
    struct Case
    {
        Point last;
        Point expected;
    };
    // In the first case the squared distance to (0, 10000) is 2 million against 242 million to
    // (10000, 0); in the third both are 50 million.
    const Case cases[] = {
        {Point(-1000, 11000), Point(0, 10000)},
        {Point(11000, -1000), Point(10000, 0)},
        {Point(5000, 5000), Point(10000, 0)}, // a tie goes to the second candidate
    };
    for (const Case& test_case : cases)
    {
        const optional<Point> location = writer.getSeamAvoidingLocation(area, 45, test_case.last);
        // Stops the test before an empty optional is dereferenced.
        ASSERT_TRUE(location);
        EXPECT_EQ(*location, test_case.expected);
    }
    // An empty area has no ends to choose from, so no location comes back.
    EXPECT_FALSE(writer.getSeamAvoidingLocation(Polygons(), 45, Point(0, 0)));
}

} // namespace lamira
