#ifndef TESTS_PATHPLANNING_COMBINGGEOMETRY_H
#define TESTS_PATHPLANNING_COMBINGGEOMETRY_H

#include <cmath>
#include <vector>

#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{
namespace test
{

/// The sign of the turn a-b-c: 1 left, -1 right, 0 straight (exact in 64-bit for lengths below 1 m).
inline int turn(const Point& a, const Point& b, const Point& c)
{
    const int64_t cross = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
    return (cross > 0) - (cross < 0);
}

/// Whether the segments a-b and c-d share a point (touching counts).
inline bool segmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const int d1 = turn(c, d, a);
    const int d2 = turn(c, d, b);
    const int d3 = turn(a, b, c);
    const int d4 = turn(a, b, d);
    if (d1 * d2 < 0 && d3 * d4 < 0)
    {
        return true;
    }
    const auto onSegment = [](const Point& p, const Point& q, const Point& r)
    {
        return std::min(p.X, q.X) <= r.X && r.X <= std::max(p.X, q.X) && std::min(p.Y, q.Y) <= r.Y &&
               r.Y <= std::max(p.Y, q.Y);
    };
    return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) || (d3 == 0 && onSegment(a, b, c)) ||
           (d4 == 0 && onSegment(a, b, d));
}

/// Whether the segment a-b meets any edge of the polygons.
inline bool crossesOutline(const Polygons& polygons, const Point& a, const Point& b)
{
    for (ConstPolygonRef polygon : polygons)
    {
        for (size_t idx = 0; idx < polygon.size(); idx++)
        {
            if (segmentsMeet(a, b, polygon[idx], polygon[(idx + 1) % polygon.size()]))
            {
                return true;
            }
        }
    }
    return false;
}

/// The length of a route of points, in um.
inline double routeLength(const std::vector<Point>& route)
{
    double total = 0;
    for (size_t idx = 1; idx < route.size(); idx++)
    {
        total += std::hypot(static_cast<double>(route[idx].X - route[idx - 1].X),
                            static_cast<double>(route[idx].Y - route[idx - 1].Y));
    }
    return total;
}

} // namespace test
} // namespace lamira

#endif // TESTS_PATHPLANNING_COMBINGGEOMETRY_H
