/*
 * Judges a move between two points against the boundary, either by testing the straight segment or
 * by measuring a route from LinePolygonsCrossings. Only the routed measurement needs the segment
 * grid, so the first such call builds it and later calls reuse it.
 */
#include "pathPlanning/CombedDistance.h"

#include "pathPlanning/CombPath.h"
#include "pathPlanning/LinePolygonsCrossings.h"

namespace lamira
{

namespace
{
/// How far the route keeps inside the boundary's outlines (um, negative = inside).
constexpr coord_t route_boundary_offset = -40;
} // namespace

CombedDistance::CombedDistance(const Polygons& boundary, int grid_cell_size)
    : boundary(boundary), grid_cell_size(grid_cell_size)
{
}

CombedDistance::~CombedDistance() = default;

bool CombedDistance::crossesBoundary(const Point& a, const Point& b) const
{
    return PolygonUtils::polygonCollidesWithLineSegment(boundary, a, b);
}

bool CombedDistance::routeLength(const Point& a, const Point& b, float& route_length)
{
    if (!loc_to_line)
    {
        loc_to_line.reset(PolygonUtils::createLocToLineGrid(boundary, grid_cell_size));
    }
    LinePolygonsCrossings router(boundary, *loc_to_line, a, b, route_boundary_offset);
    CombPath route;
    // On failure route_length keeps the caller's value.
    if (!router.generateCombingPath(route, 0, false))
    {
        return false;
    }
    route_length = 0.0f;
    // Starting at a counts the step to the first route point; nothing is added from the last one
    // to b.
    Point previous = a;
    for (const Point& point : route)
    {
        route_length += static_cast<float>(length(point - previous));
        previous = point;
    }
    return true;
}

} // namespace lamira
