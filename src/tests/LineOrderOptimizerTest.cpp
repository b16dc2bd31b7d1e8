#include <gtest/gtest.h>
#include <vector>

#include "LineOrderOptimizer.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

namespace
{

struct OrderedLines
{
    std::vector<int> order;
    std::vector<int> start;
};

OrderedLines orderLines(const Polygons& lines, Point start_point, bool find_chains)
{
    LineOrderOptimizer optimizer(start_point);
    optimizer.addPolygons(lines);
    optimizer.optimize(find_chains);
    return {optimizer.poly_order, optimizer.poly_start};
}

/// A zigzag of four lines joined end to end, from (0, 0) up, across, down and across to (1500, 1000),
/// added out of order; line 3 (the second of the chain) is given reversed.
Polygons zigzag()
{
    Polygons lines;
    lines.addLine(Point(500, 1000), Point(500, 0));  // 0: third
    lines.addLine(Point(0, 0), Point(0, 1000));      // 1: first
    lines.addLine(Point(500, 0), Point(1500, 0));    // 2: fourth
    lines.addLine(Point(500, 1000), Point(0, 1000)); // 3: second, reversed
    return lines;
}

} // namespace

TEST(LineOrderOptimizerTest, JoinedLinesPrintAsOneChainEnteredAtTheJoints)
{
    for (const bool find_chains : {true, false})
    {
        const OrderedLines result = orderLines(zigzag(), Point(-100, -100), find_chains);
        EXPECT_EQ(result.order, (std::vector<int>{1, 3, 0, 2})) << find_chains;
        EXPECT_EQ(result.start, (std::vector<int>{0, 0, 0, 1})) << find_chains;
    }
}

TEST(LineOrderOptimizerTest, ChainModeBeginsAtALooseEnd)
{
    // Nearest to the start is the chain's second line; chain mode still begins at the chain end
    // (0, 0), without chain mode the nearest end is taken.
    const Point start(200, 1100);
    const OrderedLines chained = orderLines(zigzag(), start, true);
    EXPECT_EQ(chained.order, (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(chained.start[1], 0);

    const Polygons lines = zigzag();
    const OrderedLines unchained = orderLines(lines, start, false);
    ASSERT_EQ(unchained.order.size(), 4u);
    const int first = unchained.order.front();
    EXPECT_EQ(lines[first][unchained.start[first]], Point(0, 1000));
}

TEST(LineOrderOptimizerTest, IsolatedLinesNearestFirstAlternatingDirection)
{
    // Parallel infill lines 400 um apart: each next line is entered at the end nearest the last one.
    Polygons lines;
    for (int line = 0; line < 4; ++line)
    {
        lines.addLine(Point(line * 400, 0), Point(line * 400, 10000));
    }
    const OrderedLines result = orderLines(lines, Point(0, -10), true);
    EXPECT_EQ(result.order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(result.start, (std::vector<int>{0, 1, 0, 1}));
}

TEST(LineOrderOptimizerTest, FarLinesAreReachedAndTiesTakePointZero)
{
    Polygons lines;
    lines.addLine(Point(100000, 0), Point(100000, 1000)); // 100 mm from everything else
    lines.addLine(Point(-500, 0), Point(500, 0));         // both ends equally near the start
    const OrderedLines result = orderLines(lines, Point(0, 100), true);
    EXPECT_EQ(result.order, (std::vector<int>{1, 0}));
    EXPECT_EQ(result.start, (std::vector<int>{0, 0}));
}

TEST(LineOrderOptimizerTest, LongerPolylinesUseTheirFirstTwoPointsAndShorterOnesAreLeftOut)
{
    Polygons lines;
    lines.paths.push_back(ClipperLib::Path{Point(0, 0), Point(1000, 0), Point(1000, 1000)});
    lines.paths.push_back(ClipperLib::Path{Point(5000, 5000)});
    lines.addLine(Point(3000, 0), Point(1100, 0));
    const OrderedLines result = orderLines(lines, Point(-10, 0), true);
    EXPECT_EQ(result.order, (std::vector<int>{0, 2}));
    EXPECT_EQ(result.start[0], 0);
    EXPECT_EQ(result.start[2], 1);
}

TEST(LineOrderOptimizerTest, EmptyInputGivesAnEmptyOrder)
{
    const OrderedLines result = orderLines(Polygons(), Point(0, 0), true);
    EXPECT_TRUE(result.order.empty());
}

TEST(LineOrderOptimizerTest, ALineBehindAWallOfTheCombingBoundaryLosesToAClearOne)
{
    // Inside a large area with a wall (a hole) between the start and the nearer line: the nearer line is
    // reached only around the wall, which makes it the farther one.
    Polygons boundary;
    boundary.paths.push_back(squarePath(-10000, -10000, 30000, 30000));
    boundary.paths.push_back(squareHolePath(1000, -5000, 1200, 5000));
    Polygons lines;
    lines.addLine(Point(1500, 0), Point(1500, 2000));   // 1.5 mm away, behind the wall
    lines.addLine(Point(-2500, 0), Point(-2500, 2000)); // 2.5 mm away, in the clear
    for (const bool find_chains : {true, false})
    {
        LineOrderOptimizer optimizer(Point(0, 0), &boundary);
        optimizer.addPolygons(lines);
        optimizer.optimize(find_chains);
        EXPECT_EQ(optimizer.poly_order, (std::vector<int>{1, 0})) << find_chains;
    }
    LineOrderOptimizer without_boundary(Point(0, 0));
    without_boundary.addPolygons(lines);
    without_boundary.optimize();
    EXPECT_EQ(without_boundary.poly_order, (std::vector<int>{0, 1}));
}

} // namespace lamira
