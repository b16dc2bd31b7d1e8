/*
 * Checks how the sparse grids map coordinates to cells, which cells a query or a line visits and
 * in what order, and how a callback ends a visit. Small cases have their cells written out by
 * hand. Random segments are instead compared with two independent calculations: a clipping test
 * shows that no visited cell lies off the segment, and sampling along the segment shows that none
 * was missed. The calculations repeat the grid's truncation toward zero, so they have to change
 * together with that mapping.
 */
#include "utils/SparseGrid.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "utils/PolygonsPointIndex.h"
#include "utils/SparseLineGrid.h"
#include "utils/SparsePointGridInclusive.h"

namespace lamira
{

namespace
{

using Cells = std::vector<Point>;

// Keeps the cells in visiting order and with any repeats, since the tests check both. The callback
// returns true each time because false would end the walk.
Cells walkedCells(const SparseGrid<int>& grid, Point from, Point to)
{
    Cells cells;
    grid.processLineCells(std::make_pair(from, to),
                          [&cells](const Point& cell)
                          {
                              cells.push_back(cell);
                              return true;
                          });
    return cells;
}

/// The closed range of real coordinates that the truncating mapping sends to index k.
std::pair<double, double> cellRange(coord_t k, coord_t cell_size)
{
    // With a cell size of 100, index 2 covers 200 to 300 and index -2 covers -300 to -200. Index 0
    // covers -100 to 100, twice the usual width, because truncation sends both sides of zero to
    // it.
    const double size = static_cast<double>(cell_size);
    if (k > 0)
    {
        return {k * size, (k + 1) * size};
    }
    if (k < 0)
    {
        return {(k - 1) * size, k * size};
    }
    return {-size, size};
}

/// Whether the segment comes within margin of the cell (Liang-Barsky clipping to the grown cell).
bool segmentNearCell(Point a, Point b, const Point& cell, coord_t cell_size, double margin)
{
    // Each of the four borders limits the part t0..t1 of the segment that lies inside; a negative
    // p means entering across that border, a positive p leaving. For a segment from (0, 0) to
    // (100, 0), cell (2, 0), size 100 and margin 2, the left border at 198 gives t0 = 1.98, which
    // is beyond t1 = 1, so the result is false.
    const std::pair<double, double> xr = cellRange(cell.X, cell_size);
    const std::pair<double, double> yr = cellRange(cell.Y, cell_size);
    const double dx = static_cast<double>(b.X - a.X);
    const double dy = static_cast<double>(b.Y - a.Y);
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.X - (xr.first - margin), (xr.second + margin) - a.X, a.Y - (yr.first - margin),
                         (yr.second + margin) - a.Y};
    double t0 = 0.0;
    double t1 = 1.0;
    for (int i = 0; i < 4; ++i)
    {
        // The segment runs parallel to this border, so it is either outside for its whole length
        // or not limited by it. This also avoids a division by zero, and lets a single point pass
        // through as a segment.
        if (p[i] == 0.0)
        {
            if (q[i] < 0.0)
            {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
        {
            t0 = std::max(t0, t);
        }
        else
        {
            t1 = std::min(t1, t);
        }
    }
    return t0 <= t1;
}

/// Cells of sample points along the segment, leaving out samples within 2 um of a cell border.
std::set<std::pair<coord_t, coord_t>> sampledCells(Point a, Point b, coord_t cell_size)
{
    std::set<std::pair<coord_t, coord_t>> cells;
    // The longest segment of the random test is about 2828 um, so neighbouring samples are at most
    // about 0.71 um apart.
    const int samples = 4000;
    for (int i = 0; i <= samples; ++i)
    {
        const double t = static_cast<double>(i) / samples;
        const double x = a.X + t * (b.X - a.X);
        const double y = a.Y + t * (b.Y - a.Y);
        // Distance to the nearest multiple of the cell size: x = 199 with size 100 is 1 away from
        // 200 and is left out. Multiples include 0, where no border lies; that only drops some
        // samples and never adds a wrong cell.
        const double near_x = std::fabs(x - std::round(x / cell_size) * cell_size);
        const double near_y = std::fabs(y - std::round(y / cell_size) * cell_size);
        if (near_x < 2.0 || near_y < 2.0)
        {
            continue;
        }
        // Truncation is needed to agree with the grid: rounding down would put x = -50 into cell
        // -1 instead of 0.
        cells.emplace(static_cast<coord_t>(std::trunc(x / cell_size)), static_cast<coord_t>(std::trunc(y / cell_size)));
    }
    return cells;
}

} // namespace

TEST(SparseGridTest, CellsTruncateTowardZero)
{
    SparsePointGridInclusive<int> grid(10);
    // With a cell size of 10, the values 0, 1 and 2 share cell 0, while -10 falls into cell -1 and
    // 10 into cell 1.
    const coord_t xs[] = {-9, 0, 9, -10, 10};
    for (int i = 0; i < 5; ++i)
    {
        grid.insert(Point(xs[i], 0), i);
    }
    std::vector<int> in_zero;
    grid.processFromCell(Point(0, 0),
                         [&in_zero](const auto& elem)
                         {
                             in_zero.push_back(elem.value);
                             return true;
                         });
    EXPECT_EQ(in_zero, (std::vector<int>{2, 1, 0})); // newest first
    EXPECT_EQ(grid.getNearbyVals(Point(-15, 0), 0), std::vector<int>{3});
    EXPECT_EQ(grid.getNearbyVals(Point(15, 0), 0), std::vector<int>{4});
    EXPECT_TRUE(grid.getNearbyVals(Point(25, 0), 0).empty());
}

TEST(SparseGridTest, NearbyVisitsRowsThenColumnsWithoutDistanceTest)
{
    SparsePointGridInclusive<int> grid(100);
    int value = 0;
    // The points lie in the middle of cells 1 to 3, and y is the outer loop, so a value is 3 * row
    // + column. The expected order 0 to 8 thus shows that rows come first.
    for (coord_t y = 150; y <= 350; y += 100)
    {
        for (coord_t x = 150; x <= 350; x += 100)
        {
            grid.insert(Point(x, y), value++);
        }
    }
    // Radius 100 around (250, 250) covers cells 1..3 on both axes: all nine, row by row.
    EXPECT_EQ(grid.getNearbyVals(Point(250, 250), 100), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Radius 0 visits only the query point's cell...
    EXPECT_EQ(grid.getNearbyVals(Point(299, 299), 0), std::vector<int>{4});
    // ...and a window one cell wide hands over an element 69 um away for a radius of 1 um.
    EXPECT_EQ(grid.getNearbyVals(Point(201, 201), 1).size(), 1U);

    int handed_over = 0;
    // A callback that returns false ends the whole visit, not just the current cell, and
    // processNearby reports it by returning false.
    const bool completed = grid.processNearby(Point(250, 250), 100,
                                              [&handed_over](const auto&)
                                              {
                                                  ++handed_over;
                                                  return false;
                                              });
    EXPECT_FALSE(completed);
    EXPECT_EQ(handed_over, 1);
    // In an empty grid the callback is never called, so the visit counts as completed although the
    // callback would refuse.
    EXPECT_TRUE(SparsePointGridInclusive<int>(5).processNearby(Point(0, 0), 100, [](const auto&) { return false; }));
}

TEST(SparseGridTest, LineWalkEdgeCases)
{
    const SparseGrid<int> grid(10);
    struct Case
    {
        Point from, to;
        Cells cells;
    };
    // A walk goes from the smaller to the larger x whichever end is given first, as the second and
    // third case show. Vertical segments keep the direction from first to second point.
    const Case cases[] = {
        {Point(25, 25), Point(25, 25), {Point(2, 2)}},
        {Point(-25, 35), Point(25, 35), {Point(-2, 3), Point(-1, 3), Point(0, 3), Point(1, 3), Point(2, 3)}},
        {Point(25, 35), Point(-25, 35), {Point(-2, 3), Point(-1, 3), Point(0, 3), Point(1, 3), Point(2, 3)}},
        {Point(5, 15), Point(5, 45), {Point(0, 1), Point(0, 2), Point(0, 3), Point(0, 4)}},
        {Point(5, 45), Point(5, 15), {Point(0, 4), Point(0, 3), Point(0, 2), Point(0, 1)}},
        // Across y = 0 from row -1 to row 1 through the double-height row 0.
        {Point(15, -15), Point(16, 15), {Point(1, -1), Point(1, 0), Point(1, 1)}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(walkedCells(grid, c.from, c.to), c.cells) << c.from << c.to;
    }
    int calls = 0;
    // The line would cross cells 0 to 10, but the first refusal must end the walk and become the
    // return value.
    EXPECT_FALSE(grid.processLineCells(std::make_pair(Point(0, 0), Point(100, 0)),
                                       [&calls](const Point&)
                                       {
                                           ++calls;
                                           return false;
                                       }));
    EXPECT_EQ(calls, 1);
}

TEST(SparseGridTest, LineWalkMatchesSamplingOnRandomSegments)
{
    const coord_t cell_size = 100;
    const SparseGrid<int> grid(cell_size);
    // The seed makes runs repeatable with one standard library. Another library may turn the same
    // generator output into other coordinates, so the messages print the segment.
    std::mt19937 random(5);
    std::uniform_int_distribution<coord_t> coordinate(-1000, 1000);
    for (int round = 0; round < 500; ++round)
    {
        const Point a(coordinate(random), coordinate(random));
        const Point b(coordinate(random), coordinate(random));
        const Cells cells = walkedCells(grid, a, b);
        ASSERT_FALSE(cells.empty());
        // The end with the smaller x is where the walk starts. With equal x the walk keeps the
        // given direction, so a stays the start.
        const Point low = a.X <= b.X ? a : b;
        const Point high = a.X <= b.X ? b : a;
        EXPECT_EQ(cells.front(), Point(low.X / cell_size, low.Y / cell_size)) << a << b;
        EXPECT_EQ(cells.back(), Point(high.X / cell_size, high.Y / cell_size)) << a << b;

        std::set<std::pair<coord_t, coord_t>> visited;
        for (const Point& cell : cells)
        {
            EXPECT_TRUE(visited.emplace(cell.X, cell.Y).second) << "cell visited twice " << cell << a << b;
            // The margin of 2 um allows for rounding where the segment passes close to a border or
            // a corner.
            EXPECT_TRUE(segmentNearCell(a, b, cell, cell_size, 2.0)) << "cell off the segment " << cell << a << b;
        }
        for (const auto& sampled : sampledCells(a, b, cell_size))
        {
            EXPECT_TRUE(visited.count(sampled)) << "missed cell " << sampled.first << "," << sampled.second << a << b;
        }
        // Swapping the ends changes nothing unless x is equal; a vertical walk would come out
        // reversed.
        if (a.X != b.X)
        {
            EXPECT_EQ(walkedCells(grid, b, a), cells) << a << b;
        }
    }
}

TEST(SparseGridTest, LineGridEntersASegmentIntoEveryCellItCrosses)
{
    Polygons polygons;
    polygons.addLine(Point(5, 5), Point(35, 5)); // four cells of 10 um, then the closing segment back
    polygons.addLine(Point(500, 500), Point(500, 500));
    SparseLineGrid<PolygonsPointIndex, PolygonsPointIndexSegmentLocator> grid(10, 4);
    // Index (0, 0) names the segment that starts at the first point of the first polygon. Index
    // (1, 1) starts at the last point of the second one and so closes it.
    grid.insert(PolygonsPointIndex(&polygons, 0, 0));
    grid.insert(PolygonsPointIndex(&polygons, 1, 1));

    for (coord_t x = 5; x <= 35; x += 10)
    {
        EXPECT_EQ(grid.getNearby(Point(x, 5), 0).size(), 1U) << x;
    }
    EXPECT_TRUE(grid.getNearby(Point(45, 5), 0).empty());
    EXPECT_EQ(grid.getNearby(Point(500, 500), 0).size(), 1U); // a zero-length closing segment: one cell
    // A wide query lists the element once per visited cell it was entered into.
    EXPECT_EQ(grid.getNearby(Point(20, 5), 20).size(), 4U);

    std::vector<PolygonsPointIndex> crossed;
    // The vertical line meets the segment's cells only in cell (2, 0), so the element is reported
    // once.
    grid.processLine(std::make_pair(Point(25, -20), Point(25, 20)),
                     [&crossed](const PolygonsPointIndex& elem)
                     {
                         crossed.push_back(elem);
                         return true;
                     });
    EXPECT_EQ(crossed, std::vector<PolygonsPointIndex>{PolygonsPointIndex(&polygons, 0, 0)});
}

TEST(SparseGridDeathTest, CellSizeMustBePositive)
{
    // The text must match the printed condition, so the test depends on the assertion being
    // active. The negative size checks that the comparison with an unsigned zero still refuses it.
    EXPECT_DEATH(SparseGrid<int>(0), "cell_size > 0U");
    EXPECT_DEATH(SparseGrid<int>(-5), "cell_size > 0U");
}

} // namespace lamira
