/*
 * Checks the 2D box: building it from polygons or corners, growing, hit and containment tests,
 * rounding and conversion to a polygon. Expected corners are compared exactly, which fixes the
 * treatment of borders, the direction of rounding and the 64-bit limits that mark an empty box.
 * Several cases reuse one box, so the order of their calls matters.
 */
#include "utils/AABB.h"

#include <limits>

#include <gtest/gtest.h>

#include "polygonFixtures.h"

namespace lamira
{

namespace
{
constexpr coord_t max64 = std::numeric_limits<coord_t>::max();
constexpr coord_t min64 = std::numeric_limits<coord_t>::min();
} // namespace

TEST(AABBTest, EmptyBoxUses64BitLimits)
{
    const AABB empty;
    EXPECT_EQ(empty.min, Point(max64, max64));
    EXPECT_EQ(empty.max, Point(min64, min64));
    EXPECT_EQ(empty.getMiddle(), Point(0, 0));
    // Braces are needed here: with parentheses the line would declare a function instead of a box.
    const AABB of_nothing{Polygons()};
    EXPECT_EQ(of_nothing.min, empty.min);
    EXPECT_EQ(of_nothing.max, empty.max);
}

TEST(AABBTest, CalculateFromPolygons)
{
    const AABB box(nestedSquares());
    EXPECT_EQ(box.min, Point(0, 0));
    EXPECT_EQ(box.max, Point(100, 100));

    Polygons polys;
    polys.paths.push_back(squarePath(-5, 3, 2, 7));
    const AABB one(polys[0]);
    EXPECT_EQ(one.min, Point(-5, 3));
    EXPECT_EQ(one.max, Point(2, 7));
}

TEST(AABBTest, HitAndContainsIncludeTheBorder)
{
    const AABB box(Point(0, 0), Point(10, 10));
    EXPECT_TRUE(box.hit(AABB(Point(10, 10), Point(20, 20))));
    // The two boxes share only the corner (0, 10), which still counts as a hit.
    EXPECT_TRUE(box.hit(AABB(Point(-5, 10), Point(0, 20))));
    EXPECT_FALSE(box.hit(AABB(Point(11, 0), Point(20, 10))));
    EXPECT_FALSE(box.hit(AABB(Point(0, -20), Point(10, -1))));
    EXPECT_TRUE(box.contains(Point(0, 0)));
    EXPECT_TRUE(box.contains(Point(10, 10)));
    EXPECT_FALSE(box.contains(Point(11, 5)));
}

TEST(AABBTest, GetMiddleTruncatesTowardZero)
{
    // -3 / 2 gives -1 here, where rounding down would give -2.
    EXPECT_EQ(AABB(Point(-3, -3), Point(0, 0)).getMiddle(), Point(-1, -1));
    EXPECT_EQ(AABB(Point(0, 0), Point(3, 5)).getMiddle(), Point(1, 2));
}

TEST(AABBTest, IncludeAndExpand)
{
    AABB box;
    // Starting from inverted limits, the first point becomes both corners, so no special case for
    // a first point is needed by callers.
    box.include(Point(3, -4));
    EXPECT_EQ(box.min, Point(3, -4));
    EXPECT_EQ(box.max, Point(3, -4));
    box.include(AABB(Point(-1, 0), Point(5, 6)));
    EXPECT_EQ(box.min, Point(-1, -4));
    EXPECT_EQ(box.max, Point(5, 6));

    // Including an empty box takes its corners as points: the box spans the whole range.
    AABB stretched(Point(0, 0), Point(1, 1));
    stretched.include(AABB());
    EXPECT_EQ(stretched.min, Point(min64, min64));
    EXPECT_EQ(stretched.max, Point(max64, max64));

    AABB empty;
    // The limits must stay untouched: moving max64 up by 5 would overflow and the box would no
    // longer compare as empty.
    empty.expand(5);
    EXPECT_EQ(empty.min, Point(max64, max64));
    EXPECT_EQ(empty.max, Point(min64, min64));

    AABB grown(Point(0, 0), Point(10, 10));
    grown.expand(5);
    EXPECT_EQ(grown.min, Point(-5, -5));
    EXPECT_EQ(grown.max, Point(15, 15));
    // Shrinking past zero size leaves an inverted box, -5 + 12 = 7 and 15 - 12 = 3, rather than
    // resetting it to the empty limits as expandXY of the 3D box does.
    grown.expand(-12);
    EXPECT_EQ(grown.min, Point(7, 7));
    EXPECT_EQ(grown.max, Point(3, 3));
}

TEST(AABBTest, RoundMovesOutwardToMultiples)
{
    struct Case
    {
        coord_t min_in, max_in, increment, min_out, max_out;
    };
    // The min goes down and the max up, also below zero: -15 by 10 gives -20 and -10, where plain
    // division would pull both to -10. Multiples stay put, an increment of 0 changes nothing, and
    // the inverted box 1 to -1 ends as 0 to 0.
    const Case cases[] = {
        {15, 15, 10, 10, 20}, {-15, -15, 10, -20, -10}, {10, 10, 10, 10, 10}, {-10, -10, 10, -10, -10},
        {0, 0, 10, 0, 0},     {1, -1, 10, 0, 0},        {15, 15, 1, 15, 15},  {15, 15, 0, 15, 15},
    };
    for (const Case& c : cases)
    {
        AABB box(Point(c.min_in, c.min_in), Point(c.max_in, c.max_in));
        box.round(c.increment);
        EXPECT_EQ(box.min, Point(c.min_out, c.min_out)) << c.min_in << " by " << c.increment;
        EXPECT_EQ(box.max, Point(c.max_out, c.max_out)) << c.max_in << " by " << c.increment;
    }
}

TEST(AABBTest, ToPolygonIsCounterClockwise)
{
    const Polygon polygon = AABB(Point(0, 0), Point(10, 20)).toPolygon();
    // The comparison is by position, so the starting corner matters as well as the direction.
    const ClipperLib::Path expected{Point(0, 0), Point(10, 0), Point(10, 20), Point(0, 20)};
    EXPECT_EQ(*polygon, expected);
    EXPECT_DOUBLE_EQ(polygon.area(), 200.0);
}

} // namespace lamira
