/*
 * Checks which part of each layer the layer above leaves exposed, and what paths ironing such a
 * surface adds to a layer plan. The fixture fills one mesh with three layers and fixes the angles,
 * inset and line spacing that the expected coordinates rest on. The ironing tests mostly pass a
 * hand-made surface, set the pattern and the nozzle position first, then call `ironing` and read
 * the paths of the plan's first extruder. Its return value tells whether anything was ironed,
 * which is not the same as whether the plan changed.
 */
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "TopSurface.h"
#include "tests/PlanningFixture.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

/// A mesh of three layers: a 10 mm square on layers 0 and 1 and a 5 mm square in its corner on top.
class TopSurfaceTest : public PlanningFixture
{
  protected:
    void SetUp() override
    {
        PlanningFixture::SetUp();
        setUpJob(1, 1, 3);
        group().add("retraction_combing", "off");
        // setLayer indexes mesh 0 and its layers without creating them, so the job has to be set
        // up before this.
        setLayer(0, squarePath(0, 0, 10000, 10000));
        setLayer(1, squarePath(0, 0, 10000, 10000));
        setLayer(2, squarePath(0, 0, 5000, 5000));
        storage->meshes[0].skin_angles = {AngleDegrees(45)};
        storage->meshes[0].roofing_angles = {AngleDegrees(0)};
        // Without an inset the ironing lines reach the outline, so tests can expect exact corners
        // such as (0, 0).
        meshSettings(0).add("ironing_inset", "0");
        meshSettings(0).add("ironing_line_spacing", "1");
    }

    // Appends a part: a second call for the same layer adds to its outline instead of replacing
    // it.
    void setLayer(size_t layer_nr, const ClipperLib::Path& outline)
    {
        SliceLayerPart part;
        part.outline.paths.push_back(outline);
        part.print_outline = part.outline;
        part.boundary_box.calculate(part.outline);
        storage->meshes[0].layers[layer_nr].parts.push_back(part);
    }

    // Sets the area directly, so the ironing tests do not depend on how areas are derived from the
    // mesh layers.
    TopSurface surfaceOf(const ClipperLib::Path& area) const
    {
        TopSurface surface;
        surface.areas.paths.push_back(area);
        return surface;
    }

    // Paths point to this config and a test compares the address; as a fixture member it outlives
    // each test's local plan.
    const GCodePathConfig ironing_config{PrintFeatureType::Skin, 400, 200, 1.0,
                                         GCodePathConfig::SpeedDerivatives{20, 1000, 10}};
};

TEST_F(TopSurfaceTest, AreasAreWhatTheLayerAboveLeavesUncovered)
{
    SliceMeshStorage& mesh = storage->meshes[0];
    // In square micrometres: layer 0 is fully covered by its equal, layer 1 keeps 10000 x 10000
    // less 5000 x 5000 = 75e6, and layer 2 has nothing above it.
    const double expected_area[] = {0, 100e6 - 25e6, 25e6};
    for (unsigned int layer_nr = 0; layer_nr < 3; ++layer_nr)
    {
        TopSurface surface;
        surface.setAreasFromMeshAndLayerNumber(mesh, layer_nr);
        EXPECT_DOUBLE_EQ(surface.areas.area(), expected_area[layer_nr]) << layer_nr;
    }
}

TEST_F(TopSurfaceTest, NothingToIronPlansNothing)
{
    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    // A surface without areas adds no path at all, not even the travel that a surface lost to its
    // inset still gets.
    EXPECT_FALSE(TopSurface().ironing(storage->meshes[0], ironing_config, *plan));
    EXPECT_TRUE(plan->extruder_plans[0].paths.empty());
}

TEST_F(TopSurfaceTest, LinesStartWithATravelToTheNearerEnd)
{
    // Skin at 45 degrees: ironing runs at 135 degrees, so its ends lie towards (0, 0) and (10, 10) mm.
    struct Case
    {
        const char* pattern;
        Point nozzle;
        Point start;
    };
    const Case cases[] = {
        {"lines", Point(-1000, -1000), Point(0, 0)},
        {"lines", Point(11000, 11000), Point(10000, 10000)},
        {"zigzag", Point(11000, 11000), Point(10000, 10000)},
    };
    const TopSurface surface = surfaceOf(squarePath(0, 0, 10000, 10000));
    for (const Case& test_case : cases)
    {
        meshSettings(0).add("ironing_pattern", test_case.pattern);
        const std::unique_ptr<LayerPlan> plan = makePlan(1);
        // The start is chosen from this position: from (-1000, -1000), the corner (0, 0) is about
        // 1.4 mm away and the opposite one about 15.6 mm.
        plan->last_planned_position = test_case.nozzle;
        EXPECT_TRUE(surface.ironing(storage->meshes[0], ironing_config, *plan));
        const std::vector<GCodePath>& paths = plan->extruder_plans[0].paths;
        // Stops the test here, since the lines below index into paths.
        ASSERT_GE(paths.size(), 2u);
        EXPECT_TRUE(paths[0].isTravelPath());
        EXPECT_EQ(paths[0].points.front(), test_case.start) << test_case.pattern; // later travels may join it
        for (const GCodePath& path : paths)
        {
            if (!path.isTravelPath())
            {
                EXPECT_EQ(path.config, &ironing_config);
                EXPECT_FLOAT_EQ(path.flow, 0.1f); // the definition's ironing flow, as single precision
            }
        }
    }
}

TEST_F(TopSurfaceTest, ConcentricIroningPlansPolygonsWithoutAStartTravel)
{
    meshSettings(0).add("ironing_pattern", "concentric");
    const TopSurface surface = surfaceOf(squarePath(0, 0, 10000, 10000));
    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    plan->last_planned_position = Point(-1000, -1000);
    EXPECT_TRUE(surface.ironing(storage->meshes[0], ironing_config, *plan));
    const std::vector<GCodePath>& paths = plan->extruder_plans[0].paths;
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths[1].space_fill_type, SpaceFillType::Polygons);
    EXPECT_NE(paths[0].points.front(), Point(0, 0)); // it goes to a ring, not to a corner of the surface
}

TEST_F(TopSurfaceTest, AnInsetWiderThanTheSurfaceIronsNothingButStillTravels)
{
    meshSettings(0).add("ironing_pattern", "lines");
    // 6 mm from both sides of a 10 mm square leaves 10 - 12 < 0, so no area remains.
    meshSettings(0).add("ironing_inset", "6");
    const TopSurface surface = surfaceOf(squarePath(0, 0, 10000, 10000));
    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    plan->last_planned_position = Point(-1000, -1000);
    EXPECT_FALSE(surface.ironing(storage->meshes[0], ironing_config, *plan));
    const std::vector<GCodePath>& paths = plan->extruder_plans[0].paths;
    // The travel is planned although ironing returns false, so false does not mean an untouched
    // plan.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(paths[0].isTravelPath());
    EXPECT_EQ(paths[0].points.back(), Point(0, 0));
}

TEST_F(TopSurfaceTest, WithRoofingLayersIroningCrossesTheRoofingLines)
{
    // Roofing at 0 degrees: ironing at 90 degrees, lines along X; the surface's ends are its left and
    // right sides.
    meshSettings(0).add("ironing_pattern", "lines");
    // With a roofing layer the direction comes from roofing_angles (0 + 90) instead of skin_angles
    // (45 + 90).
    meshSettings(0).add("roofing_layer_count", "1");
    const TopSurface surface = surfaceOf(squarePath(0, 0, 10000, 10000));
    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    plan->last_planned_position = Point(-1000, 5000);
    EXPECT_TRUE(surface.ironing(storage->meshes[0], ironing_config, *plan));
    const std::vector<GCodePath>& paths = plan->extruder_plans[0].paths;
    // Only X is checked: the nozzle waits level with the middle of the left side, and any point on
    // that side will do.
    EXPECT_EQ(paths[0].points.front().X, 0);
    for (size_t path_idx = 1; path_idx < paths.size(); ++path_idx)
    {
        if (!paths[path_idx].isTravelPath())
        {
            // A path does not store its own start; that is the last point of the path before it,
            // hence the loop from 1.
            const Point from = paths[path_idx - 1].points.back();
            const Point to = paths[path_idx].points.back();
            EXPECT_EQ(from.Y, to.Y) << "ironing line not along X";
        }
    }
}

} // namespace lamira
