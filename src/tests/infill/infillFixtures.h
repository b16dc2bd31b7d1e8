#ifndef TESTS_INFILL_INFILL_FIXTURES_H
#define TESTS_INFILL_INFILL_FIXTURES_H

#include <algorithm>
#include <limits>
#include <string>

#include "infill.h"
#include "tests/utils/polygonFixtures.h"
#include "utils/linearAlg2D.h"
#include "utils/polygon.h"

namespace lamira
{

/// A 10 mm square.
inline Polygons square10mm()
{
    return rectangle(0, 0, 10000, 10000);
}

/// A 10 mm square with a 4 mm square hole in the middle.
inline Polygons squareWithHole()
{
    Polygons result = square10mm();
    result.paths.push_back(squareHolePath(3000, 3000, 7000, 7000));
    return result;
}

/// A strip 10 mm long and 1.5 mm wide.
inline Polygons thinStrip()
{
    return rectangle(0, 0, 10000, 1500);
}

struct OutlineCase
{
    std::string name;
    Polygons outline;
};

inline std::vector<OutlineCase> infillOutlines()
{
    return {{"square", square10mm()}, {"square_with_hole", squareWithHole()}, {"thin_strip", thinStrip()}};
}

/// A plain request: no offsets, multiplier 1, no walls, origin (0, 0), no gap output.
inline Infill makeInfill(EFillMethod pattern, const Polygons& outline, coord_t line_width, coord_t line_spacing,
                         double angle = 0, coord_t layer_z = 0, bool connect_line_ends = false)
{
    return Infill(pattern, connect_line_ends, false, outline, 0, line_width, line_spacing, 0, 1, angle, layer_z, 0);
}

/// The shortest distance from p to any edge of the polygons.
inline double distanceToBoundary(const Point& p, const Polygons& polygons)
{
    double best = std::numeric_limits<double>::max();
    for (const ClipperLib::Path& path : polygons)
    {
        for (size_t i = 0; i < path.size(); ++i)
        {
            const Point& a = path[i];
            const Point& b = path[(i + 1) % path.size()];
            const Point closest = LinearAlg2D::getClosestPointOnSegment(p, a, b);
            best = std::min(best, std::sqrt(static_cast<double>(lengthSquared(p - closest))));
        }
    }
    return best;
}

/// Whether p lies inside the polygons or within tolerance of their boundary.
inline bool insideWithin(const Point& p, const Polygons& polygons, double tolerance)
{
    return polygons.inside(p, true) || distanceToBoundary(p, polygons) <= tolerance;
}

/// The point a fraction t of the way from a to b.
inline Point along(const Point& a, const Point& b, double t)
{
    return Point(a.X + static_cast<coord_t>(static_cast<double>(b.X - a.X) * t),
                 a.Y + static_cast<coord_t>(static_cast<double>(b.Y - a.Y) * t));
}

} // namespace lamira

#endif // TESTS_INFILL_INFILL_FIXTURES_H
