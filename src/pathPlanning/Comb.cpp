/*
 * Routes a travel move so that it stays inside the layer's parts where it can, in stages that fall
 * back on one another. calc() tries a single part of the preferred boundary, then a single part of
 * the minimum boundary, and then hands over to combBetweenParts(), which leaves one part, crosses
 * the gap and enters the other. Each stage starts from the end points as the stage before moved
 * them. Legs are appended to the caller's CombPaths in travel order, and a false return can leave
 * legs there, so callers must go by the return value.
 */
#include "pathPlanning/Comb.h"

#include <limits>

#include "ExtruderTrain.h"
#include "currentScene.h"
#include "pathPlanning/LinePolygonsCrossings.h"
#include "sliceDataStorage.h"

namespace lamira
{

namespace
{

/// How deep a travel end point is put inside a boundary (um).
constexpr int inside_margin = 100;
/// The grid cell size (um) used when the layer plan gives no positive comb boundary offset.
constexpr coord_t fallback_grid_cell_size = 1000;

/// A grid cell size of at least 1 um: cell_size itself when positive, else the fallback.
int gridCellSize(coord_t cell_size)
{
    return static_cast<int>(cell_size > 0 ? cell_size : fallback_grid_cell_size);
}

/// One leg combed inside boundary from start to end, appended to comb_paths; false when no route.
bool combLeg(const Polygons& boundary, const LocToLineGrid& grid, const Point& start, const Point& end,
             coord_t boundary_point_offset, CombPaths& comb_paths, coord_t max_comb_distance_ignored,
             bool fail_on_unavoidable_obstacles)
{
    // The path is added before the search so that the router can write straight into it; a failed
    // search therefore still leaves this entry behind.
    comb_paths.emplace_back();
    LinePolygonsCrossings router(boundary, grid, start, end, boundary_point_offset);
    return router.generateCombingPath(comb_paths.back(), max_comb_distance_ignored, fail_on_unavoidable_obstacles);
}

} // namespace

// Members are initialised in the order the class declares them, so the boundaries must be declared
// before the views and grids built from them; this-> selects the member over the parameter of the
// same name. With an outline_offset of 200 and an avoid distance of 600, a point may be moved
// inside over at most 400 um, inside_to_outside_offset is 800, and max_crossing_dist2 is
// 1,280,000, the squared diagonal of an 800 um square. The lambdas keep this, so they depend on
// the object staying at its address.
Comb::Comb(const SliceDataStorage& storage, const LayerIndex layer_nr, const Polygons& boundary_minimum,
           const Polygons& boundary_preferred, coord_t outline_offset, coord_t travel_avoid_distance,
           coord_t move_inside_distance)
    : storage(storage), layer_nr(layer_nr), outline_offset(outline_offset),
      max_move_inside_dist2((2 * outline_offset) * (2 * outline_offset)),
      inside_to_outside_offset(outline_offset + travel_avoid_distance),
      max_crossing_dist2(2 * inside_to_outside_offset * inside_to_outside_offset), boundary_minimum(boundary_minimum),
      boundary_preferred(boundary_preferred), parts_minimum(this->boundary_minimum.splitIntoPartsView()),
      parts_preferred(this->boundary_preferred.splitIntoPartsView()),
      grid_minimum(PolygonUtils::createLocToLineGrid(this->boundary_minimum, gridCellSize(outline_offset))),
      grid_preferred(PolygonUtils::createLocToLineGrid(this->boundary_preferred, gridCellSize(outline_offset))),
      boundary_outside([this, travel_avoid_distance]() { return makeBoundaryOutside(travel_avoid_distance); }),
      outside_loc_to_line(
          [this]()
          {
              // Asking through getBoundaryOutside() makes sure the boundary exists before its grid
              // is built. An inside_to_outside_offset of 800 gives cells of 1200 um.
              return std::unique_ptr<LocToLineGrid>(PolygonUtils::createLocToLineGrid(
                  getBoundaryOutside(), gridCellSize(3 * inside_to_outside_offset / 2)));
          }),
      move_inside_distance(move_inside_distance)
{
}

Comb::~Comb() = default;

Polygons Comb::makeBoundaryOutside(coord_t travel_avoid_distance) const
{
    const std::vector<bool> extruder_is_used = storage.getExtrudersUsed();
    bool avoid_supports = false;
    const std::deque<ExtruderTrain>& trains = currentScene().extruders;
    for (size_t extruder_nr = 0; extruder_nr < extruder_is_used.size() && extruder_nr < trains.size(); extruder_nr++)
    {
        const Settings& settings = trains[extruder_nr].settings;
        // Both settings must be on in the same used extruder: one that avoids parts and another
        // that avoids supports do not add up.
        avoid_supports =
            avoid_supports || (extruder_is_used[extruder_nr] && settings.get<bool>("travel_avoid_other_parts") &&
                               settings.get<bool>("travel_avoid_supports"));
    }
    // The outlines are grown by the avoid distance, so a route along the result keeps that far
    // from the parts.
    return storage.getLayerOutlines(layer_nr, avoid_supports).offset(static_cast<int>(travel_avoid_distance));
}

Polygons& Comb::getBoundaryOutside()
{
    return boundary_outside.get();
}

LocToLineGrid& Comb::getOutsideLocToLine()
{
    const std::unique_ptr<LocToLineGrid>& grid = outside_loc_to_line.get();
    LAMIRA_ASSERT(grid && "Instance should be instantiated!");
    return *grid;
}

bool Comb::avoidsOtherParts()
{
    // Unset means not asked yet. A stored false counts as an answer too, so the extruders are
    // scanned at most once for this object.
    if (!avoid_other_parts)
    {
        bool avoid = false;
        const std::vector<bool> extruder_is_used = storage.getExtrudersUsed(layer_nr);
        const std::deque<ExtruderTrain>& trains = currentScene().extruders;
        for (size_t extruder_nr = 0; extruder_nr < extruder_is_used.size() && extruder_nr < trains.size();
             extruder_nr++)
        {
            avoid = avoid || (extruder_is_used[extruder_nr] &&
                              trains[extruder_nr].settings.get<bool>("travel_avoid_other_parts"));
        }
        avoid_other_parts = avoid;
    }
    return *avoid_other_parts;
}

bool Comb::moveInside(const Polygons& boundary, bool is_inside, const LocToLineGrid* loc_to_line_grid,
                      Point& dest_point, unsigned int& inside_poly)
{
    // A point the caller reports as outside is not moved, and inside_poly keeps the caller's
    // value, NO_INDEX in calc(). The same index is left when no valid closest point is found, so a
    // set index goes with a true result.
    if (!is_inside)
    {
        return false;
    }
    const ClosestPolygonPoint closest =
        PolygonUtils::ensureInsideOrOutside(boundary, dest_point, inside_margin, max_move_inside_dist2, &boundary,
                                            loc_to_line_grid, PolygonUtils::no_penalty_function);
    if (!closest.isValid())
    {
        return false;
    }
    inside_poly = closest.poly_idx;
    return true;
}

void Comb::moveCombPathInside(const Polygons& boundary_inside, const Polygons& boundary_preferred,
                              const CombPath& input, CombPath& output) const
{
    if (input.empty())
    {
        return;
    }
    const int distance = static_cast<int>(move_inside_distance);
    // The first and last points are the ends of the leg and are copied unchanged; only the points
    // between them may move. A path of four points has points 1 and 2 moved, and one of two points
    // skips the loop.
    output.push_back(input.front());
    for (size_t point_idx = 1; point_idx + 1 < input.size(); point_idx++)
    {
        Point moved = input[point_idx];
        // The cast comes before the multiplication because the square of a distance above 46340 um
        // would not fit in a 32-bit int.
        PolygonUtils::moveInside(boundary_inside, moved, distance, static_cast<int64_t>(distance) * distance);
        // A moved point is kept only if it lands inside the preferred boundary; otherwise the
        // routed point stands.
        output.push_back(boundary_preferred.inside(moved) ? moved : input[point_idx]);
    }
    // The only point of a one-point path was already written as the front, and this check keeps it
    // from being written twice.
    if (input.size() >= 2)
    {
        output.push_back(input.back());
    }
}

bool Comb::calc(const ExtruderTrain& train, Point start_point, Point end_point, CombPaths& comb_paths,
                bool start_inside, bool end_inside, coord_t max_comb_distance_ignored)
{
    // A move this short succeeds without adding any path, so true does not imply that comb_paths
    // has grown.
    if (LinePolygonsCrossings::isWithinIgnoredDistance(start_point, end_point, max_comb_distance_ignored))
    {
        return true;
    }
    const bool hop_enabled = train.settings.get<bool>("retraction_hop_enabled");
    const bool hop_only_when_collides = train.settings.get<bool>("retraction_hop_only_when_collides");
    // Only when hops are reserved for collisions is the router told to fail on an obstacle it
    // cannot avoid, which then reaches the caller as false.
    const bool fail_on_unavoidable_obstacles = hop_enabled && hop_only_when_collides;

    // Inside the preferred boundary.
    unsigned int start_inside_poly = NO_INDEX;
    // Besides giving the answer, this call may shift start_point itself; all later steps use the
    // shifted point.
    const bool start_in =
        moveInside(boundary_preferred, start_inside, grid_preferred.get(), start_point, start_inside_poly);
    unsigned int end_inside_poly = NO_INDEX;
    const bool end_in = moveInside(boundary_preferred, end_inside, grid_preferred.get(), end_point, end_inside_poly);
    unsigned int start_part_boundary_poly_idx = NO_INDEX;
    const unsigned int start_part_idx =
        start_inside_poly == NO_INDEX
            ? NO_INDEX
            : parts_preferred.getPartContaining(start_inside_poly, &start_part_boundary_poly_idx);
    unsigned int end_part_boundary_poly_idx = NO_INDEX;
    const unsigned int end_part_idx =
        end_inside_poly == NO_INDEX ? NO_INDEX
                                    : parts_preferred.getPartContaining(end_inside_poly, &end_part_boundary_poly_idx);
    // Both flags are needed besides the part comparison: two points outside every part both have
    // NO_INDEX and would otherwise pass as sharing a part.
    if (start_in && end_in && start_part_idx == end_part_idx)
    {
        // Legs inside a part pass the clearance as a negative offset; the leg round the outside in
        // combBetweenParts() passes it as a positive one.
        const PolygonsPart part = parts_preferred.assemblePart(start_part_idx);
        return combLeg(part, *grid_preferred, start_point, end_point, -polygon_clearance, comb_paths,
                       max_comb_distance_ignored, fail_on_unavoidable_obstacles);
    }

    // Inside the minimum boundary, from the points as moved so far.
    unsigned int start_minimum_poly = NO_INDEX;
    const bool start_in_minimum =
        moveInside(boundary_minimum, start_inside, grid_minimum.get(), start_point, start_minimum_poly);
    unsigned int end_minimum_poly = NO_INDEX;
    const bool end_in_minimum =
        moveInside(boundary_minimum, end_inside, grid_minimum.get(), end_point, end_minimum_poly);
    // The flags come first so that part lookups are made only with polygon indices that were
    // really set.
    if (start_in_minimum && end_in_minimum &&
        parts_minimum.getPartContaining(start_minimum_poly) == parts_minimum.getPartContaining(end_minimum_poly))
    {
        const PolygonsPart part = parts_minimum.assemblePart(parts_minimum.getPartContaining(start_minimum_poly));
        // The route is collected apart from comb_paths because its inner points are still to be
        // shifted by moveCombPathInside(). That step runs for a failed search as well, and the
        // router's own result is returned afterwards.
        CombPath route;
        LinePolygonsCrossings router(part, *grid_minimum, start_point, end_point, -polygon_clearance);
        const bool combed = router.generateCombingPath(route, max_comb_distance_ignored, fail_on_unavoidable_obstacles);
        comb_paths.emplace_back();
        moveCombPathInside(boundary_minimum, boundary_preferred, route, comb_paths.back());
        return combed;
    }

    if (hop_enabled && !hop_only_when_collides)
    {
        return false; // every retraction hops: hop over the parts rather than comb between them
    }
    // The flags and part indices passed on are those found for the preferred boundary, even if the
    // minimum boundary attempt has moved the points since.
    return combBetweenParts(start_point, end_point, comb_paths, start_in, end_in, start_part_idx, end_part_idx,
                            start_part_boundary_poly_idx, end_part_boundary_poly_idx, max_comb_distance_ignored,
                            fail_on_unavoidable_obstacles);
}

bool Comb::combBetweenParts(Point start_point, Point end_point, CombPaths& comb_paths, bool start_in, bool end_in,
                            unsigned int start_part_idx, unsigned int end_part_idx,
                            unsigned int start_part_boundary_poly_idx, unsigned int end_part_boundary_poly_idx,
                            coord_t max_comb_distance_ignored, bool fail_on_unavoidable_obstacles)
{
    Crossing start_crossing(start_point, start_in, start_part_idx, start_part_boundary_poly_idx, boundary_preferred,
                            *grid_preferred);
    Crossing end_crossing(end_point, end_in, end_part_idx, end_part_boundary_poly_idx, boundary_preferred,
                          *grid_preferred);
    // The order matters: the start crossing is sought towards the end point, and the end crossing
    // then towards the start crossing just found.
    start_crossing.findCrossingInOrMid(parts_preferred, end_point);
    end_crossing.findCrossingInOrMid(parts_preferred, start_crossing.in_or_mid);

    const int64_t mid_distance2 = lengthSquared(start_crossing.in_or_mid - end_crossing.in_or_mid);
    // With an inside_to_outside_offset of 800 the limit is 1600 um: a gap of 1500 um is crossed
    // straight, and a gap of 1700 um goes round other parts if an extruder used on the layer asks
    // for it.
    const int64_t far_apart2 = (2 * inside_to_outside_offset) * (2 * inside_to_outside_offset);
    const auto combStartLeg = [&]()
    {
        LAMIRA_ASSERT(start_crossing.dest_part.size() > 0 &&
                      "The part we start inside when combing should have been computed already!");
        return combLeg(start_crossing.dest_part, *grid_preferred, start_point, start_crossing.in_or_mid,
                       -polygon_clearance, comb_paths, max_comb_distance_ignored, fail_on_unavoidable_obstacles);
    };

    if (mid_distance2 >= far_apart2 && avoidsOtherParts())
    {
        // Round the other parts of the layer.
        Polygons& outside = getBoundaryOutside();
        // The end crossing needs the outside point of the start crossing, so the start must be
        // solved first. Both are settled before any leg is added, so failing here leaves
        // comb_paths as it was.
        if (!start_crossing.findOutside(outside, end_crossing.in_or_mid, fail_on_unavoidable_obstacles, *this) ||
            !end_crossing.findOutside(outside, start_crossing.outside_point, fail_on_unavoidable_obstacles, *this))
        {
            return false;
        }
        if (start_in && !combStartLeg())
        {
            return false;
        }
        comb_paths.through_air = true;
        const coord_t mid_distance = length(start_crossing.in_or_mid - end_crossing.in_or_mid);
        const coord_t start_crossing_length = length(start_crossing.in_or_mid - start_crossing.outside_point);
        const coord_t end_crossing_length = length(end_crossing.in_or_mid - end_crossing.outside_point);
        // Going out and back in is pointless when it is longer than the gap itself: with crossings
        // of 900 um each, a gap of 1700 um is bridged directly. Otherwise the outside leg runs
        // between the two outside points, and the steps from and to in_or_mid fall between the end
        // of one path and the start of the next.
        if (mid_distance < start_crossing_length + end_crossing_length)
        {
            comb_paths.emplace_back();
            comb_paths.back().push_back(start_crossing.in_or_mid);
            comb_paths.back().push_back(end_crossing.in_or_mid);
        }
        else if (!combLeg(outside, getOutsideLocToLine(), start_crossing.outside_point, end_crossing.outside_point,
                          polygon_clearance, comb_paths, max_comb_distance_ignored, fail_on_unavoidable_obstacles))
        {
            return false;
        }
    }
    else
    {
        // Straight through air.
        if (start_in && !combStartLeg())
        {
            return false;
        }
        comb_paths.emplace_back();
        // The reference may become invalid once comb_paths grows, so this leg is finished before
        // the end leg is added.
        CombPath& air_leg = comb_paths.back();
        air_leg.push_back(start_crossing.in_or_mid);
        air_leg.push_back(end_crossing.in_or_mid);
        air_leg.cross_boundary = true;
        comb_paths.through_air = true;
        // calc() has already returned for two points in the same preferred part, so equal flags
        // and equal part indices can only mean that both are outside.
        if (mid_distance2 < far_apart2 && start_in == end_in && start_part_idx == end_part_idx)
        {
            // Both points lie outside every part: only a collision makes this leg cross a boundary.
            air_leg.cross_boundary =
                PolygonUtils::polygonCollidesWithLineSegment(start_point, end_point, getOutsideLocToLine());
            return true;
        }
    }

    // With the end outside every part there is nothing to enter, and the leg across the gap is the
    // last one.
    if (!end_in)
    {
        return true;
    }
    LAMIRA_ASSERT(end_crossing.dest_part.size() > 0 &&
                  "The part we end up inside when combing should have been computed already!");
    return combLeg(end_crossing.dest_part, *grid_preferred, end_crossing.in_or_mid, end_point, -polygon_clearance,
                   comb_paths, max_comb_distance_ignored, fail_on_unavoidable_obstacles);
}

} // namespace lamira
