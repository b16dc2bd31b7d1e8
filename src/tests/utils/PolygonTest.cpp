/*
 * Checks polygon lists, the views into them and the polygon that owns its points against values
 * worked out by hand on small squares, and compares the crossing test with ClipperLib on seeded
 * random paths. The nestedSquares() fixture holds an outline, a hole and an island at indices 0, 1
 * and 2, and the expected indices depend on that order. Tests build their own lists and share no
 * state, so they can run in any order. The death tests match assertion text, so they need a build
 * in which assert is active.
 */
#include "utils/polygon.h"

#include <random>

#include <gtest/gtest.h>

#include "polygonFixtures.h"

namespace lamira
{

namespace
{

// The vertices run (0, 0), (10, 0), (10, 10), (0, 10); the segment, matrix and border expectations
// below rely on this order.
Polygons tenSquare()
{
    return rectangle(0, 0, 10, 10);
}

} // namespace

TEST(PolygonTest, AreaFollowsOrientation)
{
    Polygons both = tenSquare();
    // The same square wound the other way has area -100, so the list's signed sum is 0 although
    // neither polygon is empty.
    both.paths.push_back(squareHolePath(0, 0, 10, 10));
    EXPECT_DOUBLE_EQ(both[0].area(), 100.0);
    EXPECT_DOUBLE_EQ(both[1].area(), -100.0);
    EXPECT_TRUE(both[0].orientation());
    EXPECT_FALSE(both[1].orientation());
    EXPECT_DOUBLE_EQ(both.area(), 0.0);
    EXPECT_DOUBLE_EQ(Polygons().area(), 0.0);
    // The sides are 100, 60 and 20. The hole subtracts because of its orientation, which gives
    // 6800.
    EXPECT_DOUBLE_EQ(nestedSquares().area(), 10000.0 - 3600.0 + 400.0);
}

TEST(PolygonTest, LengthsCountTruncatedSegments)
{
    const Polygons square = tenSquare();
    EXPECT_FALSE(square[0].shorterThan(40)); // the perimeter is exactly 40
    EXPECT_TRUE(square[0].shorterThan(41));
    EXPECT_EQ(square.polyLineLength(), 30); // the closing segment is not counted

    Polygons diagonal;
    diagonal.paths.push_back({Point(0, 0), Point(1, 1), Point(2, 2)}); // segments of 1.41 truncate to 1
    EXPECT_EQ(diagonal.polyLineLength(), 2);
    // The closing segment from (2, 2) back to (0, 0) is 2.83 long and truncates to 2, so the total
    // is 4. The untruncated perimeter of about 5.66 would fail this check.
    EXPECT_TRUE(diagonal[0].shorterThan(5)); // 1 + 1 + 2
    EXPECT_FALSE(diagonal[0].shorterThan(4));

    Polygons empty_polygon;
    // A polygon without points still takes a slot in the list, and its length must come out as 0
    // even though it has no first or last point to join.
    empty_polygon.newPoly();
    EXPECT_TRUE(empty_polygon[0].shorterThan(1));
    EXPECT_EQ(empty_polygon.polyLineLength(), 0);
}

TEST(PolygonTest, ListOperations)
{
    Polygons polys = nestedSquares();
    EXPECT_EQ(polys.pointCount(), 12u);
    polys.remove(0); // the last polygon takes the freed slot
    ASSERT_EQ(polys.size(), 2u);
    // The island moved from index 2 to 0 while the hole kept index 1, so indices taken before a
    // removal may name another polygon afterwards.
    EXPECT_EQ(*polys[0], squarePath(40, 40, 60, 60));
    EXPECT_EQ(*polys[1], squareHolePath(20, 20, 80, 80));
    polys.remove(1);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(*polys[0], squarePath(40, 40, 60, 60));

    polys.addLine(Point(1, 2), Point(3, 4));
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ(*polys[1], (ClipperLib::Path{Point(1, 2), Point(3, 4)}));
    // The temporary list is gone after this statement, so the comparison two lines on holds only
    // if add() copied the points.
    polys.add(nestedSquares()[1]);
    EXPECT_EQ(polys.size(), 3u);
    EXPECT_EQ(*polys[2], squareHolePath(20, 20, 80, 80));
}

TEST(PolygonTest, ReferencesViewWithoutCopying)
{
    Polygons polys = tenSquare();
    PolygonRef ref = polys[0];
    ref[0] = Point(-1, -1);
    EXPECT_EQ(polys.paths[0][0], Point(-1, -1));
    // Comparing addresses, not contents, proves that the view refers to the list's own path; an
    // equal copy would fail here.
    EXPECT_EQ(&*ref, &polys.paths[0]);
    // The cast to const selects the const index operator, which must refer to the same storage as
    // the mutable one.
    ConstPolygonRef const_ref = static_cast<const Polygons&>(polys)[0];
    EXPECT_EQ(&*const_ref, &polys.paths[0]);
}

TEST(PolygonTest, PolygonOwnsItsPointsAcrossCopiesAndMoves)
{
    std::vector<Polygon> polygons;
    {
        // The inner scope destroys both locals before anything is checked, so a stored polygon
        // that still viewed their points would be left dangling.
        Polygon original;
        original.add(Point(1, 1));
        original.add(Point(2, 2));
        Polygon copy(original);
        copy[0] = Point(9, 9);
        EXPECT_EQ(original[0], Point(1, 1));
        polygons.push_back(copy);
        polygons.push_back(std::move(original));
    }
    for (int i = 0; i < 20; ++i)
    {
        polygons.push_back(polygons[0]); // reallocations move the polygons
    }
    // Each view must point at its own polygon's points, not at a destroyed or moved-from one.
    EXPECT_EQ(polygons[0][0], Point(9, 9));
    EXPECT_EQ(polygons[1][0], Point(1, 1));
    // The view and the points live in the same object, so copying or moving a polygon has to aim
    // the view at the new object's own poly instead of taking over the old address.
    EXPECT_EQ(&*polygons[1], &polygons[1].poly);
    EXPECT_EQ(polygons.back().size(), 2u);
}

TEST(PolygonTest, ApplyMatrix)
{
    Polygons polys = tenSquare();
    polys.applyMatrix(PointMatrix(90));
    // A quarter turn maps (x, y) to (-y, x), so (10, 0) becomes (0, 10) and (10, 10) becomes (-10,
    // 10).
    EXPECT_EQ(*polys[0], (ClipperLib::Path{Point(0, 0), Point(0, 10), Point(-10, 10), Point(-10, 0)}));
    Point3Matrix shift;
    // Element 2 is the x offset and the rest of the default matrix leaves points as they are: the
    // vertex (-10, 10) moves to (0, 10).
    shift.matrix[2] = 10;
    polys[0].applyMatrix(shift);
    EXPECT_EQ(polys[0][2], Point(0, 10));
}

TEST(PolygonDeathTest, PointIndexPastTheEnd)
{
    Polygons polys = tenSquare();
    const ConstPolygonRef const_ref = polys[0];
    // Four points make 4 the first bad index. The pattern is a regular expression, hence the
    // escaped parentheses.
    EXPECT_DEATH(const_ref[4], "Assertion `index < size\\(\\)' failed");
    EXPECT_DEATH(polys[0][7] = Point(), "Assertion `index < size\\(\\)' failed");
}

TEST(PolygonDeathTest, PolygonIndexPastTheEnd)
{
    const char* message = "Assertion `index < size\\(\\) && index <= std::numeric_limits<int>::max\\(\\)' failed";
    Polygons polys = tenSquare();
    const Polygons& const_polys = polys;
    EXPECT_DEATH(polys[1], message);
    EXPECT_DEATH(const_polys[1], message);
    // The statement runs in a child process, so polys keeps its single polygon here. With one
    // element there is no slot 1 to free.
    EXPECT_DEATH(polys.remove(1), message);
    EXPECT_DEATH(Polygons()[0], message);
}

/// The three point-in tests over the outline / hole / island fixture.
TEST(PolygonTest, InsideTestsOnNestedSquares)
{
    struct Case
    {
        Point p;
        bool inside;            // strictly inside the material
        unsigned int innermost; // findInside away from borders
    };
    // A point in outline and hole, such as (30, 50), is enclosed twice and counts as outside; (50,
    // 50) is enclosed three times and belongs to the island. (45, 59) is one unit below the
    // island's top edge.
    const Case cases[] = {
        {Point(10, 50), true, 0},          {Point(30, 50), false, NO_INDEX}, {Point(50, 50), true, 2},
        {Point(200, 50), false, NO_INDEX}, {Point(-1, 50), false, NO_INDEX}, {Point(90, 99), true, 0},
        {Point(50, 70), false, NO_INDEX},  {Point(45, 59), true, 2},
    };
    const Polygons polys = nestedSquares();
    for (const Case& c : cases)
    {
        // No probe lies on an edge, so the border flag must not change an answer.
        for (bool border_result : {false, true})
        {
            EXPECT_EQ(polys.inside(c.p, border_result), c.inside) << c.p;
            EXPECT_EQ(polys.insideOld(c.p, border_result), c.inside) << c.p;
            EXPECT_EQ(polys.findInside(c.p, border_result), c.innermost) << c.p;
        }
    }
}

TEST(PolygonTest, BordersOfNestedSquares)
{
    const Polygons polys = nestedSquares();
    // Covers edges of the outline, the hole and the island as well as two corners, since a hole's
    // border is a border of the material too.
    const Point borders[] = {Point(0, 50), Point(50, 0), Point(100, 100), Point(20, 50), Point(80, 80), Point(50, 40)};
    for (const Point& p : borders)
    {
        EXPECT_TRUE(polys.inside(p, true)) << p;
        EXPECT_FALSE(polys.inside(p, false)) << p;
        EXPECT_TRUE(polys.insideOld(p, true)) << p;
        EXPECT_FALSE(polys.insideOld(p, false)) << p;
    }
    // With border_result set, the polygon whose boundary holds the point is returned at once.
    EXPECT_EQ(polys.findInside(Point(0, 50), true), 0u);
    EXPECT_EQ(polys.findInside(Point(20, 50), true), 1u);
    EXPECT_EQ(polys.findInside(Point(60, 50), true), 2u);
    // Without it the edge is ignored: on the hole's left side the hole and the outline count once each.
    EXPECT_EQ(polys.findInside(Point(20, 50), false), NO_INDEX);
    // Here findInside() still names the outline, while inside() with the same arguments returns
    // false; the two treat an ignored border differently.
    EXPECT_EQ(polys.findInside(Point(0, 50), false), 0u);
    EXPECT_EQ(Polygons().findInside(Point(0, 0), true), NO_INDEX);
    EXPECT_FALSE(Polygons().inside(Point(0, 0), true));
    EXPECT_FALSE(Polygons().insideOld(Point(0, 0), true));
}

TEST(PolygonTest, OwnCrossingTestMatchesClipperOnRandomPolygons)
{
    std::mt19937 random(1234);
    // The seed fixes the generator, but the standard leaves the distribution's algorithm to the
    // library, so shapes may differ between platforms.
    std::uniform_int_distribution<coord_t> coordinate(-20, 20);
    for (int polygon_nr = 0; polygon_nr < 200; ++polygon_nr)
    {
        ClipperLib::Path path;
        // Gives 3 to 8 vertices. They are joined in the order drawn, so paths may cross
        // themselves.
        const int point_count = 3 + polygon_nr % 6;
        for (int i = 0; i < point_count; ++i)
        {
            path.emplace_back(coordinate(random), coordinate(random));
        }
        const ConstPolygonRef polygon(path);
        Polygons single;
        single.paths.push_back(path);
        // The 15 steps per axis reach one unit past the vertex range, so there are probes outside
        // every polygon as well as on vertices and edges.
        for (coord_t x = -21; x <= 21; x += 3)
        {
            for (coord_t y = -21; y <= 21; y += 3)
            {
                // Clipper returns 1 for inside, 0 for outside and -1 for a point on the boundary.
                const int reference = ClipperLib::PointInPolygon(Point(x, y), path);
                const bool expected_inside = reference == 1;
                const bool on_border = reference == -1;
                EXPECT_EQ(polygon._inside(Point(x, y), true), expected_inside || on_border) << Point(x, y) << path;
                EXPECT_EQ(polygon._inside(Point(x, y), false), expected_inside) << Point(x, y) << path;
                EXPECT_EQ(single.insideOld(Point(x, y), false), expected_inside) << Point(x, y) << path;
            }
        }
    }
}

TEST(PolygonTest, OwnCrossingTestOnSquareBorders)
{
    const Polygons square = tenSquare();
    const Point borders[] = {Point(0, 5), Point(10, 5), Point(5, 0),   Point(5, 10),
                             Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)};
    for (const Point& p : borders)
    {
        EXPECT_TRUE(square[0]._inside(p, true)) << p;
        EXPECT_FALSE(square[0]._inside(p, false)) << p;
    }
    EXPECT_TRUE(square[0]._inside(Point(5, 5)));
    EXPECT_FALSE(square[0]._inside(Point(11, 5), true));
    EXPECT_FALSE(square[0]._inside(Point(5, -1), true));
    Polygons empty;
    // With no points there is no border to lie on, so even border_result = true gives false.
    empty.newPoly();
    EXPECT_FALSE(empty[0]._inside(Point(0, 0), true));
}

TEST(PolygonTest, PolygonsPartInside)
{
    PolygonsPart part;
    // The outline goes first and its hole follows.
    part.paths.push_back(squarePath(0, 0, 100, 100));
    part.paths.push_back(squareHolePath(20, 20, 80, 80));
    EXPECT_TRUE(part.inside(Point(10, 50)));
    EXPECT_FALSE(part.inside(Point(30, 50), true));
    EXPECT_FALSE(part.inside(Point(200, 50), true));
    for (const Point& border : {Point(0, 50), Point(20, 50)})
    {
        EXPECT_TRUE(part.inside(border, true)) << border;
        EXPECT_FALSE(part.inside(border, false)) << border;
    }
    EXPECT_FALSE(PolygonsPart().inside(Point(0, 0), true));
}

TEST(PolygonTest, PartsViewLookups)
{
    Polygons polys = nestedSquares();
    polys.paths.push_back(squarePath(200, 0, 210, 10));
    PartsView view(polys);
    // The entries are indices into polys: the outline and hole form part 0, the island and the far
    // square part 1.
    view.parts = {{0, 1}, {2, 3}};
    view.indexParts();
    // 77 is no valid index here, so it shows whether a lookup wrote to the output; a miss has to
    // leave it alone.
    unsigned int boundary = 77;
    EXPECT_EQ(view.getPartContaining(3, &boundary), 1u);
    // The boundary is the first index of the part, 2, not the polygon 3 that was asked for.
    EXPECT_EQ(boundary, 2u);
    boundary = 77;
    EXPECT_EQ(view.getPartContaining(9, &boundary), NO_INDEX);
    EXPECT_EQ(boundary, 77u);
    EXPECT_EQ(view.getPartContaining(1), 0u);

    const PolygonsPart part = view.assemblePartContaining(1, &boundary);
    EXPECT_EQ(boundary, 0u);
    ASSERT_EQ(part.size(), 2u);
    EXPECT_EQ(*part[0], squarePath(0, 0, 100, 100));
    EXPECT_EQ(*part[1], squareHolePath(20, 20, 80, 80));
    EXPECT_TRUE(view.assemblePart(NO_INDEX).empty());
    EXPECT_TRUE(view.assemblePartContaining(9).empty());
}

} // namespace lamira
