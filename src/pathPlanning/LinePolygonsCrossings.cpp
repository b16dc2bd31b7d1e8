#include "pathPlanning/LinePolygonsCrossings.h"

namespace lamira
{

LinePolygonsCrossings::LinePolygonsCrossings(const Polygons& boundary, const LocToLineGrid& loc_to_line_grid,
                                             Point start, Point end, coord_t boundary_point_offset)
    : boundary(boundary), loc_to_line_grid(loc_to_line_grid), start_point(start), end_point(end),
      boundary_point_offset(boundary_point_offset)
{
}

bool LinePolygonsCrossings::generateCombingPath(CombPath&, coord_t, bool)
{
    return false;
}

} // namespace lamira
