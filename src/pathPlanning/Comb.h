#ifndef PATHPLANNING_COMB_H
#define PATHPLANNING_COMB_H

#include <cstdint>
#include <memory>
#include <utility>

#include "pathPlanning/CombPaths.h"
#include "settings/types/LayerIndex.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"
#include "utils/LazyInitialization.h"
#include "utils/optional.h"
#include "utils/polygon.h"
#include "utils/polygonUtils.h"

namespace lamira
{

class ExtruderTrain;
class SliceDataStorage;

/*
 * Plans the route of one travel move within a layer: inside one printed part where it can (the
 * preferred boundary, else the minimum one), otherwise out of the start part at a short crossing,
 * through air (round the other parts when they are to be avoided) and into the end part. Belongs to
 * one layer plan and is used by the thread that builds it; the outside boundary and its grid are
 * built on first need.
 */
class Comb
{
  public:
    /// Where a travel leaves its start part or enters its end part.
    class Crossing
    {
      public:
        bool dest_is_inside; //!< the point this crossing serves lies inside the preferred boundary
        Point in_or_mid;     //!< just inside the part's boundary, or the point itself when not inside
        Point outside_point; //!< just outside the outside boundary
        Polygons dest_part;  //!< the part holding the point (outline and holes)
        optional<ConstPolygonPointer> dest_crossing_poly; //!< the boundary polygon passed through
        const Polygons& boundary;
        const LocToLineGrid* loc_to_line_grid;

        /// dest_part_boundary_crossing_poly_idx names a polygon of boundary; it must be valid when
        /// dest_is_inside.
        Crossing(const Point& dest_point, const bool dest_is_inside, const unsigned int dest_part_idx,
                 const unsigned int dest_part_boundary_crossing_poly_idx, const Polygons& boundary,
                 const LocToLineGrid& loc_to_line_grid);

        /// Sets in_or_mid: the place just inside the part nearest the way to close_to.
        void findCrossingInOrMid(const PartsView& parts_view_inside, const Point close_to);

        /// Sets outside_point beyond the outside boundary towards close_to, and shortens a long
        /// crossing; false when the crossing stays too long and fail_on_unavoidable_obstacles is set.
        bool findOutside(const Polygons& outside, const Point close_to, const bool fail_on_unavoidable_obstacles,
                         Comb& comber);

      private:
        const Point dest_point;
        const unsigned int dest_part_idx;

        /// The crossing of from with the outside boundary that is short and keeps the detour from
        /// estimated_start to estimated_end small: (place on from, place on outside); empty when none
        /// is short enough.
        std::shared_ptr<std::pair<ClosestPolygonPoint, ClosestPolygonPoint>>
        findBestCrossing(const Polygons& outside, ConstPolygonRef from, const Point estimated_start,
                         const Point estimated_end, Comb& comber);
    };

    /// boundary_minimum and boundary_preferred are the inside boundaries of the layer plan (inset
    /// counts 1 and 2); the three distances are in um.
    Comb(const SliceDataStorage& storage, const LayerIndex layer_nr, const Polygons& boundary_minimum,
         const Polygons& boundary_preferred, coord_t outline_offset, coord_t travel_avoid_distance,
         coord_t move_inside_distance);
    ~Comb();

    Comb(const Comb&) = delete;
    Comb& operator=(const Comb&) = delete;

    /// Appends the legs of a route from start_point to end_point to comb_paths and returns whether the
    /// travel is combed; false: plan it straight (legs appended before the failure are to be dropped).
    /// start_inside and end_inside say whether the caller believes each point to lie inside a part;
    /// the legs start and end at the points as moved inside.
    bool calc(const ExtruderTrain& train, Point start_point, Point end_point, CombPaths& comb_paths, bool start_inside,
              bool end_inside, coord_t max_comb_distance_ignored);

    /// The layer's outlines grown by the travel avoid distance, built on first call.
    Polygons& getBoundaryOutside();
    /// The segment grid over getBoundaryOutside(), built on first call.
    LocToLineGrid& getOutsideLocToLine();

    /// Moves dest_point 100 um inside boundary when is_inside and a boundary lies within reach; the
    /// polygon used goes to inside_poly. False (nothing moved) otherwise.
    bool moveInside(const Polygons& boundary, bool is_inside, const LocToLineGrid* loc_to_line_grid, Point& dest_point,
                    unsigned int& inside_poly);

    /// Copies input to output with every interior point pulled move_inside_distance into
    /// boundary_inside where that lands inside boundary_preferred.
    void moveCombPathInside(const Polygons& boundary_inside, const Polygons& boundary_preferred, const CombPath& input,
                            CombPath& output) const;

  private:
    /// How far crossing and detour points keep off a boundary polygon (um).
    static constexpr coord_t polygon_clearance = 40;

    const SliceDataStorage& storage;
    const LayerIndex layer_nr;
    const coord_t outline_offset;
    const int64_t max_move_inside_dist2;
    const coord_t inside_to_outside_offset;
    const int64_t max_crossing_dist2;
    Polygons boundary_minimum;
    Polygons boundary_preferred;
    PartsView parts_minimum;
    PartsView parts_preferred;
    std::unique_ptr<LocToLineGrid> grid_minimum;
    std::unique_ptr<LocToLineGrid> grid_preferred;
    LazyInitialization<Polygons> boundary_outside;
    LazyInitialization<std::unique_ptr<LocToLineGrid>> outside_loc_to_line;
    const coord_t move_inside_distance;
    optional<bool> avoid_other_parts; //!< some extruder of this layer avoids other parts (read once)

    /// Whether some extruder used on this layer avoids other parts when travelling.
    bool avoidsOtherParts();
    /// The route from the start part out through air to the end part (the steps after both points
    /// were found not to share one part).
    bool combBetweenParts(Point start_point, Point end_point, CombPaths& comb_paths, bool start_in, bool end_in,
                          unsigned int start_part_idx, unsigned int end_part_idx,
                          unsigned int start_part_boundary_poly_idx, unsigned int end_part_boundary_poly_idx,
                          coord_t max_comb_distance_ignored, bool fail_on_unavoidable_obstacles);
    /// The outside boundary: the layer's outlines (with support when avoided) grown by the distance.
    Polygons makeBoundaryOutside(coord_t travel_avoid_distance) const;
};

} // namespace lamira

#endif // PATHPLANNING_COMB_H
