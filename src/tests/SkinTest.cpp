#include "skin.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "SkinFixture.h"
#include "WallOffsetCache.h"

namespace lamira
{

using SkinTest = SkinFixture;

// Cube outline 10 x 10 mm; walls at 0.2 and 0.6 mm inside, so the area inside the walls is
// 0.8 .. 9.2 mm: 8.4 x 8.4 = 70.56 mm2.
static constexpr double inner_cube_area = 8.4 * 8.4;

TEST_F(SkinTest, CubeHasSkinOnlyOnItsTopAndBottomLayers)
{
    struct Case
    {
        const char* top_layers;
        const char* bottom_layers;
        std::set<unsigned int> skin_layers;
    };
    const Case cases[] = {
        {"3", "3", {0, 1, 2, 7, 8, 9}},
        {"0", "3", {0, 1, 2}},
        {"3", "0", {7, 8, 9}},
        {"1", "2", {0, 1, 9}},
    };
    for (const Case& c : cases)
    {
        set("top_layers", c.top_layers);
        set("bottom_layers", c.bottom_layers);
        makeMesh(10);
        addParts(0, 9, rectangle(0, 0, 10000, 10000));
        computeSkins();
        for (unsigned int layer_nr = 0; layer_nr < 10; layer_nr++)
        {
            const SliceLayer& layer = mesh->layers[layer_nr];
            SCOPED_TRACE(std::string("top ") + c.top_layers + " bottom " + c.bottom_layers + " layer " +
                         std::to_string(layer_nr));
            if (c.skin_layers.count(layer_nr))
            {
                ASSERT_EQ(layer.parts[0].skin_parts.size(), 1u);
                EXPECT_NEAR(skinArea(layer), inner_cube_area, 1e-9);
                EXPECT_TRUE(layer.parts[0].infill_area.empty());
            }
            else
            {
                EXPECT_TRUE(layer.parts[0].skin_parts.empty());
                EXPECT_NEAR(infillArea(layer), inner_cube_area, corner_tolerance);
                EXPECT_EQ(AABB(layer.parts[0].infill_area).min, Point(800, 800));
                EXPECT_EQ(AABB(layer.parts[0].infill_area).max, Point(9200, 9200));
            }
        }
    }
}

TEST_F(SkinTest, StepGetsTopSkinUnderTheUpperBlockEdge)
{
    // Layers 0-9 are 10 x 10 mm, layers 10-19 only the left half of that.
    makeMesh(20);
    addParts(0, 9, rectangle(0, 0, 10000, 10000));
    addParts(10, 19, rectangle(0, 0, 5000, 10000));
    computeSkins();

    // Under the step the skin reaches from the upper block's innermost wall (4.4 mm) to the lower
    // block's inner area (9.2 mm).
    for (unsigned int layer_nr : {7u, 8u, 9u})
    {
        const SliceLayerPart& part = mesh->layers[layer_nr].parts[0];
        ASSERT_EQ(part.skin_parts.size(), 1u) << layer_nr;
        const AABB box(part.skin_parts[0].outline);
        EXPECT_EQ(box.min, Point(4400, 800)) << layer_nr;
        EXPECT_EQ(box.max, Point(9200, 9200)) << layer_nr;
        EXPECT_NEAR(skinArea(mesh->layers[layer_nr]), 4.8 * 8.4, 1e-9) << layer_nr;
        // The infill keeps the rest and reaches 0.2 mm under the skin.
        EXPECT_NEAR(infillArea(mesh->layers[layer_nr]), 3.8 * 8.4, corner_tolerance) << layer_nr;
    }
    for (unsigned int layer_nr : {3u, 4u, 5u, 6u, 10u, 11u, 12u, 13u, 14u, 15u, 16u})
    {
        EXPECT_TRUE(mesh->layers[layer_nr].parts[0].skin_parts.empty()) << layer_nr;
    }
    for (unsigned int layer_nr : {17u, 18u, 19u})
    {
        EXPECT_NEAR(skinArea(mesh->layers[layer_nr]), 3.4 * 8.4, 1e-9) << layer_nr;
    }
}

TEST_F(SkinTest, SmallGapsHeuristicLooksOnlyAtTheFarthestLayer)
{
    // A 20-layer cube whose layer 12 has a 2 x 2 mm hole; the hole's walls leave 3.2 x 3.2 mm
    // uncovered in the innermost wall.
    const double hole_skin = 3.2 * 3.2;
    struct Case
    {
        const char* heuristic;
        std::set<unsigned int> skin_layers; // among layers 4 .. 15
    };
    const Case cases[] = {
        {"false", {9, 10, 11, 13, 14, 15}},
        {"true", {9, 15}},
    };
    for (const Case& c : cases)
    {
        set("skin_no_small_gaps_heuristic", c.heuristic);
        makeMesh(20);
        addParts(0, 11, rectangle(0, 0, 10000, 10000));
        addPart(12, withHole(rectangle(0, 0, 10000, 10000), 4000, 4000, 6000, 6000));
        addParts(13, 19, rectangle(0, 0, 10000, 10000));
        computeSkins();
        for (unsigned int layer_nr = 4; layer_nr <= 15; layer_nr++)
        {
            const double expected = c.skin_layers.count(layer_nr) ? hole_skin : 0.0;
            EXPECT_NEAR(skinArea(mesh->layers[layer_nr]), expected, 1e-9)
                << "heuristic " << c.heuristic << " layer " << layer_nr;
        }
    }
}

TEST_F(SkinTest, SkinPiecesBelowPointSixteenSquareMillimetresAreDropped)
{
    useOutlinesOnly();
    struct Case
    {
        coord_t hole_side;
        double expected_mm2;
    };
    // The limit is the double product 0.4 * 0.4, a little above 0.16: a 0.4 mm square is dropped.
    const Case cases[] = {{410, 0.41 * 0.41}, {401, 0.401 * 0.401}, {400, 0.0}, {390, 0.0}};
    for (const Case& c : cases)
    {
        makeMesh(2);
        addPart(0, rectangle(0, 0, 10000, 10000), 0);
        addPart(1, withHole(rectangle(0, 0, 10000, 10000), 5000, 5000, 5000 + c.hole_side, 5000 + c.hole_side), 0);
        computeSkins();
        EXPECT_NEAR(skinArea(mesh->layers[0]), c.expected_mm2, 1e-9) << c.hole_side;
    }
}

TEST_F(SkinTest, CoveredAreasSmallerThanMinInfillAreaBecomeSkin)
{
    useOutlinesOnly();
    struct Case
    {
        const char* min_infill_area;
        double expected_mm2;
    };
    // Layer 1 holds only a 1 x 1 mm island over the 10 x 10 mm layer 0.
    const Case cases[] = {{"0", 99.0}, {"0.5", 99.0}, {"2", 100.0}};
    for (const Case& c : cases)
    {
        set("min_infill_area", c.min_infill_area);
        makeMesh(2);
        addPart(0, rectangle(0, 0, 10000, 10000), 0);
        addPart(1, rectangle(0, 0, 1000, 1000), 0);
        computeSkins();
        EXPECT_NEAR(skinArea(mesh->layers[0]), c.expected_mm2, 1e-9) << c.min_infill_area;
    }
}

TEST_F(SkinTest, ExpansionGrowsOnlyWideSkin)
{
    useOutlinesOnly();
    set("top_skin_expand_distance", "0.5");
    set("min_skin_width_for_expansion", "1");
    makeMesh(2);
    addPart(0, rectangle(0, 0, 10000, 10000), 0);
    // Above: a 2 mm square hole and a 0.3 mm wide strip.
    addPart(1, withHole(withHole(rectangle(0, 0, 10000, 10000), 1000, 1000, 3000, 3000), 6000, 1000, 6300, 5000), 0);
    computeSkins();
    const std::vector<SkinPart>& skin_parts = mesh->layers[0].parts[0].skin_parts;
    ASSERT_EQ(skin_parts.size(), 2u);
    bool saw_wide = false;
    bool saw_narrow = false;
    for (const SkinPart& skin_part : skin_parts)
    {
        const AABB box(skin_part.outline);
        if (box.min.X < 5000)
        {
            saw_wide = true;
            EXPECT_EQ(box.min, Point(500, 500));
            EXPECT_EQ(box.max, Point(3500, 3500));
            continue;
        }
        saw_narrow = true;
        EXPECT_EQ(box.min, Point(6000, 1000));
        EXPECT_EQ(box.max, Point(6300, 5000));
        EXPECT_NEAR(mm2(skin_part.outline), 0.3 * 4, 1e-9);
    }
    EXPECT_TRUE(saw_wide && saw_narrow);
}

TEST_F(SkinTest, ReferenceWallAbsorbsThePreshrink)
{
    // Wall centre lines: outer 0.4 mm line, inner 0.3 mm lines; 3 walls. The distances from the
    // innermost centre line outward: 300 to wall 2, 350 more to wall 1, 200 more to the outline.
    set("wall_line_count", "3");
    set("wall_line_width_x", "0.3");
    struct Case
    {
        coord_t preshrink;
        int wall_idx;
        coord_t remainder;
    };
    const Case cases[] = {
        {0, 3, 0},   {200, 3, 200}, {-100, 3, -100}, {290, 2, 0}, {295, 2, 0},  {310, 2, 0},     {311, 2, 11},
        {650, 1, 0}, {660, 1, 0},   {700, 1, 50},    {845, 0, 0}, {900, 0, 50}, {2000, 0, 1150},
    };
    makeMesh(2);
    const SkinInfillAreaComputation computation(1, *mesh, true);
    for (const Case& c : cases)
    {
        coord_t preshrink = c.preshrink;
        EXPECT_EQ(computation.getReferenceWallIdx(preshrink), c.wall_idx) << c.preshrink;
        EXPECT_EQ(preshrink, c.remainder) << c.preshrink;
    }

    set("wall_line_count", "0");
    const SkinInfillAreaComputation no_walls(1, *mesh, true);
    coord_t preshrink = 500;
    EXPECT_EQ(no_walls.getReferenceWallIdx(preshrink), 0);
    EXPECT_EQ(preshrink, 500);
}

TEST_F(SkinTest, PreshrinkChoosesTheWallOfTheOtherLayer)
{
    // A preshrink of 0.4 mm from the inner wall's centre line is exactly the outer wall's centre
    // line: the step's skin starts at the upper block's outer wall (4.8 mm) instead of its inner
    // wall (4.4 mm).
    set("top_skin_preshrink", "0.4");
    makeMesh(20);
    addParts(0, 9, rectangle(0, 0, 10000, 10000));
    addParts(10, 19, rectangle(0, 0, 5000, 10000));
    SkinInfillAreaComputation(9, *mesh, true).generateSkinsAndInfill();
    const SliceLayerPart& part = mesh->layers[9].parts[0];
    ASSERT_EQ(part.skin_parts.size(), 1u);
    EXPECT_EQ(AABB(part.skin_parts[0].outline).min, Point(4800, 800));
}

TEST_F(SkinTest, LineWidthsAreScaledOnTheInitialLayer)
{
    set("initial_layer_line_width_factor", "150");
    set("skin_line_width", "0.35");
    makeMesh(2);
    EXPECT_EQ(SkinInfillAreaComputation::getSkinLineWidth(*mesh, 0), 525);
    EXPECT_EQ(SkinInfillAreaComputation::getSkinLineWidth(*mesh, 1), 350);
    EXPECT_EQ(SkinInfillAreaComputation::getWallLineWidth0(*mesh, 0), 600);
    EXPECT_EQ(SkinInfillAreaComputation::getWallLineWidthX(*mesh, 0), 600);
    EXPECT_EQ(SkinInfillAreaComputation::getWallLineWidthX(*mesh, 3), 400);

    // The factor comes from the extruder train that prints the feature.
    slice.scene.extruders.emplace_back(1, &slice.scene.settings);
    slice.scene.extruders[1].settings.add("initial_layer_line_width_factor", "200");
    set("wall_0_extruder_nr", "1");
    EXPECT_EQ(SkinInfillAreaComputation::getWallLineWidth0(*mesh, 0), 800);
}

TEST_F(SkinTest, DenseOrConcentricInfillDoesNotOverlapTheWalls)
{
    struct Case
    {
        const char* distance;
        const char* pattern;
        const char* factor;
        int layer_nr;
        coord_t overlap;
    };
    const Case cases[] = {
        {"4", "grid", "100", 1, 200},   {"0.41", "grid", "100", 1, 200}, // 400 + 10 is not above 410
        {"0.409", "grid", "100", 1, 0}, {"4", "concentric", "100", 1, 0},
        {"0.485", "grid", "120", 0, 0}, {"0.485", "grid", "120", 1, 200},
    };
    makeMesh(2);
    for (const Case& c : cases)
    {
        set("infill_line_distance", c.distance);
        set("infill_pattern", c.pattern);
        set("initial_layer_line_width_factor", c.factor);
        EXPECT_EQ(SkinInfillAreaComputation::getInfillSkinOverlap(*mesh, c.layer_nr, 400), c.overlap)
            << c.distance << " " << c.pattern << " layer " << c.layer_nr;
    }
}

TEST_F(SkinTest, DenseInfillStopsAtTheInnerArea)
{
    set("infill_line_distance", "0.4");
    makeMesh(10);
    addParts(0, 9, rectangle(0, 0, 10000, 10000));
    computeSkins();
    const Polygons& infill = mesh->layers[5].parts[0].infill_area;
    EXPECT_NEAR(mm2(infill), inner_cube_area, 1e-9);
    EXPECT_EQ(AABB(infill).min, Point(800, 800));
}

TEST_F(SkinTest, PartsWithoutAllWallsAndSwitchedOffInfillKeepTheirInfillArea)
{
    const Polygons sentinel = rectangle(1, 1, 2, 2);
    makeMesh(10);
    addParts(0, 9, rectangle(0, 0, 10000, 10000));
    mesh->layers[0].parts[0].insets.pop_back(); // the inner wall did not fit
    for (SliceLayer& layer : mesh->layers)
    {
        layer.parts[0].infill_area = sentinel;
    }
    SkinInfillAreaComputation(0, *mesh, true).generateSkinsAndInfill();
    EXPECT_TRUE(mesh->layers[0].parts[0].skin_parts.empty());
    EXPECT_EQ(mesh->layers[0].parts[0].infill_area.paths, sentinel.paths);

    // Without infill processing skin is still made and the infill area is left as it was.
    SkinInfillAreaComputation(1, *mesh, false).generateSkinsAndInfill();
    SkinInfillAreaComputation(5, *mesh, false).generateSkinsAndInfill();
    EXPECT_NEAR(skinArea(mesh->layers[1]), inner_cube_area, 1e-9);
    EXPECT_EQ(mesh->layers[1].parts[0].infill_area.paths, sentinel.paths);
    EXPECT_EQ(mesh->layers[5].parts[0].infill_area.paths, sentinel.paths);
}

TEST_F(SkinTest, PartWithoutAnyInsetIsSkipped)
{
    set("wall_line_count", "0");
    makeMesh(3);
    SliceLayerPart& part = mesh->layers[1].parts.emplace_back();
    part.outline.add(rectangle(0, 0, 10000, 10000));
    part.boundary_box = AABB(part.outline);
    SkinInfillAreaComputation(1, *mesh, true).generateSkinsAndInfill();
    EXPECT_TRUE(part.skin_parts.empty());
    EXPECT_TRUE(part.infill_area.empty());
}

TEST_F(SkinTest, ConcentricInfillOnTheInitialLayerStaysOnTheLineGrid)
{
    // Walls 150 % wide on layer 0 take 0.4 mm more than on the layers above; the infill edge moves
    // back to the next line of the 1 mm grid instead: 1 mm - 0.4 mm further in.
    set("infill_pattern", "concentric");
    set("infill_line_distance", "1");
    set("initial_layer_line_width_factor", "150");
    makeMesh(10);
    addParts(0, 9, rectangle(0, 0, 10000, 10000));
    set("bottom_layers", "0");
    SkinInfillAreaComputation(0, *mesh, true).generateSkinsAndInfill();
    // Innermost wall at 0.6 mm, its half width on layer 0 is 0.3 mm, no overlap (concentric),
    // and 0.6 mm further in for the grid: the infill starts at 1.5 mm.
    EXPECT_EQ(AABB(mesh->layers[0].parts[0].infill_area).min, Point(1500, 1500));

    set("alternate_extra_perimeter", "true");
    SliceLayerPart& layer_2 = mesh->layers[2].parts[0];
    SkinInfillAreaComputation(2, *mesh, true).generateSkinsAndInfill();
    // Even layer: one more wall width (0.4 mm) inside the 0.8 mm inner area.
    EXPECT_EQ(AABB(layer_2.infill_area).min, Point(1200, 1200));
}

TEST_F(SkinTest, SkinInsetsStopWhenTheyNoLongerFit)
{
    useOutlinesOnly();
    set("skin_outline_count", "3");
    makeMesh(2);
    addPart(0, rectangle(0, 0, 20000, 10000), 0);
    // Above: holes of 4 x 4 mm and 1 x 4 mm.
    addPart(1, withHole(withHole(rectangle(0, 0, 20000, 10000), 1000, 1000, 5000, 5000), 10000, 1000, 11000, 5000), 0);
    SkinInfillAreaComputation(0, *mesh, true).generateSkinsAndInfill();
    const std::vector<SkinPart>& skin_parts = mesh->layers[0].parts[0].skin_parts;
    ASSERT_EQ(skin_parts.size(), 2u);
    for (const SkinPart& skin_part : skin_parts)
    {
        if (AABB(skin_part.outline).min.X < 5000)
        {
            // 10 micrometres outside half a line width, then a line width each.
            ASSERT_EQ(skin_part.insets.size(), 3u);
            EXPECT_NEAR(mm2(skin_part.insets[0]), 3.62 * 3.62, 1e-9);
            EXPECT_NEAR(mm2(skin_part.insets[1]), 2.82 * 2.82, 1e-9);
            EXPECT_NEAR(mm2(skin_part.insets[2]), 2.02 * 2.02, 1e-9);
            EXPECT_NEAR(mm2(skin_part.inner_infill), 1.62 * 1.62, 1e-9);
            continue;
        }
        // The second perimeter of the 1 mm wide piece does not fit and is not stored.
        ASSERT_EQ(skin_part.insets.size(), 1u);
        EXPECT_NEAR(mm2(skin_part.insets[0]), 0.62 * 3.62, 1e-9);
        EXPECT_NEAR(mm2(skin_part.inner_infill), 0.22 * 3.22, 1e-9);
    }

    set("skin_outline_count", "0");
    makeMesh(1);
    addPart(0, rectangle(0, 0, 20000, 10000), 0);
    SkinInfillAreaComputation(0, *mesh, true).generateSkinsAndInfill();
    const SkinPart& whole = mesh->layers[0].parts[0].skin_parts.at(0);
    EXPECT_TRUE(whole.insets.empty());
    EXPECT_EQ(whole.inner_infill.paths, whole.outline.paths);
}

TEST_F(SkinTest, RoofingIsTheSkinOfTheTopRoofingLayers)
{
    struct Case
    {
        const char* roofing_layers;
        std::set<unsigned int> roofing;
    };
    const Case cases[] = {{"0", {}}, {"1", {9}}, {"2", {8, 9}}, {"3", {7, 8, 9}}};
    for (const Case& c : cases)
    {
        set("roofing_layer_count", c.roofing_layers);
        makeMesh(10);
        addParts(0, 9, rectangle(0, 0, 10000, 10000));
        computeSkins();
        for (unsigned int layer_nr : {0u, 1u, 2u, 7u, 8u, 9u})
        {
            const SkinPart& skin_part = mesh->layers[layer_nr].parts[0].skin_parts.at(0);
            const bool roofing = c.roofing.count(layer_nr);
            EXPECT_NEAR(mm2(skin_part.roofing_fill), roofing ? inner_cube_area : 0.0, 1e-9)
                << c.roofing_layers << " layer " << layer_nr;
            EXPECT_NEAR(mm2(skin_part.inner_infill), roofing ? 0.0 : inner_cube_area, 1e-9)
                << c.roofing_layers << " layer " << layer_nr;
        }
    }
}

TEST_F(SkinTest, SkinOverAnOverhangIsNotRoofing)
{
    // A 10 x 10 mm slab on layer 10 over a 5 x 10 mm block: only the part over the block is roofing.
    set("roofing_layer_count", "1");
    makeMesh(11);
    addParts(0, 9, rectangle(0, 0, 5000, 10000));
    addPart(10, rectangle(0, 0, 10000, 10000));
    computeSkins();
    const SkinPart& slab = mesh->layers[10].parts[0].skin_parts.at(0);
    EXPECT_NEAR(mm2(slab.roofing_fill), 3.6 * 8.4, 1e-9);
    EXPECT_EQ(AABB(slab.roofing_fill).max, Point(4400, 9200));
    EXPECT_NEAR(mm2(slab.inner_infill), 4.8 * 8.4, 1e-9);

    // A single layer has no layer below to compare with: all its skin is roofing.
    makeMesh(1);
    addPart(0, rectangle(0, 0, 10000, 10000));
    computeSkins();
    EXPECT_NEAR(mm2(mesh->layers[0].parts[0].skin_parts.at(0).roofing_fill), inner_cube_area, 1e-9);
}

/// Every skin outline, inner skin, roofing and infill area of the mesh, in order.
static std::vector<Polygons> skinsAndInfill(const SliceMeshStorage& mesh)
{
    std::vector<Polygons> areas;
    for (const SliceLayer& layer : mesh.layers)
    {
        for (const SliceLayerPart& part : layer.parts)
        {
            areas.push_back(part.infill_area);
            for (const SkinPart& skin_part : part.skin_parts)
            {
                areas.push_back(skin_part.outline);
                areas.push_back(skin_part.inner_infill);
                areas.push_back(skin_part.roofing_fill);
            }
        }
    }
    return areas;
}

TEST_F(SkinTest, SharedWallOffsetsGiveTheSameAreasAsOwnOffsets)
{
    // Two towers on a wide base, then a bridge over both: parts whose boxes hit one or both of the
    // parts of the neighbouring layers. Layers are computed in reverse, as threads may.
    set("top_skin_preshrink", "0.5");
    set("bottom_skin_preshrink", "0.3");
    set("roofing_layer_count", "2");
    const auto build = [this]()
    {
        makeMesh(24);
        addParts(0, 5, rectangle(0, 0, 30000, 10000));
        addParts(6, 17, rectangle(0, 0, 10000, 10000));
        addParts(6, 17, rectangle(20000, 0, 30000, 10000));
        addParts(8, 12, rectangle(22000, 2000, 28000, 8000));
        addParts(18, 23, rectangle(0, 0, 30000, 10000));
    };
    build();
    computeSkins();
    const std::vector<Polygons> own = skinsAndInfill(*mesh);

    build();
    WallOffsetCache wall_offsets(mesh->layers.size());
    for (int layer_nr = static_cast<int>(mesh->layers.size()) - 1; layer_nr >= 0; layer_nr--)
    {
        SkinInfillAreaComputation(layer_nr, *mesh, true, &wall_offsets).generateSkinsAndInfill();
    }
    const std::vector<Polygons> shared = skinsAndInfill(*mesh);
    ASSERT_EQ(shared.size(), own.size());
    for (size_t area_idx = 0; area_idx < own.size(); area_idx++)
    {
        EXPECT_EQ(shared[area_idx].paths, own[area_idx].paths) << "area " << area_idx;
    }
}

} // namespace lamira
