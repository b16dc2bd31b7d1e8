/*
 * Turns polygons and lines into travel and extrusion moves of a layer plan, in an order and from
 * starting points chosen by an optimizer. For polygons, addPolygonsByOptimizer gets the order and
 * addPolygon emits each outline, scaling the flow through segmentFlow and ending with an optional
 * wipe by addWipeTravel. For lines, addLinesByOptimizer does both steps itself and may pass the
 * optimizer a boundary from lineOrderTravelBoundary. Unless a start location is given, ordering
 * begins at the last planned position, so calls have to be made in printing order.
 */
#include <algorithm>

#include "LayerPlan.h"
#include "LineOrderOptimizer.h"
#include "pathOrderOptimizer.h"
#include "sliceDataStorage.h"
#include "utils/logoutput.h"
#include "wallOverlap.h"

namespace lamira
{

namespace
{
/// How far the line-order travel boundary reaches beyond the preferred comb boundary (um), before the
/// meshes' overlaps are added.
constexpr coord_t line_order_boundary_margin = 100;
/// Simplification of the line-order travel boundary (um^2).
constexpr int line_order_boundary_smallest_segment2 = 10000;
constexpr int line_order_boundary_allowed_error2 = 10000;
} // namespace

Ratio LayerPlan::segmentFlow(WallOverlapComputation* wall_overlap_computation, const Point& p0, const Point& p1,
                             const Ratio& flow_ratio) const
{
    if (!wall_overlap_computation)
    {
        return flow_ratio;
    }
    // The two factors multiply: an overlap flow of 0.6 with a flow ratio of 0.9 gives 0.54.
    return wall_overlap_computation->getFlow(p0, p1) * flow_ratio;
}

// Follows the outline again without extruding, from its start vertex, for wipe_dist in total,
// going round more than once if the outline is shorter. The caller passes a positive distance.
void LayerPlan::addWipeTravel(ConstPolygonRef polygon, int start_idx, coord_t wipe_dist)
{
    const size_t size = polygon.size();
    Point p0 = polygon[start_idx];
    int32_t travelled = 0;
    int32_t travelled_at_lap_start = 0;
    for (size_t step = 1;; ++step)
    {
        const Point p1 = polygon[(start_idx + step) % size];
        const coord_t segment_length = length(p1 - p0);
        // The last move is cut to the remaining length. With a wipe of 500 and sides of 300, the
        // first side is travelled whole and the second for 200. The division cannot meet a zero
        // length, as the remainder is positive and the segment at least as long.
        if (static_cast<int64_t>(travelled + segment_length) >= wipe_dist)
        {
            const coord_t rest = wipe_dist - travelled;
            addTravel_simple(p0 + (p1 - p0) * rest / segment_length);
            break;
        }
        addTravel_simple(p1);
        travelled += static_cast<int32_t>(segment_length);
        p0 = p1;
        if (step % size == 0)
        {
            // A lap that adds no distance never reaches the wipe distance (all vertices coincide).
            if (travelled == travelled_at_lap_start)
            {
                break;
            }
            travelled_at_lap_start = travelled;
        }
    }
    forceNewPathStart();
}

void LayerPlan::addPolygon(ConstPolygonRef polygon, int start_idx, const GCodePathConfig& config,
                           WallOverlapComputation* wall_overlap_computation, coord_t wall_0_wipe_dist, bool spiralize,
                           const Ratio& flow_ratio, bool always_retract)
{
    const Point start = polygon[start_idx];
    addTravel(start, always_retract);
    Point p0 = start;
    const size_t size = polygon.size();
    for (size_t point_idx = 1; point_idx < size; ++point_idx)
    {
        const Point p1 = polygon[(start_idx + point_idx) % size];
        addExtrusionMove(p1, config, SpaceFillType::Polygons, segmentFlow(wall_overlap_computation, p0, p1, flow_ratio),
                         spiralize);
        p0 = p1;
    }
    // Two points give a single line, already added above; closing it would extrude back over the
    // same line. The wipe is skipped as well. The polygon needs at least one point, since its
    // start is read first.
    if (size < 3)
    {
        logWarning("WARNING: line added as polygon! (LayerPlan)\n");
        return;
    }
    addExtrusionMove(start, config, SpaceFillType::Polygons,
                     segmentFlow(wall_overlap_computation, p0, start, flow_ratio), spiralize);
    if (wall_0_wipe_dist > 0)
    {
        addWipeTravel(polygon, start_idx, wall_0_wipe_dist);
    }
}

void LayerPlan::addPolygonsByOptimizer(const Polygons& polygons, const GCodePathConfig& config,
                                       WallOverlapComputation* wall_overlap_computation,
                                       const ZSeamConfig& z_seam_config, coord_t wall_0_wipe_dist, bool spiralize,
                                       const Ratio flow_ratio, bool always_retract, bool reverse_order)
{
    if (polygons.empty())
    {
        return;
    }
    PathOrderOptimizer order_optimizer(getLastPlannedOrStartPosition(), z_seam_config);
    order_optimizer.addPolygons(polygons);
    order_optimizer.optimize();
    // The entries are polygon indices, and poly_start is looked up by polygon index too, not by
    // position in the order. Reversing this copy therefore leaves each polygon with its own start
    // vertex.
    std::vector<int> order = order_optimizer.poly_order;
    if (reverse_order)
    {
        std::reverse(order.begin(), order.end());
    }
    for (const int poly_idx : order)
    {
        addPolygon(polygons[poly_idx], order_optimizer.poly_start[poly_idx], config, wall_overlap_computation,
                   wall_0_wipe_dist, spiralize, flow_ratio, always_retract);
    }
}

Polygons LayerPlan::lineOrderTravelBoundary() const
{
    // Below layer 0 the boundary is not widened. From layer 0 on it grows by the margin plus the
    // largest infill or skin overlap of the meshes: overlaps of 50 and 80 give 180. Negative
    // overlaps count as 0.
    coord_t distance = 0;
    if (layer_nr >= 0)
    {
        coord_t max_overlap = 0;
        for (const SliceMeshStorage& mesh : storage.meshes)
        {
            max_overlap = std::max({max_overlap, mesh.settings.get<coord_t>("infill_overlap_mm"),
                                    mesh.settings.get<coord_t>("skin_overlap_mm")});
        }
        distance = line_order_boundary_margin + max_overlap;
    }
    Polygons boundary = comb_boundary_preferred.offset(static_cast<int>(distance));
    for (PolygonRef polygon : boundary)
    {
        polygon.simplify(line_order_boundary_smallest_segment2, line_order_boundary_allowed_error2);
    }
    // Simplifying can leave fewer than three points, which enclose no area. Going from the back
    // keeps the indices still to be visited valid during removal.
    for (size_t poly_idx = boundary.size(); poly_idx-- > 0;)
    {
        if (boundary[poly_idx].size() < 3)
        {
            boundary.remove(static_cast<unsigned int>(poly_idx));
        }
    }
    return boundary;
}

// Each polygon has to be a line of exactly two points, since the end is found as the point with
// index 1 - start_idx. An empty boundary is passed on as a null pointer.
void LayerPlan::addLinesByOptimizer(const Polygons& polygons, const GCodePathConfig& config,
                                    SpaceFillType space_fill_type, bool enable_travel_optimization, int wipe_dist,
                                    float flow_ratio, optional<Point> near_start_location, double fan_speed)
{
    Polygons boundary;
    if (enable_travel_optimization && !comb_boundary_preferred.empty())
    {
        boundary = lineOrderTravelBoundary();
    }
    const Point order_start = near_start_location ? *near_start_location : getLastPlannedOrStartPosition();
    LineOrderOptimizer order_optimizer(order_start, boundary.empty() ? nullptr : &boundary);
    order_optimizer.addPolygons(polygons);
    order_optimizer.optimize(true);

    const std::vector<int>& order = order_optimizer.poly_order;
    const coord_t line_width = config.getLineWidth();
    // Squared lengths are compared to avoid square roots. A line width of 400 gives 640000, which
    // is a distance of 800, or two line widths.
    const coord_t wipe_clearance2 = 4 * line_width * line_width;
    for (size_t order_idx = 0; order_idx < order.size(); ++order_idx)
    {
        ConstPolygonRef line = polygons[order[order_idx]];
        const int start_idx = order_optimizer.poly_start[order[order_idx]];
        const Point line_start = line[start_idx];
        const Point line_end = line[1 - start_idx];
        addTravel(line_start, false);
        addExtrusionMove(line_end, config, space_fill_type, flow_ratio, false, 1.0, fan_speed);
        if (wipe_dist == 0)
        {
            continue;
        }
        const Point direction = line_end - line_start;
        // Stays true for the last line, which has no successor to be close to.
        bool next_line_is_far = true;
        if (order_idx + 1 < order.size())
        {
            const int next_idx = order[order_idx + 1];
            const Point next_start = polygons[next_idx][order_optimizer.poly_start[next_idx]];
            next_line_is_far = lengthSquared(line_end - next_start) > wipe_clearance2;
        }
        // The wipe is added only if the line is longer than two line widths and the next one
        // starts further away than that. It continues in the line's direction with a flow of 0, so
        // nothing is extruded along it.
        if (lengthSquared(direction) > wipe_clearance2 && next_line_is_far)
        {
            addExtrusionMove(line_end + withLength(direction, wipe_dist), config, space_fill_type, 0.0, false, 1.0,
                             fan_speed);
        }
    }
}

} // namespace lamira
