/*
 * Tests how FffPolygonGenerator decides that a layer is empty, strips empty layers from the bottom
 * and finds the highest printed layer of each extruder; the last test covers the sorting helper
 * order. The fixture supplies two extruders and shared settings, and addMesh fills a storage by
 * hand. Each test then adjusts that storage, makes the generator call and reads the results back
 * from the same storage.
 */
#include <deque>
#include <gtest/gtest.h>
#include <vector>

#include "AreasFixture.h"
#include "FffPolygonGenerator.h"
#include "mesh.h"
#include "order.h"
#include "sliceDataStorage.h"

namespace lamira
{

/// A square of side size with its lower left corner at (x0, 0).
static Polygons square(coord_t x0, coord_t size)
{
    // rectangle takes two corners, not a size: square(200, 9600) runs from (200, 0) to (9800,
    // 9600).
    return rectangle(x0, 0, x0 + size, size);
}

/// Storages filled by hand: meshes whose parts have one wall on a range of layers.
class PrintHeightsTest : public AreasFixture
{
  protected:
    // A deque keeps its elements in place when it grows at the end, so the mesh addresses handed
    // to storages stay valid after further addMesh calls.
    std::deque<Mesh> meshes; // the storages refer to their settings
    FffPolygonGenerator generator;

    void SetUp() override
    {
        AreasFixture::SetUp();
        // This is extruder 1; OneExtruderHasNoSecondHeight pops it again to be left with extruder
        // 0 alone.
        slice.scene.extruders.emplace_back(1, &slice.scene.settings);
        slice.scene.extruders.back().settings.setParent(&group());
        set("layer_height", "0.2");
        set("adhesion_type", "none");
        set("wall_line_count", "1");
        set("infill_line_distance", "0");
        set("fill_outline_gaps", "false");
        set("fill_perimeter_gaps", "nowhere");
        set("skin_outline_count", "0");
    }

    /// A mesh of layer_count layers, printed by extruder_nr on the layers first .. last.
    SliceMeshStorage& addMesh(SliceDataStorage& storage, unsigned int layer_count, int first, int last,
                              unsigned int extruder_nr = 0)
    {
        meshes.emplace_back(group());
        meshes.back().settings.add("extruder_nr", std::to_string(extruder_nr));
        storage.meshes.emplace_back(&meshes.back(), layer_count);
        SliceMeshStorage& mesh = storage.meshes.back();
        for (int layer_nr = 0; layer_nr < static_cast<int>(layer_count); layer_nr++)
        {
            SliceLayer& layer = mesh.layers[layer_nr];
            // Heights are set on empty layers too: layer 0 lies at 300, layer 3 at 900.
            layer.print_z = 300 + 200 * layer_nr;
            if (layer_nr < first || layer_nr > last)
            {
                continue;
            }
            layer.parts.emplace_back();
            layer.parts.back().outline = square(0, 10000).splitIntoParts()[0];
            layer.parts.back().print_outline = square(0, 10000);
            layer.parts.back().insets.push_back(square(200, 9600));
        }
        mesh.top_filled_layer_nr = last;
        // The storage is as high as its tallest mesh, and the support layers follow, so a test can
        // index supportLayers with any layer number below layer_count.
        storage.layer_count = std::max(storage.layer_count, static_cast<uint32_t>(layer_count));
        storage.support.supportLayers.resize(storage.layer_count);
        return mesh;
    }
};

TEST_F(PrintHeightsTest, WhatMakesALayerNonEmpty)
{
    SliceDataStorage storage;
    addMesh(storage, 5, 4, 4);
    EXPECT_TRUE(generator.isEmptyLayer(storage, 0));
    EXPECT_FALSE(generator.isEmptyLayer(storage, 4));
    EXPECT_TRUE(generator.isEmptyLayer(storage, 7)); // beyond every layer

    // The same roof polygon is checked twice: support areas count only once the generated flag is
    // set.
    storage.support.supportLayers[1].support_roof = square(0, 1000);
    EXPECT_TRUE(generator.isEmptyLayer(storage, 1)); // support that was never generated
    storage.support.generated = true;
    EXPECT_FALSE(generator.isEmptyLayer(storage, 1));

    storage.meshes[0].layers[2].open_polylines.addLine(Point(0, 0), Point(1000, 0));
    EXPECT_TRUE(generator.isEmptyLayer(storage, 2));
    // The storage's mesh points at this Mesh, so a setting added now still takes effect. Open
    // polylines alone fill a layer only in surface mode.
    meshes.back().settings.add("magic_mesh_surface_mode", "surface");
    EXPECT_FALSE(generator.isEmptyLayer(storage, 2));
}

TEST_F(PrintHeightsTest, RemovingEmptyFirstLayers)
{
    SliceDataStorage storage;
    // Layers 0 to 2 are empty, so three of the ten go and everything indexed by layer moves down
    // by three: the mesh's top from 9 to 6, the support's from 3 to 0.
    SliceMeshStorage& mesh = addMesh(storage, 10, 3, 9);
    storage.support.supportLayers[3].support_bottom = square(0, 500);
    storage.support.max_filled_layer_nr = 3;

    generator.removeEmptyFirstLayers(storage, storage.layer_count);
    EXPECT_EQ(storage.layer_count, 7u);
    ASSERT_EQ(mesh.layers.size(), 7u);
    // Old layer 3 at 900 drops by 600, the height of the three removed layers, and lands at 300
    // where layer 0 was.
    EXPECT_EQ(mesh.layers[0].print_z, 300 + 3 * 200 - 600);
    EXPECT_EQ(mesh.layers[6].print_z, 300 + 9 * 200 - 600);
    EXPECT_EQ(mesh.top_filled_layer_nr, 6);
    ASSERT_EQ(storage.support.supportLayers.size(), 7u);
    EXPECT_FALSE(storage.support.supportLayers[0].support_bottom.empty()); // was support layer 3
    EXPECT_EQ(storage.support.max_filled_layer_nr, 0);

    generator.removeEmptyFirstLayers(storage, storage.layer_count); // nothing more to remove
    EXPECT_EQ(storage.layer_count, 7u);
}

TEST_F(PrintHeightsTest, AllLayersEmpty)
{
    SliceDataStorage storage;
    // The range 5 .. 5 lies above the four layers, so no layer gets a part and all of them are
    // removed.
    SliceMeshStorage& mesh = addMesh(storage, 4, 5, 5);
    generator.removeEmptyFirstLayers(storage, storage.layer_count);
    EXPECT_EQ(storage.layer_count, 0u);
    EXPECT_TRUE(mesh.layers.empty());
    EXPECT_TRUE(storage.support.supportLayers.empty());
}

TEST_F(PrintHeightsTest, HighestLayerPerExtruder)
{
    struct Case
    {
        int top_0, top_1;
        std::vector<unsigned int> order;
        int second_max;
    };
    // The order lists extruder numbers from lowest to highest print: heights 80 and 40 give {1, 0}
    // and a second height of 40. On a tie the lower number comes first, and the second height
    // equals the highest, 50.
    const std::vector<Case> cases = {{80, 40, {1, 0}, 40}, {40, 80, {0, 1}, 40}, {50, 50, {0, 1}, 50}};
    for (const Case& c : cases)
    {
        // Each case needs a fresh storage, because the statistics may be computed only once per
        // storage.
        SliceDataStorage storage;
        addMesh(storage, 90, 0, c.top_0, 0);
        addMesh(storage, 90, 0, c.top_1, 1);
        generator.computePrintHeightStatistics(storage);
        EXPECT_EQ(storage.max_print_height_per_extruder, (std::vector<int32_t>{c.top_0, c.top_1}));
        EXPECT_EQ(storage.extruders_by_print_height, c.order);
        EXPECT_EQ(storage.second_max_print_height, c.second_max);
    }
}

TEST_F(PrintHeightsTest, SupportAndAdhesionExtruders)
{
    set("support_infill_extruder_nr", "1");
    SliceDataStorage storage;
    addMesh(storage, 20, 0, 19, 0);
    // No mesh uses extruder 1, so its height of 12 comes from the support alone.
    storage.support.max_filled_layer_nr = 12;
    generator.computePrintHeightStatistics(storage);
    EXPECT_EQ(storage.max_print_height_per_extruder, (std::vector<int32_t>{19, 12}));

    set("support_infill_extruder_nr", "0");
    set("adhesion_type", "skirt");
    set("adhesion_extruder_nr", "1");
    SliceDataStorage skirted;
    addMesh(skirted, 20, 0, 19, 0);
    generator.computePrintHeightStatistics(skirted);
    // The skirt makes extruder 1 count as printing on layer 0, which also becomes the second
    // highest height.
    EXPECT_EQ(skirted.max_print_height_per_extruder, (std::vector<int32_t>{19, 0}));
    EXPECT_EQ(skirted.second_max_print_height, 0);
}

TEST_F(PrintHeightsTest, OneExtruderHasNoSecondHeight)
{
    slice.scene.extruders.pop_back();
    SliceDataStorage storage;
    addMesh(storage, 5, 0, 4);
    generator.computePrintHeightStatistics(storage);
    EXPECT_EQ(storage.max_print_height_per_extruder, (std::vector<int32_t>{4}));
    EXPECT_EQ(storage.second_max_print_height, -1);
    // The heights are already filled by the call above, so a second one aborts. EXPECT_DEATH runs
    // it in a child process, and this test carries on.
    EXPECT_DEATH(generator.computePrintHeightStatistics(storage), "shouldn't have been initialized yet");
}

TEST(OrderTest, StableAscending)
{
    // The result holds positions, not values: -1 stands at 1 and 4, 0 at 3, and 3 at 0 and 2.
    // Equal values keep their input order.
    EXPECT_EQ(order(std::vector<int>{3, -1, 3, 0, -1}), (std::vector<unsigned int>{1, 4, 3, 0, 2}));
    EXPECT_TRUE(order(std::vector<int>{}).empty());
}

} // namespace lamira
