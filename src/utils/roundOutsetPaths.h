#ifndef UTILS_ROUND_OUTSET_PATHS_H
#define UTILS_ROUND_OUTSET_PATHS_H

#include <vector>

#include "utils/Coord_t.h"
#include "utils/polygon.h"

namespace lamira
{

/*
 * The paths that Clipper's offsetter makes from closed polygons grown with round joins, before it
 * unites them into the offset: each polygon's corners moved out along the normals of its edges, with
 * an arc round every convex corner and a detour over every concave corner (so an outset hole that
 * vanishes leaves a star of such detours, all inside the area round it).
 *
 * They are computed with the offsetter's own arithmetic, point for point: a union of some of them
 * then meets the same corners as the offsetter's union of all of them, and stops at the same heights.
 */
class RoundOutsetPaths
{
  public:
    /// The paths of the polygons of area grown by distance (> 0) with round joins and the given arc
    /// tolerance (um), one per polygon in the order of area; an empty path for a polygon that the
    /// offsetter leaves out (fewer than three distinct corners). Like the offsetter, every polygon is
    /// turned round when the one with the lowest corner runs clockwise.
    static std::vector<ClipperLib::Path> of(const Polygons& area, coord_t distance, double arc_tolerance);
};

} // namespace lamira

#endif // UTILS_ROUND_OUTSET_PATHS_H
