// Collision tests, adjacency, spread points and the searches through a polygon line grid: the grid half
// of PolygonUtils.
#include "utils/polygonUtils.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_set>

#include "utils/AABB.h"
#include "utils/linearAlg2D.h"

namespace lamira
{

// Tests outlines against line segments and against each other, and looks up nearby or connectable
// boundary places through a line grid. A LocToLineGrid stores one PolygonsPointIndex per polygon
// segment, so the grid searches read coordinates back through the polygons it was built from,
// which must stay alive and unchanged meanwhile. findClose is the basic lookup: moveInside2 tries
// it first, falls back to findClosest, and hands the place to _moveInside2, which does the actual
// moving. ensureInsideOrOutside then checks the moved point and retries with offset polygons.
// Points passed as a non-const from are changed in place.
bool PolygonUtils::polygonCollidesWithLineSegment(ConstPolygonRef poly, const Point& transformed_start,
                                                  const Point& transformed_end, const PointMatrix& transformation)
{
    if (poly.empty())
    {
        return false;
    }
    // Starting from the last vertex makes the first round test the closing edge, so no index wrap
    // is needed.
    Point p0 = transformation.apply(poly.back());
    for (const Point& vertex : poly)
    {
        const Point p1 = transformation.apply(vertex);
        if (LinearAlg2D::lineSegmentsCollide(transformed_start, transformed_end, p0, p1))
        {
            return true;
        }
        p0 = p1;
    }
    return false;
}

bool PolygonUtils::polygonCollidesWithLineSegment(ConstPolygonRef poly, const Point& start, const Point& end)
{
    // A zero-length segment has no direction to build the matrix from, so it counts as not
    // colliding, even when it lies on the outline.
    if (start == end)
    {
        return false;
    }
    // The matrix comes from the segment's own direction. The segment ends and the polygon vertices
    // must go through the same matrix, or the collision test would compare points from different
    // frames.
    const PointMatrix transformation(end - start);
    return polygonCollidesWithLineSegment(poly, transformation.apply(start), transformation.apply(end), transformation);
}

bool PolygonUtils::polygonCollidesWithLineSegment(const Polygons& polys, const Point& transformed_start,
                                                  const Point& transformed_end, const PointMatrix& transformation)
{
    for (ConstPolygonRef poly : polys)
    {
        if (polygonCollidesWithLineSegment(poly, transformed_start, transformed_end, transformation))
        {
            return true;
        }
    }
    return false;
}

bool PolygonUtils::polygonCollidesWithLineSegment(const Polygons& polys, const Point& start, const Point& end)
{
    if (start == end)
    {
        return false;
    }
    // Built once here and shared by all polygons, instead of once per polygon.
    const PointMatrix transformation(end - start);
    return polygonCollidesWithLineSegment(polys, transformation.apply(start), transformation.apply(end),
                                          transformation);
}

bool PolygonUtils::polygonCollidesWithLineSegment(const Point& from, const Point& to, const LocToLineGrid& loc_to_line,
                                                  PolygonsPointIndex* collision_result)
{
    const Point direction = to - from;
    // Segments of at most one unit are skipped: (0,0) to (1,0) gives 1 and returns false, while
    // (0,0) to (1,1) gives 2 and is tested. On this early return collision_result is left
    // untouched.
    if (lengthSquared(direction) <= 1)
    {
        return false;
    }
    const PointMatrix transformation(direction);
    bool collides = false;
    PolygonsPointIndex collision;
    // The visitor reports back through collides and collision, so both locals are declared before
    // it and are read only after processLine has returned.
    const SegmentCollisionVisit visit{transformation, transformation.apply(from), transformation.apply(to), collides,
                                      &collision};
    loc_to_line.processLine(std::make_pair(from, to), visit);
    // Written even without a collision, in which case it holds a default index; callers must check
    // the return value before using it.
    if (collision_result)
    {
        *collision_result = collision;
    }
    return collides;
}

bool PolygonUtils::polygonsIntersect(const ConstPolygonRef& poly_a, const ConstPolygonRef& poly_b)
{
    // Comparing bounding boxes is cheap and spares the full polygon intersection for outlines that
    // lie apart.
    if (!AABB(poly_a).hit(AABB(poly_b)))
    {
        return false;
    }
    return !poly_a.intersection(poly_b).empty();
}

// Measures the vertices of inner_poly against the edges of outer_poly, and not the reverse, so the
// answer can change when the arguments are swapped. The gap is exclusive: with max_gap 10, a
// vertex exactly 10 away gives 100 < 100 and does not count.
bool PolygonUtils::polygonOutlinesAdjacent(const ConstPolygonRef inner_poly, const ConstPolygonRef outer_poly,
                                           const coord_t max_gap)
{
    AABB inner_box(inner_poly);
    // Without this growth, boxes that are apart by less than max_gap would be rejected before any
    // distance is measured.
    inner_box.expand(max_gap);
    if (!inner_box.hit(AABB(outer_poly)))
    {
        return false;
    }
    const coord_t max_gap2 = max_gap * max_gap;
    const size_t size = outer_poly.size();
    for (size_t edge_idx = 0; edge_idx < size; ++edge_idx)
    {
        const Point& a = outer_poly[edge_idx];
        const Point& b = outer_poly[(edge_idx + 1) % size];
        for (const Point& p : inner_poly)
        {
            if (lengthSquared(p - LinearAlg2D::getClosestPointOnSegment(p, a, b)) < max_gap2)
            {
                return true;
            }
        }
    }
    return false;
}

// Appends indices into possible_adjacent_polys and leaves entries already in adjacent_poly_indices
// alone.
void PolygonUtils::findAdjacentPolygons(std::vector<unsigned int>& adjacent_poly_indices, const ConstPolygonRef& poly,
                                        const std::vector<ConstPolygonPointer>& possible_adjacent_polys,
                                        const coord_t max_gap)
{
    for (unsigned int candidate_idx = 0; candidate_idx < possible_adjacent_polys.size(); ++candidate_idx)
    {
        ConstPolygonRef candidate = *possible_adjacent_polys[candidate_idx];
        // Both directions are needed: where a corner of one polygon points at the middle of a long
        // edge of the other, only the call that takes the corner's polygon as inner_poly sees the
        // small gap.
        if (polygonOutlinesAdjacent(poly, candidate, max_gap) || polygonOutlinesAdjacent(candidate, poly, max_gap))
        {
            adjacent_poly_indices.push_back(candidate_idx);
        }
    }
}

// Walks the outline from start to end and places n_dots at equal steps, leaving out both ends.
// Over a length of 100, 4 dots give step 100 / 5 = 20 and land at 20, 40, 60 and 80. Both indices
// must be on the same polygon.
void PolygonUtils::spreadDots(PolygonsPointIndex start, PolygonsPointIndex end, unsigned int n_dots,
                              std::vector<ClosestPolygonPoint>& result)
{
    LAMIRA_ASSERT(start.poly_idx == end.poly_idx);
    if (n_dots == 0)
    {
        return; // nothing to place (and no zero step to divide by)
    }
    const coord_t total_length = segmentLength(start, end);
    ConstPolygonRef poly = (*start.polygons)[start.poly_idx];
    unsigned int n_between = n_dots;
    // Equal ends mean a full round: the first dot goes on the start vertex itself and the others
    // divide the remaining way.
    if (start == end)
    {
        result.emplace_back(start.p(), start.point_idx, poly);
        --n_between;
    }
    const coord_t step = total_length / (n_between + 1);

    unsigned int n_generated = 0;
    coord_t dist_past_vertex = step;
    unsigned int p0_idx = start.point_idx;
    // The end test comes after the body so that equal start and end indices still walk the whole
    // outline instead of stopping at once.
    do
    {
        const unsigned int p1_idx = (p0_idx + 1) % poly.size();
        const Point p0 = poly[p0_idx];
        const Point edge = poly[p1_idx] - p0;
        const coord_t edge_length = length(edge);
        // The count limit matters because step is rounded down: length 11 with 3 dots gives step
        // 2, which would fit dots at 2, 4, 6, 8 and 10.
        for (; dist_past_vertex < edge_length && n_generated < n_between; dist_past_vertex += step)
        {
            result.emplace_back(p0 + withLength(edge, dist_past_vertex), p0_idx, poly);
            ++n_generated;
        }
        // Carries the remainder over the corner: with step 30 and an edge of 100, dots fall at 30,
        // 60 and 90, and the next one lies 120 - 100 = 20 past the following vertex.
        dist_past_vertex -= edge_length;
        p0_idx = p1_idx;
    } while (p0_idx != end.point_idx);
    // Compares the whole vector with n_dots, so result has to be empty on entry.
    LAMIRA_ASSERT(result.size() == n_dots && "we didn't generate as many wipe locations as we asked for.");
}

optional<ClosestPolygonPoint> PolygonUtils::findClose(Point from, const Polygons& polygons,
                                                      const LocToLineGrid& loc_to_line,
                                                      const PenaltyFunction& penalty_function)
{
    // The search reaches one cell size around from; an empty result means nothing was near, not
    // that there are no polygons. The indices found are applied to polygons, which must therefore
    // match the set the grid was built from.
    const std::vector<PolygonsPointIndex> near_lines = loc_to_line.getNearby(from, loc_to_line.getCellSize());
    coord_t best_score = std::numeric_limits<coord_t>::max();
    const PolygonsPointIndex* best_line = nullptr;
    Point best_location;
    for (const PolygonsPointIndex& line : near_lines)
    {
        ConstPolygonRef poly = polygons[line.poly_idx];
        const Point closest =
            LinearAlg2D::getClosestPointOnSegment(from, poly[line.point_idx], poly[(line.point_idx + 1) % poly.size()]);
        // The penalty is added to a squared distance, so it must be scaled accordingly: a place 10
        // away with penalty 500 scores 600 and beats an unpenalised place 25 away, which scores
        // 625.
        const coord_t score = lengthSquared(from - closest) + static_cast<coord_t>(penalty_function(closest));
        if (score < best_score)
        {
            best_score = score;
            best_line = &line;
            best_location = closest;
        }
    }
    if (!best_line)
    {
        return optional<ClosestPolygonPoint>();
    }
    return ClosestPolygonPoint(best_location, best_line->point_idx, polygons[best_line->poly_idx], best_line->poly_idx);
}

// Samples the vertices and long edges of from_polygon and pairs each sample with its close place
// on destination; samples with nothing near are dropped. A vertex pair is stored before those of
// the edge leading into it, so the result is not ordered along the outline.
std::vector<std::pair<ClosestPolygonPoint, ClosestPolygonPoint>>
PolygonUtils::findClose(ConstPolygonRef from_polygon, const Polygons& destination,
                        const LocToLineGrid& destination_loc_to_line, const PenaltyFunction& penalty_function)
{
    std::vector<std::pair<ClosestPolygonPoint, ClosestPolygonPoint>> result;
    if (from_polygon.empty())
    {
        return result;
    }
    const int32_t grid_size = static_cast<int32_t>(destination_loc_to_line.getCellSize());
    // The cell size is also the sampling step below; a step of zero would never advance along an
    // edge.
    LAMIRA_ASSERT(grid_size > 0 && "the grid's cell size must fit a signed 32-bit length");
    unsigned int p0_idx = from_polygon.size() - 1;
    Point p0 = from_polygon[p0_idx];
    for (unsigned int p1_idx = 0; p1_idx < from_polygon.size(); ++p1_idx)
    {
        const Point p1 = from_polygon[p1_idx];
        const optional<ClosestPolygonPoint> at_vertex =
            findClose(p1, destination, destination_loc_to_line, penalty_function);
        if (at_vertex)
        {
            result.emplace_back(ClosestPolygonPoint(p1, p1_idx, from_polygon), *at_vertex);
        }
        // Points along the edge into p1, one cell apart, none within a cell of p1.
        const Point edge = p1 - p0;
        const int32_t edge_length = static_cast<int32_t>(length(edge));
        // With a cell of 100, an edge of 350 is sampled at 100 and 200, and an edge of 200 not at
        // all. The 64-bit counter keeps the sum from overflowing near the 32-bit limit.
        for (int64_t along = grid_size; along + grid_size < edge_length; along += grid_size)
        {
            const Point middle = p0 + withLength(edge, along);
            const optional<ClosestPolygonPoint> at_middle =
                findClose(middle, destination, destination_loc_to_line, penalty_function);
            if (at_middle)
            {
                // The sample carries p0_idx because a place on an edge is identified by the vertex
                // where that edge starts.
                result.emplace_back(ClosestPolygonPoint(middle, p0_idx, from_polygon), *at_middle);
            }
        }
        p0 = p1;
        p0_idx = p1_idx;
    }
    return result;
}

ClosestPolygonPoint PolygonUtils::moveInside2(const Polygons& polygons, Point& from, const int distance,
                                              const int64_t max_dist2, const Polygons* loc_to_line_polygons,
                                              const LocToLineGrid* loc_to_line_grid,
                                              const PenaltyFunction& penalty_function)
{
    optional<ClosestPolygonPoint> closest;
    // loc_to_line_polygons is dereferenced whenever a grid is given, so the two must be passed
    // together.
    if (loc_to_line_grid)
    {
        closest = findClose(from, *loc_to_line_polygons, *loc_to_line_grid, penalty_function);
    }
    // The grid sees only one cell around from, so a miss falls back to the search without that
    // limit.
    if (!closest)
    {
        closest = findClosest(from, polygons, penalty_function);
    }
    // With distance 100, a point 30 inside an edge is moved to 100 inside, while one 150 inside
    // stays. A point on the wrong side moves only if the boundary is within max_dist2.
    return _moveInside2(*closest, distance, from, max_dist2);
}

ClosestPolygonPoint PolygonUtils::moveInside2(const Polygons& loc_to_line_polygons, ConstPolygonRef polygon,
                                              Point& from, const int distance, const int64_t max_dist2,
                                              const LocToLineGrid* loc_to_line_grid,
                                              const PenaltyFunction& penalty_function)
{
    optional<ClosestPolygonPoint> closest;
    if (loc_to_line_grid)
    {
        // A grid hit can lie on any polygon of loc_to_line_polygons; only the fallback search is
        // confined to polygon.
        closest = findClose(from, loc_to_line_polygons, *loc_to_line_grid, penalty_function);
    }
    if (!closest)
    {
        closest = findClosest(from, polygon, penalty_function);
    }
    return _moveInside2(*closest, distance, from, max_dist2);
}

/// Whether from lies on the material side of the polygon: strictly inside an outline, or outside (or on
/// the boundary of) a hole.
static bool onMaterialSide(ConstPolygonRef polygon, const Point& from)
{
    const bool is_outline = ClipperLib::Orientation(*polygon);
    // PointInPolygon returns 1 inside, 0 outside and -1 on the boundary, so comparing with 1 keeps
    // boundary points out of the strictly inside case.
    const bool strictly_inside = ClipperLib::PointInPolygon(from, *polygon) == 1;
    return strictly_inside == is_outline;
}

// Tries ever stronger corrections until from is on the side given by the sign of
// preferred_dist_inside; zero counts as outside. Success returns the place passed in, not the
// place last aimed at, and giving up returns a default one.
ClosestPolygonPoint PolygonUtils::ensureInsideOrOutside(const Polygons& polygons, Point& from,
                                                        const ClosestPolygonPoint& closest_polygon_point,
                                                        int preferred_dist_inside, const Polygons* loc_to_line_polygons,
                                                        const LocToLineGrid* loc_to_line_grid,
                                                        const PenaltyFunction& penalty_function)
{
    if (!closest_polygon_point.isValid())
    {
        return ClosestPolygonPoint();
    }
    ConstPolygonRef closest_poly = *closest_polygon_point.poly;
    const bool is_outline = closest_poly.orientation();
    const bool want_inside = preferred_dist_inside > 0;
    if (onMaterialSide(closest_poly, from) == want_inside)
    {
        return closest_polygon_point;
    }

    // The grid polygons are only read together with a grid.
    const Polygons& grid_polygons = loc_to_line_polygons ? *loc_to_line_polygons : polygons;
    // Half the distance gives a different target than the first move, and the maximum limit rules
    // out a refusal for being too far. This may change from even if the check below fails, and the
    // later searches start from there.
    moveInside2(grid_polygons, closest_poly, from, preferred_dist_inside / 2, std::numeric_limits<int64_t>::max(),
                loc_to_line_grid, penalty_function);
    if (onMaterialSide(closest_poly, from) == want_inside)
    {
        return closest_polygon_point;
    }

    // Rounding put the point on the wrong side: aim at an offset of the polygon instead.
    const int offset = (is_outline ? -preferred_dist_inside : preferred_dist_inside) / 2;
    // For a preferred distance of 400 the offset is -200 for an outline, which shrinks it, and 200
    // for a hole, which widens it; both shift the boundary into the material.
    const Polygons shifted = closest_poly.offset(offset, ClipperLib::jtRound, 1.2);
    // A thin outline can vanish when shrunk, leaving no boundary to aim at.
    if (shifted.empty())
    {
        return ClosestPolygonPoint();
    }
    const ClosestPolygonPoint on_shifted = findClosest(from, shifted, penalty_function);
    if (!on_shifted.isValid())
    {
        return closest_polygon_point;
    }
    // Tested against all polygons, since a point beside the closest one may still fall on the
    // wrong side of another.
    if (polygons.inside(on_shifted.location, false) == want_inside)
    {
        from = on_shifted.location;
        return closest_polygon_point;
    }

    // The shifted polygon crosses others: aim at the offset of all polygons.
    const Polygons all_shifted = polygons.offset(-preferred_dist_inside, ClipperLib::jtRound, 1.2);
    // This last try uses the full distance, and one sign serves outlines and holes alike because
    // they are offset together as a set.
    const ClosestPolygonPoint on_all_shifted = findClosest(from, all_shifted, penalty_function);
    if (on_all_shifted.isValid() && polygons.inside(on_all_shifted.location, false) == want_inside)
    {
        from = on_all_shifted.location;
        return closest_polygon_point;
    }
    return ClosestPolygonPoint();
}

ClosestPolygonPoint PolygonUtils::ensureInsideOrOutside(const Polygons& polygons, Point& from,
                                                        int preferred_dist_inside, int64_t max_dist2,
                                                        const Polygons* loc_to_line_polygons,
                                                        const LocToLineGrid* loc_to_line_grid,
                                                        const PenaltyFunction& penalty_function)
{
    // Must run before the check, which examines from as this call leaves it.
    const ClosestPolygonPoint closest = moveInside2(polygons, from, preferred_dist_inside, max_dist2,
                                                    loc_to_line_polygons, loc_to_line_grid, penalty_function);
    return ensureInsideOrOutside(polygons, from, closest, preferred_dist_inside, loc_to_line_polygons, loc_to_line_grid,
                                 penalty_function);
}

// The caller owns the returned grid. Its entries point at polygons, so that object must outlive
// the grid and stay at the same address.
LocToLineGrid* PolygonUtils::createLocToLineGrid(const Polygons& polygons, int square_size)
{
    auto grid = new LocToLineGrid(square_size, polygons.pointCount(), 1.0f);
    for (unsigned int poly_idx = 0; poly_idx < polygons.size(); ++poly_idx)
    {
        for (unsigned int point_idx = 0; point_idx < polygons[poly_idx].size(); ++point_idx)
        {
            grid->insert(PolygonsPointIndex(&polygons, poly_idx, point_idx));
        }
    }
    return grid;
}

namespace
{

/// A start edge of findConnection and a target segment of its grid.
using ExaminedPair = std::pair<unsigned int, PolygonsPointIndex>;

// Targets whose start points coincide get the same hash for a given start edge; the set then tells
// them apart by comparing the pairs themselves.
struct ExaminedPairHash
{
    size_t operator()(const ExaminedPair& pair) const
    {
        const uint32_t location_hash = static_cast<uint32_t>(std::hash<Point>()(pair.second.p()));
        return static_cast<uint32_t>(31u * pair.first + 59u * location_hash);
    }
};

} // namespace

// Returns the first connection that passes the length limits and the precondition, not the
// shortest one. If none does, the places in the result stay default.
std::pair<ClosestPolygonPoint, ClosestPolygonPoint> PolygonUtils::findConnection(
    ConstPolygonRef from_poly, const Polygons& destination, coord_t min_connection_length,
    coord_t max_connection_length,
    const std::function<bool(std::pair<ClosestPolygonPoint, ClosestPolygonPoint>)>& precondition)
{
    std::pair<ClosestPolygonPoint, ClosestPolygonPoint> result;
    if (from_poly.empty() || destination.empty())
    {
        return result;
    }
    const coord_t min2 = min_connection_length * min_connection_length;
    const coord_t max2 = max_connection_length * max_connection_length;
    // Cells as wide as the longest allowed connection match the sideways spacing of the three
    // walks below.
    const std::unique_ptr<LocToLineGrid> grid(
        createLocToLineGrid(destination, static_cast<int>(max_connection_length)));
    std::unordered_set<ExaminedPair, ExaminedPairHash> examined;
    examined.max_load_factor(1.0f);

    bool found = false;
    for (unsigned int from_idx = 0; from_idx < from_poly.size() && !found; ++from_idx)
    {
        const Point a = from_poly[from_idx];
        const Point b = from_poly[(from_idx + 1) % from_poly.size()];
        // Returning true continues the walk and false ends it, so false is kept for an accepted
        // connection.
        auto measure = [&](const PolygonsPointIndex& target)
        {
            // A long target can be met in several cells or walks; it is measured once per start
            // edge, so precondition is not asked again about the same pair.
            if (!examined.emplace(from_idx, target).second)
            {
                return true;
            }
            const std::pair<Point, Point> target_segment = PolygonsPointIndexSegmentLocator()(target);
            const std::pair<Point, Point> connection =
                LinearAlg2D::getClosestConnection(a, b, target_segment.first, target_segment.second);
            const coord_t dist2 = lengthSquared(connection.first - connection.second);
            // Both limits are exclusive: with 10 and 100, squared lengths of exactly 100 and 10000
            // are rejected.
            if (dist2 <= min2 || dist2 >= max2)
            {
                return true;
            }
            const std::pair<ClosestPolygonPoint, ClosestPolygonPoint> candidate(
                ClosestPolygonPoint(connection.first, from_idx, from_poly),
                ClosestPolygonPoint(connection.second, target.point_idx, destination[target.poly_idx],
                                    target.poly_idx));
            if (!precondition(candidate))
            {
                return true;
            }
            result = candidate;
            return false;
        };
        // Three parallel walks, so that targets up to max_connection_length to either side are met.
        const Point perpendicular = withLength(rotate90CCW(b - a), max_connection_length);
        // The short-circuit skips the remaining walks after a find, which keeps a later match from
        // overwriting result.
        found = !grid->processLine(std::make_pair(a, b), measure) ||
                !grid->processLine(std::make_pair(a + perpendicular, b + perpendicular), measure) ||
                !grid->processLine(std::make_pair(a - perpendicular, b - perpendicular), measure);
    }
    result.first.poly_idx = 0; // the from polygon counts as polygon 0
    return result;
}

} // namespace lamira
