#ifndef TESTS_UTILS_POLYGON_FIXTURES_H
#define TESTS_UTILS_POLYGON_FIXTURES_H

#include <cmath>

#include "utils/polygon.h"

namespace lamira
{

/// The axis-aligned square from (x0, y0) to (x1, y1), counter-clockwise (an outline).
inline ClipperLib::Path squarePath(coord_t x0, coord_t y0, coord_t x1, coord_t y1)
{
    return ClipperLib::Path{Point(x0, y0), Point(x1, y0), Point(x1, y1), Point(x0, y1)};
}

/// The same square clockwise (a hole).
inline ClipperLib::Path squareHolePath(coord_t x0, coord_t y0, coord_t x1, coord_t y1)
{
    return ClipperLib::Path{Point(x0, y0), Point(x0, y1), Point(x1, y1), Point(x1, y0)};
}

/// The same square as one outline.
inline Polygons rectangle(coord_t x0, coord_t y0, coord_t x1, coord_t y1)
{
    Polygons result;
    result.paths.push_back(squarePath(x0, y0, x1, y1));
    return result;
}

/// A regular polygon of corners corners round centre, turned by angle (radians).
inline ClipperLib::Path regularPath(const Point& centre, coord_t radius, int corners, double angle)
{
    ClipperLib::Path path;
    for (int corner = 0; corner < corners; corner++)
    {
        const double a = angle + 2 * M_PI * corner / corners;
        path.emplace_back(centre.X + std::llround(radius * std::cos(a)), centre.Y + std::llround(radius * std::sin(a)));
    }
    return path;
}

/// Three nested squares: 0 the outline (0..100), 1 a hole (20..80), 2 an island in the hole (40..60).
inline Polygons nestedSquares()
{
    Polygons result;
    result.paths.push_back(squarePath(0, 0, 100, 100));
    result.paths.push_back(squareHolePath(20, 20, 80, 80));
    result.paths.push_back(squarePath(40, 40, 60, 60));
    return result;
}

} // namespace lamira

#endif // TESTS_UTILS_POLYGON_FIXTURES_H
