#ifndef PATHPLANNING_LINEPOLYGONSCROSSINGS_H
#define PATHPLANNING_LINEPOLYGONSCROSSINGS_H

#include "pathPlanning/CombPath.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"
#include "utils/polygon.h"
#include "utils/polygonUtils.h"

namespace lamira
{

/*
 * A travel route between two points that does not cross a boundary (the polygons of one part, or the
 * outside boundary of a layer). The routing itself is not built yet: no route is ever reported.
 */
class LinePolygonsCrossings
{
  public:
    /// boundary and its segment grid are kept by reference; boundary_point_offset is how far detour
    /// points keep off the boundary (negative inside a part).
    LinePolygonsCrossings(const Polygons& boundary, const LocToLineGrid& loc_to_line_grid, Point start, Point end,
                          coord_t boundary_point_offset);

    /// Appends the route, both end points included, to combed and returns true; false (nothing
    /// appended) when no route was found.
    bool generateCombingPath(CombPath& combed, coord_t max_comb_distance_ignored, bool fail_on_unavoidable_obstacles);

  private:
    const Polygons& boundary;
    const LocToLineGrid& loc_to_line_grid;
    Point start_point;
    Point end_point;
    coord_t boundary_point_offset;
};

} // namespace lamira

#endif // PATHPLANNING_LINEPOLYGONSCROSSINGS_H
