#include "wallOverlap.h"

namespace lamira
{

WallOverlapComputation::WallOverlapComputation(Polygons& polygons, const coord_t line_width)
    : polygons(polygons), line_width(line_width)
{
}

Ratio WallOverlapComputation::getFlow(const Point&, const Point&)
{
    return 1.0;
}

} // namespace lamira
