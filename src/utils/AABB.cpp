/*
 * Builds and queries 2D boxes by taking minima and maxima over points. The polygon constructors
 * hand over to calculate, which resets the box and feeds each vertex to include, so a repeated
 * call never accumulates older geometry. expand and round change the corners in place, while the
 * queries only read them.
 */
#include "utils/AABB.h"

#include <algorithm>
#include <limits>

namespace lamira
{

namespace
{

constexpr coord_t largest = std::numeric_limits<coord_t>::max();
constexpr coord_t smallest = std::numeric_limits<coord_t>::min();

/// The multiple of increment at or below value.
coord_t roundDown(coord_t value, coord_t increment)
{
    if (value >= 0)
    {
        return (value / increment) * increment;
    }
    // Integer division truncates toward zero, so a negative value is pushed down first: -7 with
    // increment 5 gives (-7 - 4) / 5 = -2, hence -10, while -5 stays -5.
    return ((value - (increment - 1)) / increment) * increment;
}

/// The multiple of increment at or above value.
coord_t roundUp(coord_t value, coord_t increment)
{
    if (value >= 0)
    {
        return ((value + increment - 1) / increment) * increment;
    }
    // Truncation already moves a negative value up, so -7 with increment 5 gives -5.
    return (value / increment) * increment;
}

} // namespace

AABB::AABB() : min(largest, largest), max(smallest, smallest) {}

AABB::AABB(const Point& min, const Point& max) : min(min), max(max) {}

AABB::AABB(const Polygons& polys) : AABB()
{
    calculate(polys);
}

AABB::AABB(ConstPolygonRef poly) : AABB()
{
    calculate(poly);
}

void AABB::calculate(const Polygons& polys)
{
    *this = AABB();
    for (const ClipperLib::Path& path : polys)
    {
        for (const Point& p : path)
        {
            include(p);
        }
    }
}

void AABB::calculate(ConstPolygonRef poly)
{
    *this = AABB();
    for (const Point& p : poly)
    {
        include(p);
    }
}

Point AABB::getMiddle() const
{
    // In an empty box the two limits add up to -1, which halves to 0, so its middle is (0, 0).
    return (min + max) / 2;
}

bool AABB::contains(const Point& p) const
{
    return min.X <= p.X && p.X <= max.X && min.Y <= p.Y && p.Y <= max.Y;
}

bool AABB::hit(const AABB& other) const
{
    return !(max.X < other.min.X || other.max.X < min.X || max.Y < other.min.Y || other.max.Y < min.Y);
}

void AABB::include(const Point& p)
{
    min.X = std::min(min.X, p.X);
    min.Y = std::min(min.Y, p.Y);
    max.X = std::max(max.X, p.X);
    max.Y = std::max(max.Y, p.Y);
}

void AABB::include(const AABB& other)
{
    include(other.min);
    include(other.max);
}

void AABB::expand(int dist)
{
    // Moving the limits of an empty box would lose the values that mark it as empty, and a
    // negative dist would overflow them.
    if (min == Point(largest, largest) || max == Point(smallest, smallest))
    {
        return;
    }
    min.X -= dist;
    min.Y -= dist;
    max.X += dist;
    max.Y += dist;
}

void AABB::round(coord_t increment)
{
    if (increment < 2)
    {
        return;
    }
    min = Point(roundDown(min.X, increment), roundDown(min.Y, increment));
    max = Point(roundUp(max.X, increment), roundUp(max.Y, increment));
}

Polygon AABB::toPolygon() const
{
    Polygon result;
    result.reserve(4);
    result.emplace_back(min.X, min.Y);
    result.emplace_back(max.X, min.Y);
    result.emplace_back(max.X, max.Y);
    result.emplace_back(min.X, max.Y);
    return result;
}

} // namespace lamira
