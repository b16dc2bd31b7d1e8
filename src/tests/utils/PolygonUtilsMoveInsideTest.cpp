/*
 * Checks how a point is shifted to a wanted depth inside or outside polygons, from tables of start
 * points with results worked out by hand. The calls on whole polygons change the point they are
 * given and return a polygon index, so each check works on a copy and then looks at both. The
 * calls on an already known boundary place return the shifted point instead, apart from the
 * two-stage variant, which changes the point and hands back a place. A last test compares the box
 * index with the plain scan on random polygons, so there the scan itself serves as the expected
 * result.
 */
#include "utils/polygonUtils.h"

#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "tests/utils/polygonFixtures.h"
#include "utils/PolygonsBoxIndex.h"

namespace lamira
{

namespace
{

// Used as a squared distance limit, this is the largest value the type holds, so no start point is
// rejected for being too far away.
constexpr int64_t unlimited = std::numeric_limits<int64_t>::max();

/// The square (0, 0) - (1000, 1000), counter-clockwise.
Polygons unitSquare()
{
    return rectangle(0, 0, 1000, 1000);
}

/// An outline (0..1000) with a clockwise hole (300..700).
Polygons squareWithHole()
{
    Polygons result = unitSquare();
    // The hole is appended second and so gets index 1, which the hole case expects as the returned
    // polygon.
    result.paths.push_back(squareHolePath(300, 300, 700, 700));
    return result;
}

struct MoveCase
{
    const char* name;
    Polygons polygons;
    Point from;
    // Positive moves into the material, negative out of it, and 0 puts the point on the boundary.
    int distance;
    // Squared, so a reach of 1000 is written as 1000000.
    int64_t max_dist2;
    Point expected;
    // A point that stays because it is already deep enough still reports its polygon; NO_INDEX is
    // expected only when the boundary is out of reach or there are no polygons.
    unsigned int expected_poly;
};

} // namespace

TEST(PolygonUtilsMoveInsideTest, MovesOverPolygons)
{
    // Diagonal moves split the distance over both axes and truncate: 50 / 1.414 = 35.36 gives 35,
    // so the corner (1000, 0) leads to (965, 35), and 100 gives 70. The two starts at y = -2000
    // are 2000 from the edge, squared 4000000, which lies above the limit 1000000 and below
    // 5000000. From (500, 350) the nearest hole edge is y = 300 with material below it, so 100
    // further on is y = 200.
    const MoveCase cases[] = {
        {"below an edge: perpendicular to it", unitSquare(), Point(500, -200), 50, unlimited, Point(500, 50), 0},
        {"past a corner: along its bisector, truncated", unitSquare(), Point(1100, -100), 50, unlimited, Point(965, 35),
         0},
        {"on an edge: counts as inside, moves in", unitSquare(), Point(500, 0), 100, unlimited, Point(500, 100), 0},
        {"on a vertex: along the bisector", unitSquare(), Point(0, 0), 100, unlimited, Point(70, 70), 0},
        {"deep enough inside: stays", unitSquare(), Point(500, 300), 100, unlimited, Point(500, 300), 0},
        {"too far outside: stays", unitSquare(), Point(500, -2000), 100, 1000000, Point(500, -2000), NO_INDEX},
        {"within the maximum: moves", unitSquare(), Point(500, -2000), 100, 5000000, Point(500, 100), 0},
        {"distance 0: onto the boundary", unitSquare(), Point(500, -200), 0, unlimited, Point(500, 0), 0},
        {"negative distance moves out", unitSquare(), Point(500, 300), -100, 1000000, Point(500, -100), 0},
        {"far enough outside: stays", unitSquare(), Point(500, -300), -100, unlimited, Point(500, -300), 0},
        {"in a hole: into the material", squareWithHole(), Point(500, 350), 100, unlimited, Point(500, 200), 1},
        {"no polygons", Polygons(), Point(5, 5), 100, unlimited, Point(5, 5), NO_INDEX},
    };
    for (const MoveCase& c : cases)
    {
        Point from = c.from;
        EXPECT_EQ(PolygonUtils::moveInside(c.polygons, from, c.distance, c.max_dist2), c.expected_poly) << c.name;
        EXPECT_EQ(from, c.expected) << c.name;
    }
}

TEST(PolygonUtilsMoveInsideTest, MoveOutsideIsMoveInsideNegated)
{
    // Same start, distance and limit as the table row that moves by -100, so both calls must end
    // on the same point.
    Point from(500, 300);
    EXPECT_EQ(PolygonUtils::moveOutside(unitSquare(), from, 100, 1000000), 0u);
    EXPECT_EQ(from, Point(500, -100));
}

TEST(PolygonUtilsMoveInsideTest, SinglePolygonAlwaysReportsZero)
{
    const Polygons square = unitSquare();
    Point near(500, -200);
    EXPECT_EQ(PolygonUtils::moveInside(square[0], near, 50), 0u);
    EXPECT_EQ(near, Point(500, 50));
    Point far(500, -2000);
    // The boundary is 2000 away and the limit is 1000, so the point stays, yet the result is still
    // 0. With a single polygon the return value therefore does not tell whether the point moved.
    EXPECT_EQ(PolygonUtils::moveInside(square[0], far, 100, 1000000), 0u);
    EXPECT_EQ(far, Point(500, -2000));
    // One point gives no edge to move across, so the start point is left alone although it is only
    // 5 away.
    Polygon single_point;
    single_point.add(Point(0, 0));
    Point untouched(3, 4);
    EXPECT_EQ(PolygonUtils::moveInside(single_point, untouched, 10), 0u);
    EXPECT_EQ(untouched, Point(3, 4));
}

TEST(PolygonUtilsMoveInsideTest, MovesAPlace)
{
    const Polygons square = unitSquare();
    const ClosestPolygonPoint mid_edge(Point(500, 0), 0, square[0]);
    // The place lies on vertex 1 but is recorded as the end of segment 0, so the corner has to be
    // recognised from the location and not from the index.
    const ClosestPolygonPoint at_second_vertex(Point(1000, 0), 0, square[0]);
    EXPECT_EQ(PolygonUtils::moveInside(mid_edge, 100), Point(500, 100));
    EXPECT_EQ(PolygonUtils::moveOutside(mid_edge, 100), Point(500, -100));
    EXPECT_EQ(PolygonUtils::moveInside(mid_edge, 0), Point(500, 0));
    // A place on a vertex moves along the corner's inward bisector (-10000, 10000) scaled to 100.
    EXPECT_EQ(PolygonUtils::moveInside(at_second_vertex, 100), Point(930, 70));
    // A place without a location has nothing to move from and yields the marker point, whose value
    // the next check pins down.
    EXPECT_EQ(PolygonUtils::moveInside(ClosestPolygonPoint(), 100), no_point);
    EXPECT_EQ(no_point, Point(std::numeric_limits<coord_t>::min(), std::numeric_limits<coord_t>::min()));
}

TEST(PolygonUtilsMoveInsideTest, MoveInside2LimitsAreInclusive)
{
    const Polygons square = unitSquare();
    // The same place serves all rows. That is valid because each start point lies straight above
    // or below (500, 0), which makes it their nearest boundary point.
    const ClosestPolygonPoint place(Point(500, 0), 0, square[0], 0);
    struct Case
    {
        Point from;
        int64_t max_dist2;
        Point expected;
        // False only for the row beyond the maximum; a point that stays because it is deep enough
        // still gets a valid place back.
        bool moved_place_returned;
    } cases[] = {
        {Point(500, 60), unlimited, Point(500, 100), true},  // inside, nearer than the distance
        {Point(500, 100), unlimited, Point(500, 100), true}, // exactly the distance: moves (onto itself)
        {Point(500, 150), unlimited, Point(500, 150), true}, // inside, deeper: stays
        {Point(500, -100), 10000, Point(500, 100), true},    // outside, exactly at the maximum: moves
        {Point(500, -100), 9999, Point(500, -100), false},   // outside, beyond the maximum: stays
    };
    for (const Case& c : cases)
    {
        Point from = c.from;
        const ClosestPolygonPoint result = PolygonUtils::_moveInside2(place, 100, from, c.max_dist2);
        EXPECT_EQ(from, c.expected) << c.from.X << "," << c.from.Y;
        EXPECT_EQ(result.isValid(), c.moved_place_returned);
        // The polygon is kept even when the returned place is invalid, so a caller can still tell
        // which polygon was tried.
        EXPECT_TRUE(result.poly == place.poly);
    }
    Point from(1, 2);
    const ClosestPolygonPoint none = PolygonUtils::_moveInside2(ClosestPolygonPoint(), 100, from);
    EXPECT_FALSE(none.isValid());
    EXPECT_FALSE(none.poly);
    EXPECT_EQ(from, Point(1, 2));
}

TEST(PolygonUtilsMoveInsideTest, MovesDiagonallyFromTheNearerVertex)
{
    const Polygons square = unitSquare();
    // At the midpoint the second vertex (1000, 0) is used: its normal (-10000, 10000) scaled to 100.
    EXPECT_EQ(PolygonUtils::moveInsideDiagonally(ClosestPolygonPoint(Point(500, 0), 0, square[0]), 100),
              Point(430, 70));
    // Nearer the first vertex (0, 0): its normal (10000, 10000).
    EXPECT_EQ(PolygonUtils::moveInsideDiagonally(ClosestPolygonPoint(Point(100, 0), 0, square[0]), 100),
              Point(170, 70));
    EXPECT_EQ(PolygonUtils::moveInsideDiagonally(ClosestPolygonPoint(), 100), no_point);
}

TEST(PolygonUtilsMoveInsideTest, DistancesAreBoundForTheir32BitSquare)
{
    const Polygons square = unitSquare();
    Point from(500, 500);
    // These two calls only have to return without aborting. Where the point ends up is not
    // checked, and the second call starts from wherever the first left it.
    PolygonUtils::moveInside(square, from, PolygonUtils::max_move_distance);
    PolygonUtils::moveInside(square, from, -PolygonUtils::max_move_distance);
    const ClosestPolygonPoint place(Point(500, 0), 0, square[0]);
    // 46341 squared is 2147488281, just over the signed 32-bit maximum of 2147483647. The next
    // line shows that the sign makes no difference to the limit.
    EXPECT_DEATH(PolygonUtils::moveInside(square, from, 46341), "a move distance is squared in 32 bits");
    EXPECT_DEATH(PolygonUtils::_moveInside2(place, -46341, from), "a move distance is squared in 32 bits");
}

} // namespace lamira

namespace lamira
{

// Moving inside through the box index gives what the scan over all polygons gives (the point, the
// polygon, the first polygon among equally near ones), and its inside test is the polygons' own, for
// points scattered over and beside polygons of every kind: small and large, holes, polygons of one or
// two points and empty ones, one spanning the whole field and exact duplicates.
TEST(PolygonUtilsMoveInsideTest, IndexedSearchMatchesTheScanOverAllPolygons)
{
    // A fixed seed repeats the same layout on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(46);
    std::uniform_int_distribution<coord_t> place(-5000, 105000);
    Polygons polygons;
    polygons.add(rectangle(-20000, -20000, 130000, 130000)); // over many cells: always looked at
    polygons.paths.push_back(squareHolePath(-10000, -10000, 120000, 120000));
    for (int n = 0; n < 400; ++n)
    {
        const coord_t x = place(random);
        const coord_t y = place(random);
        // Sizes cycle through 200, 500 and so on up to 2000.
        const coord_t size = 200 + (n % 7) * 300;
        polygons.add(rectangle(x, y, x + size, y + size));
        if (n % 5 == 0)
        {
            polygons.paths.push_back(squareHolePath(x + size / 4, y + size / 4, x + size / 2, y + size / 2));
        }
        if (n % 50 == 0)
        {
            // Every edge of the copy ties with the original, so the index must settle on the same
            // one of the two as the scan does.
            polygons.add(rectangle(x, y, x + size, y + size)); // the same again
            polygons.paths.push_back({Point(x - 700, y)});
            polygons.paths.push_back({Point(x, y - 700), Point(x + 900, y - 700)});
            // An empty path still takes up an index, so the numbering of later polygons depends on
            // it being counted.
            polygons.paths.emplace_back();
        }
    }
    const PolygonsBoxIndex index(polygons);
    for (int n = 0; n < 3000; ++n)
    {
        // Every tenth start is the first corner of polygon 2, 12, 22 and so on up to 292, which
        // puts it exactly on a boundary. Taking point 0 needs a polygon that isn't empty: the
        // empty ones in this range are 7, 71, 135, 199 and 263, so none is hit. Changing what the
        // loop above adds shifts these numbers and has to be checked against this line.
        const Point from = n % 10 == 0 ? polygons[2 + n % 300][0] : Point(place(random), place(random));
        for (const int distance : {0, 150, -150})
        {
            for (const int64_t max_dist2 : {int64_t(2000) * 2000, unlimited})
            {
                // Both searches overwrite their point, so each needs its own copy of the start.
                Point scanned = from;
                Point indexed = from;
                const unsigned int scanned_poly = PolygonUtils::moveInside(polygons, scanned, distance, max_dist2);
                const unsigned int indexed_poly = PolygonUtils::moveInside(index, indexed, distance, max_dist2);
                // A fatal check ends the test at the first mismatch instead of reporting thousands
                // that follow from it.
                ASSERT_EQ(indexed_poly, scanned_poly) << from << " " << distance;
                ASSERT_EQ(indexed, scanned) << from << " " << distance;
            }
        }
        for (const bool border_result : {false, true})
        {
            ASSERT_EQ(index.inside(from, border_result), polygons.inside(from, border_result)) << from;
        }
    }
}

} // namespace lamira
