#ifndef WALLOVERLAP_H
#define WALLOVERLAP_H

#include "settings/types/Ratio.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

/*
 * The flow reduction of walls where they overlap each other. The overlap itself is not computed yet:
 * every segment keeps its full flow.
 */
class WallOverlapComputation
{
  public:
    /// Kept by reference for the object's life: the caller prints these very polygons.
    WallOverlapComputation(Polygons& polygons, const coord_t line_width);

    /// The factor on the flow of the wall segment from from to to (1 where it overlaps nothing).
    Ratio getFlow(const Point& from, const Point& to);

  private:
    Polygons& polygons;
    const coord_t line_width;
};

} // namespace lamira

#endif // WALLOVERLAP_H
