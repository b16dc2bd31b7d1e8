/*
 * Exercises offsets, boolean operations, splitting into parts, hole filters, line clipping and the
 * approximate hull on small shapes whose results can be worked out by hand. Winding carries
 * meaning throughout: outlines run counter-clockwise with positive area, holes clockwise with
 * negative area, so the area of a set is its net filled surface. Results are compared by area,
 * bounding box and path count, or point for point where two routes must agree exactly.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "polygonFixtures.h"
#include "utils/AABB.h"
#include "utils/polygon.h"

namespace lamira
{

namespace
{

Polygons of(std::initializer_list<ClipperLib::Path> paths)
{
    return Polygons(ClipperLib::Paths(paths));
}

/// Two squares 100 wide, overlapping by half.
Polygons overlappingSquares()
{
    return of({squarePath(0, 0, 100, 100), squarePath(50, 0, 150, 100)});
}

// Compares the extents alone; the shape inside them has to be checked by other means, such as the
// area.
void expectBox(const Polygons& polys, Point min, Point max)
{
    const AABB box(polys);
    EXPECT_EQ(box.min, min);
    EXPECT_EQ(box.max, max);
}

} // namespace

TEST(PolygonClippingTest, OffsetZeroIsAnUntouchedCopy)
{
    const Polygons input = overlappingSquares();
    // At distance zero even overlapping paths stay unmerged, whereas any real offset of this
    // input, as in the next test, unites them.
    EXPECT_EQ(input.offset(0).paths, input.paths);
    EXPECT_EQ(input[1].offset(0).paths, ClipperLib::Paths{input.paths[1]});
}

TEST(PolygonClippingTest, OffsetMergesOverlapsFirst)
{
    const Polygons grown = overlappingSquares().offset(10);
    ASSERT_EQ(grown.size(), 1u);
    expectBox(grown, Point(-10, -10), Point(160, 110));
    EXPECT_LE(grown.area(), 170.0 * 120.0);
    // The union is 150 x 100. Its four edge strips add 5000, giving 20000, and the corners add at
    // most 4 * 10 * 10 = 400, the upper bound of 20400 above. Offsetting the two squares
    // separately would leave two paths.
    EXPECT_GT(grown.area(), 150.0 * 100.0 + 2 * 10 * (150 + 100));
}

TEST(PolygonClippingTest, RoundOffsetFollowsArcsWithinTheTolerance)
{
    // A 10 mm square grown by 1 mm: the four quarter circles add pi mm^2; chords stay within 10 um of the arcs.
    const Polygons square = of({squarePath(0, 0, 10000, 10000)});
    const double expected = 10000.0 * 10000.0 + 4 * 10000.0 * 1000.0 + M_PI * 1000.0 * 1000.0;
    // The four quarter arcs form one full circle of radius 1000, so a deviation of 10 um along its
    // whole length bounds the area error.
    const double arc_error = 2 * M_PI * 1000.0 * 10.0;
    EXPECT_NEAR(square.offset(1000, ClipperLib::jtRound).area(), expected, arc_error);
    EXPECT_NEAR(square[0].offset(1000, ClipperLib::jtRound).area(), expected, arc_error);
    // Chords lie inside their arcs, so the polygon must come out smaller than the exact shape.
    EXPECT_LT(square.offset(1000, ClipperLib::jtRound).area(), expected);
}

TEST(PolygonClippingTest, InsetOfANarrowAreaIsEmpty)
{
    // Insetting by 6 from both sides needs a width of 12, but the strip has 10, so nothing
    // remains.
    EXPECT_TRUE(of({squarePath(0, 0, 10, 100)}).offset(-6).empty());
    const Polygons shrunk = of({squarePath(0, 0, 100, 100)}).offset(-10);
    ASSERT_EQ(shrunk.size(), 1u);
    expectBox(shrunk, Point(10, 10), Point(90, 90));
}

TEST(PolygonClippingTest, SinglePolygonOffsetSkipsTheUnion)
{
    const Polygons input = of({squarePath(0, 0, 100, 100)});
    const Polygons grown = input[0].offset(10);
    expectBox(grown, Point(-10, -10), Point(110, 110));
    // The second square covers x from 50 to 150, so the shared part is 50 x 100.
    EXPECT_DOUBLE_EQ(input[0].intersection(overlappingSquares()[1]).area(), 5000.0);
}

// A union result needs no second union before offsetting: the same paths come out, point for
// point, as from offset, which unites first.
TEST(PolygonClippingTest, OffsetOfUnitedEqualsOffsetOfAUnionResult)
{
    // The inputs are a merged outline, an outline with a hole and an island, and two squares 30
    // apart that fuse when each grows by 20. All are results of a union or an offset, which is the
    // precondition of offsetOfUnited.
    const std::vector<Polygons> united = {overlappingSquares().unionPolygons(), nestedSquares().unionPolygons(),
                                          of({squarePath(0, 0, 100, 100), squarePath(130, 0, 230, 100)})
                                              .unionPolygons()
                                              .offset(20)};
    for (const Polygons& area : united)
    {
        for (const int distance : {10, 25, -10, -30})
        {
            EXPECT_EQ(area.offsetOfUnited(distance).paths, area.offset(distance).paths) << distance;
        }
        EXPECT_EQ(area.offsetOfUnited(0).paths, area.paths);
    }
}

TEST(PolygonClippingTest, Booleans)
{
    const Polygons left = of({squarePath(0, 0, 10, 10)});
    const Polygons right = of({squarePath(10, 0, 20, 10)});
    EXPECT_TRUE(left.difference(left).empty());
    EXPECT_TRUE(left.intersection(right).empty()); // only an edge in common
    // A shared edge is no common area, so the intersection above is empty, yet it is enough for
    // the union to fuse both squares into one path.
    const Polygons both = left.unionPolygons(right);
    ASSERT_EQ(both.size(), 1u);
    EXPECT_DOUBLE_EQ(both.area(), 200.0);
    expectBox(both, Point(0, 0), Point(20, 10));

    const Polygons squares = overlappingSquares();
    // Two squares of 10000 less the 5000 they share.
    EXPECT_DOUBLE_EQ(squares.unionPolygons().area(), 15000.0);
    EXPECT_DOUBLE_EQ(of({squares.paths[0]}).difference(of({squares.paths[1]})).area(), 5000.0);
    EXPECT_DOUBLE_EQ(of({squares.paths[0]}).intersection(of({squares.paths[1]})).area(), 5000.0);
}

TEST(PolygonClippingTest, FillRules)
{
    // A square inside a square of the same orientation: non-zero merges it, even-odd makes it a hole.
    const Polygons same_orientation = of({squarePath(0, 0, 100, 100), squarePath(20, 20, 80, 80)});
    EXPECT_DOUBLE_EQ(same_orientation.unionPolygons().area(), 10000.0);
    // The inner square has winding number 2: non-zero counts that as filled, even-odd as empty.
    EXPECT_DOUBLE_EQ(same_orientation.processEvenOdd().area(), 10000.0 - 3600.0);

    // The flag selects the rule: true unites first and leaves a single path, false applies
    // even-odd and keeps the inner square as a hole of the part.
    const std::vector<PolygonsPart> merged = same_orientation.splitIntoParts(true);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].size(), 1u);
    const std::vector<PolygonsPart> with_hole = same_orientation.splitIntoParts(false);
    ASSERT_EQ(with_hole.size(), 1u);
    EXPECT_EQ(with_hole[0].size(), 2u);
}

TEST(PolygonClippingTest, SplitIntoPartsPutsNestedPartsFirst)
{
    const std::vector<PolygonsPart> parts = nestedSquares().splitIntoParts();
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(parts[0].size(), 1u);
    EXPECT_DOUBLE_EQ(parts[0].area(), 400.0); // the island
    ASSERT_EQ(parts[1].size(), 2u);
    EXPECT_DOUBLE_EQ(parts[1][0].area(), 10000.0); // outline first, counter-clockwise
    EXPECT_DOUBLE_EQ(parts[1][1].area(), -3600.0); // then its hole, clockwise
}

TEST(PolygonClippingTest, SplitIntoPartsViewReordersThisList)
{
    Polygons polys = nestedSquares();
    // Reversing the input shows that the resulting order comes from the nesting and not from the
    // order of the paths.
    std::reverse(polys.paths.begin(), polys.paths.end());
    const PartsView view = polys.splitIntoPartsView();
    // The view refers to the list it was made from, so that list must outlive it, and changing the
    // list would invalidate the indices.
    EXPECT_EQ(&view.polygons, &polys);
    // The indices point into the reordered list. The outer part comes first here, while
    // splitIntoParts puts the island first.
    EXPECT_EQ(view.parts, (std::vector<std::vector<unsigned int>>{{0, 1}, {2}}));
    ASSERT_EQ(polys.size(), 3u);
    EXPECT_DOUBLE_EQ(polys[0].area(), 10000.0);
    EXPECT_DOUBLE_EQ(polys[1].area(), -3600.0);
    EXPECT_DOUBLE_EQ(polys[2].area(), 400.0);
    // The argument is a part number, not a polygon index: part 1 holds polygon 2, the island.
    EXPECT_DOUBLE_EQ(view.assemblePart(1).area(), 400.0);
}

TEST(PolygonClippingTest, SplitIntoPartsViewIndicesOfANestedPartSitBetweenHoles)
{
    // An outline with two holes; the first hole (in tree order) holds an island.
    Polygons polys = of({squarePath(0, 0, 300, 100), squareHolePath(20, 20, 80, 80), squarePath(40, 40, 60, 60),
                         squareHolePath(120, 20, 280, 80)});
    const PartsView view = polys.splitIntoPartsView();
    ASSERT_EQ(view.parts.size(), 2u);
    ASSERT_EQ(view.parts[0].size(), 3u);
    ASSERT_EQ(view.parts[1].size(), 1u);
    // Every index appears once; the island's index lies between the outline's holes or after them.
    std::vector<unsigned int> all{view.parts[0][0], view.parts[0][1], view.parts[0][2], view.parts[1][0]};
    // Sorting makes the check independent of the order in which the holes were visited, while a
    // missing or repeated index still fails.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<unsigned int>{0, 1, 2, 3}));
    EXPECT_EQ(view.parts[0][0], 0u);
    // The island is looked up through its index because its position in the list is not fixed.
    EXPECT_DOUBLE_EQ(polys[view.parts[1][0]].area(), 400.0);
    EXPECT_DOUBLE_EQ(view.assemblePart(0).area(), 30000.0 - 3600.0 - 9600.0);
}

TEST(PolygonClippingTest, EmptyHoles)
{
    const Polygons polys = of({squarePath(0, 0, 300, 100), squareHolePath(20, 20, 80, 80),
                               squareHolePath(120, 20, 280, 80), squarePath(150, 40, 250, 60)});
    // Only the 60 x 60 hole is empty; the 160 x 60 one contains an island. The hole is returned
    // with its clockwise winding, hence the negative area.
    const Polygons empty_holes = polys.getEmptyHoles();
    ASSERT_EQ(empty_holes.size(), 1u);
    EXPECT_DOUBLE_EQ(empty_holes.area(), -3600.0);

    // Dropping an empty hole's path fills it in, while the occupied hole and its island stay, in
    // nesting order.
    const Polygons kept = polys.removeEmptyHoles();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_DOUBLE_EQ(kept[0].area(), 30000.0);
    EXPECT_DOUBLE_EQ(kept[1].area(), -9600.0);
    EXPECT_DOUBLE_EQ(kept[2].area(), 2000.0);

    const Polygons outside = nestedSquares().getOutsidePolygons();
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_DOUBLE_EQ(outside.area(), 10000.0);
}

TEST(PolygonClippingTest, ToPolygonsFlattensDepthFirst)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(nestedSquares().paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    // Each parent precedes its children: the outline, then its hole, then the island within that
    // hole.
    const Polygons flat = Polygons::toPolygons(tree);
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_DOUBLE_EQ(flat[0].area(), 10000.0);
    EXPECT_DOUBLE_EQ(flat[1].area(), -3600.0);
    EXPECT_DOUBLE_EQ(flat[2].area(), 400.0);
}

TEST(PolygonClippingTest, IntersectionPolyLinesKeepsThePiecesInside)
{
    Polygons line;
    line.addLine(Point(-50, 50), Point(150, 50));
    const Polygons inside = line.intersectionPolyLines(of({squarePath(0, 0, 100, 100)}));
    ASSERT_EQ(inside.size(), 1u);
    ASSERT_EQ(inside[0].size(), 2u);
    const Point a = inside[0][0];
    const Point b = inside[0][1];
    // The clipped piece may run in either direction, so the ends are compared through min and max.
    EXPECT_EQ(std::min(a.X, b.X), 0);
    EXPECT_EQ(std::max(a.X, b.X), 100);
    EXPECT_EQ(a.Y, 50);
    EXPECT_EQ(b.Y, 50);

    // A line through the hole of the nested fixture is cut into two pieces.
    Polygons through_hole;
    through_hole.addLine(Point(-10, 30), Point(110, 30));
    // At y = 30 the line crosses the outline's 20 wide border on either side of the hole and
    // passes beside the island: 20 + 20 = 40.
    EXPECT_EQ(through_hole.intersectionPolyLines(nestedSquares()).polyLineLength(), 40);
}

TEST(PolygonClippingTest, OffsetOpenLinesHasSquareEnds)
{
    Polygons line;
    line.addLine(Point(0, 0), Point(1000, 0));
    const Polygons band = line.offsetOpenLines(100);
    ASSERT_EQ(band.size(), 1u);
    expectBox(band, Point(-100, -100), Point(1100, 100));
    // The ends reach out by the offset distance as well, so the band is 1000 + 2 * 100 long and
    // 200 wide. The sign of the area is not tested.
    EXPECT_DOUBLE_EQ(std::abs(band.area()), 1200.0 * 200.0);
}

TEST(PolygonClippingTest, ApproxConvexHullFillsTheNotch)
{
    // An L of 20 mm arms; its convex hull cuts off the inner corner.
    const Polygons l_shape = of({{Point(0, 0), Point(20000, 0), Point(20000, 10000), Point(10000, 10000),
                                  Point(10000, 20000), Point(0, 20000)}});
    const Polygons hull = l_shape.approxConvexHull();
    // Both coordinates exceed 10000, which puts the point in the notch, but their sum of 28000 is
    // below the 30000 of the hull's slanted edge.
    EXPECT_TRUE(hull.inside(Point(14000, 14000)));
    EXPECT_FALSE(l_shape.inside(Point(14000, 14000)));
    // The hull's corners are chords of round offsets: the input's vertices lie within the arc tolerance.
    const Polygons hull_with_tolerance = hull.offset(20);
    for (const Point& vertex : l_shape[0])
    {
        EXPECT_TRUE(hull_with_tolerance.inside(vertex, true)) << vertex;
    }
    // The full 20 mm square less the triangle beyond the slanted edge: 400 - 50 = 350 mm^2, with 1
    // percent allowed for the approximation.
    const double convex_hull_area = 20000.0 * 20000.0 - 10000.0 * 10000.0 / 2;
    EXPECT_NEAR(hull.area(), convex_hull_area, convex_hull_area * 0.01);

    const Polygons grown = l_shape.approxConvexHull(1000);
    EXPECT_GT(grown.area(), hull.area());
    // The point lies 900 um left of the L, so it is inside only if the extra outset of 1000 was
    // applied.
    EXPECT_TRUE(grown.inside(Point(-900, 5000)));
    EXPECT_TRUE(Polygons().approxConvexHull(100).empty());
}

} // namespace lamira
