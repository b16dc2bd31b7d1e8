/*
 * Checks which polygons the connector joins across a gap, and the exact shape that results. Most
 * tests build squares with known gaps and pass them through one helper, which makes a new
 * connector per call, adds the input and then connects, so no state carries over between cases.
 * Results are judged by polygon count first, then by area, since each bridge adds or removes a
 * known rectangle. The last two tests skip that route and call the connector's outline walk and
 * direction choice directly, with hand-placed points on a square.
 */
#include "utils/PolygonConnector.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "tests/utils/polygonFixtures.h"

namespace lamira
{

namespace
{

// Every expected bridge width and gap limit below scales with this value: gaps of 400 and 500 are
// joined, while 390 and 600 are refused.
constexpr coord_t line_width = 400;

// The default of 600 equals 1.5 line widths, so it coincides with the upper gap limit. A test of
// max_dist itself has to pass a smaller value.
Polygons connectAll(const Polygons& input, coord_t max_dist = 600)
{
    PolygonConnector connector(line_width, max_dist);
    connector.add(input);
    return connector.connect();
}

// The facing edges are parallel and equally tall, so the distance between the squares is exactly
// the gap along their whole height.
Polygons twoSquaresApart(coord_t gap)
{
    Polygons input;
    input.paths.push_back(squarePath(0, 0, 1000, 1000));
    input.paths.push_back(squarePath(1000 + gap, 0, 2000 + gap, 1000));
    return input;
}

// Compares coordinates exactly, so a corner moved by even one unit counts as missing.
bool holdsVertex(ConstPolygonRef polygon, const Point& vertex)
{
    return std::find(polygon.begin(), polygon.end(), vertex) != polygon.end();
}

} // namespace

TEST(PolygonConnectorTest, NothingOrOnePolygonPassesThrough)
{
    EXPECT_TRUE(connectAll(Polygons()).empty());
    Polygons one;
    one.paths.push_back(squarePath(0, 0, 1000, 1000));
    EXPECT_EQ(connectAll(one).paths, one.paths);
}

TEST(PolygonConnectorTest, JoinsSquaresOneLineWidthApart)
{
    const Polygons result = connectAll(twoSquaresApart(400));
    // A fatal assertion, because the lines below index the first polygon.
    ASSERT_EQ(result.size(), 1u);
    // Both squares and a bridge one line width wide across the 400 um gap.
    EXPECT_DOUBLE_EQ(std::abs(result[0].area()), 1000000.0 + 1000000.0 + 400.0 * 400.0);
    for (const Point& corner : {Point(0, 0), Point(1000, 0), Point(0, 1000), Point(1000, 1000), Point(1400, 0),
                                Point(2400, 0), Point(2400, 1000), Point(1400, 1000)})
    {
        EXPECT_TRUE(holdsVertex(result[0], corner)) << corner.X << "," << corner.Y;
    }
    // The bridge covers one line width of the gap and leaves the rest open.
    Polygons joined;
    joined.add(result[0]);
    EXPECT_TRUE(joined.inside(Point(1200, 800)));
    EXPECT_FALSE(joined.inside(Point(1200, 300)));
}

TEST(PolygonConnectorTest, JoinsConcentricOutlinesIntoOneRing)
{
    Polygons input;
    input.paths.push_back(squarePath(0, 0, 10000, 10000));
    // Lies 400 inside the outer square on every side. The expected area is 100000000 - 84640000 -
    // 160000 = 15200000.
    input.paths.push_back(squarePath(400, 400, 9600, 9600));
    const Polygons result = connectAll(input);
    ASSERT_EQ(result.size(), 1u);
    // The ring between the two squares, cut open by the bridge (one line width square).
    EXPECT_DOUBLE_EQ(std::abs(result[0].area()), 10000.0 * 10000.0 - 9200.0 * 9200.0 - 400.0 * 400.0);
    for (ConstPolygonRef square : input)
    {
        for (const Point& corner : square)
        {
            EXPECT_TRUE(holdsVertex(result[0], corner)) << corner.X << "," << corner.Y;
        }
    }
    // Every point of the result lies on one of the two outlines.
    for (const Point& p : result[0])
    {
        const bool on_outer = p.X == 0 || p.X == 10000 || p.Y == 0 || p.Y == 10000;
        const bool on_inner = p.X == 400 || p.X == 9600 || p.Y == 400 || p.Y == 9600;
        EXPECT_TRUE(on_outer || on_inner) << p.X << "," << p.Y;
    }
}

TEST(PolygonConnectorTest, JoinedPolygonIsBridgedAgain)
{
    Polygons input = twoSquaresApart(400);
    // Starts 400 past the second square's right edge at 2400 but 1800 from the first square, so a
    // single polygon can only come from bridging an already joined one again.
    input.paths.push_back(squarePath(2800, 0, 3800, 1000));
    const Polygons result = connectAll(input);
    ASSERT_EQ(result.size(), 1u);
    // Three squares and two bridges: 3000000 + 320000 = 3320000.
    EXPECT_DOUBLE_EQ(std::abs(result[0].area()), 3 * 1000000.0 + 2 * 400.0 * 400.0);
}

TEST(PolygonConnectorTest, LeavesTooFarOrTooClosePolygonsAlone)
{
    // Both ends of the gap window are exclusive: 390 and 600 themselves are refused. The last case
    // has a gap inside the window, so only max_dist can reject it.
    struct Case
    {
        const char* name;
        coord_t gap;
        coord_t max_dist;
    } cases[] = {
        {"farther than 1.5 line widths", 1000, 600},
        {"just at 1.5 line widths", 600, 600},
        {"closer than the line width minus 10", 390, 600},
        {"much closer", 100, 600},
        {"inside the window but longer than max_dist", 500, 450},
    };
    for (const Case& c : cases)
    {
        const Polygons input = twoSquaresApart(c.gap);
        const Polygons result = connectAll(input, c.max_dist);
        ASSERT_EQ(result.size(), 2u) << c.name;
        // Unchanged, the last added first.
        EXPECT_EQ(result.paths[0], input.paths[1]) << c.name;
        EXPECT_EQ(result.paths[1], input.paths[0]) << c.name;
    }
    // The same 500 gap as in the last case, now under a max_dist of 600, shows that the limit
    // alone made the difference. The area is 2000000 + 500 * 400 = 2200000.
    const Polygons within_max = connectAll(twoSquaresApart(500), 600);
    ASSERT_EQ(within_max.size(), 1u);
    EXPECT_DOUBLE_EQ(std::abs(within_max[0].area()), 2 * 1000000.0 + 500.0 * 400.0);
}

TEST(PolygonConnectorTest, PolygonSegmentTakesTheLongWayRound)
{
    Polygons square;
    square.paths.push_back(squarePath(0, 0, 1000, 1000));
    PolygonConnector connector(line_width, 600);
    // The second argument is the index of the segment the point lies on; segment 1 is the edge at
    // x = 1000.
    const ClosestPolygonPoint lower(Point(1000, 200), 1, square[0]);
    const ClosestPolygonPoint upper(Point(1000, 600), 1, square[0]);
    // Both ends on one segment: the walk leaves the other end behind and goes all the way around.
    Polygon walk;
    connector.addPolygonSegment(lower, upper, walk);
    const ClipperLib::Path expected{Point(1000, 200), Point(1000, 0),    Point(0, 0),
                                    Point(0, 1000),   Point(1000, 1000), Point(1000, 600)};
    EXPECT_EQ(*walk, expected);

    // The direction is 1 when the shorter way round follows the vertex order and -1 when it runs
    // against it. Opposite edges, 0 and 2, tie and give 1. On a shared segment the positions along
    // it decide, so swapping the ends flips the sign.
    struct DirectionCase
    {
        ClosestPolygonPoint from;
        ClosestPolygonPoint to;
        int direction;
    } cases[] = {
        {ClosestPolygonPoint(Point(500, 0), 0, square[0]), ClosestPolygonPoint(Point(1000, 500), 1, square[0]), 1},
        {ClosestPolygonPoint(Point(500, 0), 0, square[0]), ClosestPolygonPoint(Point(500, 1000), 2, square[0]), 1},
        {ClosestPolygonPoint(Point(500, 0), 0, square[0]), ClosestPolygonPoint(Point(0, 500), 3, square[0]), -1},
        {lower, upper, 1},
        {upper, lower, -1},
    };
    for (const DirectionCase& c : cases)
    {
        EXPECT_EQ(connector.getPolygonDirection(c.from, c.to), c.direction)
            << c.from.location.X << "," << c.from.location.Y << " -> " << c.to.location.X << "," << c.to.location.Y;
    }
}

TEST(PolygonConnectorTest, BridgeEndsMustShareAPolygon)
{
    Polygons squares = twoSquaresApart(400);
    PolygonConnector connector(line_width, 600);
    // Both points use segment index 0, so only the polygons they refer to differ.
    const ClosestPolygonPoint on_first(Point(500, 0), 0, squares[0]);
    const ClosestPolygonPoint on_second(Point(1900, 0), 0, squares[1]);
    // The call runs in a child process, which must die with this text on its error output; the
    // test process itself carries on.
    EXPECT_DEATH(connector.getPolygonDirection(on_first, on_second), "We can only bridge from one polygon");
}

} // namespace lamira
