#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "tests/utils/polygonFixtures.h"
#include "utils/polygon.h"

namespace lamira
{

namespace
{

using Path = ClipperLib::Path;

Path smooth2Of(const Path& input, int remove_length)
{
    Polygons result;
    ConstPolygonRef(input).smooth2(remove_length, result.newPoly());
    return result.paths[0];
}

Path smoothOf(const Path& input, int remove_length)
{
    Polygons result;
    ConstPolygonRef(input).smooth(remove_length, result.newPoly());
    return result.paths[0];
}

Path smoothOutwardOf(const Path& input, double min_angle, int shortcut_length)
{
    Polygons result;
    ConstPolygonRef(input).smooth_outward(AngleDegrees(min_angle), shortcut_length, result.newPoly());
    return result.paths[0];
}

Polygons polygonsOf(std::initializer_list<Path> paths)
{
    Polygons result;
    for (const Path& path : paths)
    {
        result.paths.push_back(path);
    }
    return result;
}

/// A 10 mm square whose top edge (run from right to left) has a notch down to `tip` between the two
/// points `right` and `left` on the edge.
Path notchedSquare(const Point& right, const Point& tip, const Point& left)
{
    return {Point(0, 0), Point(10000, 0), Point(10000, 10000), right, tip, left, Point(0, 10000)};
}

/// A star-like outline around (0, 0): radius picked per vertex from [inner, outer], in angle order.
Path randomStar(std::mt19937& random, int vertices, coord_t inner, coord_t outer)
{
    std::uniform_int_distribution<coord_t> radius(inner, outer);
    Path star;
    for (int vertex = 0; vertex < vertices; vertex++)
    {
        const double angle = 2 * M_PI * vertex / vertices;
        const coord_t r = radius(random);
        star.emplace_back(static_cast<coord_t>(r * std::cos(angle)), static_cast<coord_t>(r * std::sin(angle)));
    }
    return star;
}

/// For output points that form a subsequence of the input, the input indices they come from.
std::vector<size_t> keptIndices(const Path& input, const Path& output)
{
    std::vector<size_t> kept;
    size_t out_idx = 0;
    for (size_t in_idx = 0; in_idx < input.size() && out_idx < output.size(); in_idx++)
    {
        if (input[in_idx] == output[out_idx])
        {
            kept.push_back(in_idx);
            out_idx++;
        }
    }
    EXPECT_EQ(out_idx, output.size()) << "the output is not a subsequence of the input";
    return kept;
}

} // namespace

TEST(PolygonSmoothTest, Smooth2DropsPointsBetweenShortSegments)
{
    const struct
    {
        const char* name;
        Path input;
        int remove_length;
        Path expected;
    } cases[] = {
        {"empty", {}, 10, {}},
        {"one point", {Point(5, 5)}, 10, {Point(5, 5)}},
        {"square untouched", squarePath(0, 0, 100, 100), 10, squarePath(0, 0, 100, 100)},
        // Removal length 0: only a point equal to both neighbours goes; the point after it is kept.
        {"length 0",
         {Point(0, 0), Point(100, 0), Point(100, 0), Point(100, 0), Point(100, 100)},
         0,
         {Point(0, 0), Point(100, 0), Point(100, 0), Point(100, 100)}},
        // A 5 um bump on a long edge: its tip lies within 10 um of both neighbours.
        {"bump",
         {Point(0, 0), Point(1000, 0), Point(1005, 5), Point(1010, 0), Point(2000, 0), Point(2000, 1000),
          Point(0, 1000)},
         10,
         {Point(0, 0), Point(1000, 0), Point(1010, 0), Point(2000, 0), Point(2000, 1000), Point(0, 1000)}},
        // The last point lies within the length of its predecessor and of the first point.
        {"last point",
         {Point(0, 0), Point(1000, 0), Point(1000, 1000), Point(0, 1000), Point(0, 20), Point(0, 10)},
         15,
         {Point(0, 0), Point(1000, 0), Point(1000, 1000), Point(0, 1000), Point(0, 20)}},
        // A diagonal step of (8, 8) is longer than 10 even though both coordinates are below it.
        {"diagonal",
         {Point(0, 0), Point(1000, 0), Point(1008, 8), Point(1016, 0), Point(2000, 0), Point(2000, 1000)},
         10,
         {Point(0, 0), Point(1000, 0), Point(1008, 8), Point(1016, 0), Point(2000, 0), Point(2000, 1000)}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(smooth2Of(c.input, c.remove_length), c.expected) << c.name;
    }
}

TEST(PolygonSmoothTest, PolygonsSmooth2CopiesHolesAndSmallPolygons)
{
    const Path bumpy = {Point(0, 0),    Point(1000, 0),    Point(1005, 5), Point(1010, 0),
                        Point(2000, 0), Point(2000, 1000), Point(0, 1000)};
    Path bumpy_hole(bumpy.rbegin(), bumpy.rend());
    const Path five_points = {Point(0, 0), Point(1000, 0), Point(1005, 5), Point(1010, 0), Point(1000, 1000)};
    const Polygons result = polygonsOf({bumpy, {}, bumpy_hole, five_points}).smooth2(10, 1);
    ASSERT_EQ(result.size(), 3u) << "the empty polygon is dropped";
    EXPECT_EQ(result.paths[0].size(), bumpy.size() - 1);
    EXPECT_EQ(result.paths[1], bumpy_hole) << "a hole has a negative area, below any positive minimum";
    EXPECT_EQ(result.paths[2], five_points);
    // An outline below the area threshold (1000 x 1000 plus the bump) stays as it is.
    EXPECT_EQ(polygonsOf({bumpy}).smooth2(10, 3000000).paths[0], bumpy);
}

TEST(PolygonSmoothTest, SmoothDropsTheFirstPointOfAZigzagStep)
{
    // Along the bottom edge the outline steps down by 10 um at x = 1000: (1000, 0) lies left of the
    // chord from (0, 0) to (1000, -10) and the step is no longer than the removal length.
    const Path stepped = {Point(0, 0),      Point(1000, 0),    Point(1000, -10),
                          Point(2000, -10), Point(2000, 1000), Point(0, 1000)};
    EXPECT_EQ(smoothOf(stepped, 10),
              (Path{Point(0, 0), Point(1000, -10), Point(2000, -10), Point(2000, 1000), Point(0, 1000)}));
    EXPECT_EQ(smoothOf(stepped, 9), stepped) << "a step longer than the removal length stays";
    EXPECT_EQ(smoothOf(squarePath(0, 0, 1000, 1000), 5000), squarePath(0, 0, 1000, 1000))
        << "right angles are not zigzags";
}

TEST(PolygonSmoothTest, SmoothNeverDropsTwoPointsInARowNorTheFirst)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; round++)
    {
        const Path star = randomStar(random, 40, 1000, 1060);
        const Path smoothed = smoothOf(star, 100);
        ASSERT_FALSE(smoothed.empty());
        EXPECT_EQ(smoothed[0], star[0]);
        const std::vector<size_t> kept = keptIndices(star, smoothed);
        for (size_t k = 1; k < kept.size(); k++)
        {
            EXPECT_LE(kept[k] - kept[k - 1], 2u) << "round " << round;
        }
        EXPECT_GE(kept.back(), star.size() - 2) << "round " << round;
    }
}

TEST(PolygonSmoothTest, PolygonsSmoothKeepsTrianglesAndDropsTinyPolygons)
{
    const Path triangle = {Point(0, 0), Point(1000, 0), Point(1000, -10)};
    const Path stepped = {Point(0, 0),      Point(1000, 0),    Point(1000, -10),
                          Point(2000, -10), Point(2000, 1000), Point(0, 1000)};
    const Polygons result = polygonsOf({{Point(1, 1)}, triangle, {Point(0, 0), Point(5, 5)}, stepped}).smooth(10);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result.paths[0], triangle);
    EXPECT_EQ(result.paths[1].size(), stepped.size() - 1);
}

TEST(PolygonSmoothTest, SmoothOutwardLeavesConvexOutlinesAlone)
{
    std::mt19937 random(3);
    for (const Path& convex : {squarePath(0, 0, 1000, 1000), randomStar(random, 64, 5000, 5000)})
    {
        EXPECT_EQ(smoothOutwardOf(convex, 120, 1000), convex);
    }
}

TEST(PolygonSmoothTest, SmoothOutwardRemovesNearDuplicates)
{
    // (9, 1000) lies 9 um before (0, 1000): it goes.
    EXPECT_EQ(
        smoothOutwardOf({Point(0, 0), Point(1000, 0), Point(1000, 1000), Point(9, 1000), Point(0, 1000)}, 60, 100),
        squarePath(0, 0, 1000, 1000));
    // Removing the first point ends the pass: the later pair 9 um apart stays.
    EXPECT_EQ(
        smoothOutwardOf({Point(0, 0), Point(9, 0), Point(1000, 0), Point(1000, 1000), Point(991, 1000), Point(0, 1000)},
                        60, 100),
        (Path{Point(9, 0), Point(1000, 0), Point(1000, 1000), Point(991, 1000), Point(0, 1000)}));
}

TEST(PolygonSmoothTest, SmoothOutwardCutsSharpInwardCorners)
{
    const struct
    {
        const char* name;
        Path input;
        double min_angle;
        int shortcut;
        Path expected;
    } cases[] = {
        // A notch whose 100 um chord is the shortcut length: only its tip goes.
        {"chord of the shortcut length",
         notchedSquare(Point(5050, 10000), Point(5000, 9000), Point(4950, 10000)),
         60,
         100,
         {Point(0, 0), Point(10000, 0), Point(10000, 10000), Point(5050, 10000), Point(4950, 10000), Point(0, 10000)}},
        // A needle 9 mm deep and 10 um wide, with a shortcut of 5: the tip goes.
        {"needle",
         notchedSquare(Point(5005, 10000), Point(5000, 1000), Point(4995, 10000)),
         60,
         5,
         {Point(0, 0), Point(10000, 0), Point(10000, 10000), Point(5005, 10000), Point(4995, 10000), Point(0, 10000)}},
        // A right-angled notch 1 mm deep cut by a 1 mm shortcut: both legs (1414 um) are longer than
        // 500 / sin(45 degrees) = 707, so the cut runs from 707 um down each leg, 1000 um across.
        {"two new points",
         notchedSquare(Point(6000, 10000), Point(5000, 9000), Point(4000, 10000)),
         100,
         1000,
         {Point(0, 0), Point(10000, 0), Point(10000, 10000), Point(6000, 10000), Point(5500, 9500), Point(4500, 9500),
          Point(4000, 10000), Point(0, 10000)}},
        // The same notch is not sharper than 80 degrees.
        {"blunt corner", notchedSquare(Point(6000, 10000), Point(5000, 9000), Point(4000, 10000)), 80, 1000,
         notchedSquare(Point(6000, 10000), Point(5000, 9000), Point(4000, 10000))},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(smoothOutwardOf(c.input, c.min_angle, c.shortcut), c.expected) << c.name;
    }
}

TEST(PolygonSmoothTest, SmoothOutwardDropsHolesSmallerThanTheShortcut)
{
    const Path small_hole = squareHolePath(2000, 2000, 2100, 2100);
    const Path large_hole = squareHolePath(2000, 2000, 8000, 8000);
    const Polygons result =
        polygonsOf({squarePath(0, 0, 10000, 10000), small_hole, large_hole}).smooth_outward(AngleDegrees(100), 1000);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result.paths[0], squarePath(0, 0, 10000, 10000));
    // Each corner loses a right triangle with 707 um legs: the hole shrinks by about 4 x 249924 um^2.
    EXPECT_NEAR(ConstPolygonRef(result.paths[1]).area(), ConstPolygonRef(large_hole).area() + 4 * 249924.5, 2000);
    EXPECT_EQ(result.paths[1].size(), 8u) << "each of the hole's corners cut by two new points";
}

TEST(PolygonSmoothTest, SmoothOutwardOnlyAddsArea)
{
    std::mt19937 random(11);
    // Few vertices give chords longer than the shortcut (simple cuts); many give shorter ones, where
    // the cut walks along the outline.
    for (const int vertices : {30, 150})
    {
        int rounds_with_cuts = 0;
        for (int round = 0; round < 200; round++)
        {
            const Path star = randomStar(random, vertices, 2000, 6000);
            const Polygons input = polygonsOf({star});
            const Polygons smoothed = input.smooth_outward(AngleDegrees(100), 800);
            ASSERT_EQ(smoothed.size(), 1u) << "round " << round;
            // New points are truncated to whole micrometres: allow 1 um along the whole outline.
            const double truncation = static_cast<double>(input.polyLineLength() + length(star.back() - star.front()));
            EXPECT_LE(input.difference(smoothed).area(), truncation) << vertices << " round " << round;
            EXPECT_GE(smoothed.area(), input.area() - truncation) << vertices << " round " << round;
            rounds_with_cuts += smoothed.area() > input.area() + truncation;
        }
        EXPECT_GT(rounds_with_cuts, 150) << vertices;
    }
}

} // namespace lamira
