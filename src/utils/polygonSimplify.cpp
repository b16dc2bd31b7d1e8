// Simplification and cleaning of polygons.
#include <algorithm>

#include "utils/ListPolyIt.h"
#include "utils/polygon.h"

namespace lamira
{

namespace
{

/// Where a vertex projects onto the segment between its neighbours.
enum class Side
{
    before,
    within,
    after
};

/// Projects current onto prev->next, whose length segment_length must not be 0.
/// Returns where it falls and writes the offset of current from the nearest point of the segment.
Side projectOntoSegment(const Point& current, const Point& prev, const Point& next, coord_t segment_length,
                        Point& deviation)
{
    const Point segment = next - prev;
    // The distance along the segment at which current projects, in um. The division truncates
    // toward zero, so a point less than 1 um before prev still counts as within.
    const coord_t s = dot(current - prev, segment) / segment_length;
    if (s < 0)
    {
        deviation = current - prev;
        return Side::before;
    }
    if (s > segment_length)
    {
        deviation = current - next;
        return Side::after;
    }
    // Multiplying before dividing matters: in integers, segment / segment_length would shrink
    // nearly every direction to zero. For a segment (1000, 0) and current - prev = (400, 30), s is
    // 400 and the deviation is (0, 30).
    deviation = current - (prev + segment * s / segment_length);
    return Side::within;
}

struct SimplifyLimits
{
    // simplify() caps this at allowed_error2.
    coord_t short2;         // um^2: both legs below this drop a vertex
    coord_t allowed_error2; // um^2: a smaller squared deviation drops a vertex
};

/// The first pass's decision on current between prev (last kept) and next; side carries over between calls.
bool keepInFirstPass(const Point& prev, const Point& current, const Point& next, const SimplifyLimits& limits,
                     Side& side)
{
    const coord_t segment_length = length(next - prev);
    // prev and next coincide, so there is no direction to project on and the division by the
    // length must be avoided. The deviation is then the length of the spike.
    if (segment_length == 0)
    {
        const Point deviation = current - prev;
        // A spike is dropped only when it is shorter than the allowed error and the last recorded
        // side was within. A point equal to prev is dropped in either case.
        if (deviation != Point(0, 0) && (side != Side::within || lengthSquared(deviation) >= limits.allowed_error2))
        {
            return true;
        }
        side = Side::within;
        return false;
    }
    Point deviation;
    side = projectOntoSegment(current, prev, next, segment_length, deviation);
    if (side == Side::within)
    {
        return lengthSquared(deviation) >= limits.allowed_error2;
    }
    // A vertex beyond either end of the segment is kept however small its overshoot, since the
    // allowed error covers only sideways deviation.
    return deviation != Point(0, 0);
}

/// The second pass's decision on a marked vertex between its neighbours in the result list.
bool removeInSecondPass(const Point& prev, const Point& p, const Point& next, const SimplifyLimits& limits, Side& side)
{
    // This exit leaves side alone; simplifySecondPass resets it to within after each removal.
    if (lengthSquared(p - prev) < limits.short2 && lengthSquared(next - p) < limits.short2)
    {
        return true;
    }
    const coord_t segment_length = length(next - prev);
    if (segment_length == 0)
    {
        const Point deviation = p - prev;
        if (deviation != Point(0, 0) && side != Side::within)
        {
            return false;
        }
        side = Side::within;
        return lengthSquared(deviation) < limits.allowed_error2;
    }
    Point deviation;
    side = projectOntoSegment(p, prev, next, segment_length, deviation);
    // A vertex that projects outside the segment stays, whatever its deviation.
    return side == Side::within && lengthSquared(deviation) < limits.allowed_error2;
}

/// Walks the polygon once, building the thinned list; marks the positions whose neighbourhood changed.
void simplifyFirstPass(const ClipperLib::Path& points, const SimplifyLimits& limits, ListPolygon& result,
                       std::vector<ListPolyIt>& marks, Side& side)
{
    // result must already hold point 0, as the walk starts at point 1 and measures against
    // result.back(). That is the last kept vertex, not the previous input point.
    const size_t count = points.size();
    size_t current_idx = 1;
    while (current_idx < count)
    {
        // The last point is followed by point 0, which closes the polygon.
        const size_t next_idx = (current_idx + 1 == count) ? 0 : current_idx + 1;
        const Point& prev = result.back();
        const Point& current = points[current_idx];
        const Point& next = points[next_idx];
        // Of a run of equal points only the last is tested. A last point equal to point 0 is
        // skipped too.
        if (current == next)
        {
            ++current_idx;
            continue;
        }
        const bool both_legs_short =
            lengthSquared(current - prev) < limits.short2 && lengthSquared(next - current) < limits.short2;
        // When both legs are short, keepInFirstPass is not called and side keeps its value.
        if (!both_legs_short && keepInFirstPass(prev, current, next, limits, side))
        {
            result.push_back(current);
            ++current_idx;
            continue;
        }
        // current is dropped: next joins the result (point 0 is already in it) and is looked at again later.
        if (next_idx != 0)
        {
            // next is kept untested because it was the far end against which current was judged.
            // Its predecessor is now a different one, so it is marked for the second pass.
            result.push_back(next);
            marks.emplace_back(result, std::prev(result.end()));
        }
        // Both points are dealt with. If point 1 is dropped, point 2 joins the result and the walk
        // goes on at point 3, with point 2 as prev.
        current_idx += 2;
    }
}

/// Revisits marked positions until no removal leaves a new one to look at.
void simplifySecondPass(const SimplifyLimits& limits, ListPolygon& result, std::vector<ListPolyIt>& marks, Side& side)
{
    std::vector<ListPolyIt> carried;
    while (!marks.empty() && result.size() >= 3)
    {
        carried.clear();
        bool skip_this = false;
        for (size_t mark_idx = 0; mark_idx < marks.size() && result.size() >= 3; ++mark_idx)
        {
            if (skip_this)
            {
                skip_this = false;
                continue;
            }
            // Neighbours are read from the list as it is now, so removals earlier in the round are
            // taken into account.
            const ListPolyIt here = marks[mark_idx];
            if (!removeInSecondPass(here.prev().p(), here.p(), here.next().p(), limits, side))
            {
                continue;
            }
            side = Side::within;
            // Taken before the erase, which invalidates here.
            const ListPolyIt successor = here.next();
            // A marked successor has just got a new predecessor. It waits for the next round, so
            // that a row of adjacent marks is thinned alternately and not eaten up from one end.
            if (mark_idx + 1 < marks.size() && marks[mark_idx + 1] == successor)
            {
                carried.push_back(successor);
                skip_this = true;
            }
            result.erase(here.it);
        }
        // Only postponed marks remain. Each one came with an erased vertex, so the list shrinks
        // with every further round and the loop ends.
        marks.swap(carried);
    }
}

// True when the path turns straight back at p: legs (10, 0) and (-4, 0) give -40 == -(10 * 4),
// while going straight on gives +40. A leg of length 0 makes both sides 0, so a duplicate point
// counts as well.
bool isDegenerate(const Point& last, const Point& p, const Point& next)
{
    const Point leg_in = p - last;
    const Point leg_out = next - p;
    return dot(leg_in, leg_out) == -(length(leg_in) * length(leg_out));
}

/// Builds into result the polygon without its degenerate vertices; returns whether any was dropped.
bool withoutDegenerateVerts(const ClipperLib::Path& poly, ClipperLib::Path& result)
{
    result.clear();
    bool changed = false;
    for (size_t i = 0; i < poly.size(); ++i)
    {
        const bool is_last = i + 1 == poly.size();
        // The closing step below reads result.front(), which needs at least one kept vertex.
        if (is_last && result.empty())
        {
            break;
        }
        const Point last = result.empty() ? poly.back() : result.back();
        const Point next = is_last ? result.front() : poly[i + 1];
        if (!isDegenerate(last, poly[i], next))
        {
            result.push_back(poly[i]);
            continue;
        }
        changed = true;
        // Dropping a vertex gives the last kept one a new successor, which can make it degenerate
        // in turn. For x positions 0, 10, 20, 10 on one line, dropping 20 leaves 10 followed by
        // 10, so the first 10 goes too.
        while (result.size() > 1 && isDegenerate(result[result.size() - 2], result.back(), next))
        {
            result.pop_back();
        }
    }
    return changed;
}

/// Whether candidate runs through the same points as polygon (any start point, same direction) within the distance.
bool matchesWithin(const ClipperLib::Path& polygon, const ClipperLib::Path& candidate, coord_t same_distance2)
{
    const size_t count = polygon.size();
    // An empty polygon matches nothing, not even another empty one.
    if (candidate.size() != count || count == 0)
    {
        return false;
    }
    size_t start = 0;
    coord_t best2 = std::numeric_limits<coord_t>::max();
    for (size_t j = 0; j < count; ++j)
    {
        // The candidate vertex nearest to polygon[0] fixes the alignment, the first one on a tie;
        // no other start is tried. With 4 points and start 3, polygon 0, 1, 2, 3 is compared with
        // candidate 3, 0, 1, 2.
        const coord_t dist2 = lengthSquared(candidate[j] - polygon[0]);
        if (dist2 < best2)
        {
            best2 = dist2;
            start = j;
        }
    }
    if (best2 > same_distance2)
    {
        return false;
    }
    for (size_t i = 0; i < count; ++i)
    {
        if (lengthSquared(polygon[i] - candidate[(i + start) % count]) > same_distance2)
        {
            return false;
        }
    }
    return true;
}

} // namespace

void PolygonRef::simplify(int smallest_line_segment_squared, int allowed_error_distance_squared) const
{
    if (path->size() < 3)
    {
        path->clear();
        return;
    }
    // The minimum keeps the short-leg rule within the allowed error: a vertex dropped by it lies
    // nearer to its neighbours than that error. Limits of 100 and 25 give 25, so legs must be
    // under 5 um.
    const SimplifyLimits limits{std::min(smallest_line_segment_squared, allowed_error_distance_squared),
                                allowed_error_distance_squared};
    ListPolygon result;
    result.push_back(path->front());
    std::vector<ListPolyIt> marks;
    // The first pass never tests point 0, so it is marked here. It has to come first because the
    // second pass expects the marks in list order.
    marks.emplace_back(result, result.begin());
    Side side = Side::within;
    simplifyFirstPass(*path, limits, result, marks, side);
    simplifySecondPass(limits, result, marks, side);
    if (result.size() < 3)
    {
        path->clear();
        return;
    }
    path->assign(result.begin(), result.end());
}

void Polygons::simplify(int smallest_line_segment_squared, int allowed_error_distance_squared)
{
    unsigned int poly_idx = 0;
    while (poly_idx < size())
    {
        PolygonRef polygon = (*this)[poly_idx];
        polygon.simplify(smallest_line_segment_squared, allowed_error_distance_squared);
        if (polygon.size() < 3)
        {
            // poly_idx stays, so that the polygon now at this index is examined as well.
            remove(poly_idx);
            continue;
        }
        ++poly_idx;
    }
}

void Polygons::removeDegenerateVerts()
{
    ClipperLib::Path result;
    unsigned int poly_idx = 0;
    while (poly_idx < size())
    {
        ClipperLib::Path& poly = paths[poly_idx];
        // result is a buffer reused for all polygons; the call clears it first, so what the swap
        // below leaves in it does no harm.
        if (!withoutDegenerateVerts(poly, result))
        {
            ++poly_idx;
            continue;
        }
        if (result.size() < 3)
        {
            remove(poly_idx);
            continue;
        }
        poly.swap(result);
        ++poly_idx;
    }
}

void Polygons::removeSmallAreas(double min_area_size)
{
    unsigned int poly_idx = 0;
    while (poly_idx < size())
    {
        // Holes have a negative signed area, so the absolute value is compared and small holes go
        // as well. A hole of 500 by 500 um counts as 0.25 mm2; an area equal to the limit is kept.
        const double area_mm2 = std::abs(ClipperLib::Area(paths[poly_idx])) / 1000.0 / 1000.0;
        if (area_mm2 < min_area_size)
        {
            remove(poly_idx);
            continue;
        }
        ++poly_idx;
    }
}

Polygons Polygons::remove(const Polygons& to_be_removed, int same_distance) const
{
    // Widened before multiplying, as the square of a distance such as 50000 exceeds a 32-bit int.
    const coord_t same_distance2 = static_cast<coord_t>(same_distance) * same_distance;
    Polygons result;
    for (const ClipperLib::Path& polygon : paths)
    {
        const bool matched = std::any_of(to_be_removed.begin(), to_be_removed.end(),
                                         [&](const ClipperLib::Path& candidate)
                                         { return matchesWithin(polygon, candidate, same_distance2); });
        if (!matched)
        {
            result.paths.push_back(polygon);
        }
    }
    return result;
}

} // namespace lamira
