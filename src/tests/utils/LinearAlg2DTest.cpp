#include "utils/linearAlg2D.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace lamira
{

TEST(LinearAlg2DTest, GetAngleLeft)
{
    struct Case
    {
        Point a, b, c;
        double expected;
    };
    const Case cases[] = {
        {Point(1, 0), Point(0, 0), Point(0, -1), M_PI / 2},
        {Point(1, 0), Point(0, 0), Point(0, 1), 3 * M_PI / 2},
        {Point(1, 0), Point(0, 0), Point(-1, 0), M_PI},
        {Point(1, 0), Point(0, 0), Point(1, 0), 0.0},
        {Point(0, 0), Point(0, 0), Point(5, 5), 0.0},
        {Point(10, 10), Point(10, 10), Point(10, 10), 0.0},
        {Point(100, 0), Point(0, 0), Point(100, -100), M_PI / 4},
    };
    for (const Case& c : cases)
    {
        const float angle = LinearAlg2D::getAngleLeft(c.a, c.b, c.c);
        EXPECT_NEAR(angle, c.expected, 1e-6) << c.a << c.b << c.c;
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, static_cast<float>(2 * M_PI));
    }
}

TEST(LinearAlg2DTest, GetPointOnLineWithDist)
{
    const Point a(0, 0);
    const Point b(1000, 0);
    struct Case
    {
        Point p;
        coord_t dist;
        bool found;
        Point expected;
    };
    const Case cases[] = {
        {Point(500, 300), 300, true, Point(500, 0)}, // exactly dist from the line: the foot
        {Point(500, 301), 300, false, Point()},
        {Point(500, 0), 200, true, Point(300, 0)},   // two candidates: the one nearer to a
        {Point(100, 0), 200, true, Point(300, 0)},   // x - h < 0, so x + h
        {Point(1200, 0), 200, true, Point(1000, 0)}, // beyond b: exactly b is accepted
        {Point(400, 0), 600, false, Point()},        // inside: the only candidate is b, rejected
        {Point(-200, 0), 200, true, Point(0, 0)},    // before a: exactly a
        {Point(-200, 0), 1300, false, Point()},      // before a: past b
    };
    for (const Case& c : cases)
    {
        Point result(7, 7);
        EXPECT_EQ(LinearAlg2D::getPointOnLineWithDist(c.p, a, b, c.dist, result), c.found) << c.p << " " << c.dist;
        EXPECT_EQ(result, c.found ? c.expected : Point(7, 7)) << c.p << " " << c.dist;
    }
}

TEST(LinearAlg2DTest, GetPointOnLineWithDistOnShortAndZeroSegments)
{
    Point result(7, 7);
    // 30 um long: the projection uses the direction scaled to 1000.
    EXPECT_TRUE(LinearAlg2D::getPointOnLineWithDist(Point(30, 40), Point(0, 0), Point(18, 24), 20, result));
    EXPECT_EQ(result, Point(18, 24));

    // Zero length: only a, and only when the half chord equals the X distance (3-4-5 triangle).
    result = Point(7, 7);
    EXPECT_TRUE(LinearAlg2D::getPointOnLineWithDist(Point(30, 40), Point(0, 0), Point(0, 0), 50, result));
    EXPECT_EQ(result, Point(0, 0));
    result = Point(7, 7);
    EXPECT_FALSE(LinearAlg2D::getPointOnLineWithDist(Point(30, 40), Point(0, 0), Point(0, 0), 60, result));
    EXPECT_EQ(result, Point(7, 7));
}

TEST(LinearAlg2DTest, GetClosestPointOnSegment)
{
    const Point a(0, 0);
    const Point b(100, 0);
    EXPECT_EQ(LinearAlg2D::getClosestPointOnSegment(Point(-5, 5), a, b), a);
    EXPECT_EQ(LinearAlg2D::getClosestPointOnSegment(Point(150, 5), a, b), b);
    EXPECT_EQ(LinearAlg2D::getClosestPointOnSegment(Point(30, -40), a, b), Point(30, 0));
    EXPECT_EQ(LinearAlg2D::getClosestPointOnSegment(Point(30, -40), a, a), a);
    // The truncated length 141 of (100, 100) makes the projection of (0, 100) land at (49, 49).
    EXPECT_EQ(LinearAlg2D::getClosestPointOnSegment(Point(0, 100), a, Point(100, 100)), Point(49, 49));
}

TEST(LinearAlg2DTest, GetClosestConnection)
{
    using Pair = std::pair<Point, Point>;
    // From the start of b to the middle of a.
    EXPECT_EQ(LinearAlg2D::getClosestConnection(Point(0, 0), Point(100, 0), Point(50, 10), Point(50, 100)),
              Pair(Point(50, 0), Point(50, 10)));
    // Parallel, overlapping, equal distances: ties go to the last candidate (a2, c4).
    EXPECT_EQ(LinearAlg2D::getClosestConnection(Point(0, 0), Point(100, 0), Point(50, 10), Point(150, 10)),
              Pair(Point(100, 0), Point(100, 10)));
    // Crossing segments: the crossing is not found; all four candidates tie at 5002.
    const Pair crossing = LinearAlg2D::getClosestConnection(Point(0, 0), Point(100, 100), Point(0, 100), Point(100, 0));
    EXPECT_EQ(crossing, Pair(Point(100, 100), Point(49, 51)));
    // Degenerate segments.
    EXPECT_EQ(LinearAlg2D::getClosestConnection(Point(5, 5), Point(5, 5), Point(0, 0), Point(0, 100)),
              Pair(Point(5, 5), Point(0, 5)));
}

TEST(LinearAlg2DTest, LineSegmentsCollide)
{
    const Point a_from(0, 0);
    const Point a_to(100, 0);
    struct Case
    {
        Point b_from, b_to;
        bool collides;
    };
    const Case cases[] = {
        {Point(50, -10), Point(50, 10), true},
        {Point(150, -10), Point(150, 10), false},
        {Point(30, 0), Point(30, 20), true},
        {Point(30, 1), Point(30, 20), false},
        {Point(30, -20), Point(30, -1), false},
        {Point(90, 0), Point(200, 0), true},
        {Point(101, 0), Point(200, 0), false},
        {Point(100, 0), Point(200, 0), true},
        {Point(0, -10), Point(10, 10), true},
        {Point(-10, -10), Point(-1, 10), false},
        {Point(100, 10), Point(110, -10), false}, // crosses at x = 105
        {Point(-50, 0), Point(-1, 0), false},
        // Touching exactly at a's start or end point counts; one micrometre beyond does not.
        {Point(0, 0), Point(0, 50), true},
        {Point(0, 0), Point(-10, 10), true},
        {Point(100, 0), Point(100, -50), true},
        {Point(100, 0), Point(130, 40), true},
        {Point(0, -10), Point(0, 10), true},
        {Point(100, -10), Point(100, 10), true},
        {Point(-1, -10), Point(-1, 10), false},
        {Point(101, -10), Point(101, 10), false},
        {Point(-10, 0), Point(0, 0), true},
        {Point(100, 0), Point(100, 0), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LinearAlg2D::lineSegmentsCollide(a_from, a_to, c.b_from, c.b_to), c.collides) << c.b_from << c.b_to;
        EXPECT_EQ(LinearAlg2D::lineSegmentsCollide(a_from, a_to, c.b_to, c.b_from), c.collides) << c.b_to << c.b_from;
    }
}

TEST(LinearAlg2DDeathTest, LineSegmentsCollideNeedsAlignedA)
{
    EXPECT_DEATH(LinearAlg2D::lineSegmentsCollide(Point(0, 0), Point(100, 5), Point(0, 0), Point(1, 1)),
                 "line a is supposed to be transformed to be aligned with the X axis!");
    EXPECT_DEATH(LinearAlg2D::lineSegmentsCollide(Point(100, 0), Point(0, 0), Point(0, 0), Point(1, 1)),
                 "line a is supposed to be aligned with X axis in positive direction!");
    EXPECT_DEATH(LinearAlg2D::getDist2FromLine(Point(0, 0), Point(1, 1), Point(1, 1)), "a != b");
}

TEST(LinearAlg2DTest, GetDist2FromLine)
{
    EXPECT_EQ(LinearAlg2D::getDist2FromLine(Point(0, 10), Point(0, 0), Point(100, 0)), 100);
    EXPECT_EQ(LinearAlg2D::getDist2FromLine(Point(-50, 0), Point(0, 0), Point(100, 0)), 0);
    EXPECT_EQ(LinearAlg2D::getDist2FromLine(Point(7, 7), Point(0, 0), Point(3, 3)), 0);
    // 200 mm lines: the squared dot product (6.4e21) is beyond 64 bits.
    EXPECT_EQ(LinearAlg2D::getDist2FromLine(Point(300000, 100000), Point(0, 0), Point(200000, 200000)), 20000000000LL);
}

TEST(LinearAlg2DTest, GetDist2FromLineAgreesWithWideReference)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<coord_t> coordinate(-150000, 150000);
    for (int i = 0; i < 2000; ++i)
    {
        const Point a(coordinate(random), coordinate(random));
        Point b(coordinate(random), coordinate(random));
        if (b == a)
        {
            b.X += 1;
        }
        const Point p(coordinate(random), coordinate(random));
        const long double crossed = static_cast<long double>(cross(b - a, p - a));
        const long double exact = crossed * crossed / static_cast<long double>(lengthSquared(b - a));
        const coord_t result = LinearAlg2D::getDist2FromLine(p, a, b);
        EXPECT_GE(result, 0);
        // Truncating the subtracted quotient can only add less than 1.
        EXPECT_GE(static_cast<long double>(result), exact - exact * 1e-15L - 1) << p << a << b;
        EXPECT_LE(static_cast<long double>(result), exact + exact * 1e-15L + 1) << p << a << b;
    }
}

} // namespace lamira
