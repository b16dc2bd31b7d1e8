/*
 * The union of a layer's branch circles, square by square: for layers of many circles on either side
 * of the axes (a plate whose origin is its centre), along a strip whose squares meet only in the last
 * step, and far apart, it ends and covers what one union of every circle covers.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "TreeSupportCircleBatches.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

namespace
{

/// A decagon of radius (um) around centre, as tree support draws a branch.
Polygon decagon(const Point& centre, coord_t radius)
{
    Polygon circle;
    for (int corner = 0; corner < 10; corner++)
    {
        const double angle = 2 * M_PI * corner / 10;
        circle.add(centre + Point(static_cast<coord_t>(std::cos(angle) * static_cast<double>(radius)),
                                  static_cast<coord_t>(std::sin(angle) * static_cast<double>(radius))));
    }
    return circle;
}

/// A grid of circle centres: columns x rows, pitch apart, the first at first.
struct CircleGrid
{
    std::string name;
    Point first;
    int columns;
    int rows;
    coord_t pitch;
    coord_t radius;
    Polygons extra; //!< already in the layer, united with the circles
};

} // namespace

TEST(TreeSupportCircleBatchesTest, BatchedUnionCoversWhatOneUnionCovers)
{
    constexpr coord_t side = CircleBatches::cell_side;
    const std::vector<CircleGrid> grids = {
        // A model in the middle of a plate whose origin is its centre: squares on all four sides of the
        // origin, which halving the square indices alone never brings together.
        {"across both axes", Point(-15000, -12000), 30, 25, 1000, 1100, {}},
        {"across X = 0 only", Point(-32000, 41000), 128, 4, 500, 600, {}},
        {"left of and below the origin", Point(-61000, -47000), 25, 25, 1000, 1100, rectangle(-5000, -5000, 0, 0)},
        // 16 squares in a row, within one row of squares: 8, 4, then 2 squares, united in the last step.
        {"long strip ending in two squares", Point(side / 32, side / 4), 256, 2, side / 16, side / 16, {}},
        // Circles apart from each other: every one of them stays a polygon of its own.
        {"apart across both axes", Point(-37500, -37500), 26, 26, 3000, 1000, {}},
    };
    for (const CircleGrid& grid : grids)
    {
        CircleBatches batches;
        Polygons all = grid.extra;
        for (int column = 0; column < grid.columns; column++)
        {
            for (int row = 0; row < grid.rows; row++)
            {
                const Point centre = grid.first + Point(column * grid.pitch, row * grid.pitch);
                const Polygon circle = decagon(centre, grid.radius);
                batches.add(centre, circle);
                all.add(circle);
            }
        }
        ASSERT_GE(static_cast<size_t>(grid.columns * grid.rows), CircleBatches::batched_from) << grid.name;

        const Polygons united = batches.united(grid.extra);
        const Polygons reference = all.unionPolygons();
        EXPECT_EQ(united.size(), reference.size()) << grid.name;
        EXPECT_NEAR(united.area(), reference.area(), reference.area() * 1e-5) << grid.name;
        // Crossing points are rounded in other steps: the two differ by slivers along the outline only.
        const double differing = united.difference(reference).area() + reference.difference(united).area();
        EXPECT_LT(differing, reference.area() * 1e-5) << grid.name;
    }
}

} // namespace lamira
