/*
 * Searches closed integer polygons for closest places, short connections, points at a given
 * distance, lengths and vertex normals. Polygons are closed implicitly, so an index past the last
 * vertex wraps to the first. A found place carries the index of the vertex that starts its segment
 * in polygon order, even if the walk ran backward, and later steps rely on that index as a start.
 * The full scans of findClosest supply the starting places, and the cheaper local descents of
 * findNearestClosest then refine a connection between two polygons. Searches over one polygon
 * leave poly_idx at NO_INDEX, so callers that know the index have to put it back.
 */
#include "utils/polygonUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "utils/linearAlg2D.h"

namespace lamira
{

const PenaltyFunction PolygonUtils::no_penalty_function = [](Point) { return 0; };

namespace
{

/// index modulo size, for any sign of index.
unsigned int wrapIndex(int64_t index, size_t size)
{
    // The size is made signed first, because an unsigned operand would turn a negative index into
    // a huge one. The remainder can still be negative, hence the second addition: index -1 with
    // size 4 gives -1, then 3, then 3. A size of 0 would divide by zero, so callers check for it
    // or index only polygons that have points.
    const int64_t n = static_cast<int64_t>(size);
    return static_cast<unsigned int>(((index % n) + n) % n);
}

// The penalty is widened before the addition, so the sum is formed in 64 bits. A negative penalty
// acts as a bonus and can make a farther candidate win.
int64_t penalisedScore(const Point& from, const Point& candidate, const PenaltyFunction& penalty_function)
{
    return lengthSquared(from - candidate) + static_cast<int64_t>(penalty_function(candidate));
}

/// The first vertex differing from poly[point_idx], walking in direction (+1 or -1); the vertex itself
/// when all are equal.
Point firstDifferentVertex(ConstPolygonRef poly, unsigned int point_idx, int direction)
{
    const Point& p = poly[point_idx];
    // Stopping before size steps keeps the walk from coming back to the starting vertex. Runs of
    // repeated points are stepped over, so a caller gets an edge of non-zero length unless the
    // whole polygon is one point.
    for (int64_t step = 1; step < static_cast<int64_t>(poly.size()); ++step)
    {
        const Point& candidate = poly[wrapIndex(point_idx + direction * step, poly.size())];
        if (candidate != p)
        {
            return candidate;
        }
    }
    return p;
}

/// Replaces the result on side `moved` by a descent from a vertex of the other side, when that is shorter.
void tryVertexConnection(const Point& vertex, ConstPolygonRef moved_polygon, ClosestPolygonPoint& moved_result,
                         ClosestPolygonPoint& vertex_result)
{
    const coord_t best = lengthSquared(moved_result.location - vertex_result.location);
    // The descent starts at the segment where the moved end already lies, so only that
    // neighbourhood is searched.
    const ClosestPolygonPoint candidate =
        PolygonUtils::findNearestClosest(vertex, moved_polygon, static_cast<int>(moved_result.point_idx));
    if (lengthSquared(candidate.location - vertex) < best)
    {
        // The candidate replaces the whole record, which drops its poly_idx; the caller restores
        // it. On the other side only the location changes: the vertex passed in is an end of the
        // segment already recorded there, so point_idx still names a segment holding it.
        moved_result = candidate;
        vertex_result.location = vertex;
    }
}

} // namespace

ClosestPolygonPoint PolygonUtils::findClosest(Point from, ConstPolygonRef polygon,
                                              const PenaltyFunction& penalty_function)
{
    if (polygon.empty())
    {
        return ClosestPolygonPoint(polygon);
    }
    // Starting from a scored vertex guarantees a valid index for a polygon with points, even if no
    // segment scores better.
    Point best = polygon[0];
    int64_t best_score = penalisedScore(from, best, penalty_function);
    unsigned int best_pos = 0;
    const size_t size = polygon.size();
    for (unsigned int i = 0; i < size; ++i)
    {
        const Point& p1 = polygon[i];
        const Point& p2 = polygon[i + 1 < size ? i + 1 : 0];
        // The penalty is judged only at the geometrically closest point of a segment, so a less
        // penalised point elsewhere on the same segment is not considered.
        const Point here = LinearAlg2D::getClosestPointOnSegment(from, p1, p2);
        const int64_t score = penalisedScore(from, here, penalty_function);
        // A corner shared by two segments belongs to the one visited first: when vertex 3 is
        // nearest, segment 2 reaches it first and point_idx becomes 2, with the location at that
        // segment's end.
        if (score < best_score)
        {
            best = here;
            best_score = score;
            best_pos = i;
        }
    }
    return ClosestPolygonPoint(best, best_pos, polygon);
}

ClosestPolygonPoint PolygonUtils::findClosest(Point from, const Polygons& polygons,
                                              const PenaltyFunction& penalty_function)
{
    // Leading empty polygons are skipped because the starting candidate needs a first vertex to
    // read.
    unsigned int first_filled = 0;
    while (first_filled < polygons.size() && polygons[first_filled].empty())
    {
        ++first_filled;
    }
    if (first_filled == polygons.size())
    {
        return ClosestPolygonPoint();
    }
    ConstPolygonRef first_polygon = polygons[first_filled];
    ClosestPolygonPoint best(first_polygon[0], 0, first_polygon, first_filled);
    int64_t best_score = penalisedScore(from, best.location, penalty_function);
    for (unsigned int poly_idx = 0; poly_idx < polygons.size(); ++poly_idx)
    {
        const ClosestPolygonPoint here = findClosest(from, polygons[poly_idx], penalty_function);
        if (!here.isValid())
        {
            continue;
        }
        // The penalty function is called again for this polygon's winner, so it has to give the
        // same value for the same point, or the comparison would use a different score from the
        // one that chose it.
        const int64_t score = penalisedScore(from, here.location, penalty_function);
        if (score < best_score)
        {
            best = here;
            best.poly_idx = poly_idx;
            best_score = score;
        }
    }
    return best;
}

unsigned int PolygonUtils::findNearestVert(Point from, ConstPolygonRef polygon)
{
    unsigned int best = NO_INDEX;
    coord_t best_dist2 = std::numeric_limits<coord_t>::max();
    for (unsigned int i = 0; i < polygon.size(); ++i)
    {
        const coord_t dist2 = lengthSquared(polygon[i] - from);
        if (dist2 < best_dist2)
        {
            best_dist2 = dist2;
            best = i;
        }
    }
    return best;
}

PolygonsPointIndex PolygonUtils::findNearestVert(Point from, const Polygons& polygons)
{
    PolygonsPointIndex best;
    coord_t best_dist2 = std::numeric_limits<coord_t>::max();
    for (unsigned int poly_idx = 0; poly_idx < polygons.size(); ++poly_idx)
    {
        ConstPolygonRef polygon = polygons[poly_idx];
        for (unsigned int point_idx = 0; point_idx < polygon.size(); ++point_idx)
        {
            const coord_t dist2 = lengthSquared(polygon[point_idx] - from);
            if (dist2 < best_dist2)
            {
                best_dist2 = dist2;
                // The index keeps the address of the caller's polygons, so it is usable only while
                // they exist.
                best = PolygonsPointIndex(&polygons, poly_idx, point_idx);
            }
        }
    }
    return best;
}

ClosestPolygonPoint PolygonUtils::findNearestClosest(Point from, ConstPolygonRef polygon, int start_idx, int direction)
{
    if (polygon.empty())
    {
        return ClosestPolygonPoint(polygon);
    }
    const size_t size = polygon.size();
    Point best = polygon[0];
    coord_t best_dist2 = lengthSquared(from - best);
    unsigned int best_pos = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(size); ++i)
    {
        const unsigned int i1 = wrapIndex(start_idx + direction * i, size);
        const unsigned int i2 = wrapIndex(start_idx + direction * (i + 1), size);
        const Point here = LinearAlg2D::getClosestPointOnSegment(from, polygon[i1], polygon[i2]);
        const coord_t dist2 = lengthSquared(from - here);
        // Equal distance also ends the walk. This is the usual stop at a corner: the next segment
        // begins at the same closest point and brings no gain. Later segments are not looked at,
        // so a closer place beyond a bump stays unfound.
        if (dist2 >= best_dist2)
        {
            break;
        }
        best = here;
        best_dist2 = dist2;
        // Walking backward, i2 comes before i1 in polygon order and so starts the segment. From
        // start_idx 3 the first backward segment joins 3 and 2 and is recorded as 2.
        best_pos = direction > 0 ? i1 : i2;
    }
    return ClosestPolygonPoint(best, best_pos, polygon);
}

ClosestPolygonPoint PolygonUtils::findNearestClosest(Point from, ConstPolygonRef polygon, int start_idx)
{
    const ClosestPolygonPoint forth = findNearestClosest(from, polygon, start_idx, 1);
    if (!forth.isValid())
    {
        return forth;
    }
    const ClosestPolygonPoint back = findNearestClosest(from, polygon, start_idx, -1);
    LAMIRA_ASSERT(back.isValid());
    if (lengthSquared(forth.location - from) < lengthSquared(back.location - from))
    {
        return forth;
    }
    return back;
}

void PolygonUtils::walkToNearestSmallestConnection(ClosestPolygonPoint& poly1_result, ClosestPolygonPoint& poly2_result)
{
    if (poly1_result.point_idx == NO_INDEX || poly2_result.point_idx == NO_INDEX)
    {
        return;
    }
    ConstPolygonRef poly1 = *poly1_result.poly;
    ConstPolygonRef poly2 = *poly2_result.poly;
    // The descents below return records without a polygon index, so both are saved here and
    // restored at the end.
    const unsigned int poly1_idx = poly1_result.poly_idx;
    const unsigned int poly2_idx = poly2_result.poly_idx;

    static constexpr int max_passes = 100;
    for (int pass = 0; pass < max_passes; ++pass)
    {
        const unsigned int pos1_before = poly1_result.point_idx;
        const unsigned int pos2_before = poly2_result.point_idx;
        // The second descent aims at the place the first has just found, so the order matters. The
        // loop ends once both segment indices repeat, and the pass limit bounds the work if they
        // keep changing.
        poly1_result = findNearestClosest(poly2_result.location, poly1, static_cast<int>(poly1_result.point_idx));
        poly2_result = findNearestClosest(poly1_result.location, poly2, static_cast<int>(poly2_result.point_idx));
        if (poly1_result.point_idx == pos1_before && poly2_result.point_idx == pos2_before)
        {
            break;
        }
    }

    // The descents stop at segment points; a neighbouring vertex of either end may still be closer.
    const unsigned int poly2_vertex = poly2_result.point_idx % poly2.size();
    tryVertexConnection(poly2[poly2_vertex], poly1, poly1_result, poly2_result);
    tryVertexConnection(poly2[(poly2_vertex + 1) % poly2.size()], poly1, poly1_result, poly2_result);
    // Read only now, because the two attempts above may have moved the poly1 end to another
    // segment.
    const unsigned int poly1_vertex = poly1_result.point_idx % poly1.size();
    tryVertexConnection(poly1[poly1_vertex], poly2, poly2_result, poly1_result);
    tryVertexConnection(poly1[(poly1_vertex + 1) % poly1.size()], poly2, poly2_result, poly1_result);

    poly1_result.poly_idx = poly1_idx;
    poly2_result.poly_idx = poly2_idx;
}

void PolygonUtils::findSmallestConnection(ClosestPolygonPoint& poly1_result, ClosestPolygonPoint& poly2_result)
{
    // Checked before dereferencing, since a null polygon pointer breaks an invariant there.
    if (!poly1_result.poly || !poly2_result.poly)
    {
        return;
    }
    ConstPolygonRef poly1 = *poly1_result.poly;
    ConstPolygonRef poly2 = *poly2_result.poly;
    if (poly1.empty() || poly2.empty())
    {
        return;
    }
    // The search is seeded from the first vertex of poly1 and projected back and forth, so it
    // settles on a nearby short connection, which need not be the shortest one overall. Both
    // polygons have points here, so the records passed on are valid.
    const ClosestPolygonPoint on_poly2 = findClosest(poly1[0], poly2);
    const ClosestPolygonPoint on_poly1 = findClosest(on_poly2.location, poly1);
    poly2_result = findClosest(on_poly1.location, poly2);
    poly1_result = findClosest(poly2_result.location, poly1);
    walkToNearestSmallestConnection(poly1_result, poly2_result);
}

bool PolygonUtils::getNextPointWithDistance(Point from, coord_t dist, ConstPolygonRef poly, int start_idx,
                                            int poly_start_idx, GivenDistPoint& result)
{
    // Distances are compared as 32-bit lengths; their squares are formed in 64 bits.
    const coord_t dist32 = static_cast<int32_t>(dist);
    static constexpr coord_t short_segment = 100;
    const size_t size = poly.size();
    if (size == 0)
    {
        return false;
    }
    // start_idx counts from poly_start_idx, and so does the returned pos. With 10 vertices,
    // poly_start_idx 7 and start_idx 2, the walk begins at vertex 9 and ends on reaching vertex 7;
    // the vertex for a result is (pos + 7) % 10.
    Point prev = poly[wrapIndex(static_cast<int64_t>(start_idx) + poly_start_idx, size)];
    for (int64_t prev_idx = start_idx; prev_idx < static_cast<int64_t>(size); ++prev_idx)
    {
        const Point next = poly[wrapIndex(prev_idx + 1 + poly_start_idx, size)];
        const Point segment_start = prev;
        const Point pn = next - segment_start;
        prev = next;
        if (withinLength(next - from, dist32))
        {
            continue;
        }
        // Short segments, including those of length zero, are settled by their midpoint, which
        // keeps pn_length from being 0 in the divisions below. With dist 1000 a midpoint at 1060
        // is accepted, so such a result can be off by almost short_segment.
        if (withinLength(pn, short_segment))
        {
            const Point middle = (segment_start + next) / 2;
            const coord_t dist_to_middle = length(from - middle);
            if (dist_to_middle - dist32 < short_segment && dist_to_middle - dist32 > -short_segment)
            {
                result.location = middle;
                result.pos = static_cast<int32_t>(prev_idx);
                return true;
            }
            continue;
        }
        const Point pf = from - segment_start;
        const coord_t pn_length = length(pn);
        // px is the foot of the perpendicular from from onto the segment's line, relative to
        // segment_start, and xf is the perpendicular itself. For a segment (0,0) to (1000,0), from
        // (200,300) and dist 500, px is (200,0), xf is (0,300), xr is 400 and the result is
        // (600,0).
        const Point px = pn * (dot(pf, pn) / pn_length) / pn_length;
        const Point xf = pf - px;
        if (!withinLength(xf, dist32))
        {
            continue;
        }
        // Rounding can leave xf slightly longer than dist, and the clamp keeps the square root's
        // argument from going negative.
        const coord_t xr2 = std::max<coord_t>(0, dist * dist - lengthSquared(xf));
        const coord_t xr = static_cast<coord_t>(std::sqrt(static_cast<double>(xr2)));
        if (length(pn - px) - xr < 1)
        {
            continue;
        }
        // The line cuts the circle at xr on both sides of the foot; adding xr takes the crossing
        // farther along the walk, where the path leaves the circle.
        result.location = segment_start + px + pn * xr / pn_length;
        result.pos = static_cast<int32_t>(prev_idx);
        return true;
    }
    return false;
}

optional<ClosestPolygonPoint> PolygonUtils::getNextParallelIntersection(const ClosestPolygonPoint& start,
                                                                        const Point& line_to, coord_t dist,
                                                                        bool forward)
{
    ConstPolygonRef poly = *start.poly;
    const Point s = start.location;
    // n is perpendicular to the line and has length dist, so a dot product with n divided by dist
    // is a signed distance from the line.
    const Point n = withLength(rotate90CCW(line_to - s), dist);
    const size_t size = poly.size();

    Point prev = s;
    coord_t prev_projected = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(size); ++i)
    {
        // The start lies on the segment after point_idx, so going backward the first vertex met is
        // point_idx itself. With 5 vertices and point_idx 2, forward visits 3, 4, 0, 1, 2 and
        // backward 2, 1, 0, 4, 3.
        const unsigned int next_idx =
            forward ? wrapIndex(start.point_idx + 1 + i, size) : wrapIndex(start.point_idx - i, size);
        const Point next = poly[next_idx];
        const coord_t projected = dot(next - s, n) / dist;
        if (std::abs(projected) > dist)
        {
            const coord_t sign = projected > 0 ? 1 : -1;
            // Interpolates where the segment crosses the limit on the side it leaves by. With dist
            // 100, projections 40 then 160 and a segment length of 240, part is 60 * 240 / 120 =
            // 120. For a positive dist the divisor is not 0, since the previous projection was
            // within dist and this one is beyond it.
            const coord_t part =
                (dist - sign * prev_projected) * length(next - prev) / std::abs(projected - prev_projected);
            const Point intersection = prev + withLength(next - prev, part);
            const unsigned int vert_before_idx = forward ? (next_idx == 0 ? size - 1 : next_idx - 1) : next_idx;
            LAMIRA_ASSERT(vert_before_idx < poly.size());
            return ClosestPolygonPoint(intersection, vert_before_idx, poly);
        }
        prev = next;
        prev_projected = projected;
    }
    return optional<ClosestPolygonPoint>();
}

coord_t PolygonUtils::segmentLength(PolygonsPointIndex start, PolygonsPointIndex end)
{
    LAMIRA_ASSERT(start.poly_idx == end.poly_idx);
    ConstPolygonRef poly = (*start.polygons)[start.poly_idx];
    const size_t size = poly.size();
    coord_t total = 0;
    Point prev = poly[start.point_idx];
    // Counting from 1 up to and including size makes equal start and end cover a full turn. With 4
    // vertices, start 3 and end 1, the edges 3-0 and 0-1 are added.
    for (size_t step = 1; step <= size; ++step)
    {
        const unsigned int idx = static_cast<unsigned int>((start.point_idx + step) % size);
        const Point& here = poly[idx];
        total += length(here - prev);
        if (idx == end.point_idx)
        {
            return total;
        }
        prev = here;
    }
    LAMIRA_ASSERT(false && "The segment end should have been encountered!");
    return total;
}

Point PolygonUtils::getVertexInwardNormal(ConstPolygonRef poly, unsigned int point_idx)
{
    const Point& p1 = poly[point_idx];
    const Point p0 = firstDifferentVertex(poly, point_idx, -1);
    const Point p2 = firstDifferentVertex(poly, point_idx, 1);
    // Giving both edges the same length makes their sum follow the bisector whatever the real edge
    // lengths are. At corner (1000,0) between (0,0) and (1000,1000) the sum is (10000,10000),
    // which turns into (-10000,10000). Edges that double back cancel out to zero.
    const Point ea = withLength(p1 - p0, 10000);
    const Point eb = withLength(p2 - p1, 10000);
    return rotate90CCW(ea + eb);
}

Point PolygonUtils::getBoundaryPointWithOffset(ConstPolygonRef poly, unsigned int point_idx, coord_t offset)
{
    // The normal points inward, hence the minus sign. The offset is measured along the bisector,
    // so at a right angle an offset of 100 lies only about 71 from each edge's line.
    return poly[point_idx] + withLength(getVertexInwardNormal(poly, point_idx), -offset);
}

bool SegmentCollisionVisit::operator()(const PolygonsPointIndex& element) const
{
    const std::pair<Point, Point> segment = PolygonsPointIndexSegmentLocator()(element);
    // The query segment was turned beforehand, so both ends of the element need the same
    // transformation for the two to be comparable.
    const Point from = transformation.apply(segment.first);
    const Point to = transformation.apply(segment.second);
    if (!LinearAlg2D::lineSegmentsCollide(transformed_from, transformed_to, from, to))
    {
        return true;
    }
    if (collision_result)
    {
        *collision_result = element;
    }
    // collides refers to the caller's flag, which is why a const call can set it. It is not
    // cleared here, so the caller has to start it at false.
    collides = true;
    return false;
}

} // namespace lamira
