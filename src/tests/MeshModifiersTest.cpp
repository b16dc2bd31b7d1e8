/*
 * The changes made to fresh slices before layer parts: conical overhang, molds, cutting meshes,
 * carving of overlapping meshes and their growth into each other, on boxes sliced by the real
 * slicer, whose areas per layer can be worked out by hand.
 */
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "ConicalOverhang.h"
#include "Mold.h"
#include "Slice.h"
#include "mesh.h"
#include "multiVolumes.h"
#include "slicer.h"
#include "tests/MeshFixtures.h"
#include "tests/settings/BaseDefinitionDefaults.h"
#include "tests/utils/polygonFixtures.h"
#include "utils/AABB.h"

namespace lamira
{

namespace
{

/// Millimetres to micrometres.
coord_t mm(double value)
{
    return static_cast<coord_t>(std::llround(value * 1000));
}

/// The area of a square of the side grown by radius with round corners.
double roundedSquareArea(double side, double radius)
{
    return side * side + 4 * side * radius + M_PI * radius * radius;
}

} // namespace

/// A current mesh group with one extruder train and the bundled defaults; meshes are boxes and the
/// slicers of all meshes share one layer height and count.
class MeshModifiersTest : public testing::Test
{
  protected:
    Slice slice{1};
    std::vector<std::unique_ptr<Slicer>> owned_slicers;
    std::vector<Slicer*> slicers;

    void SetUp() override
    {
        addBaseDefinitionDefaults(slice.scene.settings);
        // The plate round the origin, where the shapes lie.
        slice.scene.settings.add("machine_center_is_zero", "true");
        slice.scene.extruders.emplace_back(0, &slice.scene.settings);
        slice.scene.extruders.back().settings.setParent(&group().settings);
        slice.scene.current_mesh_group = &group();
        Application::getInstance().current_slice = &slice;
        setLayerHeight("0.2");
    }

    void TearDown() override { Application::getInstance().current_slice = nullptr; }

    MeshGroup& group() { return slice.scene.mesh_groups[0]; }

    /// Drops the meshes and slicers for the next case of a table.
    void restart()
    {
        slicers.clear();
        owned_slicers.clear();
        group().meshes.clear();
        setLayerHeight("0.2");
    }
    void set(const std::string& key, const std::string& value) { group().settings.add(key, value); }

    /// Every layer, the first included, of this height (mm): planes at half a layer, then a layer apart.
    void setLayerHeight(const std::string& height)
    {
        set("layer_height", height);
        set("layer_height_0", height);
    }

    /// Adds the boxes as one mesh; reserve keeps earlier meshes in place (slicers point to them).
    Mesh& addMesh(const std::vector<std::pair<Point3, Point3>>& boxes)
    {
        group().meshes.reserve(8);
        group().meshes.emplace_back(group().settings);
        Mesh& mesh = group().meshes.back();
        for (const auto& box : boxes)
        {
            test::addBox(mesh, box.first, box.second);
        }
        mesh.finish();
        return mesh;
    }

    /// A box of the XY corners (mm) from z 0 to height (mm).
    Mesh& addBox(double x0, double y0, double x1, double y1, double height = 2)
    {
        return addMesh({{Point3(mm(x0), mm(y0), 0), Point3(mm(x1), mm(y1), mm(height))}});
    }

    /// A 4 mm square stem (z 0-2 mm) under a 10 mm square cap (z 2-3 mm), both centred on (5, 5) mm.
    Mesh& addOverhang()
    {
        return addMesh({{Point3(mm(3), mm(3), 0), Point3(mm(7), mm(7), mm(2))},
                        {Point3(0, 0, mm(2)), Point3(mm(10), mm(10), mm(3))}});
    }

    /// Slices every mesh with layer_count layers of the group's height.
    void sliceAll(size_t layer_count)
    {
        const coord_t layer_height = group().settings.get<coord_t>("layer_height");
        for (Mesh& mesh : group().meshes)
        {
            owned_slicers.push_back(std::make_unique<Slicer>(&mesh, layer_height, layer_count, false, nullptr));
            slicers.push_back(owned_slicers.back().get());
        }
        group().clear();
    }

    Polygons& layer(size_t mesh_idx, size_t layer_nr) { return slicers[mesh_idx]->layers[layer_nr].polygons; }
    double area(size_t mesh_idx, size_t layer_nr) { return layer(mesh_idx, layer_nr).area(); }
    AABB box(size_t mesh_idx, size_t layer_nr) { return AABB(layer(mesh_idx, layer_nr)); }
};

// Conical overhang

TEST_F(MeshModifiersTest, ConicalOverhangGrowsAConeBelowTheCap)
{
    // 45 degrees at 0.2 mm layers: the cap, layers 10-14, shrinks per side and layer going down by
    // 200 um x tan 45 degrees, truncated (199 um: the tangent is just below 1 in double precision), and
    // takes the stem's layers 0-9 over (the stem is never wider).
    Mesh& mesh = addOverhang();
    mesh.settings.add("conical_overhang_angle", "45");
    sliceAll(15);
    const Polygons top = layer(0, 14);

    ConicalOverhang::apply(slicers[0], mesh);

    EXPECT_EQ(layer(0, 14).paths, top.paths);
    for (size_t layer_nr = 0; layer_nr < 10; layer_nr++)
    {
        const coord_t side = mm(10) - 2 * 199 * static_cast<coord_t>(10 - layer_nr);
        EXPECT_EQ(box(0, layer_nr).min, Point(mm(5) - side / 2, mm(5) - side / 2)) << layer_nr;
        EXPECT_NEAR(area(0, layer_nr), static_cast<double>(side * side), 1.0) << layer_nr;
        EXPECT_EQ(layer(0, layer_nr).size(), 1u) << layer_nr;
    }
    for (size_t layer_nr = 10; layer_nr < 15; layer_nr++)
    {
        EXPECT_NEAR(area(0, layer_nr), 1e8, 1.0) << layer_nr; // the cap covers what lies above it
    }
}

TEST_F(MeshModifiersTest, ConicalOverhangStepsOfAtMostFourMicrometresCarryTheCapDown)
{
    // 200 um x tan(angle): 1.15 degrees gives 4 um, 1.45 degrees 5 um per layer. The small step
    // takes the cap over whole (within smoothing); the offset shrinks it by 5 um per side per layer.
    struct Case
    {
        const char* angle;
        coord_t bottom_side; //!< side of layer 0's square
        coord_t tolerance;
    };
    for (const Case& c : {Case{"0", mm(10), 30}, Case{"1.15", mm(10), 30}, Case{"1.45", mm(10) - 100, 0}})
    {
        SCOPED_TRACE(c.angle);
        restart();
        Mesh& mesh = addOverhang();
        mesh.settings.add("conical_overhang_angle", c.angle);
        sliceAll(15);

        ConicalOverhang::apply(slicers[0], mesh);

        const AABB bottom = box(0, 0);
        EXPECT_NEAR(static_cast<double>(bottom.max.X - bottom.min.X), static_cast<double>(c.bottom_side),
                    static_cast<double>(c.tolerance));
        EXPECT_NEAR(static_cast<double>(bottom.max.Y - bottom.min.Y), static_cast<double>(c.bottom_side),
                    static_cast<double>(c.tolerance));
        EXPECT_EQ(layer(0, 0).size(), 1u);
        EXPECT_GT(layer(0, 0).area(), 0.99 * static_cast<double>(c.bottom_side * c.bottom_side));
    }
}

TEST_F(MeshModifiersTest, ConicalOverhangOfNinetyDegreesAllowsAnyOverhang)
{
    // The widening per layer is beyond any offset distance: the cap shrinks to nothing at once.
    Mesh& mesh = addOverhang();
    mesh.settings.add("conical_overhang_angle", "90");
    sliceAll(15);

    ConicalOverhang::apply(slicers[0], mesh);

    EXPECT_NEAR(area(0, 9), 16e6, 1.0);
    EXPECT_NEAR(area(0, 0), 16e6, 1.0);
}

TEST_F(MeshModifiersTest, ConicalOverhangLeavesAStraightBoxAlone)
{
    Mesh& mesh = addBox(0, 0, 10, 10);
    mesh.settings.add("conical_overhang_angle", "45");
    sliceAll(10);

    ConicalOverhang::apply(slicers[0], mesh);

    for (size_t layer_nr = 0; layer_nr < 10; layer_nr++)
    {
        EXPECT_NEAR(area(0, layer_nr), 1e8, 1.0) << layer_nr;
    }
}

// Mold

TEST_F(MeshModifiersTest, VerticalMoldIsTheModelGrownByTheWidthMinusTheModel)
{
    Mesh& mesh = addBox(0, 0, 10, 10);
    mesh.settings.add("mold_enabled", "true");
    mesh.settings.add("mold_width", "1");
    mesh.settings.add("mold_angle", "90");
    mesh.settings.add("mold_roof_height", "0");
    sliceAll(15);

    Mold::process(slicers);

    EXPECT_EQ(group().meshes[0].getAABB().min.x, mm(-1));
    EXPECT_EQ(group().meshes[0].getAABB().max.y, mm(11));
    for (size_t layer_nr = 0; layer_nr < 10; layer_nr++)
    {
        EXPECT_NEAR(area(0, layer_nr), roundedSquareArea(1e4, 1e3) - 1e8, 0.002 * 4.3e7) << layer_nr;
        EXPECT_EQ(layer(0, layer_nr).size(), 2u) << layer_nr; // outside and cavity
        EXPECT_FALSE(layer(0, layer_nr).inside(Point(mm(5), mm(5)))) << layer_nr;
        EXPECT_TRUE(layer(0, layer_nr).inside(Point(mm(-0.5), mm(5)))) << layer_nr;
    }
    for (size_t layer_nr = 10; layer_nr < 15; layer_nr++)
    {
        EXPECT_TRUE(layer(0, layer_nr).empty()) << layer_nr; // no roof: the top stays open
    }
}

TEST_F(MeshModifiersTest, MoldRoofIsAsManyLayersAsItsHeightHolds)
{
    struct Case
    {
        const char* roof_height;
        size_t roof_layers;
    };
    for (const Case& c : {Case{"1", 5}, Case{"0.4", 2}, Case{"0.1", 0}, Case{"0", 0}})
    {
        SCOPED_TRACE(c.roof_height);
        restart();
        Mesh& mesh = addBox(0, 0, 10, 10);
        mesh.settings.add("mold_enabled", "true");
        mesh.settings.add("mold_width", "1");
        mesh.settings.add("mold_angle", "90");
        mesh.settings.add("mold_roof_height", c.roof_height);
        sliceAll(17);

        Mold::process(slicers);

        EXPECT_EQ(layer(0, 9).size(), 2u); // the model's top layer keeps its cavity
        for (size_t layer_nr = 10; layer_nr < 17; layer_nr++)
        {
            if (layer_nr < 10 + c.roof_layers)
            {
                EXPECT_EQ(layer(0, layer_nr).size(), 1u) << layer_nr;
                EXPECT_NEAR(area(0, layer_nr), roundedSquareArea(1e4, 1e3), 0.002 * 1.4e8) << layer_nr;
            }
            else
            {
                EXPECT_TRUE(layer(0, layer_nr).empty()) << layer_nr;
            }
        }
    }
}

TEST_F(MeshModifiersTest, SlopedMoldShrinksPerLayerDownToTheWidth)
{
    // Layers of 0.1 mm: the cap holds layers 20-29 and its mold is 12 mm wide; below it the
    // outside shrinks by 0.1 mm x tan(angle) per side and layer, truncated (99 um at 45 degrees, whose
    // tangent is just below 1 in double precision), until it is the stem's 4 + 2 mm.
    struct Case
    {
        const char* angle;
        coord_t inset;
    };
    for (const Case& c : {Case{"45", 99}, Case{"30", 57}})
    {
        SCOPED_TRACE(c.angle);
        restart();
        setLayerHeight("0.1");
        Mesh& mesh = addOverhang();
        mesh.settings.add("mold_enabled", "true");
        mesh.settings.add("mold_width", "1");
        mesh.settings.add("mold_angle", c.angle);
        mesh.settings.add("mold_roof_height", "0");
        sliceAll(30);

        Mold::process(slicers);

        EXPECT_EQ(box(0, 20).min, Point(mm(-1), mm(-1)));
        for (size_t below = 1; below <= 20; below++)
        {
            const coord_t expected = std::min(mm(-1) + c.inset * static_cast<coord_t>(below), mm(2));
            EXPECT_NEAR(static_cast<double>(box(0, 20 - below).min.X), static_cast<double>(expected), 2.0) << below;
        }
        EXPECT_FALSE(layer(0, 5).inside(Point(mm(5), mm(5))));
    }
}

TEST_F(MeshModifiersTest, MoldsAreHollowedByEveryMoldModelAndTakeTheirOpenLines)
{
    Mesh& first = addBox(0, 0, 10, 10);
    Mesh& second = addBox(8, 0, 18, 10);
    addBox(30, 0, 40, 10); // no mold
    for (Mesh* mesh : {&first, &second})
    {
        mesh->settings.add("mold_enabled", "true");
        mesh->settings.add("mold_width", "1");
        mesh->settings.add("mold_angle", "90");
        mesh->settings.add("mold_roof_height", "0");
    }
    sliceAll(10);
    const Polygons plain_layer = layer(2, 3);
    Polygons line;
    line.addLine(Point(mm(-0.5), mm(12)), Point(mm(20), mm(12)));
    slicers[0]->layers[3].open_polylines = line;

    Mold::process(slicers);

    EXPECT_LT(layer(0, 3).intersection(rectangle(mm(8), 0, mm(18), mm(10))).area(), 1.0);
    EXPECT_LT(layer(1, 3).intersection(rectangle(0, 0, mm(10), mm(10))).area(), 1.0);
    EXPECT_TRUE(layer(0, 3).inside(Point(mm(-0.5), mm(5))));
    EXPECT_TRUE(layer(1, 3).inside(Point(mm(18.5), mm(5))));
    EXPECT_TRUE(slicers[0]->layers[3].open_polylines.empty());
    // The widened line is part of the cavity, and the mold grows around it on its layer only.
    EXPECT_FALSE(layer(0, 3).inside(Point(mm(5), mm(12))));
    EXPECT_TRUE(layer(0, 3).inside(Point(mm(5), mm(12.8))));
    EXPECT_FALSE(layer(0, 4).inside(Point(mm(5), mm(12.8))));
    EXPECT_EQ(layer(2, 3).paths, plain_layer.paths);
    EXPECT_EQ(group().meshes[2].getAABB().min.x, mm(30));
}

TEST_F(MeshModifiersTest, WithoutMoldsNothingChanges)
{
    addBox(0, 0, 10, 10);
    sliceAll(10);
    const Polygons before = layer(0, 3);

    Mold::process(slicers);

    EXPECT_EQ(layer(0, 3).paths, before.paths);
    EXPECT_EQ(group().meshes[0].getAABB().min.x, 0);
}

// Cutting meshes

TEST_F(MeshModifiersTest, CuttingMeshKeepsWhatItCutsOutOfTheOthers)
{
    addBox(0, 0, 10, 10);
    Mesh& infill = addBox(20, 0, 30, 10);
    infill.settings.add("infill_mesh", "true");
    Mesh& support = addBox(0, 20, 30, 30);
    support.settings.add("support_mesh", "true");
    Mesh& cutting = addBox(5, 5, 25, 25);
    cutting.settings.add("cutting_mesh", "true");
    Mesh& outside = addBox(50, 50, 60, 60);
    outside.settings.add("cutting_mesh", "true");
    sliceAll(10);

    MultiVolumes::carveCuttingMeshes(slicers, group().meshes);

    for (size_t layer_nr = 0; layer_nr < 10; layer_nr++)
    {
        EXPECT_NEAR(area(0, layer_nr), 1e8 - 25e6, 1.0) << layer_nr;
        EXPECT_NEAR(area(1, layer_nr), 1e8 - 25e6, 1.0) << layer_nr; // infill meshes are cut too
        EXPECT_NEAR(area(2, layer_nr), 3e8, 1.0) << layer_nr;        // support meshes are not
        EXPECT_NEAR(area(3, layer_nr), 50e6, 1.0) << layer_nr;       // both pieces it cut
        EXPECT_EQ(layer(3, layer_nr).size(), 2u) << layer_nr;
        EXPECT_TRUE(layer(4, layer_nr).empty()) << layer_nr;
    }
}

// Carving

TEST_F(MeshModifiersTest, CarvingGivesTheSharedVolumeToTheEarlierMeshOrInTurns)
{
    for (const bool alternate : {false, true})
    {
        SCOPED_TRACE(alternate);
        restart();
        set("alternate_carve_order", alternate ? "true" : "false");
        addBox(0, 0, 10, 10);
        addBox(5, 0, 15, 10);
        sliceAll(6);

        carveMultipleVolumes(slicers);

        for (size_t layer_nr = 0; layer_nr < 6; layer_nr++)
        {
            const bool first_keeps = !alternate || layer_nr % 2 == 1;
            EXPECT_NEAR(area(0, layer_nr), first_keeps ? 1e8 : 5e7, 1.0) << layer_nr;
            EXPECT_NEAR(area(1, layer_nr), first_keeps ? 5e7 : 1e8, 1.0) << layer_nr;
        }
    }
}

TEST_F(MeshModifiersTest, CarvingLeavesOutSurfacesAndHelperMeshes)
{
    struct Case
    {
        const char* key;
        const char* value;
        bool carved;
    };
    const Case cases[] = {{"magic_mesh_surface_mode", "surface", false},
                          {"magic_mesh_surface_mode", "both", true},
                          {"infill_mesh", "true", false},
                          {"support_mesh", "true", false},
                          {"anti_overhang_mesh", "true", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        restart();
        set("alternate_carve_order", "false");
        addBox(0, 0, 10, 10);
        Mesh& other = addBox(5, 0, 15, 10);
        other.settings.add(c.key, c.value);
        sliceAll(4);

        carveMultipleVolumes(slicers);

        EXPECT_NEAR(area(0, 2), 1e8, 1.0);
        EXPECT_NEAR(area(1, 2), c.carved ? 5e7 : 1e8, 1.0);
    }
}

// Overlap

TEST_F(MeshModifiersTest, TouchingMeshesGrowHalfTheirOverlapIntoEachOther)
{
    Mesh& left = addBox(0, 0, 10, 10);
    Mesh& right = addBox(10, 0, 20, 10);
    Mesh& apart = addBox(20.3, 0, 30, 10);
    Mesh& infill = addBox(-10, 0, 0, 10);
    infill.settings.add("infill_mesh", "true");
    for (Mesh* mesh : {&left, &right, &apart})
    {
        mesh->settings.add("multiple_mesh_overlap", "0.15");
    }
    infill.settings.add("multiple_mesh_overlap", "0.15");
    apart.settings.add("multiple_mesh_overlap", "0.1"); // 0.3 mm away, farther than its reach
    sliceAll(5);
    const Polygons infill_before = layer(3, 2);

    generateMultipleVolumesOverlap(slicers);

    EXPECT_EQ(box(0, 2).min.X, 0); // never into empty space, nor into the infill mesh
    EXPECT_EQ(box(0, 2).max.X, mm(10) + 75);
    EXPECT_EQ(box(0, 2).max.Y, mm(10) + 20); // the margin around the mesh grown into
    EXPECT_EQ(box(1, 2).min.X, mm(10) - 75);
    EXPECT_EQ(box(1, 2).max.X, mm(20));
    EXPECT_EQ(box(2, 2).min.X, mm(20.3));
    EXPECT_EQ(layer(3, 2).paths, infill_before.paths);
}

TEST_F(MeshModifiersTest, MeshWithoutOverlapDoesNotGrowButIsGrownInto)
{
    Mesh& left = addBox(0, 0, 10, 10);
    Mesh& right = addBox(10, 0, 20, 10);
    left.settings.add("multiple_mesh_overlap", "0");
    right.settings.add("multiple_mesh_overlap", "0.15");
    sliceAll(5);

    generateMultipleVolumesOverlap(slicers);

    EXPECT_EQ(box(0, 2).max.X, mm(10));
    EXPECT_EQ(box(1, 2).min.X, mm(10) - 75);
}

} // namespace lamira
