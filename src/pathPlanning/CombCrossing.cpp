// Where a combed travel leaves its start part or enters its end part.
#include <algorithm>
#include <limits>
#include <unordered_set>

#include "pathPlanning/Comb.h"
#include "utils/linearAlg2D.h"

namespace lamira
{

namespace
{

/// A squared length as a penalty of the closest-point searches, saturated to their 32-bit range.
int32_t penaltyOf(const Point& offset)
{
    // The clamp runs in 64 bits before the narrowing cast: an offset of (50000, 0) squares to
    // 2,500,000,000, which does not fit in 32 bits. All offsets longer than about 46,340 therefore
    // cost the same.
    return static_cast<int32_t>(std::min<int64_t>(lengthSquared(offset), std::numeric_limits<int32_t>::max()));
}

/// v scaled to the length target_length; a vector shorter than 1 um gives (target_length, 0).
Point scaledTo(const Point& v, coord_t target_length)
{
    const coord_t v_length = length(v);
    if (v_length < 1)
    {
        return Point(target_length, 0);
    }
    // Multiplying before dividing keeps the integer result exact: (3, 4) scaled to 100 gives 300 /
    // 5 = 60 and 400 / 5 = 80, while dividing first would give (0, 0).
    return Point(v.X * target_length / v_length, v.Y * target_length / v_length);
}

} // namespace

// Both result points start at dest_point, so they hold usable values before the two find methods
// run. The boundary and the grid are only referred to and must outlive the crossing.
Comb::Crossing::Crossing(const Point& dest_point, const bool dest_is_inside, const unsigned int dest_part_idx,
                         const unsigned int dest_part_boundary_crossing_poly_idx, const Polygons& boundary,
                         const LocToLineGrid& loc_to_line_grid)
    : dest_is_inside(dest_is_inside), in_or_mid(dest_point), outside_point(dest_point), boundary(boundary),
      loc_to_line_grid(&loc_to_line_grid), dest_point(dest_point), dest_part_idx(dest_part_idx)
{
    if (dest_is_inside)
    {
        dest_crossing_poly = ConstPolygonPointer(boundary[dest_part_boundary_crossing_poly_idx]);
    }
}

// Call this before findOutside, which measures from in_or_mid. It first picks a place on the
// part's boundary, then has that place moved inside by polygon_clearance.
void Comb::Crossing::findCrossingInOrMid(const PartsView& parts_view_inside, const Point close_to)
{
    if (!dest_is_inside)
    {
        in_or_mid = dest_point;
        return;
    }
    dest_part = parts_view_inside.assemblePart(dest_part_idx);
    const std::vector<unsigned int>& part_poly_indices = parts_view_inside.parts[dest_part_idx];
    const std::unordered_set<unsigned int> dest_part_polys(part_poly_indices.begin(), part_poly_indices.end());

    // The boundary place along the way to close_to that is near close_to, and not far from the point.
    ClosestPolygonPoint best;
    int64_t best_score = std::numeric_limits<int64_t>::max();
    loc_to_line_grid->processLine(
        std::make_pair(dest_point, close_to),
        [&](const PolygonsPointIndex& segment)
        {
            // The grid covers the polygons of all parts, so segments of other parts have to be
            // filtered out by polygon index.
            if (dest_part_polys.count(segment.poly_idx) == 0)
            {
                return true;
            }
            const std::pair<Point, Point> ends = PolygonsPointIndexSegmentLocator()(segment);
            const Point place = LinearAlg2D::getClosestPointOnSegment(close_to, ends.first, ends.second);
            // Nearness to close_to counts ten times as much as nearness to dest_point. A place 300
            // from close_to and 200 from the point scores 90,000 + 4,000 = 94,000 and beats one at
            // 100 and 1000, which scores 10,000 + 100,000 = 110,000.
            const int64_t score = lengthSquared(place - close_to) + lengthSquared(place - dest_point) / 10;
            if (score < best_score)
            {
                best_score = score;
                best = ClosestPolygonPoint(place, segment.point_idx, boundary[segment.poly_idx], segment.poly_idx);
            }
            return true;
        });

    Point candidate = best.isValid() ? best.location : dest_point;
    const Point from = dest_point;
    // The moved place is read back from candidate, not from the returned crossing. Dividing the
    // offset by 10 before squaring makes distance from dest_point a weak penalty: 1000 away costs
    // 10,000 instead of 1,000,000.
    const ClosestPolygonPoint crossing = PolygonUtils::ensureInsideOrOutside(
        dest_part, candidate, best, static_cast<int>(polygon_clearance), &boundary, loc_to_line_grid,
        [from](Point tested) { return penaltyOf(Point((tested.X - from.X) / 10, (tested.Y - from.Y) / 10)); });
    if (crossing.isValid())
    {
        // This may be another polygon than the constructor chose, such as a hole of the part, and
        // findOutside searches from it when the crossing is too long.
        dest_crossing_poly = crossing.poly;
        in_or_mid = candidate;
    }
    else
    {
        in_or_mid = dest_point; // the part is too small to keep the margin
    }
}

bool Comb::Crossing::findOutside(const Polygons& outside, const Point close_to,
                                 const bool fail_on_unavoidable_obstacles, Comb& comber)
{
    outside_point = in_or_mid;
    if (dest_is_inside || outside.inside(in_or_mid, true))
    {
        // The search is drawn towards a spot on the way to close_to. With an offset of 500 and
        // close_to at (3000, 4000) from in_or_mid, that spot lies at (300, 400).
        const Point preferred_outside = in_or_mid + scaledTo(close_to - in_or_mid, comber.inside_to_outside_offset);
        const optional<ClosestPolygonPoint> crossing_out = PolygonUtils::findClose(
            in_or_mid, outside, comber.getOutsideLocToLine(),
            [preferred_outside](Point tested)
            { return penaltyOf(Point((tested.X - preferred_outside.X) / 2, (tested.Y - preferred_outside.Y) / 2)); });
        if (crossing_out)
        {
            outside_point = PolygonUtils::moveOutside(*crossing_out, static_cast<int>(polygon_clearance));
        }
        else
        {
            PolygonUtils::moveOutside(outside, outside_point, static_cast<int>(polygon_clearance),
                                      std::numeric_limits<int64_t>::max());
        }
    }
    // A point that is not inside has no part boundary to cross, so the length limit does not apply
    // to it.
    if (!dest_is_inside)
    {
        return true;
    }
    if (lengthSquared(in_or_mid - outside_point) > comber.max_crossing_dist2)
    {
        LAMIRA_ASSERT(dest_crossing_poly && "destination crossing poly should have been instantiated!");
        const std::shared_ptr<std::pair<ClosestPolygonPoint, ClosestPolygonPoint>> best =
            findBestCrossing(outside, **dest_crossing_poly, dest_point, close_to, comber);
        if (best)
        {
            // Both ends are replaced together, because the shorter crossing may lie elsewhere
            // along the polygon.
            in_or_mid = PolygonUtils::moveInside(best->first, static_cast<int>(polygon_clearance));
            outside_point = PolygonUtils::moveOutside(best->second, static_cast<int>(polygon_clearance));
        }
        // The length is measured again, since the ends may have been replaced and shifted by the
        // clearance. Without the flag, a crossing that is still too long is accepted.
        if (fail_on_unavoidable_obstacles && lengthSquared(in_or_mid - outside_point) > comber.max_crossing_dist2)
        {
            return false;
        }
    }
    return true;
}

std::shared_ptr<std::pair<ClosestPolygonPoint, ClosestPolygonPoint>>
Comb::Crossing::findBestCrossing(const Polygons& outside, ConstPolygonRef from, const Point estimated_start,
                                 const Point estimated_end, Comb& comber)
{
    const std::vector<std::pair<ClosestPolygonPoint, ClosestPolygonPoint>> candidates =
        PolygonUtils::findClose(from, outside, comber.getOutsideLocToLine(), PolygonUtils::no_penalty_function);
    const int64_t max_crossing_dist2 = comber.max_crossing_dist2;
    const std::pair<ClosestPolygonPoint, ClosestPolygonPoint>* best = nullptr;
    int64_t best_score = std::numeric_limits<int64_t>::max();
    int64_t best_crossing_dist2 = 0;
    bool taken_close_enough = false;
    for (const std::pair<ClosestPolygonPoint, ClosestPolygonPoint>& candidate : candidates)
    {
        const int64_t crossing_dist2 = lengthSquared(candidate.first.location - candidate.second.location);
        // Twice the squared limit is about 1.41 times the length. With a limit of 1000, a crossing
        // of 1400 stays, as the walk below may still shorten it, and one of 1500 is dropped.
        if (crossing_dist2 > 2 * max_crossing_dist2)
        {
            continue; // too long to be worth a square root
        }
        const int64_t detour =
            length(candidate.second.location - estimated_start) + length(candidate.second.location - estimated_end);
        // The detour is squared to match the crossing's unit, then weighted down. A crossing of
        // 500 with a detour of 10,000 scores 250,000 + 100,000 = 350,000; doubling the detour
        // raises that to 650,000.
        const int64_t score = crossing_dist2 + detour * detour / 1000;
        const bool close_enough = crossing_dist2 <= max_crossing_dist2;
        // Until a short enough crossing is found, any short one wins; afterwards only better short ones.
        const bool take =
            taken_close_enough ? (score < best_score && close_enough) : (score < best_score || close_enough);
        if (take)
        {
            best = &candidate;
            best_score = score;
            best_crossing_dist2 = crossing_dist2;
            taken_close_enough = close_enough;
        }
    }
    if (!best)
    {
        return nullptr;
    }
    std::pair<ClosestPolygonPoint, ClosestPolygonPoint> crossing = *best;
    // A long winner means that no candidate was within the limit, so sliding its two ends along
    // their polygons is the last attempt.
    if (best_crossing_dist2 > max_crossing_dist2)
    {
        PolygonUtils::walkToNearestSmallestConnection(crossing.first, crossing.second);
        if (lengthSquared(crossing.first.location - crossing.second.location) > max_crossing_dist2)
        {
            return nullptr;
        }
    }
    // The result is a copy because best points into candidates, which ends with this call.
    return std::make_shared<std::pair<ClosestPolygonPoint, ClosestPolygonPoint>>(crossing);
}

} // namespace lamira
