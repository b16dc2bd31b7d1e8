/*
 * Answers geometric questions about integer points and segments: angles, distances, closest links
 * and collisions. The functions share no state and work from their arguments alone. Divisions and
 * square roots are cut to whole units, so positions and distances can be slightly off.
 */
#include "utils/linearAlg2D.h"

#include <algorithm>
#include <cmath>

#include "utils/assertion.h"

namespace lamira
{

float LinearAlg2D::getAngleLeft(const Point& a, const Point& b, const Point& c)
{
    const Point ba = a - b;
    const Point bc = c - b;
    const coord_t det = ba.X * bc.Y - ba.Y * bc.X;
    const coord_t dot_product = dot(ba, bc);
    const float phi = static_cast<float>(std::atan2(static_cast<double>(det), static_cast<double>(dot_product)));
    // Turns atan2's range of -pi to pi into 0 to 2 pi. With b at the origin, a at (1, 0) and c at
    // (0, 1), phi is pi/2 and the result 3 pi/2.
    if (phi <= 0)
    {
        return -phi;
    }
    return static_cast<float>(6.283185307179586 - static_cast<double>(phi));
}

bool LinearAlg2D::getPointOnLineWithDist(const Point& p, const Point& a, const Point& b, coord_t dist, Point& result)
{
    const Point ab = b - a;
    const coord_t ab_length = length(ab);
    const Point ap = p - a;
    // The position of p's projection along the line, counted from a. A short ab is stretched to
    // 1000 first, because rounding its small length would distort the quotient.
    const coord_t x = (ab_length < 50) ? dot(withLength(ab, 1000), ap) / 1000 : dot(ab, ap) / ab_length;
    const coord_t off_line2 = std::max<coord_t>(0, lengthSquared(ap) - x * x);
    const coord_t y = static_cast<coord_t>(std::sqrt(static_cast<double>(off_line2)));
    if (y > dist)
    {
        return false;
    }
    // Half the chord that the circle around p cuts from the line, so the crossings lie at x - h
    // and x + h. For a (0, 0), b (1000, 0), p (600, 300) and dist 500, h is 400 and t becomes 200.
    const coord_t h = static_cast<coord_t>(std::sqrt(static_cast<double>(dist * dist - y * y)));
    coord_t t;
    if (x <= 0)
    {
        // With the projection at or before a, only the crossing further along can reach the
        // segment.
        t = x + h;
        if (t < 0 || t > ab_length)
        {
            return false;
        }
    }
    else if (x >= ab_length)
    {
        t = x - h;
        if (t < 0 || t > ab_length)
        {
            return false;
        }
    }
    else if (x - h >= 0)
    {
        t = x - h;
    }
    else if (x + h < ab_length)
    {
        t = x + h;
    }
    else
    {
        return false;
    }
    result = a + withLength(ab, t);
    return true;
}

std::pair<Point, Point> LinearAlg2D::getClosestConnection(Point a1, Point a2, Point b1, Point b2)
{
    // Between segments that do not cross, a shortest link ends in one of the four endpoints, so
    // these projections suffice. The returned pair has the point on a first.
    const Point c1 = getClosestPointOnSegment(b1, a1, a2);
    const Point c2 = getClosestPointOnSegment(b2, a1, a2);
    const Point c3 = getClosestPointOnSegment(a1, b1, b2);
    const Point c4 = getClosestPointOnSegment(a2, b1, b2);
    const coord_t d1 = lengthSquared(b1 - c1);
    const coord_t d2 = lengthSquared(b2 - c2);
    const coord_t d3 = lengthSquared(a1 - c3);
    const coord_t d4 = lengthSquared(a2 - c4);
    if (d1 < d2 && d1 < d3 && d1 < d4)
    {
        return std::make_pair(c1, b1);
    }
    if (d2 < d3 && d2 < d4)
    {
        return std::make_pair(c2, b2);
    }
    if (d3 < d4)
    {
        return std::make_pair(a1, c3);
    }
    return std::make_pair(a2, c4);
}

bool LinearAlg2D::lineSegmentsCollide(const Point& a_from_transformed, const Point& a_to_transformed,
                                      Point b_from_transformed, Point b_to_transformed)
{
    LAMIRA_ASSERT(std::abs(a_from_transformed.Y - a_to_transformed.Y) < 2 &&
                  "line a is supposed to be transformed to be aligned with the X axis!");
    LAMIRA_ASSERT(a_from_transformed.X - 2 <= a_to_transformed.X &&
                  "line a is supposed to be aligned with X axis in positive direction!");
    const coord_t y = a_from_transformed.Y;
    const Point& b_from = b_from_transformed;
    const Point& b_to = b_to_transformed;
    // The strict comparisons let a segment that just touches y through, since touching counts as a
    // collision.
    if ((b_from.Y < y && b_to.Y < y) || (b_from.Y > y && b_to.Y > y))
    {
        return false;
    }
    if (b_from.Y != b_to.Y)
    {
        const coord_t x = b_from.X + (b_to.X - b_from.X) * (y - b_from.Y) / (b_to.Y - b_from.Y);
        return a_from_transformed.X <= x && x <= a_to_transformed.X;
    }
    const coord_t b_min_x = std::min(b_from.X, b_to.X);
    const coord_t b_max_x = std::max(b_from.X, b_to.X);
    return b_min_x <= a_to_transformed.X && b_max_x >= a_from_transformed.X;
}

coord_t LinearAlg2D::getDist2FromLine(const Point& p, const Point& a, const Point& b)
{
    // Equal points would make the divisor below zero.
    LAMIRA_ASSERT(a != b);
    const Point ap = p - a;
    const Point ab = b - a;
    const __int128 ap_dot_ab = dot(ap, ab);
    // The squared dot product leaves 64 bits for lines of some 55 mm, so the quotient is formed in 128 bits.
    const coord_t projected2 = static_cast<coord_t>(ap_dot_ab * ap_dot_ab / lengthSquared(ab));
    // Pythagoras without a root, for the endless line: p (3, 4) against (0, 0) to (10, 0) gives 25
    // - 900 / 100 = 16.
    return std::max<coord_t>(0, lengthSquared(ap) - projected2);
}

} // namespace lamira
