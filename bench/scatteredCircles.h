/*
 * Generates the reproducible field of circles that the search benchmarks use as outlines, drawing
 * centre and radius from a generator restarted on each call.
 */
#ifndef BENCH_SCATTERED_CIRCLES_H
#define BENCH_SCATTERED_CIRCLES_H

#include <cmath>
#include <random>

#include "utils/polygon.h"

namespace bench
{

using lamira::coord_t;
using lamira::Point;
using lamira::Polygons;

/// circle_count circles of point_count points, radii 1-5 mm, scattered over 200 x 200 mm (fixed seed).
inline Polygons scatteredCircles(int circle_count, int point_count)
{
    std::mt19937 random(20261231);
    std::uniform_int_distribution<coord_t> position(0, 200000);
    std::uniform_int_distribution<coord_t> radius(1000, 5000);
    Polygons result;
    result.reserve(static_cast<size_t>(circle_count));
    for (int circle = 0; circle < circle_count; ++circle)
    {
        // Only the centres are confined to the area, so circles may overlap and reach up to 5000
        // beyond its border.
        const Point center(position(random), position(random));
        const double r = static_cast<double>(radius(random));
        lamira::PolygonRef polygon = result.newPoly();
        polygon.reserve(static_cast<size_t>(point_count));
        // The points use no random numbers, so point_count changes the resolution but not the
        // layout.
        for (int i = 0; i < point_count; ++i)
        {
            const double angle = 2 * M_PI * i / point_count;
            polygon.emplace_back(center.X + static_cast<coord_t>(r * std::cos(angle)),
                                 center.Y + static_cast<coord_t>(r * std::sin(angle)));
        }
    }
    return result;
}

} // namespace bench

#endif // BENCH_SCATTERED_CIRCLES_H
