#include "wallOverlap.h"

#include <gtest/gtest.h>
#include <vector>

#include "utils/SymmetricPair.h"

namespace lamira
{

namespace
{

using Path = ClipperLib::Path;

/// Two walls: the top edge of a lower block runs from (2000, 0) to (0, 0), the bottom edge of an upper
/// block from (1000, 300) to (3000, 300), so the two run 300 um apart in opposite directions from
/// x = 1000 to 2000. The linker inserts (1000, 0) and (2000, 300) where the overlap begins and ends.
Polygons facingWalls()
{
    Polygons walls;
    walls.paths.push_back({Point(0, -1000), Point(2000, -1000), Point(2000, 0), Point(0, 0)});
    walls.paths.push_back({Point(1000, 300), Point(3000, 300), Point(3000, 1300), Point(1000, 1300)});
    return walls;
}

/// The flow of every segment of the polygons, printed one polygon after the other from their first point.
std::vector<std::vector<double>> printedFlows(WallOverlapComputation& computation, const Polygons& walls)
{
    std::vector<std::vector<double>> flows;
    for (ConstPolygonRef wall : walls)
    {
        flows.emplace_back();
        for (size_t point_idx = 0; point_idx < wall.size(); point_idx++)
        {
            const Point& from = wall[point_idx];
            const Point& to = wall[(point_idx + 1) % wall.size()];
            flows.back().push_back(computation.getFlow(from, to));
        }
    }
    return flows;
}

} // namespace

// The first wall along the pair of links prints at full flow; the facing wall then shares a band
// 100 um wide (two 400 um lines 300 um apart) over its 1000 um: 100000 of 400000 um^2 go, flow 0.75.
TEST(WallOverlapTest, SecondOfTwoFacingWallsGetsTheRest)
{
    Polygons walls = facingWalls();
    WallOverlapComputation computation(walls, 400);
    ASSERT_EQ(walls.paths[0], (Path{Point(0, -1000), Point(2000, -1000), Point(2000, 0), Point(1000, 0), Point(0, 0)}));
    ASSERT_EQ(walls.paths[1],
              (Path{Point(1000, 300), Point(2000, 300), Point(3000, 300), Point(3000, 1300), Point(1000, 1300)}));
    const std::vector<std::vector<double>> flows = printedFlows(computation, walls);
    EXPECT_EQ(flows[0], (std::vector<double>{1, 1, 1, 1, 1}));
    EXPECT_EQ(flows[1], (std::vector<double>{0.75, 1, 1, 1, 1}));
}

// The computation only depends on which wall passes first: printed the other way round, the lower
// block's stretch is the reduced one.
TEST(WallOverlapTest, ReductionFollowsThePrintingOrder)
{
    Polygons walls = facingWalls();
    WallOverlapComputation computation(walls, 400);
    Polygons upper_first;
    upper_first.paths = {walls.paths[1], walls.paths[0]};
    const std::vector<std::vector<double>> flows = printedFlows(computation, upper_first);
    EXPECT_EQ(flows[0], (std::vector<double>{1, 1, 1, 1, 1}));
    EXPECT_EQ(flows[1], (std::vector<double>{1, 1, 0.75, 1, 1}));
}

TEST(WallOverlapTest, SegmentsWithoutLinkedEndsKeepFullFlow)
{
    Polygons walls = facingWalls();
    WallOverlapComputation computation(walls, 400);
    EXPECT_EQ(computation.getFlow(Point(0, -1000), Point(2000, -1000)), 1.0) << "neither end linked";
    EXPECT_EQ(computation.getFlow(Point(0, 0), Point(0, -1000)), 1.0) << "the start not linked";
    EXPECT_EQ(computation.getFlow(Point(1000, 0), Point(0, 0)), 1.0) << "the end not linked";
    EXPECT_EQ(computation.getFlow(Point(1000, 300), Point(1000, 300)), 1.0) << "no length";
}

// Two facing segments of a 400 um line width with end links of 300 um (width2 = 2 x 100): hand-computed
// shared areas for each way the segments can lie against each other.
TEST(WallOverlapTest, ApproximateOverlapAreas)
{
    Polygons none;
    const WallOverlapComputation computation(none, 400);
    const struct
    {
        const char* name;
        Point from, to, other_from, other_to;
        coord_t to_dist, from_dist;
        coord_t area;
    } cases[] = {
        // Opposite each other over 1000 um: twice the length between the link middles is 2000.
        {"facing", Point(0, 0), Point(1000, 0), Point(1000, 300), Point(0, 300), 300, 300, 2000 * 200 / 4},
        {"end links of different lengths", Point(0, 0), Point(1000, 0), Point(1000, 300), Point(0, 300), 100, 300,
         2000 * 400 / 4},
        // The other segment shifted by 500 either way: 500 um overlap, 500 + 500 along both.
        {"shifted forward", Point(0, 0), Point(1000, 0), Point(1500, 300), Point(500, 300), 300, 300, 1000 * 200 / 4},
        {"shifted back", Point(0, 0), Point(1000, 0), Point(500, 300), Point(-500, 300), 300, 300, 1000 * 200 / 4},
        // Shifted beyond each other's ends: nothing shared.
        {"apart", Point(0, 0), Point(1000, 0), Point(3000, 300), Point(2000, 300), 300, 300, 0},
        // A point against a segment: the segment's length if the point projects onto it.
        {"point on segment", Point(500, 0), Point(500, 0), Point(1000, 300), Point(0, 300), 300, 300, 1000 * 200 / 4},
        {"point beyond", Point(2000, 0), Point(2000, 0), Point(1000, 300), Point(0, 300), 300, 300, 0},
        {"segment on point", Point(0, 0), Point(1000, 0), Point(500, 300), Point(500, 300), 300, 300, 1000 * 200 / 4},
        {"segment before point", Point(0, 0), Point(1000, 0), Point(-10, 300), Point(-10, 300), 300, 300, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(computation.getApproxOverlapArea(c.from, c.to, c.to_dist, c.other_from, c.other_to, c.from_dist),
                  c.area)
            << c.name;
    }
}

TEST(WallOverlapTest, PassedPairsIgnoreTheirOrder)
{
    Polygons walls = facingWalls();
    WallOverlapComputation computation(walls, 400);
    ListPolygon list_a = {Point(0, 0), Point(10, 0)};
    ListPolygon list_b = {Point(0, 5), Point(10, 5)};
    const ProximityPointLink first(ListPolyIt(list_a, list_a.begin()), ListPolyIt(list_b, list_b.begin()), 5,
                                   ProximityPointLinkType::NEARBY);
    const ProximityPointLink second(ListPolyIt(list_b, std::next(list_b.begin())),
                                    ListPolyIt(list_a, std::next(list_a.begin())), 5, ProximityPointLinkType::NEARBY);
    EXPECT_FALSE(computation.getIsPassed(first, second));
    computation.setIsPassed(second, first);
    EXPECT_TRUE(computation.getIsPassed(first, second));
    EXPECT_FALSE(computation.getIsPassed(first, first));

    const SymmetricPair<int> pair(1, 2);
    EXPECT_TRUE(pair == SymmetricPair<int>(2, 1));
    EXPECT_FALSE(pair == SymmetricPair<int>(1, 1));
    EXPECT_EQ(std::hash<SymmetricPair<int>>()(pair), std::hash<SymmetricPair<int>>()(SymmetricPair<int>(2, 1)));
}

} // namespace lamira
