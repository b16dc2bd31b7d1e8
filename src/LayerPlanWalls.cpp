// Walls in a layer plan: bridges, overhang speeds, thin-wall skipping, coasting before bridges, the
// speed-up after them, the start vertex off unsupported areas and spiralized wall slices.
#include <cmath>
#include <limits>

#include "Application.h"
#include "LayerPlan.h"
#include "Slice.h"
#include "pathOrderOptimizer.h"
#include "sliceDataStorage.h"
#include "utils/logoutput.h"
#include "utils/polygonUtils.h"
#include "utils/segmentLengthMm.h"
#include "wallOverlap.h"

namespace lamira
{

namespace
{

/// A non-bridge piece of at most this length is not printed; a bridge piece must be longer (um).
constexpr coord_t min_line_length = 5;
/// Length of the pieces in which a wall regains its speed after a bridge (um).
constexpr double acceleration_segment_length = 1000.0;
/// After each such piece the missing speed (1 - speed factor) is multiplied by this.
constexpr double acceleration_factor = 0.85;
/// Cap of the running non-bridge amount used for coasting, and its value at the start of a wall.
constexpr float max_non_bridge_volume = 100000.0f;
/// The coast distance is the coastable amount over this.
constexpr double coast_divisor = 40.0;

/// Squared distance in single precision, as the piece choice compares them.
float distance2Float(const Point& a, const Point& b)
{
    // Subtracting in integers first keeps large coordinates exact; only the difference is rounded
    // to single precision.
    const float dx = static_cast<float>(a.X - b.X);
    const float dy = static_cast<float>(a.Y - b.Y);
    return dx * dx + dy * dy;
}

/// The parts of segment (a, b) that lie inside mask.
Polygons piecesInside(const Polygons& mask, const Point& a, const Point& b)
{
    Polygons line;
    Polygon segment;
    segment.add(a);
    segment.add(b);
    line.add(segment);
    return line.intersectionPolyLines(mask);
}

/// Takes out of pieces the one whose first point is nearest to from (the first on a tie) and returns
/// its end points, the nearer one first.
std::pair<Point, Point> takeNearestPiece(Polygons& pieces, const Point& from)
{
    // The list must not be empty and each piece needs two points. Removing the piece is what lets
    // the callers' loops end.
    size_t nearest_idx = 0;
    float nearest_distance2 = std::numeric_limits<float>::max();
    for (size_t piece_idx = 0; piece_idx < pieces.size(); piece_idx++)
    {
        const float distance2 = distance2Float(pieces[piece_idx][0], from);
        if (distance2 < nearest_distance2)
        {
            nearest_distance2 = distance2;
            nearest_idx = piece_idx;
        }
    }
    Point b0 = pieces[nearest_idx][0];
    Point b1 = pieces[nearest_idx][1];
    // Only first points were compared above, so the chosen piece may still run backwards: seen
    // from x = 0, a piece from 30 to 10 is returned as 10, 30.
    if (distance2Float(b1, from) < distance2Float(b0, from))
    {
        std::swap(b0, b1);
    }
    pieces.remove(static_cast<unsigned int>(nearest_idx));
    return {b0, b1};
}

/// from + (to - from) * numerator / denominator per coordinate: the product in double truncated,
/// then divided with truncation toward zero.
Point scaledTowards(const Point& from, const Point& to, double numerator, coord_t denominator)
{
    // Multiplying before dividing keeps the precision: 1000 along a line of 3000 is 3000 * 1000 /
    // 3000 = 1000, while dividing first in integers would give 0. The denominator must not be
    // zero, and the result is not clamped to the line.
    const Point direction = to - from;
    return from + Point(static_cast<coord_t>(static_cast<double>(direction.X) * numerator) / denominator,
                        static_cast<coord_t>(static_cast<double>(direction.Y) * numerator) / denominator);
}

} // namespace

/// The wall settings read on every wall segment, read once per wall.
struct LayerPlan::WallSettings
{
    // A stretch over air that is shorter than this is printed as ordinary wall.
    coord_t bridge_wall_min_length;
    // Scales the coast distance; at zero there is no coasting.
    Ratio bridge_wall_coast;
    // Replaces the speed factor of an overhanging line instead of being multiplied with it.
    Ratio wall_overhang_speed_factor;

    explicit WallSettings(const Settings& settings)
        : bridge_wall_min_length(settings.get<coord_t>("bridge_wall_min_length")),
          bridge_wall_coast(settings.get<Ratio>("bridge_wall_coast")),
          wall_overhang_speed_factor(settings.get<Ratio>("wall_overhang_speed_factor"))
    {
    }
};


// Walks forward from start_idx, wrapping at the end, to the first vertex outside both masks. If
// the whole wall is unsupported, it comes back to start_idx and keeps it. With a mask present the
// wall must have at least one vertex.
unsigned int LayerPlan::locateFirstSupportedVertex(ConstPolygonRef wall, const unsigned int start_idx) const
{
    if (bridge_wall_mask.empty() && overhang_mask.empty())
    {
        return start_idx;
    }
    const Polygons air = bridge_wall_mask.unionPolygons(overhang_mask);
    unsigned int vertex_idx = start_idx;
    do
    {
        if (!air.inside(wall[vertex_idx], true))
        {
            return vertex_idx;
        }
        vertex_idx = vertex_idx + 1 < wall.size() ? vertex_idx + 1 : 0;
    } while (vertex_idx != start_idx);
    return start_idx;
}

// Measures the wall from the given vertex to the first stretch over air that is long enough to be
// printed as a bridge. Zero means that no such bridge lies ahead, and addWallLine then does not
// coast. The search ends with the closing segment back to vertex 0 and does not go round again.
int64_t LayerPlan::distanceToBridgeStart(ConstPolygonRef wall, const size_t from_vertex_idx,
                                         const coord_t bridge_wall_min_length) const
{
    if (bridge_wall_mask.empty())
    {
        return 0;
    }
    int64_t distance = 0;
    for (size_t vertex_idx = from_vertex_idx; vertex_idx < wall.size(); vertex_idx++)
    {
        const Point a = wall[vertex_idx];
        const Point b = wall[(vertex_idx + 1) % wall.size()];
        if (!PolygonUtils::polygonCollidesWithLineSegment(bridge_wall_mask, a, b))
        {
            // A segment that crosses no mask edge lies wholly on one side, so testing its first
            // point is enough. Only a supported segment adds to the distance.
            if (!bridge_wall_mask.inside(a, true))
            {
                distance += length(b - a);
            }
            continue;
        }
        Polygons pieces = piecesInside(bridge_wall_mask, a, b);
        while (!pieces.empty())
        {
            const std::pair<Point, Point> piece = takeNearestPiece(pieces, a);
            distance += length(piece.first - a);
            const coord_t piece_length = length(piece.second - piece.first);
            // With a minimum of 2000, a segment starting at x = 0 whose air piece runs from 4000
            // to 9000 adds 4000 and returns. This limit must match the one in addWallLine, or
            // coasting would aim at a bridge that is never printed.
            if (static_cast<double>(piece_length) >= static_cast<double>(bridge_wall_min_length))
            {
                return distance;
            }
            // A piece that is too short is printed as ordinary wall, so its length is part of the
            // way to the bridge.
            distance = static_cast<int64_t>(static_cast<double>(distance) + static_cast<double>(piece_length));
        }
    }
    return 0;
}

// Orders the walls by a single optimization from the position before the first of them, then
// prints each one from the start vertex chosen there. addWall may still shift that vertex to a
// supported one.
void LayerPlan::addWalls(const Polygons& walls, const SliceMeshStorage& mesh, const GCodePathConfig& non_bridge_config,
                         const GCodePathConfig& bridge_config, WallOverlapComputation* wall_overlap_computation,
                         const ZSeamConfig& z_seam_config, coord_t wall_0_wipe_dist, float flow_ratio,
                         bool always_retract)
{
    PathOrderOptimizer order_optimizer(getLastPlannedOrStartPosition(), z_seam_config);
    for (size_t poly_idx = 0; poly_idx < walls.size(); poly_idx++)
    {
        order_optimizer.addPolygon(walls[poly_idx]);
    }
    order_optimizer.optimize();
    for (const int poly_idx : order_optimizer.poly_order)
    {
        addWall(walls[poly_idx], order_optimizer.poly_start[poly_idx], mesh, non_bridge_config, bridge_config,
                wall_overlap_computation, wall_0_wipe_dist, flow_ratio, always_retract);
    }
}

void LayerPlan::addWall(ConstPolygonRef wall, int start_idx, const SliceMeshStorage& mesh,
                        const GCodePathConfig& non_bridge_config, const GCodePathConfig& bridge_config,
                        WallOverlapComputation* wall_overlap_computation, coord_t wall_0_wipe_dist, float flow_ratio,
                        bool always_retract)
{
    if (wall.empty())
    {
        return;
    }
    start_idx = static_cast<int>(locateFirstSupportedVertex(wall, static_cast<unsigned int>(start_idx)));
    const Settings& settings = mesh.settings;
    const WallSettings wall_settings(settings);
    const coord_t bridge_wall_min_length = wall_settings.bridge_wall_min_length;
    const Ratio wall_min_flow = settings.get<Ratio>("wall_min_flow");
    const bool wall_min_flow_retract = settings.get<bool>("wall_min_flow_retract");
    // Shared by all segments of this wall through addWallLine, which adds to it and resets it at a
    // bridge. Starting at the cap lets the first bridge get the full coast distance.
    float non_bridge_volume = max_non_bridge_volume;
    int64_t distance_to_bridge_start = 0;

    const size_t size = wall.size();
    const auto segmentFlowFloat = [&](const Point& a, const Point& b)
    {
        return static_cast<float>(
            static_cast<double>(segmentFlow(wall_overlap_computation, a, b, static_cast<double>(flow_ratio))));
    };
    Point p0 = wall[start_idx];
    Point p1 = p0;
    bool first_line = true;
    bool travel_required = false;
    // Handles every segment but the closing one, which follows after the loop. Indices wrap: with
    // 4 vertices and start 2, the vertices reached are 3, 0 and 1.
    for (size_t point_idx = 1; point_idx < size; point_idx++)
    {
        p1 = wall[(start_idx + point_idx) % size];
        const float flow = segmentFlowFloat(p0, p1);
        if (!bridge_wall_mask.empty())
        {
            // Measured afresh from p0 for each segment, because addWallLine counts down only its
            // own copy.
            distance_to_bridge_start =
                distanceToBridgeStart(wall, (start_idx + point_idx - 1) % size, bridge_wall_min_length);
        }
        if (static_cast<double>(flow) >= wall_min_flow)
        {
            // Consecutive printed segments need no travel, as the head is already at p0. While
            // nothing has been printed, first_line stays set, so a wall whose first segments are
            // skipped still begins with the always_retract choice.
            if (first_line || travel_required)
            {
                addTravel(p0, first_line ? always_retract : wall_min_flow_retract);
            }
            addWallLine(p0, p1, wall_settings, non_bridge_config, bridge_config, flow, non_bridge_volume, 1.0,
                        static_cast<double>(distance_to_bridge_start));
            first_line = false;
            travel_required = false;
        }
        else
        {
            // The skipped segment leaves the head behind, so the next printed one must start with
            // a travel.
            travel_required = true;
        }
        p0 = p1;
    }
    // Two points make one segment, already printed above; closing it would print the same line
    // back again.
    if (size < 3)
    {
        logWarning("WARNING: line added as polygon! (LayerPlan)\n");
        return;
    }

    p1 = wall[start_idx];
    const float flow = segmentFlowFloat(p0, p1);
    if (!bridge_wall_mask.empty())
    {
        distance_to_bridge_start = distanceToBridgeStart(wall, (start_idx + size - 1) % size, bridge_wall_min_length);
    }
    // Written as a negation so that a NaN flow is skipped too. The wipe is left out as well, since
    // the head did not reach the start vertex.
    if (!(static_cast<double>(flow) >= wall_min_flow))
    {
        return;
    }
    if (travel_required)
    {
        addTravel(p0, wall_min_flow_retract);
    }
    addWallLine(p0, p1, wall_settings, non_bridge_config, bridge_config, flow, non_bridge_volume, 1.0,
                static_cast<double>(distance_to_bridge_start));
    if (wall_0_wipe_dist > 0)
    {
        addWipeTravel(wall, start_idx, wall_0_wipe_dist);
    }
}

void LayerPlan::addWallLine(const Point& p0, const Point& p1, const SliceMeshStorage& mesh,
                            const GCodePathConfig& non_bridge_config, const GCodePathConfig& bridge_config, float flow,
                            float& non_bridge_volume, Ratio speed_factor, double distance_to_bridge_start)
{
    // Reads the wall settings anew on each call; addWall uses the other overload to read them once
    // per wall.
    addWallLine(p0, p1, WallSettings(mesh.settings), non_bridge_config, bridge_config, flow, non_bridge_volume,
                speed_factor, distance_to_bridge_start);
}

// Prints from p0 to p1, switching between the wall and bridge configs where the line crosses
// bridge_wall_mask. The head must already be at p0. non_bridge_volume carries over to the next
// call, whereas speed_factor and distance_to_bridge_start are copies, so the speed-up after a
// bridge ends with this line.
void LayerPlan::addWallLine(const Point& p0, const Point& p1, const WallSettings& settings,
                            const GCodePathConfig& non_bridge_config, const GCodePathConfig& bridge_config, float flow,
                            float& non_bridge_volume, Ratio speed_factor, double distance_to_bridge_start)
{
    // Only the two ends are tested, and one end in the mask makes the whole line count as
    // overhanging.
    const bool overhanging =
        !overhang_mask.empty() && (overhang_mask.inside(p0, true) || overhang_mask.inside(p1, true));
    const auto overhangSpeed = [&](const Ratio& fallback)
    { return overhanging ? settings.wall_overhang_speed_factor : fallback; };

    if (bridge_wall_mask.empty())
    {
        addExtrusionMove(p1, non_bridge_config, SpaceFillType::Polygons, static_cast<double>(flow), false,
                         overhangSpeed(1.0));
        return;
    }

    Point cur = p0;
    const double bridge_to_wall_speed = bridge_config.getSpeed() / non_bridge_config.getSpeed();
    // Prints ordinary wall from cur to line_end in as many pieces as speed-up and coasting need,
    // moving cur and updating the speed factor, the distance to the bridge and the running amount.
    // A remainder of at most min_line_length is left unprinted and cur stays behind, so the next
    // piece starts from there.
    const auto addNonBridgeLine = [&](const Point& line_end)
    {
        coord_t distance_to_line_end = length(cur - line_end);
        while (distance_to_line_end > min_line_length)
        {
            // Below full speed the wall speeds up again in pieces (a NaN factor counts as below).
            Point segment_end = line_end;
            // At a factor of 0.5, a line of 2500 is split into 1000, 1000 and 500. At full speed
            // it stays whole.
            if (!(speed_factor == 1.0) && !(static_cast<double>(distance_to_line_end) < acceleration_segment_length))
            {
                segment_end = scaledTowards(cur, line_end, acceleration_segment_length, distance_to_line_end);
            }
            // Slower pieces get more flow, so that the rate per second stays that of full speed:
            // at factor 0.5 a flow of 1.0 becomes 2.0.
            const float segment_flow =
                speed_factor < 1.0
                    ? static_cast<float>(static_cast<double>(flow) * (1.0 / static_cast<double>(speed_factor)))
                    : flow;
            if (distance_to_bridge_start > 0)
            {
                const double flow_ratio_of_bridge = (bridge_config.getSpeed() * bridge_config.getFlowRatio()) /
                                                    (non_bridge_config.getSpeed() * non_bridge_config.getFlowRatio());
                // With a bridge at half the wall's rate, a capped amount of 100000 and a coast
                // setting of 1, this is 0.5 * 100000 / 40 = 1250 um. If the bridge extrudes at the
                // wall's rate or faster, the result is zero or negative and nothing is coasted.
                const double coast_distance = (1.0 - flow_ratio_of_bridge) *
                                              std::min(non_bridge_volume, max_non_bridge_volume) *
                                              settings.bridge_wall_coast / coast_divisor;
                if (coast_distance >= distance_to_bridge_start - static_cast<double>(distance_to_line_end))
                {
                    segment_end = line_end; // coasting takes precedence over the speed-up pieces
                }
                const coord_t segment_length = length(cur - segment_end);
                // Coasts when the end of this piece is within the coast distance of the bridge. A
                // piece of 3000 that ends at the bridge is extruded for 1750 and then moved with
                // zero flow for the last 1250.
                if (coast_distance > 0 && coast_distance >= distance_to_bridge_start - segment_length)
                {
                    if (static_cast<double>(segment_length) - coast_distance > static_cast<double>(min_line_length))
                    {
                        addExtrusionMove(scaledTowards(segment_end, cur, coast_distance, segment_length),
                                         non_bridge_config, SpaceFillType::Polygons, static_cast<double>(segment_flow),
                                         false, speed_factor);
                    }
                    addExtrusionMove(segment_end, non_bridge_config, SpaceFillType::Polygons, 0.0, false, speed_factor);
                }
                else
                {
                    addExtrusionMove(segment_end, non_bridge_config, SpaceFillType::Polygons,
                                     static_cast<double>(segment_flow), false, overhangSpeed(speed_factor));
                }
                distance_to_bridge_start -= segment_length;
            }
            else
            {
                addExtrusionMove(segment_end, non_bridge_config, SpaceFillType::Polygons,
                                 static_cast<double>(segment_flow), false, overhangSpeed(speed_factor));
            }
            const float segment_amount = static_cast<float>(length(cur - segment_end)) * segment_flow;
            // The amount is length times flow times speed, so it is not a true volume. Below full
            // speed the raised flow and the speed factor cancel out. The sum may pass the cap,
            // which is applied where the coast distance is computed.
            non_bridge_volume =
                static_cast<float>(static_cast<double>(non_bridge_volume) +
                                   static_cast<double>(segment_amount) * speed_factor * non_bridge_config.getSpeed());
            cur = segment_end;
            // The missing speed shrinks after each piece: 0.5, then 1 - 0.5 * 0.85 = 0.575, then
            // 0.63875. A factor of 1.0 stays at 1.0.
            speed_factor = 1.0 - (1.0 - speed_factor) * acceleration_factor;
            distance_to_line_end = length(cur - line_end);
        }
    };

    if (PolygonUtils::polygonCollidesWithLineSegment(bridge_wall_mask, p0, p1))
    {
        Polygons pieces = piecesInside(bridge_wall_mask, p0, p1);
        while (!pieces.empty())
        {
            // Since cur moves along with the printing, taking the nearest piece each time handles
            // them in the order in which the head meets them.
            const std::pair<Point, Point> piece = takeNearestPiece(pieces, cur);
            addNonBridgeLine(piece.first);
            // Measured from cur, not from the start of the piece, because a gap too small to print
            // leaves cur slightly behind.
            const double piece_length = static_cast<double>(length(piece.second - cur));
            if (piece_length < static_cast<double>(settings.bridge_wall_min_length))
            {
                addNonBridgeLine(piece.second);
            }
            else if (piece_length > static_cast<double>(min_line_length))
            {
                addExtrusionMove(piece.second, bridge_config, SpaceFillType::Polygons, static_cast<double>(flow), false,
                                 1.0);
                // After a bridge the running amount starts from nothing, so a second bridge close
                // behind gets little coasting.
                non_bridge_volume = 0;
                cur = piece.second;
                // A bridge at 15 mm/s in a wall at 30 mm/s gives 0.5. One that is faster than the
                // wall is limited to 1.0, so no speed-up follows.
                speed_factor = std::min(1.0, bridge_to_wall_speed);
            }
        }
        addNonBridgeLine(p1);
        return;
    }
    // No mask edge is crossed here, so p0 alone tells whether the whole line is over air.
    if (bridge_wall_mask.inside(p0, true) && length(p1 - p0) >= settings.bridge_wall_min_length)
    {
        addExtrusionMove(p1, bridge_config, SpaceFillType::Polygons, static_cast<double>(flow), false, 1.0);
        non_bridge_volume = 0;
        return;
    }
    addNonBridgeLine(p1);
}

// Prints one closed turn from the previous slice's seam to this one's, blending from the old
// outline into the new so that no step shows at the seam. A negative last_seam_vertex_idx means
// there is no previous seam, and the turn starts at this wall's own.
void LayerPlan::spiralizeWallSlice(const GCodePathConfig& config, ConstPolygonRef wall, ConstPolygonRef last_wall,
                                   const int seam_vertex_idx, const int last_seam_vertex_idx)
{
    const Point origin = last_seam_vertex_idx >= 0 ? last_wall[last_seam_vertex_idx] : wall[seam_vertex_idx];
    addTravel_simple(origin);
    const int n_points = static_cast<int>(wall.size());
    if (n_points == 0)
    {
        return;
    }
    const int64_t double_width = 2 * config.getLineWidth();
    const int64_t max_dist2 = double_width * double_width;

    double total_length = 0.0;
    Point previous = origin;
    // Starts at the vertex after the seam and ends on the seam itself: with 4 points and seam 1,
    // the order is 2, 3, 0, 1.
    for (int point_idx = 1; point_idx <= n_points; point_idx++)
    {
        const Point p = wall[(seam_vertex_idx + point_idx) % n_points];
        total_length += segmentLengthMm(previous, p);
        previous = p;
    }
    // Guards the division by total_length below; only the travel to the origin remains in the
    // plan.
    if (total_length == 0.0)
    {
        return;
    }

    const bool smooth_contours = Application::getInstance().current_slice->scene.current_mesh_group->settings.get<bool>(
        "smooth_spiralized_contours");
    Polygons last_wall_polygons;
    last_wall_polygons.add(last_wall);
    double walked_length = 0.0;
    previous = origin;
    for (int point_idx = 1; point_idx <= n_points; point_idx++)
    {
        const Point p = wall[(seam_vertex_idx + point_idx) % n_points];
        Point destination = p;
        if (smooth_contours)
        {
            walked_length += segmentLengthMm(previous, p);
            const ClosestPolygonPoint closest = PolygonUtils::findClosest(p, last_wall_polygons);
            // Blends only where the previous outline is within two line widths, which is 800 for a
            // width of 400. Elsewhere the vertex is used unchanged.
            if (closest.isValid() && lengthSquared(closest.location - p) <= max_dist2)
            {
                // The share already walked decides how far the point has moved over: halfway
                // round, a vertex 400 from the old outline lands 200 from it. At the last vertex
                // the share is 1, so the turn ends on the new wall.
                destination = scaledTowards(closest.location, p, walked_length / total_length, 1);
            }
            previous = p;
        }
        addExtrusionMove(destination, config, SpaceFillType::Polygons, 1.0, true, 1.0);
    }
}

} // namespace lamira
