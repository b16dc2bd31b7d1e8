/*
 * Checks the integer point arithmetic, the 2D and homogeneous matrices, the point hash and the
 * no_point marker. Results are mostly compared exactly, because truncation toward zero is part of
 * the expected behaviour and shows up in lengths, divisions and rotated points alike. Only turning
 * a point and turning it back is given a tolerance.
 */
#include "utils/IntPoint.h"

#include <cstdint>
#include <unordered_set>

#include <gtest/gtest.h>

namespace lamira
{

TEST(IntPointTest, LengthTruncatesTowardZero)
{
    struct Case
    {
        Point p;
        coord_t expected;
    };
    // The root of 2 is 1.41 and becomes 1; the root of 8 is 2.83 and becomes 2.
    const Case cases[] = {{Point(3, 4), 5}, {Point(1, 1), 1}, {Point(0, 0), 0}, {Point(-3, -4), 5}, {Point(2, 2), 2}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(length(c.p), c.expected) << c.p;
    }
}

TEST(IntPointTest, SquaresAndProductsUse64Bits)
{
    // 2 * 46341^2 is past the signed 32-bit range.
    EXPECT_EQ(lengthSquared(Point(46341, 46341)), 4294976562LL);
    EXPECT_EQ(dot(Point(100000, 3), Point(100000, -7)), 10000000000LL - 21);
    EXPECT_EQ(cross(Point(1, 0), Point(0, 1)), 1);
}

TEST(IntPointTest, WithLength)
{
    EXPECT_EQ(withLength(Point(3, 4), 10000), Point(6000, 8000));
    // A zero vector has no direction to keep, so the result points along positive X instead of
    // dividing by a zero length.
    EXPECT_EQ(withLength(Point(0, 0), 10000), Point(10000, 0));
    EXPECT_EQ(withLength(Point(1, 1), 10000), Point(10000, 10000)); // the truncated length is 1
    EXPECT_EQ(withLength(Point(-3, 4), 5), Point(-3, 4));
}

TEST(IntPointTest, Arithmetic)
{
    EXPECT_EQ(Point(1, 2) + Point(10, 20), Point(11, 22));
    EXPECT_EQ(Point(1, 2) - Point(10, 20), Point(-9, -18));
    EXPECT_EQ(Point(-7, 7) / 2, Point(-3, 3));
    EXPECT_EQ(Point(-3, 4) * 3, Point(-9, 12));
    EXPECT_EQ(rotate90CCW(Point(1, 2)), Point(-2, 1));
    Point p(5, 5);
    p += Point(1, -1);
    p -= Point(10, 10);
    EXPECT_EQ(p, Point(-4, -6));
}

TEST(IntPointTest, PointMatrixFromAngleTruncatesTowardZero)
{
    EXPECT_EQ(PointMatrix(90).apply(Point(1000, 0)), Point(0, 1000));
    // cos 45 * 1000 = 707.1: truncation gives -707 rather than -708 for negative values.
    EXPECT_EQ(PointMatrix(45).apply(Point(1000, 0)), Point(707, 707));
    EXPECT_EQ(PointMatrix(45).apply(Point(-1000, 0)), Point(-707, -707));
    EXPECT_EQ(PointMatrix().apply(Point(-12, 34)), Point(-12, 34));
}

TEST(IntPointTest, PointMatrixFromDirectionTurnsItOntoPositiveX)
{
    EXPECT_EQ(PointMatrix(Point(0, 10)).apply(Point(0, 10)), Point(10, 0));
    // The exact length is 1414.2, truncated to 1414.
    EXPECT_EQ(PointMatrix(Point(1, 1)).apply(Point(1000, 1000)), Point(1414, 0));
    const PointMatrix turn(Point(-3, 7));
    const Point back = turn.unapply(turn.apply(Point(2500, -1200)));
    // Both turns truncate to whole coordinates, so the round trip may miss the start slightly.
    EXPECT_NEAR(back.X, 2500, 2);
    EXPECT_NEAR(back.Y, -1200, 2);
}

TEST(IntPointTest, Point3MatrixHomogeneous)
{
    Point3Matrix translate;
    // Elements 2 and 5 are added to X and Y: 10 + 5 = 15 and 10 - 3 = 7.
    translate.matrix[2] = 5;
    translate.matrix[5] = -3;
    EXPECT_EQ(translate.apply(Point(10, 10)), Point(15, 7));

    Point3Matrix halve;
    // Element 8 becomes the divisor of both coordinates, and 7 / 2 truncates to 3 just as -7 / 2
    // truncates to -3.
    halve.matrix[8] = 2;
    EXPECT_EQ(halve.apply(Point(7, -7)), Point(3, -3));
}

TEST(IntPointTest, HashOverLow32Bits)
{
    const std::hash<Point> hash;
    EXPECT_EQ(hash(Point(0, 0)), 85529u);  // 89 * 31 * 31
    EXPECT_EQ(hash(Point(1, 2)), 85562u);  // (2760 * 31) + 2
    EXPECT_EQ(hash(Point(-1, 0)), 85498u); // low bits 0xFFFFFFFF wrap: 2758 * 31

    // X differs from 1 only by 2^32, above the bits that are hashed. The two points collide, so
    // the set can keep both only because equality compares the full coordinates.
    const Point high(1 + (coord_t(1) << 32), 2);
    EXPECT_EQ(hash(high), hash(Point(1, 2)));
    EXPECT_NE(high, Point(1, 2));
    const std::unordered_set<Point> set{high, Point(1, 2)};
    EXPECT_EQ(set.size(), 2u);
}

TEST(IntPointTest, NoPointEqualsOnlyItself)
{
    EXPECT_EQ(no_point, Point(INT64_MIN, INT64_MIN));
    // One matching coordinate is not enough to be taken for the marker.
    EXPECT_NE(no_point, Point(INT64_MIN, 0));
    EXPECT_NE(no_point, Point(0, INT64_MIN));
}

} // namespace lamira
