#ifndef UTILS_SURFACEENDS_H
#define UTILS_SURFACEENDS_H

#include "utils/IntPoint.h"
#include "utils/optional.h"
#include "utils/polygon.h"

namespace lamira
{

/*
 * Where lines across a surface best start: the two vertices of area nearest to points far out on
 * either side of the area's box middle, in the direction rotated from +Y by across_degrees (the
 * vector (0, L) turned by that angle, L a hundred times the half diagonal of the box); of the two,
 * the one nearer to from (on a tie the second, found from the middle minus the vector). Nothing
 * for an empty area.
 */
optional<Point> nearestSurfaceEnd(const Polygons& area, double across_degrees, const Point& from);

} // namespace lamira

#endif // UTILS_SURFACEENDS_H
