#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Weaver.h"
#include "tests/WireFixture.h"

namespace lamira
{

namespace
{

/// The distance from p to the filled axis-aligned square [x0, x1] x [y0, y1] (0 inside).
double distanceToSquare(Point p, coord_t x0, coord_t y0, coord_t x1, coord_t y1)
{
    const double dx = std::max({0.0, static_cast<double>(x0 - p.X), static_cast<double>(p.X - x1)});
    const double dy = std::max({0.0, static_cast<double>(y0 - p.Y), static_cast<double>(p.Y - y1)});
    return std::hypot(dx, dy);
}

/// Whether p lies on the border of the square [x0, x1] x [y0, y1].
bool onSquareBorder(Point p, coord_t x0, coord_t y0, coord_t x1, coord_t y1)
{
    const bool within = p.X >= x0 && p.X <= x1 && p.Y >= y0 && p.Y <= y1;
    return within && (p.X == x0 || p.X == x1 || p.Y == y0 || p.Y == y1);
}

} // namespace

class WeaverHorizontalsTest : public WireFixture
{
  protected:
    Weaver weaver;

    /// A square outline with a square hole.
    static Polygons squareWithHole(coord_t outer0, coord_t outer1, coord_t hole0, coord_t hole1)
    {
        Polygons area = rectangle(outer0, outer0, outer1, outer1);
        area.paths.push_back(squareHolePath(hole0, hole0, hole1, hole1));
        return area;
    }
};

// A 20 mm roof with a 3 mm inset: rings on the squares 3-17, 6-14 and 9-11 mm, each joined to the
// ring before (the first to the supporting outline) at the roof's height; the last is too small to
// chain. The outline of the area is kept for a flat line.
TEST_F(WeaverHorizontalsTest, RoofRingsStepInwardByTheInset)
{
    WeaveRoof roof;
    weaver.fillRoofs(rectangle(0, 0, 20000, 20000), Polygons(), -1, 500, roof);

    ASSERT_EQ(roof.roof_insets.size(), 3u);
    for (int ring_nr = 0; ring_nr < 2; ring_nr++)
    {
        SCOPED_TRACE(ring_nr);
        const WeaveRoofPart& ring = roof.roof_insets[ring_nr];
        const coord_t inset = 3000 * (ring_nr + 1);
        ASSERT_EQ(ring.supported.size(), 1u);
        for (const Point& point : ring.supported[0])
        {
            EXPECT_TRUE(onSquareBorder(point, inset, inset, 20000 - inset, 20000 - inset)) << point;
        }
        EXPECT_EQ(ring.z0, 500);
        EXPECT_EQ(ring.z1, 500);
        ASSERT_EQ(ring.connections.size(), 1u);
        EXPECT_EQ(ring.connections[0].from.z, 500);
        for (const WeaveConnectionSegment& segment : ring.connections[0].segments)
        {
            EXPECT_EQ(segment.to.z, 500);
        }
    }
    // Ring 1 returns to the supporting square, ring 2 to ring 1's chain.
    for (const WeaveConnectionSegment& segment : roof.roof_insets[0].connections[0].segments)
    {
        if (segment.segmentType == WeaveSegmentType::DOWN)
        {
            EXPECT_TRUE(onSquareBorder(Point(segment.to.x, segment.to.y), 0, 0, 20000, 20000)) << segment.to;
        }
    }
    EXPECT_TRUE(roof.roof_insets[2].supported.empty());
    EXPECT_TRUE(roof.roof_insets[2].connections.empty());
    ASSERT_EQ(roof.roof_outlines.size(), 1u);
    EXPECT_NEAR(roof.roof_outlines.area(), 20000.0 * 20000.0, 1.0);
}

// Holes of a roof are united with every ring: a ring that covers the hole stays one whole ring, and
// once the rings have passed over it the hole itself is chained.
TEST_F(WeaverHorizontalsTest, RoofRingsAreUnitedWithTheRoofsHoles)
{
    WeaveRoof roof;
    weaver.fillRoofs(squareWithHole(0, 30000, 8000, 22000), Polygons(), -1, 0, roof);
    // 3-27 and 6-24 cover the hole; 9-21 and 12-18 lie within it; then the shrinking ends with the hole.
    ASSERT_EQ(roof.roof_insets.size(), 5u);
    const coord_t expected[5][2] = {{3000, 27000}, {6000, 24000}, {8000, 22000}, {8000, 22000}, {8000, 22000}};
    for (size_t ring_nr = 0; ring_nr < 5; ring_nr++)
    {
        SCOPED_TRACE(ring_nr);
        const Polygons& chains = roof.roof_insets[ring_nr].supported;
        ASSERT_EQ(chains.size(), 1u);
        for (const Point& point : chains[0])
        {
            EXPECT_TRUE(onSquareBorder(point, expected[ring_nr][0], expected[ring_nr][0], expected[ring_nr][1],
                                       expected[ring_nr][1]))
                << point;
        }
    }
    EXPECT_EQ(roof.roof_outlines.size(), 2u);
    EXPECT_NEAR(roof.roof_outlines.area(), 30000.0 * 30000.0 - 14000.0 * 14000.0, 1.0);
}

// What the opening by the inset drops gives nothing; an inset of 0 or less prints the outline of the
// roof without rings (the rings would never shrink).
TEST_F(WeaverHorizontalsTest, NarrowRoofsVanishAndRoofsWithoutInsetGetNoRings)
{
    WeaveRoof narrow;
    weaver.fillRoofs(rectangle(0, 0, 5000, 20000), Polygons(), -1, 0, narrow);
    EXPECT_TRUE(narrow.roof_insets.empty());
    EXPECT_TRUE(narrow.roof_outlines.empty());

    WeaveRoof nothing;
    weaver.fillRoofs(Polygons(), Polygons(), -1, 0, nothing);
    EXPECT_TRUE(nothing.roof_outlines.empty());

    for (const char* inset : {"0"})
    {
        SCOPED_TRACE(inset);
        group().add("wireframe_roof_inset", inset);
        WeaveRoof roof;
        weaver.fillRoofs(rectangle(0, 0, 20000, 20000), Polygons(), -1, 0, roof);
        EXPECT_TRUE(roof.roof_insets.empty());
        ASSERT_EQ(roof.roof_outlines.size(), 1u);
        EXPECT_NEAR(roof.roof_outlines.area(), 20000.0 * 20000.0, 1.0);
    }
}

// A 10 mm support under a 30 mm overhang: rings 3, 6, 9 and 12 mm out (the last cut by the border),
// each one chain since the ring's part on the supported square's border is left to the flat outline;
// at 15 mm the ring would be the floor itself, so the floor ends with one empty ring.
TEST_F(WeaverHorizontalsTest, FloorRingsGrowOutwardAndEndWithAnEmptyRing)
{
    WeaveRoof floor;
    weaver.fillFloors(rectangle(0, 0, 10000, 10000), rectangle(-10000, -10000, 20000, 20000), 1, 700, floor);

    ASSERT_EQ(floor.roof_insets.size(), 5u);
    for (size_t ring_nr = 0; ring_nr < 4; ring_nr++)
    {
        SCOPED_TRACE(ring_nr);
        const WeaveRoofPart& ring = floor.roof_insets[ring_nr];
        ASSERT_EQ(ring.supported.size(), 1u);
        ASSERT_EQ(ring.connections.size(), 1u);
        EXPECT_EQ(ring.z1, 700);
        if (ring_nr == 3)
        {
            continue; // partly on the floor's border
        }
        const double distance = 3000.0 * static_cast<double>(ring_nr + 1);
        for (const Point& point : ring.supported[0])
        {
            EXPECT_NEAR(distanceToSquare(point, 0, 0, 10000, 10000), distance, 20.0) << point;
        }
    }
    const WeaveRoofPart& last = floor.roof_insets.back();
    EXPECT_TRUE(last.supported.empty());
    EXPECT_TRUE(last.connections.empty());
    EXPECT_EQ(last.z0, 0);
    EXPECT_EQ(last.z1, 0);
    EXPECT_EQ(floor.roof_outlines.size(), 2u);
    EXPECT_NEAR(floor.roof_outlines.area(), 30000.0 * 30000.0 - 10000.0 * 10000.0, 1.0);

    // Without a positive inset the rings cannot grow into the overhang: one empty ring, then the outlines.
    for (const char* inset : {"0"})
    {
        SCOPED_TRACE(inset);
        group().add("wireframe_roof_inset", inset);
        WeaveRoof flat_floor;
        weaver.fillFloors(rectangle(0, 0, 10000, 10000), rectangle(-10000, -10000, 20000, 20000), 1, 700, flat_floor);
        ASSERT_EQ(flat_floor.roof_insets.size(), 1u);
        EXPECT_TRUE(flat_floor.roof_insets[0].connections.empty());
        EXPECT_EQ(flat_floor.roof_outlines.size(), 2u);
    }

    WeaveRoof nothing;
    weaver.fillFloors(rectangle(0, 0, 10000, 10000), Polygons(), 1, 0, nothing);
    weaver.fillFloors(Polygons(), rectangle(0, 0, 10000, 10000), 1, 0, nothing);
    EXPECT_TRUE(nothing.roof_insets.empty());
    EXPECT_TRUE(nothing.roof_outlines.empty());
}

// A layer gets a roof only where the layer above stays farther than one wire height inside it, and
// a floor where the layer above overhangs it by more than that.
TEST_F(WeaverHorizontalsTest, HorizontalFillOfALayerDependsOnTheLayerAbove)
{
    struct Case
    {
        const char* label;
        Polygons supported;
        Polygons above;
        bool roof;
        bool floor;
    };
    const Case cases[] = {
        {"same outline", rectangle(0, 0, 20000, 20000), rectangle(0, 0, 20000, 20000), false, false},
        {"slightly smaller above", rectangle(0, 0, 20000, 20000), rectangle(2000, 2000, 18000, 18000), false, false},
        {"small tower above", rectangle(0, 0, 40000, 40000), rectangle(18000, 18000, 22000, 22000), true, false},
        {"overhang above", rectangle(0, 0, 20000, 20000), rectangle(-10000, -10000, 30000, 30000), false, true},
    };
    for (const Case& test_case : cases)
    {
        SCOPED_TRACE(test_case.label);
        WeaveLayer layer;
        layer.z1 = 3000;
        layer.supported = test_case.supported;
        weaver.createHorizontalFill(layer, test_case.above);
        const size_t outline_count = (test_case.roof ? 2u : 0u) + (test_case.floor ? 2u : 0u);
        EXPECT_EQ(layer.roofs.roof_outlines.size(), outline_count);
        EXPECT_EQ(layer.roofs.roof_insets.empty(), !test_case.roof && !test_case.floor);
        if (test_case.floor)
        {
            EXPECT_TRUE(layer.roofs.roof_insets.back().connections.empty()); // a floor's last ring
        }
    }
}

namespace
{

struct CollapseCase
{
    const char* label;
    std::vector<WeaveConnectionSegment> segments; //!< of a chain from (0, 0, 0)
    std::vector<WeaveConnectionSegment> expected;
};

using Type = WeaveSegmentType;

} // namespace

// Strands shorter than the line width (0.4 mm) between rings are not printed: a run of them before a
// long strand leaves its last one as a travel and the return as a flat line; a run to the end of the
// chain is cut off.
TEST_F(WeaverHorizontalsTest, ShortStrandsOfARingCollapse)
{
    const CollapseCase cases[] = {
        {"nothing short",
         {{{1000, 0, 0}, Type::UP}, {{1000, 1000, 0}, Type::DOWN}, {{2000, 1000, 0}, Type::UP}},
         {{{1000, 0, 0}, Type::UP}, {{1000, 1000, 0}, Type::DOWN}, {{2000, 1000, 0}, Type::UP}}},
        {"one short before a long one",
         {{{100, 0, 0}, Type::UP}, {{200, 0, 0}, Type::DOWN}, {{5000, 0, 0}, Type::UP}},
         {{{100, 0, 0}, Type::MOVE}, {{200, 0, 0}, Type::DOWN_AND_FLAT}, {{5000, 0, 0}, Type::UP}}},
        {"three short before a long one",
         {{{100, 0, 0}, Type::UP},
          {{200, 0, 0}, Type::DOWN},
          {{300, 0, 0}, Type::UP},
          {{400, 0, 0}, Type::DOWN},
          {{500, 0, 0}, Type::UP},
          {{600, 0, 0}, Type::DOWN},
          {{5000, 0, 0}, Type::UP}},
         {{{500, 0, 0}, Type::MOVE}, {{600, 0, 0}, Type::DOWN_AND_FLAT}, {{5000, 0, 0}, Type::UP}}},
        {"short ones at the end",
         {{{1000, 0, 0}, Type::UP},
          {{2000, 0, 0}, Type::DOWN},
          {{2100, 0, 0}, Type::UP},
          {{2200, 0, 0}, Type::DOWN},
          {{2300, 0, 0}, Type::UP}},
         {{{1000, 0, 0}, Type::UP}, {{2000, 0, 0}, Type::DOWN}}},
        {"short across but long in 3D", // 300 um across and 300 um up: 424 um
         {{{300, 0, 300}, Type::UP}, {{1000, 0, 0}, Type::DOWN}, {{1200, 0, 0}, Type::UP}},
         {{{300, 0, 300}, Type::UP}, {{1000, 0, 0}, Type::DOWN}}},
        {"all short", {{{100, 0, 0}, Type::UP}}, {}},
    };
    for (const CollapseCase& collapse_case : cases)
    {
        SCOPED_TRACE(collapse_case.label);
        WeaveRoofPart ring;
        ring.connections.emplace_back(0);
        ring.connections[0].segments = collapse_case.segments;
        weaver.connections2moves(ring);
        const std::vector<WeaveConnectionSegment>& result = ring.connections[0].segments;
        ASSERT_EQ(result.size(), collapse_case.expected.size());
        for (size_t idx = 0; idx < result.size(); idx++)
        {
            EXPECT_EQ(result[idx].to, collapse_case.expected[idx].to) << idx;
            EXPECT_EQ(result[idx].segmentType, collapse_case.expected[idx].segmentType) << idx;
        }
    }
}

} // namespace lamira
