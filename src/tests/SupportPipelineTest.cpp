#include <gtest/gtest.h>
#include <vector>

#include "support.h"
#include "tests/SupportFixture.h"

namespace lamira
{

namespace
{

/// Where the fixtures stand: the middle of the default 200 x 200 mm plate.
constexpr coord_t o = 100000;

} // namespace

/// The whole area-support pipeline of a group on layers filled by hand.
class SupportPipelineTest : public SupportFixture
{
  protected:
    void run()
    {
        SliceDataStorage& store = storage ? *storage : makeStorage();
        AreaSupport::generateOverhangAreas(store);
        AreaSupport::generateSupportAreas(store);
    }

    const SupportLayer& layer(size_t layer_nr) const { return storage->support.supportLayers[layer_nr]; }

    static double partsArea(const SupportLayer& support_layer)
    {
        double area = 0;
        for (const SupportInfillPart& part : support_layer.support_infill_parts)
        {
            area += part.outline.area();
        }
        return area;
    }
};

TEST_F(SupportPipelineTest, TableSupportBecomesTwoPartsPerLayer)
{
    addTable();
    run();
    for (size_t layer_nr = 0; layer_nr <= 8; layer_nr++)
    {
        EXPECT_EQ(layer(layer_nr).support_infill_parts.size(), 2u) << layer_nr;
        EXPECT_NEAR(partsArea(layer(layer_nr)), 2 * 9300.0 * 10000, 1.0) << layer_nr;
    }
    for (size_t layer_nr = 9; layer_nr < 15; layer_nr++)
    {
        EXPECT_TRUE(layer(layer_nr).support_infill_parts.empty()) << layer_nr;
    }
    EXPECT_EQ(storage->support.max_filled_layer_nr, 8);
}

// A 1 mm roof with 0.2 mm top distance: the model is sampled 2-6 layers above each support layer,
// so the support of layers 4-8 under the slab (layer 10) becomes roof and layers 0-3 stay support.
TEST_F(SupportPipelineTest, RoofUnderTheSlab)
{
    set("support_roof_enable", "true");
    set("support_roof_height", "1");
    addTable();
    run();
    for (size_t layer_nr = 0; layer_nr <= 3; layer_nr++)
    {
        EXPECT_TRUE(layer(layer_nr).support_roof.empty()) << layer_nr;
        EXPECT_NEAR(partsArea(layer(layer_nr)), 2 * 9300.0 * 10000, 1.0) << layer_nr;
    }
    for (size_t layer_nr = 4; layer_nr <= 8; layer_nr++)
    {
        EXPECT_NEAR(layer(layer_nr).support_roof.area(), 2 * 9300.0 * 10000, 1.0) << layer_nr;
        EXPECT_TRUE(layer(layer_nr).support_infill_parts.empty()) << layer_nr;
    }
}

// Below half a layer no roof is made at all.
TEST_F(SupportPipelineTest, ThinRoofHeightMakesNoRoof)
{
    set("support_roof_enable", "true");
    set("support_roof_height", "0.09");
    addTable();
    run();
    for (size_t layer_nr = 0; layer_nr < 15; layer_nr++)
    {
        EXPECT_TRUE(layer(layer_nr).support_roof.empty()) << layer_nr;
    }
}

// Support standing on a block (layers 0-4) under a slab (layers 8-10): with a 0.4 mm bottom and
// 0.2 mm bottom distance the model is sampled 2 and 3 layers below, so the support above the block
// on layer 6 (the only layer there after the bottom distance) becomes bottom, widened by one bottom
// line (0.4 mm) within the support.
TEST_F(SupportPipelineTest, BottomOnTheBlock)
{
    set("support_bottom_enable", "true");
    set("support_bottom_height", "0.4");
    const size_t mesh_idx = addMesh(11);
    addArea(mesh_idx, 0, 4, rectangle(o, o, o + 10000, o + 10000));
    addArea(mesh_idx, 8, 10, rectangle(o, o, o + 30000, o + 10000));
    run();
    for (size_t layer_nr = 0; layer_nr < 11; layer_nr++)
    {
        if (layer_nr == 6)
        {
            continue;
        }
        EXPECT_TRUE(layer(layer_nr).support_bottom.empty()) << layer_nr;
    }
    EXPECT_NEAR(layer(6).support_bottom.area(), 10400.0 * 10000, 1.0);
    EXPECT_NEAR(partsArea(layer(6)), 19600.0 * 10000, 1.0);
}

// A mesh without support of its own but with roofs turns the support of another mesh under it into
// roof: a small block (layers 6-7) under a floating slab (layers 12-14). The slab's support reaches
// the plate under the block; the 1 mm roof samples the block 2-6 layers up, and the layer right
// under the block loses its support there to the slab's top distance.
TEST_F(SupportPipelineTest, RoofOfAMeshWithoutSupport)
{
    const size_t slab = addMesh(15);
    addArea(slab, 12, 14, rectangle(o, o, o + 30000, o + 10000));
    const size_t block = addMesh(15);
    addArea(block, 6, 7, rectangle(o + 5000, o, o + 10000, o + 10000));
    meshSettings(block).add("support_enable", "false");
    meshSettings(block).add("support_roof_enable", "true");
    meshSettings(block).add("support_roof_height", "1");
    run();
    const Polygons under_block = rectangle(o + 5000, o, o + 10000, o + 10000).offset(400);
    for (size_t layer_nr = 0; layer_nr < 15; layer_nr++)
    {
        const bool roof_expected = layer_nr <= 4;
        EXPECT_EQ(layer(layer_nr).support_roof.empty(), !roof_expected) << layer_nr;
        EXPECT_NEAR(layer(layer_nr).support_roof.difference(under_block).area(), 0.0, 1.0) << layer_nr;
    }
    EXPECT_NEAR(layer(2).support_roof.area(), 5800.0 * 10000, 1.0);
}

// Two stacked slabs: a thin one (layers 12-13) with the 0.2 mm top distance and no roof carries one
// (layers 14-15) with a 1 mm top distance and a 1 mm roof. The upper slab's roof samples it 6-10
// layers above each support layer, so layers 4-9 become roof. Layer 10 holds the lower slab's
// support and lies exactly the larger top distance (5 layers) under the upper slab's top layer: the
// sampling starts above that layer, so it stays plain support.
TEST_F(SupportPipelineTest, RoofSamplingStartsAboveTheTopDistanceOfItsMesh)
{
    const Polygons slab = rectangle(o, o, o + 30000, o + 10000);
    const size_t lower = addMesh(20);
    addArea(lower, 12, 13, slab);
    const size_t upper = addMesh(20);
    addArea(upper, 14, 15, slab);
    meshSettings(upper).add("support_top_distance", "1");
    meshSettings(upper).add("support_roof_enable", "true");
    meshSettings(upper).add("support_roof_height", "1");
    run();
    for (size_t layer_nr = 0; layer_nr < 20; layer_nr++)
    {
        const bool roof = layer_nr >= 4 && layer_nr <= 9;
        const bool plain = layer_nr <= 3 || layer_nr == 10;
        EXPECT_NEAR(layer(layer_nr).support_roof.area(), roof ? 30000.0 * 10000 : 0.0, 1.0) << layer_nr;
        EXPECT_NEAR(partsArea(layer(layer_nr)), plain ? 30000.0 * 10000 : 0.0, 1.0) << layer_nr;
    }
}

// Without any support setting the support layers still reach the layer count, all empty.
TEST_F(SupportPipelineTest, NoSupportStillSizesTheLayers)
{
    set("support_enable", "false");
    addTable();
    makeStorage().support.supportLayers.resize(4);
    run();
    ASSERT_EQ(storage->support.supportLayers.size(), 15u);
    for (size_t layer_nr = 0; layer_nr < 15; layer_nr++)
    {
        EXPECT_TRUE(layer(layer_nr).support_infill_parts.empty());
    }
    EXPECT_FALSE(storage->support.generated);
    EXPECT_EQ(storage->support.max_filled_layer_nr, -1);
}

TEST_F(SupportPipelineTest, MeshesThatTakeNoPart)
{
    for (const char* setting : {"infill_mesh", "anti_overhang_mesh"})
    {
        removeMeshes();
        const size_t mesh_idx = addTable();
        meshSettings(mesh_idx).add(setting, "true");
        run();
        EXPECT_FALSE(storage->support.generated) << setting;
        EXPECT_TRUE(layer(5).support_infill_parts.empty()) << setting;
    }
    // A support type text that is neither "buildplate" nor "everywhere": no area support.
    removeMeshes();
    set("support_type", "nowhere");
    addTable();
    run();
    EXPECT_TRUE(layer(5).support_infill_parts.empty());
}

// A drop-down support mesh is printed on its own layers and supported down to the plate; it raises
// the highest support layer to its top.
TEST_F(SupportPipelineTest, DropDownSupportMesh)
{
    const size_t mesh_idx = addMesh(12);
    meshSettings(mesh_idx).add("support_mesh", "true");
    meshSettings(mesh_idx).add("support_enable", "false");
    SliceDataStorage& store = makeStorage();
    for (size_t layer_nr = 5; layer_nr < 10; layer_nr++)
    {
        store.support.supportLayers[layer_nr].support_mesh_drop_down.add(rectangle(o, o, o + 5000, o + 5000));
    }
    run();
    EXPECT_EQ(store.support.max_filled_layer_nr, 9);
    for (size_t layer_nr = 0; layer_nr <= 9; layer_nr++)
    {
        EXPECT_NEAR(partsArea(layer(layer_nr)), 5000.0 * 5000, 1.0) << layer_nr;
    }
}

/// The split into support infill parts and their walls.
class SupportInfillPartsTest : public SupportFixture
{
  protected:
    SliceDataStorage& store()
    {
        if (!storage)
        {
            addMesh(4);
            makeStorage();
        }
        return *storage;
    }

    const std::vector<SupportInfillPart>& split(const std::vector<Polygons>& areas)
    {
        AreaSupport::splitGlobalSupportAreasIntoSupportInfillParts(store(), areas,
                                                                   static_cast<unsigned int>(areas.size()));
        return storage->support.supportLayers[0].support_infill_parts;
    }
};

TEST_F(SupportInfillPartsTest, PartsPerLayerWithFirstLayerWallsAndWidths)
{
    struct Case
    {
        const char* pattern;
        const char* adhesion;
        int first_layer_walls;
        coord_t first_layer_width;
    };
    const Case cases[] = {
        {"lines", "none", 1, 600}, {"zigzag", "skirt", 1, 600}, {"grid", "none", 0, 600}, {"lines", "raft", 1, 400}};
    set("support_wall_count", "0");
    set("support_line_width", "0.4");
    set("initial_layer_line_width_factor", "150");
    for (const Case& c : cases)
    {
        set("support_pattern", c.pattern);
        set("adhesion_type", c.adhesion);
        removeMeshes();
        Polygons two_parts = rectangle(0, 0, 10000, 10000);
        two_parts.add(rectangle(20000, 0, 30000, 10000));
        const std::vector<Polygons> areas(4, two_parts);
        const std::vector<SupportInfillPart>& first = split(areas);
        ASSERT_EQ(first.size(), 2u) << c.pattern;
        EXPECT_EQ(first[0].inset_count_to_generate, c.first_layer_walls) << c.pattern << c.adhesion;
        EXPECT_EQ(first[0].support_line_width, c.first_layer_width) << c.pattern << c.adhesion;
        const SupportLayer& second = storage->support.supportLayers[1];
        ASSERT_EQ(second.support_infill_parts.size(), 2u);
        EXPECT_EQ(second.support_infill_parts[0].inset_count_to_generate, 0);
        EXPECT_EQ(second.support_infill_parts[0].support_line_width, 400);
        // The top layer never gets parts.
        EXPECT_TRUE(storage->support.supportLayers[3].support_infill_parts.empty());
    }
}

// One 0.4 mm wall half a line inside, the infill area half a line further in; a hole gets its wall
// too; a part narrower than a wall is removed by the preparation.
TEST_F(SupportInfillPartsTest, WallsAndInfillAreas)
{
    set("support_wall_count", "1");
    set("support_line_width", "0.4");
    set("support_pattern", "grid");
    Polygons with_hole = rectangle(0, 0, 10000, 10000);
    with_hole.paths.push_back(squareHolePath(3000, 3000, 7000, 7000));
    Polygons layer_area = with_hole;
    layer_area.add(rectangle(20000, 0, 20300, 10000)); // 0.3 mm wide
    const std::vector<Polygons> areas = {Polygons(), layer_area, Polygons()};
    AreaSupport::splitGlobalSupportAreasIntoSupportInfillParts(store(), areas, 3);
    std::vector<SupportInfillPart>& parts = storage->support.supportLayers[1].support_infill_parts;
    ASSERT_EQ(parts.size(), 2u);
    AreaSupport::prepareInsetsAndInfillAreasForForSupportInfillParts(*storage);
    ASSERT_EQ(parts.size(), 1u);
    const SupportInfillPart& part = parts[0];
    ASSERT_EQ(part.insets.size(), 1u);
    EXPECT_EQ(part.insets[0].size(), 2u); // outer wall and the hole's wall
    EXPECT_NEAR(part.insets[0].area(), 9600.0 * 9600 - 4400.0 * 4400, 1.0);
    EXPECT_NEAR(part.infill_area.area(), 9200.0 * 9200 - 4800.0 * 4800, 1.0);
}

// Without walls nothing is generated and the outline is the infill area.
TEST_F(SupportInfillPartsTest, NoWallsKeepTheOutline)
{
    SupportInfillPart part(rectangle(0, 0, 300, 300).splitIntoParts()[0], 400, 0);
    EXPECT_TRUE(part.generateInsetsAndInfillAreas());
    EXPECT_TRUE(part.insets.empty());
    EXPECT_TRUE(part.infill_area.empty());
    EXPECT_NEAR(part.getInfillArea().area(), 90000.0, 1.0);
}

/// Roof and bottom interface of one layer.
TEST(SupportInterfaceLayerTest, InterfaceIsWidenedWithinTheSupportAndSliversStaySupport)
{
    struct Case
    {
        Polygons model;
        double interface_area;
    };
    // A 2 mm strip of model over the support's side gets 2.4 mm of interface (widened by 0.4 mm,
    // cut by the support's edge); a 0.1 mm square at its corner gives less than 1 mm2, which stays
    // support.
    const Case cases[] = {{rectangle(-1000, -1000, 2000, 11000), 2400.0 * 10000},
                          {rectangle(-1000, -1000, 100, 100), 0.0}};
    for (const Case& c : cases)
    {
        Polygons support = rectangle(0, 0, 10000, 10000);
        Polygons interface;
        AreaSupport::generateSupportInterfaceLayer(support, c.model, 400, interface);
        EXPECT_NEAR(interface.area(), c.interface_area, 1.0);
        EXPECT_NEAR(support.area(), 1e8 - c.interface_area, 1.0);
    }
}

} // namespace lamira
