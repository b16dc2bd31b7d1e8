#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "pathOrderOptimizer.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

namespace
{

/// The seam vertex that the optimiser chooses for a single polygon.
int seamOf(const ClipperLib::Path& path, Point start, const ZSeamConfig& config)
{
    Polygons polygons;
    polygons.paths.push_back(path);
    PathOrderOptimizer optimizer(start, config);
    optimizer.addPolygons(polygons);
    optimizer.optimize();
    return optimizer.poly_start[0];
}

// Counter-clockwise: vertex 1 is a straight continuation, vertices 0 and 2 are outer 90 degree corners.
const ClipperLib::Path square_with_edge_midpoint{Point(0, 0), Point(500, 0), Point(1000, 0), Point(1000, 1000),
                                                 Point(0, 1000)};
// Counter-clockwise L shape: vertex 3 (1000, 1000) is the one inner (reflex) corner.
const ClipperLib::Path l_shape{Point(0, 0),       Point(2000, 0),    Point(2000, 1000),
                               Point(1000, 1000), Point(1000, 2000), Point(0, 2000)};
// Counter-clockwise L shape with flat stretches: outer corners 0, 2, 3, 6, 7; flat (straight) vertices
// 1, 4, 8; the inner (reflex) corner 5. Start points next to a flat vertex tell the preferences apart.
const ClipperLib::Path l_shape_with_flats{Point(0, 0),       Point(1000, 0),    Point(2000, 0),
                                          Point(2000, 1000), Point(1500, 1000), Point(1000, 1000),
                                          Point(1000, 2000), Point(0, 2000),    Point(0, 1000)};
// Nearest: flat 4, then the inner corner 5, then the outer corner 3.
const Point near_the_notch(1400, 1010);
// Nearest: flat 1, then the outer corners 0 and 2 (equally near), then the inner corner 5.
const Point below_the_bottom(1000, -10);

// Counter-clockwise thin triangle: vertex 0 is the sharpest outer corner (about 11 degrees).
const ClipperLib::Path thin_triangle{Point(0, 0), Point(10000, 0), Point(10000, 2000)};

} // namespace

TEST(PathOrderOptimizerTest, SeamByTypeAndCornerPreference)
{
    struct Case
    {
        const char* name;
        const ClipperLib::Path& path;
        Point start;
        ZSeamConfig config;
        int expected_seam;
    };
    const Case cases[] = {
        {"shortest: the nearest vertex", square_with_edge_midpoint, Point(500, -10), ZSeamConfig(), 1},
        {"shortest: of equally near vertices the first", squarePath(0, 0, 1000, 1000), Point(500, -10), ZSeamConfig(),
         0},
        {"shortest, outer: a corner beats a nearer straight vertex", square_with_edge_midpoint, Point(500, -10),
         ZSeamConfig(EZSeamType::Shortest, Point(0, 0), EZSeamCornerPrefType::Outer), 0},
        {"shortest, inner: the reflex corner beats a nearer convex one", l_shape, Point(-10, -10),
         ZSeamConfig(EZSeamType::Shortest, Point(0, 0), EZSeamCornerPrefType::Inner), 3},
        {"sharpest, outer: the sharpest corner however far", thin_triangle, Point(10000, -100),
         ZSeamConfig(EZSeamType::SharpestCorner, Point(0, 0), EZSeamCornerPrefType::Outer), 0},
        {"sharpest, any: the strongest departure from straight", thin_triangle, Point(10000, 2100),
         ZSeamConfig(EZSeamType::SharpestCorner, Point(0, 0), EZSeamCornerPrefType::Any), 0},
        {"sharpest, inner: the reflex corner however far", l_shape, Point(-10, -10),
         ZSeamConfig(EZSeamType::SharpestCorner, Point(0, 0), EZSeamCornerPrefType::Inner), 3},
        {"sharpest, no preference: the nearest vertex", thin_triangle, Point(10000, -100),
         ZSeamConfig(EZSeamType::SharpestCorner, Point(0, 0), EZSeamCornerPrefType::None), 1},
        {"back: the vertex nearest the user position", squarePath(0, 0, 1000, 1000), Point(0, 0),
         ZSeamConfig(EZSeamType::UserSpecified, Point(2000, 2000), EZSeamCornerPrefType::None), 2},
        // Every corner preference on one outline with inner and outer corners and flat stretches.
        {"flats, shortest, none: the nearest vertex is flat", l_shape_with_flats, near_the_notch,
         ZSeamConfig(EZSeamType::Shortest, Point(0, 0), EZSeamCornerPrefType::None), 4},
        {"flats, shortest, inner: the inner corner beats the nearer flat vertex", l_shape_with_flats, near_the_notch,
         ZSeamConfig(EZSeamType::Shortest, Point(0, 0), EZSeamCornerPrefType::Inner), 5},
        {"flats, shortest, outer: the nearest outer corner, not the nearer inner one", l_shape_with_flats,
         near_the_notch, ZSeamConfig(EZSeamType::Shortest, Point(0, 0), EZSeamCornerPrefType::Outer), 3},
        {"flats, shortest, any: the nearest corner, here the inner one", l_shape_with_flats, near_the_notch,
         ZSeamConfig(EZSeamType::Shortest, Point(0, 0), EZSeamCornerPrefType::Any), 5},
        {"flats, shortest, none, from below: the flat vertex", l_shape_with_flats, below_the_bottom,
         ZSeamConfig(EZSeamType::Shortest, Point(0, 0), EZSeamCornerPrefType::None), 1},
        {"flats, shortest, inner, from below: the far inner corner", l_shape_with_flats, below_the_bottom,
         ZSeamConfig(EZSeamType::Shortest, Point(0, 0), EZSeamCornerPrefType::Inner), 5},
        {"flats, shortest, outer, from below: the first of two equally near outer corners", l_shape_with_flats,
         below_the_bottom, ZSeamConfig(EZSeamType::Shortest, Point(0, 0), EZSeamCornerPrefType::Outer), 0},
        {"flats, shortest, any, from below: the nearest corner, here an outer one", l_shape_with_flats,
         below_the_bottom, ZSeamConfig(EZSeamType::Shortest, Point(0, 0), EZSeamCornerPrefType::Any), 0},
        {"flats, sharpest, inner: the inner corner wherever the start is", l_shape_with_flats, below_the_bottom,
         ZSeamConfig(EZSeamType::SharpestCorner, Point(0, 0), EZSeamCornerPrefType::Inner), 5},
        {"flats, sharpest, outer: the first of the equal outer corners wherever the start is", l_shape_with_flats,
         near_the_notch, ZSeamConfig(EZSeamType::SharpestCorner, Point(0, 0), EZSeamCornerPrefType::Outer), 0},
        {"flats, sharpest, none: the nearest vertex", l_shape_with_flats, near_the_notch,
         ZSeamConfig(EZSeamType::SharpestCorner, Point(0, 0), EZSeamCornerPrefType::None), 4},
    };
    for (const Case& test_case : cases)
    {
        EXPECT_EQ(seamOf(test_case.path, test_case.start, test_case.config), test_case.expected_seam) << test_case.name;
    }
}

TEST(PathOrderOptimizerTest, GreedyOrderFromTheStartWithTiesToTheFirstAdded)
{
    // Three squares in a row, added out of order; a fourth at the same distance as the second.
    Polygons polygons;
    polygons.paths.push_back(squarePath(20000, 0, 21000, 1000)); // 0: third
    polygons.paths.push_back(squarePath(0, 0, 1000, 1000));      // 1: first
    polygons.paths.push_back(squarePath(10000, 0, 11000, 1000)); // 2: second
    PathOrderOptimizer optimizer(Point(-100, 0));
    optimizer.addPolygons(polygons);
    optimizer.optimize();
    EXPECT_EQ(optimizer.poly_order, (std::vector<int>{1, 2, 0}));
    // Each seam is the vertex nearest the start point, chosen before ordering.
    EXPECT_EQ(optimizer.poly_start, (std::vector<int>{0, 0, 0}));

    // Two squares mirrored about the start point: the one added first wins.
    Polygons mirrored;
    mirrored.paths.push_back(squarePath(1000, -500, 2000, 500));
    mirrored.paths.push_back(squarePath(-2000, -500, -1000, 500));
    PathOrderOptimizer tie(Point(0, 0));
    tie.addPolygons(mirrored);
    tie.optimize();
    EXPECT_EQ(tie.poly_order, (std::vector<int>{0, 1}));
}

TEST(PathOrderOptimizerTest, UserPositionStartsTheOrder)
{
    Polygons polygons;
    polygons.paths.push_back(squarePath(0, 0, 1000, 1000));
    polygons.paths.push_back(squarePath(10000, 10000, 11000, 11000));
    PathOrderOptimizer optimizer(Point(0, 0), ZSeamConfig(EZSeamType::UserSpecified, Point(12000, 12000)));
    optimizer.addPolygons(polygons);
    optimizer.optimize();
    EXPECT_EQ(optimizer.poly_order, (std::vector<int>{1, 0}));
    EXPECT_EQ(optimizer.poly_start, (std::vector<int>{2, 2}));
}

TEST(PathOrderOptimizerTest, EmptyPolygonsGetNoSeamAndAreNotOrdered)
{
    Polygons polygons;
    polygons.paths.push_back(squarePath(0, 0, 1000, 1000));
    polygons.paths.emplace_back();
    for (const EZSeamType type : {EZSeamType::Random, EZSeamType::Shortest, EZSeamType::SharpestCorner})
    {
        PathOrderOptimizer optimizer(Point(0, 0), ZSeamConfig(type, Point(0, 0), EZSeamCornerPrefType::Any));
        optimizer.addPolygons(polygons);
        optimizer.optimize();
        EXPECT_EQ(optimizer.poly_start[1], -1);
        EXPECT_EQ(optimizer.poly_order, (std::vector<int>{0}));
        EXPECT_GE(optimizer.poly_start[0], 0);
        EXPECT_LT(optimizer.poly_start[0], 4);
    }
}

TEST(PathOrderOptimizerTest, FarStartPointDoesNotOverflowTheSeamDistance)
{
    // The squared distance from (-2^31, -2^31) to (1000, 1000) exceeds the 64-bit range; to
    // (-1000, -1000) it does not. The nearest vertex must still win.
    const Point far_start(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(seamOf(squarePath(-1000, -1000, 1000, 1000), far_start, ZSeamConfig()), 0);
    EXPECT_EQ(seamOf(squarePath(-1000, -1000, 1000, 1000), far_start,
                     ZSeamConfig(EZSeamType::Shortest, Point(0, 0), EZSeamCornerPrefType::Inner)),
              0);
}

TEST(PathOrderOptimizerDeathTest, TwoPointPolygonsAreRefused)
{
    Polygons polygons;
    polygons.addLine(Point(0, 0), Point(1000, 0));
    PathOrderOptimizer optimizer(Point(0, 0));
    optimizer.addPolygons(polygons);
    EXPECT_DEATH(optimizer.optimize(), "poly.size\\(\\) != 2");
}

} // namespace lamira

namespace lamira
{

// Many polygons are ordered through a grid of their seams: the order must be the one of a scan over
// all of them (nearest seam by the single-precision square, the first added among equals). A lattice
// makes many exact ties, scattered squares far and near jumps, and a start far outside all of them.
TEST(PathOrderOptimizerTest, ManyPolygonsAreOrderedAsAScanOverAllOfThemOrdersThem)
{
    std::mt19937 random(46);
    std::uniform_int_distribution<coord_t> place(-300000, 300000);
    Polygons lattice;
    Polygons scattered;
    for (coord_t i = 0; i < 30; ++i)
    {
        for (coord_t j = 0; j < 30; ++j)
        {
            lattice.paths.push_back(squarePath(i * 2000, j * 2000, i * 2000 + 500, j * 2000 + 500));
        }
    }
    for (int n = 0; n < 1500; ++n)
    {
        const coord_t x = place(random) / (n % 3 == 0 ? 1000 : 1);
        const coord_t y = place(random) / (n % 3 == 0 ? 1000 : 1);
        scattered.paths.push_back(squarePath(x, y, x + 300, y + 300));
    }
    scattered.paths.emplace_back(); // an empty polygon is never ordered
    for (const Polygons* polygons : {&lattice, &scattered})
    {
        for (const Point start : {Point(-1000, -1000), Point(31000, 29000), Point(-50000000, 70000000)})
        {
            PathOrderOptimizer optimizer(start);
            optimizer.addPolygons(*polygons);
            optimizer.optimize();

            // The reference: every pass looks at every polygon left.
            std::vector<bool> picked(polygons->size(), false);
            std::vector<int> expected;
            Point previous = start;
            for (size_t pass = 0; pass < polygons->size(); ++pass)
            {
                int best = -1;
                float best_rank = 0;
                for (size_t idx = 0; idx < polygons->size(); ++idx)
                {
                    if (picked[idx] || (*polygons)[idx].empty())
                    {
                        continue;
                    }
                    const Point offset = (*polygons)[idx][optimizer.poly_start[idx]] - previous;
                    const float rank = static_cast<float>(offset.X) * static_cast<float>(offset.X) +
                                       static_cast<float>(offset.Y) * static_cast<float>(offset.Y);
                    if (best < 0 || rank < best_rank)
                    {
                        best = static_cast<int>(idx);
                        best_rank = rank;
                    }
                }
                if (best >= 0)
                {
                    picked[best] = true;
                    expected.push_back(best);
                    previous = (*polygons)[best][optimizer.poly_start[best]];
                }
            }
            EXPECT_EQ(optimizer.poly_order, expected) << polygons->size() << " polygons from " << start;
        }
    }
}

} // namespace lamira
