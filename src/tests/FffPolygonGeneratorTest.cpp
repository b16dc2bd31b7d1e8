#include <cstdlib>
#include <gtest/gtest.h>
#include <omp.h>
#include <string>
#include <vector>

#include "AreasFixture.h"
#include "FffPolygonGenerator.h"
#include "progress/Progress.h"
#include "settings/AdaptiveLayerHeights.h"
#include "sliceDataStorage.h"
#include "tests/LoopsOnEveryThread.h"
#include "tests/MeshFixtures.h"
#include "utils/AABB.h"
#include "utils/gettime.h"
#include "utils/logoutput.h"

namespace lamira
{

/// Area generation of boxes sliced by the real slicer, with the bundled defaults.
class FffPolygonGeneratorTest : public AreasFixture
{
  protected:
    TimeKeeper time_keeper;
    FffPolygonGenerator generator;

    void SetUp() override
    {
        AreasFixture::SetUp();
        Progress::init();
        set("layer_height_0", "0.3");
        set("layer_height", "0.2");
        set("adhesion_type", "none");
        set("wall_line_count", "2");
        set("fill_outline_gaps", "false");
        set("remove_empty_first_layers", "true");
    }

    MeshGroup& meshGroup() { return slice.scene.mesh_groups[0]; }

    /// Adds a box (µm) as a mesh of the group; add all meshes before generating.
    Mesh& addBox(const Point3& min, const Point3& max) { return test::addBoxMesh(meshGroup(), min, max); }

    /// A box of 10 x 10 mm standing at (50, 50) mm from z0 to z1 (µm).
    Mesh& addCube(coord_t z0 = 0, coord_t z1 = 10000, coord_t width = 10000)
    {
        return addBox(Point3(50000, 50000, z0), Point3(50000 + width, 60000, z1));
    }
};

TEST_F(FffPolygonGeneratorTest, SlicedCubeHasWallsOnEveryLayer)
{
    addCube();
    SliceDataStorage storage;
    ASSERT_TRUE(generator.generateAreas(storage, &meshGroup(), time_keeper));

    EXPECT_EQ(storage.layer_count, 50u); // (10000 - 300) / 200 + 2
    EXPECT_EQ(storage.model_max.z, 10000);
    ASSERT_EQ(storage.meshes.size(), 1u);
    const SliceMeshStorage& mesh = storage.meshes[0];
    ASSERT_EQ(mesh.layers.size(), 50u);
    EXPECT_EQ(mesh.layers[0].print_z, 300);
    EXPECT_EQ(mesh.layers[0].thickness, 300);
    EXPECT_EQ(mesh.layers[1].print_z, 500);
    EXPECT_EQ(mesh.layers[1].thickness, 200);
    for (size_t layer_nr = 0; layer_nr < mesh.layers.size(); layer_nr++)
    {
        const SliceLayer& layer = mesh.layers[layer_nr];
        ASSERT_EQ(layer.parts.size(), 1u) << layer_nr;
        const SliceLayerPart& part = layer.parts[0];
        ASSERT_EQ(part.insets.size(), 2u) << layer_nr;
        const AABB outer(part.insets[0]);
        const AABB inner(part.insets[1]);
        EXPECT_EQ(outer.min.X, 50200) << layer_nr;
        EXPECT_EQ(outer.max.Y, 59800) << layer_nr;
        EXPECT_EQ(inner.min.Y, 50600) << layer_nr;
        EXPECT_EQ(inner.max.X, 59400) << layer_nr;
        EXPECT_FALSE(part.printOutline().empty()) << layer_nr;
    }
    EXPECT_EQ(storage.max_print_height_per_extruder, (std::vector<int32_t>{49}));
    EXPECT_EQ(storage.second_max_print_height, -1);
}

TEST_F(FffPolygonGeneratorTest, WallsDoNotDependOnTheThreadCount)
{
    const LoopsOnEveryThread every_thread;
    addBox(Point3(0, 0, 0), Point3(20000, 3000, 4000));
    addBox(Point3(0, 10000, 0), Point3(1300, 30000, 4000));
    std::vector<std::vector<Polygons>> walls[2];
    const int thread_counts[2] = {1, 4};
    const int previous = omp_get_max_threads();
    for (int run = 0; run < 2; run++)
    {
        omp_set_num_threads(thread_counts[run]);
        MeshGroup copy = meshGroup();
        SliceDataStorage storage;
        ASSERT_TRUE(generator.generateAreas(storage, &copy, time_keeper));
        for (const SliceMeshStorage& mesh : storage.meshes)
        {
            for (const SliceLayer& layer : mesh.layers)
            {
                for (const SliceLayerPart& part : layer.parts)
                {
                    walls[run].push_back(part.insets);
                }
            }
        }
    }
    omp_set_num_threads(previous);
    ASSERT_EQ(walls[0].size(), walls[1].size());
    for (size_t part_idx = 0; part_idx < walls[0].size(); part_idx++)
    {
        ASSERT_EQ(walls[0][part_idx].size(), walls[1][part_idx].size());
        for (size_t wall = 0; wall < walls[0][part_idx].size(); wall++)
        {
            EXPECT_EQ(walls[0][part_idx][wall].difference(walls[1][part_idx][wall]).area(), 0);
            EXPECT_EQ(walls[0][part_idx][wall].size(), walls[1][part_idx][wall].size());
        }
    }
}

TEST_F(FffPolygonGeneratorTest, LayerCounts)
{
    struct Case
    {
        std::string layer_height;
        coord_t top;
        uint32_t layer_count;
        size_t mesh_count;
    };
    const std::vector<Case> cases = {
        {"0.2", 10000, 50, 1},
        {"0.2", 100, 1, 1}, // (100 - 300) / 200 + 2
        {"0.1", 0, 0, 0},   // (0 - 300) / 100 + 2 = -1: nothing is sliced
    };
    for (const Case& c : cases)
    {
        set("layer_height", c.layer_height);
        meshGroup().meshes.clear();
        addBox(Point3(0, 0, c.top - 5000), Point3(10000, 10000, c.top));
        SliceDataStorage storage;
        ASSERT_TRUE(generator.sliceModel(&meshGroup(), time_keeper, storage)) << c.top;
        EXPECT_EQ(storage.layer_count, c.layer_count) << c.top;
        EXPECT_EQ(storage.meshes.size(), c.mesh_count) << c.top;
        EXPECT_EQ(storage.support.supportLayers.size(), c.layer_count) << c.top;
    }
}

TEST_F(FffPolygonGeneratorTest, NonPositiveLayerHeightsAreRefused)
{
    struct Case
    {
        std::string key, value, message;
    };
    const std::vector<Case> cases = {
        {"layer_height_0", "0", "Initial layer height 0 is disallowed."},
        {"layer_height_0", "-0.1", "Initial layer height -100 is disallowed."},
        {"layer_height", "0", "Layer height 0 is disallowed."},
    };
    addCube();
    for (const Case& c : cases)
    {
        SetUp();
        set(c.key, c.value);
        SliceDataStorage storage;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(generator.generateAreas(storage, &meshGroup(), time_keeper)) << c.value;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("[ERROR] " + c.message + "\n"), std::string::npos);
        EXPECT_TRUE(storage.meshes.empty());
        EXPECT_EQ(storage.model_max.z, 10000); // the model box is filled first
    }
}

// With a raft the model stands a full air gap above the raft; every later layer sinks by the
// first layer's overlap.
TEST_F(FffPolygonGeneratorTest, RaftRaisesTheModel)
{
    set("adhesion_type", "raft");
    set("raft_base_thickness", "0.3");
    set("raft_interface_thickness", "0.2");
    set("raft_surface_thickness", "0.1");
    set("raft_surface_layers", "2");
    set("raft_airgap", "0.3");
    set("layer_0_z_overlap", "0.1");
    addCube();
    SliceDataStorage storage;
    ASSERT_TRUE(generator.generateAreas(storage, &meshGroup(), time_keeper));
    const std::vector<SliceLayer>& layers = storage.meshes[0].layers;
    EXPECT_EQ(layers[0].print_z, 300 + 700 + 300);
    EXPECT_EQ(layers[1].print_z, 500 + 700 + 300 - 100);
    EXPECT_EQ(layers[2].print_z, 700 + 700 + 300 - 100);
    EXPECT_EQ(layers[0].thickness, 300);
    EXPECT_FALSE(storage.raftOutline.empty());
}

TEST_F(FffPolygonGeneratorTest, EmptyFirstLayers)
{
    struct Case
    {
        coord_t bottom;
        std::string remove_empty;
        unsigned int removed;
    };
    // Slicing planes lie at 150, 400, 600, ...
    const std::vector<Case> cases = {
        {300, "false", 1}, // layer 0 empty, layer 1 not: always removed
        {300, "true", 1},
        {500, "false", 0}, // two empty layers are kept unless asked
        {500, "true", 2},
    };
    for (const Case& c : cases)
    {
        set("remove_empty_first_layers", c.remove_empty);
        meshGroup().meshes.clear();
        addCube(c.bottom, 10000);
        SliceDataStorage storage;
        ASSERT_TRUE(generator.generateAreas(storage, &meshGroup(), time_keeper));
        const std::vector<SliceLayer>& layers = storage.meshes[0].layers;
        EXPECT_EQ(storage.layer_count, 50 - c.removed) << c.bottom << c.remove_empty;
        ASSERT_EQ(layers.size(), 50 - c.removed);
        EXPECT_EQ(layers[0].print_z, 300); // old layer n at 300 + n * 200, lowered by n layers
        EXPECT_EQ(layers.back().print_z, 300 + 49 * 200 - 200 * static_cast<coord_t>(c.removed));
        EXPECT_EQ(layers[0].parts.empty(), c.bottom == 500 && c.removed == 0);
        EXPECT_EQ(storage.support.supportLayers.size(), 50 - c.removed);
    }
}

// A thin wall of the model: one wall where the second does not fit, and nothing at all (so no
// layers) where even the first does not.
TEST_F(FffPolygonGeneratorTest, ThinWalls)
{
    struct Case
    {
        coord_t width;
        size_t walls;
    };
    const std::vector<Case> cases = {{1000, 1}, {1300, 2}, {300, 0}};
    for (const Case& c : cases)
    {
        meshGroup().meshes.clear();
        addCube(0, 2000, c.width);
        SliceDataStorage storage;
        ASSERT_TRUE(generator.generateAreas(storage, &meshGroup(), time_keeper));
        if (c.walls == 0)
        {
            EXPECT_EQ(storage.layer_count, 0u);
            EXPECT_TRUE(storage.max_print_height_per_extruder.empty()); // the sequence stopped
            continue;
        }
        for (const SliceLayer& layer : storage.meshes[0].layers)
        {
            ASSERT_EQ(layer.parts.size(), 1u) << c.width;
            EXPECT_EQ(layer.parts[0].insets.size(), c.walls) << c.width;
        }
    }
}

TEST_F(FffPolygonGeneratorTest, SurfaceModeWallIsTheOutline)
{
    addCube().settings.add("magic_mesh_surface_mode", "surface");
    SliceDataStorage storage;
    ASSERT_TRUE(generator.generateAreas(storage, &meshGroup(), time_keeper));
    const SliceLayerPart& part = storage.meshes[0].layers[10].parts[0];
    ASSERT_EQ(part.insets.size(), 1u);
    EXPECT_EQ(part.insets[0].area(), part.outline.area());
    EXPECT_EQ(part.printOutline().area(), part.outline.area());
}

// Support and anti-overhang meshes go into the support layers and get no parts; a taller cutting
// mesh does not raise the layer count.
TEST_F(FffPolygonGeneratorTest, ModifierMeshes)
{
    addCube();
    Mesh& plain = addBox(Point3(0, 0, 0), Point3(5000, 5000, 4000));
    plain.settings.add("support_mesh", "true");
    plain.settings.add("support_mesh_drop_down", "false");
    Mesh& drop_down = addBox(Point3(0, 20000, 0), Point3(5000, 25000, 4000));
    drop_down.settings.add("support_mesh", "true");
    drop_down.settings.add("support_mesh_drop_down", "true");
    Mesh& anti = addBox(Point3(20000, 0, 0), Point3(25000, 5000, 4000));
    anti.settings.add("anti_overhang_mesh", "true");
    anti.settings.add("support_mesh", "true"); // anti-overhang wins
    addBox(Point3(0, 0, 0), Point3(90000, 90000, 20000)).settings.add("cutting_mesh", "true");

    SliceDataStorage storage;
    ASSERT_TRUE(generator.sliceModel(&meshGroup(), time_keeper, storage));
    EXPECT_EQ(storage.layer_count, 50u);
    ASSERT_EQ(storage.meshes.size(), 5u);
    for (size_t mesh_idx = 1; mesh_idx <= 3; mesh_idx++)
    {
        EXPECT_TRUE(storage.meshes[mesh_idx].layers[5].parts.empty()) << mesh_idx;
    }
    const SupportLayer& support = storage.support.supportLayers[5];
    EXPECT_TRUE(support.support_mesh.inside(Point(2500, 2500)));
    EXPECT_TRUE(support.support_mesh_drop_down.inside(Point(2500, 22500)));
    EXPECT_TRUE(support.anti_overhang.inside(Point(22500, 2500)));
    EXPECT_FALSE(support.support_mesh_drop_down.inside(Point(22500, 2500)));
    EXPECT_TRUE(storage.support.supportLayers[30].support_mesh.empty()); // above the support mesh
}

// A mesh without infill of its own (line distance 0) still gets infill areas when an infill mesh
// that comes later in the infill mesh order overlaps its box, so that the infill mesh can take them
// over; an infill mesh elsewhere or earlier in the order leaves it without.
TEST_F(FffPolygonGeneratorTest, InfillAreasOfAMeshWithoutInfillForALaterInfillMesh)
{
    struct Case
    {
        const char* name;
        bool with_infill_mesh;
        coord_t infill_mesh_x;         // where the infill mesh's 10 mm box starts (um)
        const char* infill_mesh_order; // the cube's is 1
        bool infill_expected;
    };
    const Case cases[] = {
        {"no infill mesh", false, 0, "2", false},
        {"later and overlapping", true, 55000, "2", true},
        {"later, elsewhere", true, 80000, "2", false},
        {"earlier and overlapping", true, 55000, "0", false},
    };
    for (const Case& c : cases)
    {
        meshGroup().meshes.clear();
        Mesh& cube = addCube();
        cube.settings.add("infill_line_distance", "0");
        cube.settings.add("infill_mesh_order", "1");
        if (c.with_infill_mesh)
        {
            Mesh& infill = addBox(Point3(c.infill_mesh_x, 50000, 0), Point3(c.infill_mesh_x + 10000, 60000, 10000));
            infill.settings.add("infill_mesh", "true");
            infill.settings.add("infill_mesh_order", c.infill_mesh_order);
        }
        SliceDataStorage storage;
        ASSERT_TRUE(generator.generateAreas(storage, &meshGroup(), time_keeper)) << c.name;
        const SliceLayer& middle = storage.meshes[0].layers.at(25);
        double infill_area = 0;
        for (const SliceLayerPart& part : middle.parts)
        {
            infill_area += part.infill_area.area();
        }
        // Inside the second of two 0.4 mm walls of the 10 mm cube: 8.4 mm square.
        EXPECT_NEAR(infill_area, c.infill_expected ? 8400.0 * 8400 : 0.0, 1.0) << c.name;
    }
}

/// The area of the parts of one layer of one mesh.
static double partsArea(const SliceMeshStorage& mesh, size_t layer_nr)
{
    double area = 0;
    for (const SliceLayerPart& part : mesh.layers[layer_nr].parts)
    {
        area += part.outline.area();
    }
    return area;
}

// A second box over half the cube: cut, carved in turns (odd layers to the first mesh), grown into,
// or left alone, as the group and mesh settings say.
TEST_F(FffPolygonGeneratorTest, OverlappingMeshesAreCutCarvedAndGrown)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> group_settings;
        std::vector<std::pair<std::string, std::string>> second_settings;
        double first_odd, first_even, second_odd, second_even; //!< areas (um2) of layers 5 and 4
    };
    // "grown": 75 um into the second box beside it, and 20 um beyond its sides where they overlap.
    const double grown = 1e8 + 75 * 10040 + 2 * 20 * 5020;
    const std::vector<Case> cases = {
        {"carved", {}, {}, 1e8, 5e7, 5e7, 1e8},
        {"not carved", {{"carve_multiple_volumes", "false"}}, {}, 1e8, 1e8, 1e8, 1e8},
        {"cutting", {}, {{"cutting_mesh", "true"}}, 5e7, 5e7, 5e7, 5e7}, // cut before carving
        {"infill mesh", {}, {{"infill_mesh", "true"}}, 1e8, 1e8, 1e8, 1e8},
        {"grown", {{"carve_multiple_volumes", "false"}, {"multiple_mesh_overlap", "0.15"}}, {}, grown, grown, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        meshGroup().meshes.clear();
        set("alternate_carve_order", "true");
        set("carve_multiple_volumes", "true");
        set("multiple_mesh_overlap", "0");
        for (const auto& setting : c.group_settings)
        {
            set(setting.first, setting.second);
        }
        meshGroup().meshes.reserve(2);
        addCube();
        Mesh& second = addBox(Point3(55000, 50000, 0), Point3(65000, 60000, 10000));
        for (const auto& setting : c.second_settings)
        {
            second.settings.add(setting.first, setting.second);
        }

        SliceDataStorage storage;
        ASSERT_TRUE(generator.sliceModel(&meshGroup(), time_keeper, storage));
        ASSERT_EQ(storage.meshes.size(), 2u);
        EXPECT_NEAR(partsArea(storage.meshes[0], 5), c.first_odd, 1000);
        EXPECT_NEAR(partsArea(storage.meshes[0], 4), c.first_even, 1000);
        if (c.second_odd >= 0)
        {
            EXPECT_NEAR(partsArea(storage.meshes[1], 5), c.second_odd, 1000);
            EXPECT_NEAR(partsArea(storage.meshes[1], 4), c.second_even, 1000);
        }
    }
}

// A mold's roof lies above the model: the print gets as many more layers as the roof holds, and
// they are closed while the model's layers keep the cavity.
TEST_F(FffPolygonGeneratorTest, MoldRoofAddsLayersAboveTheModel)
{
    struct Case
    {
        const char* roof_height;
        unsigned int layer_count;
    };
    for (const Case& c : {Case{"0", 50}, Case{"0.1", 50}, Case{"1", 55}})
    {
        SCOPED_TRACE(c.roof_height);
        meshGroup().meshes.clear();
        Mesh& mesh = addCube();
        mesh.settings.add("mold_enabled", "true");
        mesh.settings.add("mold_width", "2");
        mesh.settings.add("mold_angle", "90");
        mesh.settings.add("mold_roof_height", c.roof_height);

        SliceDataStorage storage;
        ASSERT_TRUE(generator.sliceModel(&meshGroup(), time_keeper, storage));
        EXPECT_EQ(storage.layer_count, c.layer_count);
        const std::vector<SliceLayer>& layers = storage.meshes[0].layers;
        ASSERT_EQ(layers[40].parts.size(), 1u);
        EXPECT_EQ(layers[40].parts[0].outline.size(), 2u); // the cavity
        for (size_t layer_nr = 50; layer_nr < layers.size(); layer_nr++)
        {
            ASSERT_EQ(layers[layer_nr].parts.size(), 1u) << layer_nr;
            EXPECT_EQ(layers[layer_nr].parts[0].outline.size(), 1u) << layer_nr;
            EXPECT_TRUE(layers[layer_nr].parts[0].outline.inside(Point(55000, 55000))) << layer_nr;
        }
    }
}

TEST_F(FffPolygonGeneratorTest, GroupWithoutPrintedMeshes)
{
    addCube().settings.add("cutting_mesh", "true");
    addCube(0, 5000).settings.add("anti_overhang_mesh", "true");
    SliceDataStorage storage;
    EXPECT_TRUE(generator.generateAreas(storage, &meshGroup(), time_keeper));
    EXPECT_EQ(storage.layer_count, 0u);
    EXPECT_EQ(storage.model_size, Point3(0, 0, 0));
}

TEST_F(FffPolygonGeneratorTest, SequenceStopsWithoutLayers)
{
    EXPECT_EXIT(
        {
            increaseVerboseLevel();
            SliceDataStorage storage;
            generator.slices2polygons(storage, time_keeper);
            std::exit(storage.max_print_height_per_extruder.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "Layer count: 0\n.*Starting support.*\nStopping process because there are no non-empty layers\\.\n");
}

// With variable layer heights every layer takes its top and thickness from the adaptive layers.
TEST_F(FffPolygonGeneratorTest, AdaptiveLayerHeights)
{
    set("adaptive_layer_height_enabled", "true");
    set("adaptive_layer_height_variation", "0.1");
    set("adaptive_layer_height_variation_step", "0.05");
    addBox(Point3(0, 0, 0), Point3(10000, 10000, 5000));
    AdaptiveLayerHeights adaptive(200, 100, 50, 200.0); // before slicing clears the meshes
    SliceDataStorage storage;
    ASSERT_TRUE(generator.sliceModel(&meshGroup(), time_keeper, storage));

    const std::vector<AdaptiveLayer>& expected = *adaptive.getLayers();
    const std::vector<SliceLayer>& layers = storage.meshes[0].layers;
    ASSERT_EQ(layers.size(), expected.size());
    EXPECT_EQ(storage.layer_count, expected.size());
    for (size_t layer_nr = 0; layer_nr < layers.size(); layer_nr++)
    {
        EXPECT_EQ(layers[layer_nr].print_z, expected[layer_nr].z_top) << layer_nr;
        EXPECT_EQ(layers[layer_nr].thickness, expected[layer_nr].height) << layer_nr;
    }
}

} // namespace lamira
