#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "AreasFixture.h"
#include "WallsComputation.h"
#include "sliceDataStorage.h"
#include "utils/AABB.h"

namespace lamira
{

static SliceLayerPart partOf(const Polygons& outline)
{
    SliceLayerPart part;
    part.outline = outline.unionPolygons().splitIntoParts()[0];
    part.boundary_box = AABB(part.outline);
    return part;
}

/// How far inside the 10 mm square [0, 10000]² a wall lies, from its box; -1 when it is not
/// a square centred in it.
static coord_t insetOf(const Polygons& wall)
{
    const AABB box(wall);
    const coord_t inset = box.min.X;
    const bool centred = box.min.Y == inset && box.max.X == 10000 - inset && box.max.Y == 10000 - inset;
    return wall.size() == 1 && centred ? inset : -1;
}

class WallsComputationTest : public AreasFixture
{
  protected:
    void SetUp() override
    {
        AreasFixture::SetUp();
        set("wall_line_width_0", "0.4");
        set("wall_line_width_x", "0.4");
        set("wall_0_inset", "0");
        set("wall_line_count", "3");
        set("fill_outline_gaps", "false");
        set("initial_layer_line_width_factor", "100");
    }

    /// Walls of one part on layer layer_nr with the group's settings.
    SliceLayerPart walls(const Polygons& outline, LayerIndex layer_nr = 5)
    {
        SliceLayerPart part = partOf(outline);
        WallsComputation(group(), layer_nr).generateInsets(&part);
        return part;
    }

    std::vector<coord_t> insetsOfSquare(LayerIndex layer_nr = 5)
    {
        std::vector<coord_t> result;
        for (const Polygons& wall : walls(rectangle(0, 0, 10000, 10000), layer_nr).insets)
        {
            result.push_back(insetOf(wall));
        }
        return result;
    }
};

TEST_F(WallsComputationTest, WallsOfASquareLieAtTheirCentreLines)
{
    EXPECT_EQ(insetsOfSquare(), (std::vector<coord_t>{200, 600, 1000}));

    set("wall_line_width_0", "0.5");
    set("wall_line_width_x", "0.3");
    EXPECT_EQ(insetsOfSquare(), (std::vector<coord_t>{250, 650, 950}));
}

// The inset moves the outer wall inward; the second wall stays where it was.
TEST_F(WallsComputationTest, OuterWallInset)
{
    set("wall_0_inset", "0.05");
    EXPECT_EQ(insetsOfSquare(), (std::vector<coord_t>{250, 600, 1000}));
}

TEST_F(WallsComputationTest, FirstLayerWidthFactor)
{
    set("initial_layer_line_width_factor", "120");
    EXPECT_EQ(insetsOfSquare(0), (std::vector<coord_t>{240, 720, 1200}));
    EXPECT_EQ(insetsOfSquare(1), (std::vector<coord_t>{200, 600, 1000}));
}

TEST_F(WallsComputationTest, NoWallsMeansTheOutlineIsTheWall)
{
    set("wall_line_count", "0");
    const Polygons outline = rectangle(0, 0, 10000, 300); // too thin for a real wall
    const SliceLayerPart part = walls(outline);
    ASSERT_EQ(part.insets.size(), 1u);
    EXPECT_EQ(part.insets[0].difference(outline).area(), 0);
    EXPECT_EQ(outline.difference(part.insets[0]).area(), 0);
    EXPECT_EQ(part.printOutline().area(), outline.area());
}

TEST_F(WallsComputationTest, WallCountPerLayer)
{
    struct Case
    {
        std::string wall_line_count, spiralize, bottom_layers, alternate;
        std::vector<size_t> walls_per_layer; // layers 0, 1, 2, ...
    };
    const std::vector<Case> cases = {
        {"1", "true", "4", "false", {1, 6, 1, 6, 1, 1}}, // extra walls on odd bottom layers
        {"1", "true", "3", "false", {1, 6, 1, 1, 1, 1}}, // the first spiral layer is odd: no extra walls
        {"2", "false", "4", "true", {2, 3, 2, 3, 2, 3}}, // an extra wall on odd layers
        {"1", "true", "4", "true", {1, 7, 1, 7, 1, 2}},  // both
        {"3", "false", "4", "false", {3, 3, 3}},
    };
    // Two separate towers: each part of a layer gets that layer's count.
    const Polygons towers[] = {rectangle(0, 0, 20000, 20000), rectangle(30000, 0, 50000, 20000)};
    for (const Case& c : cases)
    {
        set("wall_line_count", c.wall_line_count);
        set("magic_spiralize", c.spiralize);
        set("bottom_layers", c.bottom_layers);
        set("alternate_extra_perimeter", c.alternate);
        std::vector<size_t> counts[2];
        for (LayerIndex layer_nr = 0; layer_nr < static_cast<int>(c.walls_per_layer.size()); layer_nr++)
        {
            SliceLayer layer;
            for (const Polygons& tower : towers)
            {
                layer.parts.push_back(partOf(tower));
            }
            WallsComputation(group(), layer_nr).generateInsets(&layer);
            ASSERT_EQ(layer.parts.size(), 2u);
            for (size_t tower_idx = 0; tower_idx < 2; tower_idx++)
            {
                counts[tower_idx].push_back(layer.parts[tower_idx].insets.size());
            }
        }
        for (const std::vector<size_t>& tower_counts : counts)
        {
            EXPECT_EQ(tower_counts, c.walls_per_layer)
                << c.wall_line_count << " " << c.spiralize << " " << c.bottom_layers << " " << c.alternate;
        }
    }
}

// A strip with room for one wall only keeps that one; every wall kept is non-empty.
TEST_F(WallsComputationTest, StripTooThinForASecondWall)
{
    struct Case
    {
        coord_t width;
        size_t wall_count;
    };
    const std::vector<Case> cases = {{1000, 1}, {1200, 1}, {1300, 2}, {2100, 3}, {399, 0}, {420, 1}};
    for (const Case& c : cases)
    {
        const SliceLayerPart part = walls(rectangle(0, 0, 10000, c.width));
        EXPECT_EQ(part.insets.size(), c.wall_count) << c.width;
        for (const Polygons& wall : part.insets)
        {
            EXPECT_FALSE(wall.empty()) << c.width;
        }
    }
}

TEST_F(WallsComputationTest, PartsWithoutWallsAreRemovedUnlessOutlineGapsAreFilled)
{
    SliceLayer layer;
    const coord_t thin = 300;
    for (const Polygons& outline : {rectangle(0, 0, 10000, thin),           // A: too thin
                                    rectangle(0, 1000, 10000, 3000),        // B
                                    rectangle(0, 4000, 10000, 4000 + thin), // C: too thin
                                    rectangle(0, 5000, 10000, 7000)})       // D
    {
        layer.parts.push_back(partOf(outline));
    }
    SliceLayer kept = layer;

    WallsComputation(group(), 5).generateInsets(&layer);
    // A's place goes to D; C, then last, is dropped.
    ASSERT_EQ(layer.parts.size(), 2u);
    EXPECT_EQ(layer.parts[0].boundary_box.min.Y, 5000);
    EXPECT_EQ(layer.parts[1].boundary_box.min.Y, 1000);

    set("fill_outline_gaps", "true");
    WallsComputation(group(), 5).generateInsets(&kept);
    ASSERT_EQ(kept.parts.size(), 4u);
    EXPECT_TRUE(kept.parts[0].insets.empty());
    EXPECT_EQ(kept.parts[0].printOutline().area(), kept.parts[0].outline.area());
}

// With support the printed outline follows the outer wall, so a spike too thin to print is not
// part of it; without support it is the outline itself.
TEST_F(WallsComputationTest, PrintedOutlineWithSupport)
{
    const Polygons outline = rectangle(0, 0, 10000, 10000).unionPolygons(rectangle(10000, 4900, 13000, 5100));
    const double square_area = 10000.0 * 10000.0;

    const SliceLayerPart plain = walls(outline);
    EXPECT_DOUBLE_EQ(plain.printOutline().area(), outline.area());

    set("support_enable", "true");
    const SliceLayerPart supported = walls(outline);
    // Square joins cut each corner where the miter would reach half a width past the wall's
    // corner: a right-angled triangle of height 200 (sqrt(2) - 1).
    const double corner_cut = 200.0 * (std::sqrt(2.0) - 1.0);
    EXPECT_NEAR(supported.printOutline().area(), square_area - 4 * corner_cut * corner_cut, 200);
    EXPECT_TRUE(supported.printOutline().inside(Point(5000, 5000)));
    EXPECT_FALSE(supported.printOutline().inside(Point(12000, 5000)));

    set("fill_outline_gaps", "true"); // gaps are filled: the outline stays
    EXPECT_DOUBLE_EQ(walls(outline).printOutline().area(), outline.area());
}

/// Eight 2 mm blocks in a row, joined by necks whose widths are given (seven of them).
static Polygons blockRow(const std::vector<coord_t>& neck_widths)
{
    Polygons row;
    for (size_t block = 0; block < 8; block++)
    {
        const coord_t x = static_cast<coord_t>(block) * 3000;
        row.add(rectangle(x, 0, x + 2000, 2000));
        if (block < neck_widths.size())
        {
            const coord_t half = neck_widths[block] / 2;
            row.add(rectangle(x + 1900, 1000 - half, x + 3100, 1000 + half));
        }
    }
    return row.unionPolygons();
}

// The outer wall falls apart at every neck narrower than a line width; 10 µm narrower it holds
// together at the 395 µm necks. The narrower wall is taken when it saves more than three pieces.
TEST_F(WallsComputationTest, NarrowerRetryWhereTheWallFallsApart)
{
    set("wall_line_count", "1");
    const coord_t joins = 395;
    const coord_t splits = 300;

    const SliceLayerPart four_pairs = walls(blockRow({joins, splits, joins, splits, joins, splits, joins}));
    ASSERT_EQ(four_pairs.insets.size(), 1u);
    EXPECT_EQ(four_pairs.insets[0].size(), 4u); // 4 < 8 - 3: replaced
    EXPECT_EQ(AABB(four_pairs.insets[0]).min.X, 195);

    const SliceLayerPart five = walls(blockRow({joins, splits, joins, splits, joins, splits, splits}));
    ASSERT_EQ(five.insets.size(), 1u);
    EXPECT_EQ(five.insets[0].size(), 8u); // 5 is not below 8 - 3: kept
    EXPECT_EQ(AABB(five.insets[0]).min.X, 200);
}

} // namespace lamira
