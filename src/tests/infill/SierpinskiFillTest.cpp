// The Sierpinski curve of the cross patterns: its tree, how its length follows the density, and the
// cross polygons drawn from it.
#include "infill/SierpinskiFill.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "infill/ImageBasedDensityProvider.h"
#include "infill/UniformDensityProvider.h"
#include "tests/DensityImages.h"

namespace lamira
{

namespace
{

using Triangle = SierpinskiFill::SierpinskiTriangle;

/// The square from (0, 0) of the given side in mm.
AABB squareMm(double side)
{
    const coord_t um = static_cast<coord_t>(side * 1000);
    return AABB(Point(0, 0), Point(um, um));
}

/// The closed polygon's length in mm.
double lengthMm(const Polygon& polygon)
{
    double total = 0;
    Point previous = polygon.back();
    for (const Point& point : polygon)
    {
        total += std::hypot(static_cast<double>(point.X - previous.X), static_cast<double>(point.Y - previous.Y));
        previous = point;
    }
    return total / 1000.0;
}

/// Calls visit for every triangle of the tree below (and with) triangle.
void forEachTriangle(const Triangle& triangle, const std::function<void(const Triangle&)>& visit)
{
    visit(triangle);
    for (const Triangle& child : triangle.children)
    {
        forEachTriangle(child, visit);
    }
}

} // namespace

// Every inner triangle asks for what its children ask for and counts their realized lengths.
TEST(SierpinskiFillTest, TreeSumsItsChildren)
{
    const UniformDensityProvider density(0.1f);
    const SierpinskiFill fill(density, squareMm(32), 8, 400, true);
    int inner_count = 0;
    forEachTriangle(fill.getRoot(),
                    [&](const Triangle& triangle)
                    {
                        if (triangle.children.empty())
                        {
                            EXPECT_EQ(triangle.depth, 8);
                            return;
                        }
                        ++inner_count;
                        const Triangle& first = triangle.children[0];
                        const Triangle& second = triangle.children[1];
                        EXPECT_EQ(first.depth, triangle.depth + 1);
                        EXPECT_FLOAT_EQ(triangle.requested_length, first.requested_length + second.requested_length);
                        EXPECT_FLOAT_EQ(triangle.children_realized_length,
                                        first.realized_length + second.realized_length);
                    });
    EXPECT_EQ(inner_count, (1 << 8) - 1);
    // 32 mm x 32 mm at 10 % with 0.4 mm lines asks for 256 mm of line.
    EXPECT_NEAR(fill.getRoot().requested_length, 256.0, 0.01);
}

// With a uniform density the curve is balanced after the lower bound (nothing is logged) and as long as
// the density asks for.
TEST(SierpinskiFillTest, CurveLengthFollowsAUniformDensity)
{
    struct Case
    {
        float density;
        double side; // mm
        int depth_limit;
    };
    const Case cases[] = {{0.1f, 32, 8}, {0.2f, 45.25, 12}, {0.05f, 100, 12}, {0.13f, 60, 12}};
    for (const Case& c : cases)
    {
        const UniformDensityProvider density(c.density);
        testing::internal::CaptureStderr();
        const SierpinskiFill fill(density, squareMm(c.side), c.depth_limit, 400, true);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.density;
        const double requested = c.density * c.side * c.side / 0.4;
        EXPECT_NEAR(lengthMm(fill.generateCross()), requested, requested * 0.05) << c.density << " " << c.side;
    }
}

// The square is subdivided once its two halves' length is paid for (after dithering: half of it).
TEST(SierpinskiFillTest, ShallowestCurveNeedsItsLength)
{
    struct Case
    {
        float density; // of a 10 mm square with 0.4 mm lines: 250 mm of line for density 1
        size_t triangles;
    };
    const Case cases[] = {{0.01f, 1}, {0.03f, 2}, {0.05f, 2}};
    for (const Case& c : cases)
    {
        const UniformDensityProvider density(c.density);
        const SierpinskiFill fill(density, squareMm(10), 1, 400, true);
        EXPECT_EQ(fill.getSequence().size(), c.triangles) << c.density;
        if (c.triangles == 1)
        {
            // The root alone has no corners: no cross infill at all.
            EXPECT_TRUE(fill.generateCross().empty());
            EXPECT_TRUE(fill.generateCross(1000, 200, 1000).empty());
        }
    }
}

// A picture black on its left half puts the curve there.
TEST(SierpinskiFillTest, DarkImageAreasGetMoreCurve)
{
    const test::TemporaryDirectory directory;
    const ImageBasedDensityProvider density(test::writeSplitPng(directory, "half.png"), squareMm(40));
    const SierpinskiFill fill(density, squareMm(40), 10, 400, true);
    size_t left = 0;
    size_t right = 0;
    for (const Triangle* triangle : fill.getSequence())
    {
        const coord_t centre_x = (triangle->start_corner.X + triangle->end_corner.X + triangle->right_corner.X) / 3;
        ++(centre_x < 20000 ? left : right);
    }
    EXPECT_GT(left, 10 * right);
    EXPECT_GT(right, 0u) << "the curve is closed through both halves";
}

// The cross polygon has one point per triangle, the cross 3D polygon one more; the cross 3D points
// slide along the entry edges with the height, held edge_margin off the ends.
TEST(SierpinskiFillTest, CrossPolygonsCrossEveryEdge)
{
    const UniformDensityProvider density(1.0f);
    const SierpinskiFill fill(density, squareMm(20), 6, 400, true);
    const size_t triangles = fill.getSequence().size();
    ASSERT_GT(triangles, 60u);
    EXPECT_EQ(fill.generateCross().size(), triangles);
    constexpr coord_t margin = 200;
    // At a multiple of a triangle's period the point lies at an end of its entry edge: the left end at
    // even multiples, the right end at odd ones.
    for (const coord_t layer_z : {0, 16384, 32768, 49152, 65536})
    {
        const Polygon cross = fill.generateCross(layer_z, margin, 0);
        ASSERT_EQ(cross.size(), triangles + 1);
        size_t point_idx = 0;
        for (const Triangle* triangle : fill.getSequence())
        {
            const coord_t period = 8 << (14 - triangle->depth / 2);
            const Triangle::Edge edge = triangle->getFromEdge();
            const coord_t phase = layer_z % (2 * period);
            if (phase == 0 || phase == period)
            {
                const Point end = phase == period ? edge.right_point : edge.left_point;
                EXPECT_NEAR(static_cast<double>(length(cross[point_idx] - end)), margin, 2) << layer_z;
            }
            ++point_idx;
        }
    }
    const coord_t period = 8 << (14 - 6 / 2);
    // Every period divides 2 * 131072 um: the polygon repeats.
    EXPECT_EQ(fill.generateCross(1234, margin, 0).poly, fill.generateCross(1234 + 2 * 131072, margin, 0).poly);
    EXPECT_NE(fill.generateCross(1234, margin, 0).poly, fill.generateCross(1234 + period / 2, margin, 0).poly);
    EXPECT_EQ(fill.generateCross(1234, margin, 10).poly, fill.generateCross(1234, margin, 0).poly)
        << "pockets of 10 um or less are not cut";
}

// Right-angle corners are cut up to pocket_width / sqrt 2 along both segments, at most a third of each.
TEST(SierpinskiFillTest, PocketsCutRightAngleCorners)
{
    Polygon square;
    for (const Point& p : {Point(0, 0), Point(3000, 0), Point(3000, 3000), Point(0, 3000)})
    {
        square.add(p);
    }
    const Polygon cut = SierpinskiFill::cutCorners(square, 200, 1000);
    ASSERT_EQ(cut.size(), 8u);
    EXPECT_EQ(cut[0], Point(0, 707));
    EXPECT_EQ(cut[1], Point(707, 0));
    EXPECT_EQ(cut[2], Point(2293, 0));
    EXPECT_EQ(cut[3], Point(3000, 707));
    EXPECT_EQ(SierpinskiFill::cutCorners(square, 200, 9000)[1], Point(1000, 0)) << "a third of the segment";

    Polygon slanted; // no right angle anywhere
    for (const Point& p : {Point(0, 0), Point(3000, 0), Point(1500, 1000)})
    {
        slanted.add(p);
    }
    EXPECT_EQ(SierpinskiFill::cutCorners(slanted, 200, 1000).poly, slanted.poly);
}

} // namespace lamira
