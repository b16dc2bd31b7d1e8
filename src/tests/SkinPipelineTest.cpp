// Skin, infill areas, density steps and combined layers of boxes sliced by the real slicer.
#include <gtest/gtest.h>
#include <omp.h>
#include <string>
#include <vector>

#include "AreasFixture.h"
#include "FffPolygonGenerator.h"
#include "SkinFixture.h"
#include "progress/Progress.h"
#include "sliceDataStorage.h"
#include "tests/LoopsOnEveryThread.h"
#include "tests/MeshFixtures.h"
#include "utils/gettime.h"

namespace lamira
{

/// Boxes 10 x 10 mm wide at (50, 50) mm, 0.3 mm first and 0.2 mm further layers (slice planes at
/// 0.15, 0.4, 0.6, ... mm), 2 walls of 0.4 mm, 3 top and 3 bottom layers, skin neither shrunk nor
/// expanded: the area inside the walls of a full layer is 8.4 x 8.4 mm.
class SkinPipelineTest : public AreasFixture
{
  protected:
    TimeKeeper time_keeper;
    FffPolygonGenerator generator;
    SliceDataStorage* storage = nullptr;

    void SetUp() override
    {
        AreasFixture::SetUp();
        Progress::init();
        const char* settings[][2] = {
            {"layer_height_0", "0.3"},
            {"layer_height", "0.2"},
            {"adhesion_type", "none"},
            {"wall_line_count", "2"},
            {"wall_line_width_0", "0.4"},
            {"wall_line_width_x", "0.4"},
            {"fill_outline_gaps", "false"},
            {"top_layers", "3"},
            {"bottom_layers", "3"},
            {"top_skin_preshrink", "0"},
            {"bottom_skin_preshrink", "0"},
            {"top_skin_expand_distance", "0"},
            {"bottom_skin_expand_distance", "0"},
            {"infill_line_distance", "4"},
        };
        for (const auto& setting : settings)
        {
            set(setting[0], setting[1]);
        }
    }

    void TearDown() override
    {
        delete storage;
        AreasFixture::TearDown();
    }

    MeshGroup& meshGroup() { return slice.scene.mesh_groups[0]; }

    /// A new mesh of the group; add all meshes before generating.
    Mesh& newMesh()
    {
        meshGroup().meshes.emplace_back(group());
        return meshGroup().meshes.back();
    }

    /// Boxes from z0 to z1 (um), 10 mm deep, x from 50 mm to 50 mm + width.
    static void addBox(Mesh& mesh, coord_t z0, coord_t z1, coord_t width = 10000, coord_t x0 = 50000)
    {
        test::addBox(mesh, Point3(x0, 50000, z0), Point3(x0 + width, 60000, z1));
    }

    const SliceMeshStorage& generate()
    {
        for (Mesh& mesh : meshGroup().meshes)
        {
            mesh.finish();
        }
        storage = new SliceDataStorage();
        EXPECT_TRUE(generator.generateAreas(*storage, &meshGroup(), time_keeper));
        return storage->meshes.at(0);
    }

    /// Drops the meshes and the storage for the next model.
    void reset()
    {
        delete storage;
        storage = nullptr;
        meshGroup().meshes.clear();
    }
};

static constexpr double full_inner_area = 8.4 * 8.4;

TEST_F(SkinPipelineTest, CubeHasSkinOnItsTopAndBottomLayersAndInfillBetween)
{
    // Shrinking and expanding skin changes nothing when the skin covers whole layers.
    for (const char* shrink_and_expand : {"0", "0.8"})
    {
        for (const char* key :
             {"top_skin_preshrink", "bottom_skin_preshrink", "top_skin_expand_distance", "bottom_skin_expand_distance"})
        {
            set(key, shrink_and_expand);
        }
        addBox(newMesh(), 0, 10000);
        const SliceMeshStorage& mesh = generate();
        ASSERT_EQ(mesh.layers.size(), 50u);
        for (unsigned int layer_nr = 0; layer_nr < 50; layer_nr++)
        {
            SCOPED_TRACE(std::string(shrink_and_expand) + " layer " + std::to_string(layer_nr));
            const SliceLayer& layer = mesh.layers[layer_nr];
            ASSERT_EQ(layer.parts.size(), 1u);
            const bool skin_layer = layer_nr < 3 || layer_nr >= 47;
            EXPECT_NEAR(skinArea(layer), skin_layer ? full_inner_area : 0.0, 1e-6);
            EXPECT_NEAR(infillArea(layer), skin_layer ? 0.0 : full_inner_area, corner_tolerance);
            for (const SkinPart& skin_part : layer.parts[0].skin_parts)
            {
                EXPECT_FALSE(skin_part.inner_infill.empty());
            }
        }
        reset();
    }
}

TEST_F(SkinPipelineTest, SkinsDoNotDependOnTheThreadCount)
{
    const LoopsOnEveryThread every_thread;
    std::vector<Polygons> areas[2];
    const int thread_counts[2] = {1, 4};
    const int previous = omp_get_max_threads();
    for (int run = 0; run < 2; run++)
    {
        omp_set_num_threads(thread_counts[run]);
        Mesh& mesh_model = newMesh();
        addBox(mesh_model, 0, 5100);
        addBox(mesh_model, 5100, 10000, 5000);
        for (const SliceLayer& layer : generate().layers)
        {
            for (const SliceLayerPart& part : layer.parts)
            {
                areas[run].push_back(part.infill_area);
                for (const SkinPart& skin_part : part.skin_parts)
                {
                    areas[run].push_back(skin_part.outline);
                    areas[run].push_back(skin_part.inner_infill);
                }
            }
        }
        reset();
    }
    omp_set_num_threads(previous);
    ASSERT_EQ(areas[0].size(), areas[1].size());
    for (size_t area_idx = 0; area_idx < areas[0].size(); area_idx++)
    {
        EXPECT_EQ(areas[0][area_idx].paths, areas[1][area_idx].paths) << area_idx;
    }
}

TEST_F(SkinPipelineTest, StepHasSkinUnderTheUpperBlock)
{
    // One mesh: the full box up to 5.1 mm (layers 0-24), the left half above (layers 25-49).
    Mesh& mesh_model = newMesh();
    addBox(mesh_model, 0, 5100);
    addBox(mesh_model, 5100, 10000, 5000);
    const SliceMeshStorage& mesh = generate();
    ASSERT_EQ(mesh.layers.size(), 50u);
    for (unsigned int layer_nr = 3; layer_nr < 47; layer_nr++)
    {
        const SliceLayer& layer = mesh.layers[layer_nr];
        const bool under_step = layer_nr >= 22 && layer_nr <= 24;
        EXPECT_NEAR(skinArea(layer), under_step ? 4.8 * 8.4 : 0.0, 1e-6) << layer_nr;
        if (under_step)
        {
            const AABB box(layer.parts.at(0).skin_parts.at(0).outline);
            EXPECT_EQ(box.min, Point(54400, 50800)) << layer_nr;
            EXPECT_EQ(box.max, Point(59200, 59200)) << layer_nr;
        }
    }
    EXPECT_NEAR(skinArea(mesh.layers[49]), 3.4 * 8.4, 1e-6);
}

TEST_F(SkinPipelineTest, TallBoxHasFewerGradualStepsTowardsItsTop)
{
    // Steps of 1 mm (5 layers); the last infill layer is 46.
    set("gradual_infill_steps", "2");
    set("gradual_infill_step_height", "1");
    addBox(newMesh(), 0, 10000);
    const SliceMeshStorage& mesh = generate();
    for (unsigned int layer_nr = 0; layer_nr < 50; layer_nr++)
    {
        const std::vector<std::vector<Polygons>>& steps =
            mesh.layers[layer_nr].parts.at(0).infill_area_per_combine_per_density;
        size_t expected = 1;
        if (layer_nr >= 3 && layer_nr <= 36)
        {
            expected = 3;
        }
        else if (layer_nr >= 37 && layer_nr <= 41)
        {
            expected = 2;
        }
        ASSERT_EQ(steps.size(), expected) << layer_nr;
        const bool infill_layer = layer_nr >= 3 && layer_nr <= 46;
        EXPECT_NEAR(mm2(steps.back().at(0)), infill_layer ? full_inner_area : 0.0, corner_tolerance) << layer_nr;
    }
}

TEST_F(SkinPipelineTest, SparseInfillIsCombinedEveryOtherLayer)
{
    // 0.4 mm of sparse infill: layers 6, 8, ..., 46 print their own infill and that of the layer
    // below; layer 4 has only bottom layers below the first infill layer.
    set("infill_sparse_thickness", "0.4");
    addBox(newMesh(), 0, 10000);
    const SliceMeshStorage& mesh = generate();
    for (unsigned int layer_nr = 3; layer_nr <= 46; layer_nr++)
    {
        const std::vector<Polygons>& thicknesses =
            mesh.layers[layer_nr].parts.at(0).infill_area_per_combine_per_density.at(0);
        const bool combining = layer_nr >= 6 && layer_nr % 2 == 0;
        const bool taken = layer_nr >= 5 && layer_nr % 2 == 1;
        ASSERT_EQ(thicknesses.size(), combining ? 2u : 1u) << layer_nr;
        EXPECT_NEAR(mm2(thicknesses.back()), taken ? 0.0 : full_inner_area, 2 * corner_tolerance) << layer_nr;
    }
}

TEST_F(SkinPipelineTest, InfillMeshTakesItsShareOfTheCube)
{
    // The infill mesh covers the right half of the cube and more; it comes later in the order.
    addBox(newMesh(), 0, 10000);
    Mesh& infill_mesh = newMesh();
    addBox(infill_mesh, 0, 10000, 10000, 55000);
    infill_mesh.settings.add("infill_mesh", "true");
    infill_mesh.settings.add("infill_mesh_order", "1");
    infill_mesh.settings.add("wall_line_count", "0");
    const SliceMeshStorage& cube = generate();
    const SliceMeshStorage& taker = storage->meshes.at(1);
    for (unsigned int layer_nr = 3; layer_nr < 47; layer_nr++)
    {
        ASSERT_EQ(taker.layers[layer_nr].parts.size(), 1u) << layer_nr;
        const AABB taken(taker.layers[layer_nr].parts[0].outline);
        EXPECT_EQ(taken.min.X, 55000) << layer_nr;
        EXPECT_EQ(taken.max.X, 59200) << layer_nr;
        // The cube prints infill only in its left half.
        const std::vector<std::vector<Polygons>>& steps =
            cube.layers[layer_nr].parts.at(0).infill_area_per_combine_per_density;
        EXPECT_NEAR(mm2(steps.back().at(0)), 4.2 * 8.4, corner_tolerance) << layer_nr;
    }
    // The cube's top and bottom layers are skin only: nothing to take there.
    EXPECT_TRUE(taker.layers[2].parts.empty());
    EXPECT_TRUE(taker.layers[47].parts.empty());
    EXPECT_EQ(taker.top_filled_layer_nr, 46);
}

} // namespace lamira
