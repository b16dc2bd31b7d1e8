/*
 * Grows a 3D box over points, boxes and single heights, and moves, tests or flattens the result.
 * Including a box runs the point version once per corner. The changing methods work in place on
 * min and max.
 */
#include "utils/AABB3D.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lamira
{

namespace
{

constexpr coord_t empty_min = std::numeric_limits<int32_t>::max();
constexpr coord_t empty_max = std::numeric_limits<int32_t>::min();

} // namespace

AABB3D::AABB3D() : min(empty_min, empty_min, empty_min), max(empty_max, empty_max, empty_max) {}

AABB3D::AABB3D(const Point3& min, const Point3& max) : min(min), max(max) {}

Point3 AABB3D::getMiddle() const
{
    return (min + max) / Point3(2, 2, 2);
}

AABB AABB3D::flatten() const
{
    // The corners are copied unchanged, so an empty box yields min above max at the 32-bit limits,
    // not at the 64-bit ones of a default AABB.
    return AABB(Point(min.x, min.y), Point(max.x, max.y));
}

bool AABB3D::hit(const AABB3D& other) const
{
    const bool apart = max.x < other.min.x || other.max.x < min.x || max.y < other.min.y || other.max.y < min.y ||
                       max.z < other.min.z || other.max.z < min.z;
    return !apart;
}

void AABB3D::include(const Point3& p)
{
    min = Point3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = Point3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

void AABB3D::include(const AABB3D& other)
{
    include(other.min);
    include(other.max);
}

void AABB3D::includeZ(coord_t z)
{
    min.z = std::min(min.z, z);
    max.z = std::max(max.z, z);
}

void AABB3D::offset(const Point3& offset)
{
    min += offset;
    max += offset;
}

void AABB3D::offset(const Point& offset)
{
    min += Point3(offset.X, offset.Y, 0);
    max += Point3(offset.X, offset.Y, 0);
}

void AABB3D::expandXY(int dist)
{
    min -= Point3(dist, dist, 0);
    max += Point3(dist, dist, 0);
    // X from 0 to 10 with dist -6 becomes 6 to 4 and resets all three axes, while -5 leaves 5 to
    // 5, which is kept. An empty box stays empty even for dist 2147483647, which gives min 0 and
    // max -1.
    if (max.x < min.x || max.y < min.y)
    {
        *this = AABB3D();
    }
}

} // namespace lamira
