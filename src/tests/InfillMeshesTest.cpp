// Infill meshes taking over infill areas, and the derived infill steps of a finished mesh.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "AreasFixture.h"
#include "FffPolygonGenerator.h"
#include "SkinFixture.h"
#include "sliceDataStorage.h"
#include "tests/DensityImages.h"

namespace lamira
{

/// A storage whose meshes the tests fill by hand: mesh 0 is printed, the others are infill meshes.
class InfillMeshesTest : public AreasFixture
{
  protected:
    // Each makeStorage call replaces this object, so a reference taken from part() or addPart() is
    // dead after the next makeStorage.
    std::unique_ptr<SliceDataStorage> storage;
    FffPolygonGenerator generator;

    // The base fixture is set up first, then the values these tests share. With no top or bottom
    // layers and no gradual steps, the small meshes of one to four layers are infill throughout; a
    // test that needs another value sets it again later.
    void SetUp() override
    {
        AreasFixture::SetUp();
        set("top_layers", "0");
        set("bottom_layers", "0");
        set("infill_sparse_thickness", "0.2");
        set("gradual_infill_steps", "0");
        set("infill_pattern", "grid");
        set("infill_line_distance", "4");
    }

    /// A storage of mesh_count meshes of layer_count empty layers each.
    void makeStorage(unsigned int mesh_count, unsigned int layer_count)
    {
        std::vector<Mesh>& meshes = group_meshes();
        // Resizing alone would keep the meshes already there. Clearing first makes each one new,
        // so a setting added to a mesh in an earlier loop pass, such as the surface mode, does not
        // carry over.
        meshes.clear();
        meshes.resize(mesh_count);
        for (Mesh& mesh : meshes)
        {
            // The meshes share the extruder's settings through this parent. A test that wants one
            // mesh to differ adds the value to that mesh's own settings, after makeStorage.
            mesh.settings.setParent(&slice.scene.extruders[0].settings);
        }
        storage = std::make_unique<SliceDataStorage>();
        for (Mesh& mesh : meshes)
        {
            // The address of the mesh is passed on, so this has to come after the resize: growing
            // the vector later could move the meshes and leave the pointers dangling.
            storage->meshes.emplace_back(&mesh, layer_count);
        }
    }

    std::vector<Mesh>& group_meshes() { return slice.scene.mesh_groups[0].meshes; }

    /// A part of mesh_idx with the given outline and infill area.
    SliceLayerPart& addPart(unsigned int mesh_idx, unsigned int layer_nr, const Polygons& outline,
                            const Polygons& infill)
    {
        // The reference points into the layer's vector of parts. Adding another part to the same
        // layer may move it, so use it before the next addPart.
        SliceLayerPart& part = storage->meshes[mesh_idx].layers[layer_nr].parts.emplace_back();
        part.outline.add(outline);
        part.boundary_box = AABB(outline);
        part.infill_area = infill;
        return part;
    }

    // Only the part index is checked: at() throws if the part does not exist, while mesh and layer
    // go through plain indexing and must be in range.
    SliceLayerPart& part(unsigned int mesh_idx, unsigned int layer_nr, unsigned int part_idx = 0)
    {
        return storage->meshes[mesh_idx].layers[layer_nr].parts.at(part_idx);
    }
};

static const Polygons cube = rectangle(0, 0, 10000, 10000);
// Coordinates are in micrometres: the infill is a square of 8.4 x 8.4 mm, 0.8 mm inside the cube.
// right_box starts at x = 5 mm, so it covers x 5 to 9.2 mm of it, 4.2 x 8.4 mm, and leaves an
// equal piece on the left.
static const Polygons cube_infill = rectangle(800, 800, 9200, 9200);
static const Polygons right_box = rectangle(5000, 0, 15000, 10000);

TEST_F(InfillMeshesTest, InfillMeshTakesTheInfillItCovers)
{
    makeStorage(2, 4);
    for (unsigned int layer_nr = 0; layer_nr < 3; layer_nr++)
    {
        addPart(0, layer_nr, cube, cube_infill);
    }
    for (unsigned int layer_nr = 0; layer_nr < 4; layer_nr++)
    {
        // The infill mesh brings outlines and no infill: what it gets is cut out of the printed
        // mesh's infill.
        addPart(1, layer_nr, right_box, Polygons());
    }
    storage->meshes[0].layers.pop_back(); // the printed mesh ends a layer lower

    generator.processInfillMesh(*storage, 1, {0, 1});
    for (unsigned int layer_nr = 0; layer_nr < 3; layer_nr++)
    {
        ASSERT_EQ(storage->meshes[1].layers[layer_nr].parts.size(), 1u) << layer_nr;
        const SliceLayerPart& taken = part(1, layer_nr);
        EXPECT_NEAR(mm2(taken.outline), 4.2 * 8.4, 1e-9);
        // The box has to follow the cut outline, not right_box, which would reach from (5000, 0)
        // to (15000, 10000).
        EXPECT_EQ(taken.boundary_box.min, Point(5000, 800));
        EXPECT_EQ(taken.boundary_box.max, Point(9200, 9200));
        // The printed mesh keeps the other half as its own infill; its infill area stays.
        EXPECT_NEAR(mm2(part(0, layer_nr).getOwnInfillArea()), 4.2 * 8.4, 1e-9);
        EXPECT_EQ(AABB(part(0, layer_nr).getOwnInfillArea()).max, Point(5000, 9200));
        EXPECT_EQ(part(0, layer_nr).infill_area.paths, cube_infill.paths);
    }
    // Layer 3 had a part before the call, but no printed layer to take infill from, so the part
    // goes and the highest filled layer is 2.
    EXPECT_TRUE(storage->meshes[1].layers[3].parts.empty());
    EXPECT_EQ(storage->meshes[1].top_filled_layer_nr, 2);
}

TEST_F(InfillMeshesTest, InfillMeshOutsideOrFirstGetsNoParts)
{
    struct Case
    {
        Polygons outline;
        std::vector<unsigned int> order;
        // An index into order, not a mesh number: order {1, 0} with position 0 processes mesh 1.
        unsigned int position;
    };
    const Case cases[] = {
        {rectangle(20000, 20000, 30000, 30000), {0, 1}, 1}, // misses the printed mesh
        {right_box, {1, 0}, 0},                             // comes first in the order
    };
    for (const Case& c : cases)
    {
        makeStorage(2, 2);
        addPart(0, 0, cube, cube_infill);
        addPart(0, 1, cube, cube_infill);
        addPart(1, 0, c.outline, Polygons());
        addPart(1, 1, c.outline, Polygons());
        generator.processInfillMesh(*storage, c.position, c.order);
        EXPECT_TRUE(storage->meshes[1].layers[0].parts.empty());
        EXPECT_TRUE(storage->meshes[1].layers[1].parts.empty());
        EXPECT_EQ(storage->meshes[1].top_filled_layer_nr, -1);
        // With nothing taken, the own infill is still the full infill area, compared point by
        // point and not just by size.
        EXPECT_EQ(part(0, 0).getOwnInfillArea().paths, cube_infill.paths);
    }
}

TEST_F(InfillMeshesTest, LaterInfillMeshTakesFromTheEarlierInfillMesh)
{
    makeStorage(3, 1);
    addPart(0, 0, cube, cube_infill);
    addPart(1, 0, right_box, Polygons());
    addPart(2, 0, right_box, Polygons());
    generator.processInfillMesh(*storage, 1, {0, 1, 2});
    // Infill mesh 1 gets walls of its own: its infill lies 1 mm inside its new outline.
    part(1, 0).infill_area = part(1, 0).outline.offset(-1000);
    // Mesh 2 takes from what mesh 1 holds by now, so the infill of mesh 1 must be in place before
    // this call.
    generator.processInfillMesh(*storage, 2, {0, 1, 2});

    ASSERT_EQ(storage->meshes[2].layers[0].parts.size(), 1u);
    // Mesh 1 received x 5 to 9.2 and y 0.8 to 9.2 mm; 1 mm less on each side leaves 2.2 x 6.4 mm
    // of infill for mesh 2.
    EXPECT_NEAR(mm2(part(2, 0).outline), 2.2 * 6.4, 1e-9);
    EXPECT_TRUE(part(1, 0).getOwnInfillArea().empty());
    // The printed mesh loses nothing more to mesh 2: its remaining infill ends at x = 5 mm, where
    // right_box begins.
    EXPECT_NEAR(mm2(part(0, 0).getOwnInfillArea()), 4.2 * 8.4, 1e-9);
}

TEST_F(InfillMeshesTest, NewPartsFollowThePiecesOfTheInfillTheyCover)
{
    // Over two printed parts: two parts, not merged.
    makeStorage(2, 1);
    addPart(0, 0, rectangle(0, 0, 4000, 10000), rectangle(0, 0, 4000, 10000));
    addPart(0, 0, rectangle(6000, 0, 10000, 10000), rectangle(6000, 0, 10000, 10000));
    addPart(1, 0, cube, Polygons());
    generator.processInfillMesh(*storage, 1, {0, 1});
    // The cube also spans the 2 mm gap between the printed parts, but there is no infill there, so
    // two pieces of 4 x 10 mm result.
    ASSERT_EQ(storage->meshes[1].layers[0].parts.size(), 2u);
    EXPECT_NEAR(mm2(part(1, 0, 0).outline), 40, 1e-9);
    EXPECT_NEAR(mm2(part(1, 0, 1).outline), 40, 1e-9);

    // Over infill with a hole: one part that keeps the hole.
    makeStorage(2, 1);
    addPart(0, 0, cube, withHole(cube, 4000, 4000, 6000, 6000));
    addPart(1, 0, cube, Polygons());
    generator.processInfillMesh(*storage, 1, {0, 1});
    ASSERT_EQ(storage->meshes[1].layers[0].parts.size(), 1u);
    // Two contours, the outer one and the hole: 100 - 4 = 96 square millimetres.
    EXPECT_EQ(part(1, 0).outline.size(), 2u);
    EXPECT_NEAR(mm2(part(1, 0).outline), 96, 1e-9);
    EXPECT_TRUE(part(0, 0).getOwnInfillArea().empty());
}

TEST_F(InfillMeshesTest, SurfaceModeCountsOpenPolylinesAsFilled)
{
    for (const char* mode : {"normal", "surface"})
    {
        makeStorage(2, 3);
        addPart(0, 0, cube, cube_infill);
        group_meshes()[1].settings.add("magic_mesh_surface_mode", mode);
        // The infill mesh has no parts at all, so this line on layer 1 is the one thing that could
        // make a layer count as filled.
        storage->meshes[1].layers[1].open_polylines.addLine(Point(0, 0), Point(1000, 0));
        generator.processInfillMesh(*storage, 1, {0, 1});
        EXPECT_EQ(storage->meshes[1].top_filled_layer_nr, mode == std::string("surface") ? 1 : -1) << mode;
    }
}

// Derived infill --------------------------------------------------------------------------------

TEST_F(InfillMeshesTest, DerivedInfillMakesDensityStepsAndCombinedLayersUnlessSpaghetti)
{
    set("infill_sparse_thickness", "0.4");
    for (const char* spaghetti : {"false", "true"})
    {
        set("spaghetti_infill_enabled", spaghetti);
        makeStorage(1, 4);
        for (unsigned int layer_nr = 0; layer_nr < 4; layer_nr++)
        {
            addPart(0, layer_nr, cube, cube_infill);
        }
        generator.processDerivedWallsSkinInfill(storage->meshes[0]);
        if (spaghetti == std::string("true"))
        {
            // No density steps exist in this case, so the checks below, which index the first
            // step, must be skipped.
            EXPECT_TRUE(part(0, 2).infill_area_per_combine_per_density.empty());
            continue;
        }
        // With zero gradual steps there is still one density step, holding the whole infill.
        ASSERT_EQ(part(0, 2).infill_area_per_combine_per_density.size(), 1u);
        EXPECT_EQ(part(0, 2).infill_area_per_combine_per_density[0].size(), 2u) << "layer 2 combines layer 1";
        EXPECT_EQ(part(0, 1).infill_area_per_combine_per_density[0].size(), 1u);
    }
}

TEST_F(InfillMeshesTest, InfillSupportNarrowsBeforeTheDensityStepsAreMade)
{
    for (const char* support : {"false", "true"})
    {
        set("infill_support_enabled", support);
        makeStorage(1, 2);
        addPart(0, 0, cube, cube_infill);
        addPart(0, 1, cube, cube_infill).infill_area_own = rectangle(4000, 4000, 6000, 6000);
        generator.processDerivedWallsSkinInfill(storage->meshes[0]);
        // Layer 1 has the same infill area as layer 0, so nothing overhangs and just the 2 x 2 mm
        // of own infill above is kept below. Had the density steps been made before the narrowing,
        // both cases would give 8.4 x 8.4.
        const double expected = support == std::string("true") ? 4 : 8.4 * 8.4;
        EXPECT_NEAR(mm2(part(0, 0).infill_area_per_combine_per_density.at(0).at(0)), expected, 1e-9) << support;
    }
}

TEST_F(InfillMeshesTest, MissingDensityImageIsReported)
{
    const test::TemporaryDirectory directory;
    const std::string readable = test::writeSplitPng(directory, "density.png");
    struct Case
    {
        const char* pattern;
        const char* distance;
        std::string image;
        bool reported;
    };
    const Case cases[] = {
        {"cross", "4", "", false},
        {"cross", "4", " ", false},
        {"cross_3d", "4", readable, false},
        {"cross", "4", "/nonexistent/density.png", true},
        {"cross_3d", "4", "/nonexistent/density.png", true},
        {"cross", "0", "/nonexistent/density.png", false}, // no cross infill without line distance
        {"grid", "4", "/nonexistent/density.png", false},
    };
    for (const Case& c : cases)
    {
        set("infill_pattern", c.pattern);
        set("infill_line_distance", c.distance);
        set("cross_infill_density_image", c.image);
        makeStorage(1, 1);
        // GoogleTest allows one capture of stderr at a time, so each pass must end its own with
        // GetCapturedStderr before the next starts.
        testing::internal::CaptureStderr();
        generator.processDerivedWallsSkinInfill(storage->meshes[0]);
        const std::string errors = testing::internal::GetCapturedStderr();
        // The whole output is compared, so any other message fails the case too, also where no
        // report is expected.
        const std::string expected = c.reported ? "[ERROR] Cannot find density image '" + c.image + "'.\n" : "";
        EXPECT_EQ(errors, expected) << c.pattern << " " << c.distance << " '" << c.image << "'";
    }
}

} // namespace lamira
