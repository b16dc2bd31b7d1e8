#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

#include "pathPlanning/LinePolygonsCrossings.h"
#include "tests/pathPlanning/CombingGeometry.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

namespace
{

/// A 100 mm square part with a 20 mm square hole in its middle.
Polygons partWithHole()
{
    Polygons part;
    part.paths.push_back(squarePath(0, 0, 100000, 100000));
    part.paths.push_back(squareHolePath(40000, 40000, 60000, 60000));
    return part;
}

/// The route from start to end inside boundary (kept 40 um off it), or false when there is none.
struct Routed
{
    bool found;
    CombPath route;
};

Routed route(const Polygons& boundary, Point start, Point end, bool fail_on_obstacles = false, coord_t max_ignored = 0)
{
    const std::unique_ptr<LocToLineGrid> grid(PolygonUtils::createLocToLineGrid(boundary, 1000));
    LinePolygonsCrossings router(boundary, *grid, start, end, -40);
    Routed result;
    result.found = router.generateCombingPath(result.route, max_ignored, fail_on_obstacles);
    return result;
}

/// Every segment of the route stays clear of the boundary's outlines.
void expectClear(const Polygons& boundary, const CombPath& route)
{
    for (size_t idx = 1; idx < route.size(); idx++)
    {
        EXPECT_FALSE(test::crossesOutline(boundary, route[idx - 1], route[idx]))
            << "segment " << idx << " from " << route[idx - 1] << " to " << route[idx];
    }
}

coord_t minY(const CombPath& route)
{
    return std::min_element(route.begin(), route.end(), [](const Point& a, const Point& b) { return a.Y < b.Y; })->Y;
}

coord_t maxY(const CombPath& route)
{
    return std::max_element(route.begin(), route.end(), [](const Point& a, const Point& b) { return a.Y < b.Y; })->Y;
}

} // namespace

TEST(LinePolygonsCrossingsTest, ClearOrShortTravelIsTheStraightPair)
{
    const Polygons part = partWithHole();
    const Routed clear = route(part, Point(10000, 10000), Point(90000, 20000));
    EXPECT_TRUE(clear.found);
    EXPECT_EQ(clear.route, (std::vector<Point>{Point(10000, 10000), Point(90000, 20000)}));
    // Across the hole but within the distance ignored: still straight.
    const Routed ignored = route(part, Point(39000, 50000), Point(61000, 50000), false, 22000);
    EXPECT_TRUE(ignored.found);
    EXPECT_EQ(ignored.route, (std::vector<Point>{Point(39000, 50000), Point(61000, 50000)}));
}

TEST(LinePolygonsCrossingsTest, HoleIsPassedOnItsShorterSideAlongAShortRoute)
{
    struct Case
    {
        Point start;
        Point end;
        bool above; //!< the shorter side: above the hole (or right of it for the vertical travel)
    };
    // The shortest way round the hole's corners is 2 * hypot(20, 8) + 20 mm = 63.081 mm.
    const double shortest = 2 * std::hypot(20000.0, 8000.0) + 20000.0;
    const Case cases[] = {
        {Point(20000, 52000), Point(80000, 52000), true},  {Point(20000, 48000), Point(80000, 48000), false},
        {Point(80000, 52000), Point(20000, 52000), true},  // the other way along the same line
        {Point(52000, 20000), Point(52000, 80000), true},  // turned a quarter: right of the hole
        {Point(48000, 80000), Point(48000, 20000), false}, // and down on the left
    };
    const Polygons part = partWithHole();
    for (const Case& test_case : cases)
    {
        const Routed result = route(part, test_case.start, test_case.end);
        ASSERT_TRUE(result.found);
        ASSERT_GE(result.route.size(), 3u);
        EXPECT_EQ(result.route.front(), test_case.start);
        EXPECT_EQ(result.route.back(), test_case.end);
        expectClear(part, result.route);
        const double length = test::routeLength(result.route);
        EXPECT_GE(length, shortest - 1) << test_case.start;
        EXPECT_LE(length, shortest + 500) << test_case.start << ": the detour was not shortened";
        const bool vertical = test_case.start.X == test_case.end.X;
        if (vertical)
        {
            const auto x_of = [](const Point& a, const Point& b) { return a.X < b.X; };
            const coord_t max_x = std::max_element(result.route.begin(), result.route.end(), x_of)->X;
            EXPECT_EQ(max_x > 60000, test_case.above) << test_case.start;
        }
        else
        {
            EXPECT_EQ(maxY(result.route) > 60000, test_case.above) << test_case.start;
            EXPECT_EQ(minY(result.route) < 40000, !test_case.above) << test_case.start;
        }
    }
}

TEST(LinePolygonsCrossingsTest, SidesOfEqualLengthTakeTheBackwardWalk)
{
    // The hole runs (40,40) (40,60) (60,60) (60,40): from the crossing on its edge into (40,60) the
    // forward walk goes over the top, the backward walk below; equal lengths choose backward.
    const Polygons part = partWithHole();
    const Routed result = route(part, Point(20000, 50000), Point(80000, 50000));
    ASSERT_TRUE(result.found);
    expectClear(part, result.route);
    EXPECT_LT(minY(result.route), 40000);
    EXPECT_LE(maxY(result.route), 50000);
}

TEST(LinePolygonsCrossingsTest, AnEndInsideAnObstacleFailsOnlyWhenAsked)
{
    const Polygons part = partWithHole();
    const Routed failing = route(part, Point(50000, 50000), Point(80000, 50000), true);
    EXPECT_FALSE(failing.found);
    EXPECT_TRUE(failing.route.empty());
    const Routed kept = route(part, Point(50000, 50000), Point(80000, 50000), false);
    EXPECT_TRUE(kept.found);
    EXPECT_EQ(kept.route.front(), Point(50000, 50000));
    EXPECT_EQ(kept.route.back(), Point(80000, 50000));
}

TEST(LinePolygonsCrossingsTest, VerticesOnTheScanlineCountOnceWhenPassed)
{
    // Obstacles as outlines; the travel runs along y = 50 mm from x = 10 mm to x = 90 mm. An odd
    // count of crossings of one polygon means an end lies inside it, which fails the route.
    struct Case
    {
        const char* name;
        ClipperLib::Path obstacle;
        Point end;
        bool found;
    };
    const Case cases[] = {
        // A tip on the scanline with both neighbours above counts no crossing, both below two.
        {"tip from above", {Point(40000, 50000), Point(50000, 60000), Point(30000, 60000)}, Point(90000, 50000), true},
        {"tip from below", {Point(40000, 50000), Point(30000, 40000), Point(50000, 40000)}, Point(90000, 50000), true},
        // Passing a diamond through its two side tips: one crossing each.
        {"diamond passed",
         {Point(40000, 50000), Point(50000, 40000), Point(60000, 50000), Point(50000, 60000)},
         Point(90000, 50000),
         true},
        // Ending inside the diamond: only the left tip is crossed, once.
        {"diamond entered",
         {Point(40000, 50000), Point(50000, 40000), Point(60000, 50000), Point(50000, 60000)},
         Point(50000, 50000),
         false},
    };
    for (const Case& test_case : cases)
    {
        Polygons boundary;
        boundary.paths.push_back(test_case.obstacle);
        const Routed result = route(boundary, Point(10000, 50000), test_case.end, true);
        EXPECT_EQ(result.found, test_case.found) << test_case.name;
    }
}

TEST(LinePolygonsCrossingsTest, PolygonsAlongTheLineAreDetouredInTurnAndNestedOnesPassedOver)
{
    // Two holes one after the other: both are passed, every segment clear.
    Polygons two_holes;
    two_holes.paths.push_back(squarePath(0, 0, 100000, 100000));
    two_holes.paths.push_back(squareHolePath(20000, 40000, 30000, 54000));
    two_holes.paths.push_back(squareHolePath(60000, 46000, 70000, 60000));
    const Routed both = route(two_holes, Point(10000, 50000), Point(90000, 50000));
    ASSERT_TRUE(both.found);
    expectClear(two_holes, both.route);
    EXPECT_GT(maxY(both.route), 54000); // above the first hole (shorter: 4 mm against 10 mm)
    EXPECT_LT(minY(both.route), 46000); // below the second one

    // An island inside the hole lies within the hole's span along the line: only the hole is walked
    // round, so the route never enters the hole.
    Polygons nested;
    nested.paths.push_back(squarePath(0, 0, 100000, 100000));
    nested.paths.push_back(squareHolePath(20000, 20000, 80000, 80000));
    nested.paths.push_back(squarePath(40000, 40000, 60000, 60000));
    const Routed around = route(nested, Point(10000, 45000), Point(90000, 45000));
    ASSERT_TRUE(around.found);
    expectClear(nested, around.route);
    for (const Point& point : around.route)
    {
        EXPECT_FALSE(point.X > 20000 && point.X < 80000 && point.Y > 20000 && point.Y < 80000) << point;
    }
}

} // namespace lamira
