#ifndef PATHPLANNING_COMB_H
#define PATHPLANNING_COMB_H

#include "pathPlanning/CombPaths.h"
#include "settings/types/LayerIndex.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

class ExtruderTrain;
class SliceDataStorage;

/*
 * Plans the route of one travel move inside the printed parts of a layer. Routing is not available
 * yet: every travel is reported as not combed, so the caller plans it straight.
 */
class Comb
{
  public:
    /// comb_boundary_inside_minimum and comb_boundary_inside_optimal are the inside boundaries of the
    /// layer plan (inset counts 1 and 2); the three distances are in um.
    Comb(const SliceDataStorage& storage, const LayerIndex layer_nr, const Polygons& comb_boundary_inside_minimum,
         const Polygons& comb_boundary_inside_optimal, coord_t offset_from_outlines, coord_t travel_avoid_distance,
         coord_t move_inside_distance);

    /// Appends the legs of a route from start_point to end_point to comb_paths and returns whether the
    /// travel is combed; false: plan it straight.
    bool calc(const ExtruderTrain& train, Point start_point, Point end_point, CombPaths& comb_paths, bool start_inside,
              bool end_inside, coord_t max_comb_distance_ignored);

  private:
    const SliceDataStorage& storage;
    const LayerIndex layer_nr;
};

} // namespace lamira

#endif // PATHPLANNING_COMB_H
