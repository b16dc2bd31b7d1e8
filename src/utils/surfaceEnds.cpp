/*
 * Looks at the area from far away on two opposite sides, where the nearest vertex is nearly the
 * outermost one that way, and keeps the one closer to from.
 */
#include "utils/surfaceEnds.h"

#include <cmath>

#include "utils/AABB.h"
#include "utils/PolygonsPointIndex.h"
#include "utils/polygonUtils.h"

namespace lamira
{

namespace
{
/// How far beyond the box's half diagonal the two search points lie, as a factor.
constexpr coord_t far_factor = 100;
} // namespace

optional<Point> nearestSurfaceEnd(const Polygons& area, double across_degrees, const Point& from)
{
    if (area.empty())
    {
        return optional<Point>();
    }
    const AABB box(area);
    const Point middle = box.getMiddle();
    const coord_t far = length(box.max - middle) * far_factor;
    const double across = across_degrees / 180.0 * M_PI;
    // A box from (0,0) to (600,800) has half diagonal 500, so far is 50000; at 90 degrees the
    // search points are (-49700,400) and (50300,400).
    const Point offset(static_cast<coord_t>(-far * std::sin(across)), static_cast<coord_t>(far * std::cos(across)));
    const PolygonsPointIndex end_a = PolygonUtils::findNearestVert(middle + offset, area);
    const PolygonsPointIndex end_b = PolygonUtils::findNearestVert(middle - offset, area);
    if (!end_a.initialized() || !end_b.initialized())
    {
        return optional<Point>();
    }
    if (lengthSquared(end_a.p() - from) < lengthSquared(end_b.p() - from))
    {
        return end_a.p();
    }
    return end_b.p();
}

} // namespace lamira
