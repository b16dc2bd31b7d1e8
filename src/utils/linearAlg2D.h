#ifndef UTILS_LINEAR_ALG_2D_H
#define UTILS_LINEAR_ALG_2D_H

#include <utility>

#include "utils/IntPoint.h"

namespace lamira
{

/// Pure functions on integer points and segments; safe on any number of threads.
class LinearAlg2D
{
  public:
    /// The angle at b on the left-hand side of the path a -> b -> c, in radians in [0, 2 pi):
    /// pi straight on, less for a left turn, more for a right turn, 0 for a reversal or when a or c equals b.
    static float getAngleLeft(const Point& a, const Point& b, const Point& c);

    /// A point of segment a-b at distance dist from p, the one nearer to a when two qualify.
    /// Writes result and returns true only when such a point exists.
    static bool getPointOnLineWithDist(const Point& p, const Point& a, const Point& b, coord_t dist, Point& result);

    /// The closest pair between two segments, chosen among the four end-to-segment connections:
    /// first on segment a, second on segment b.
    static std::pair<Point, Point> getClosestConnection(Point a1, Point a2, Point b1, Point b2);

    /// Whether segment b meets segment a, both already turned so that a runs along the positive X axis.
    static bool lineSegmentsCollide(const Point& a_from_transformed, const Point& a_to_transformed,
                                    Point b_from_transformed, Point b_to_transformed);

    /// The squared distance from p to the infinite line through a and b (a != b); never negative.
    static coord_t getDist2FromLine(const Point& p, const Point& a, const Point& b);

    /// The point of segment a-b closest to p.
    static Point getClosestPointOnSegment(const Point& p, const Point& a, const Point& b)
    {
        const Point ab = b - a;
        const coord_t ab_length2 = lengthSquared(ab);
        if (ab_length2 == 0)
        {
            return a;
        }
        const coord_t projection = dot(ab, p - a);
        if (projection <= 0)
        {
            return a;
        }
        if (projection >= ab_length2)
        {
            return b;
        }
        const coord_t ab_length = length(ab);
        const coord_t t = projection / ab_length;
        return a + ab * t / ab_length;
    }
};

} // namespace lamira

#endif // UTILS_LINEAR_ALG_2D_H
