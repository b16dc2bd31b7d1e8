// Moving points inside and outside outlines: the move-inside half of PolygonUtils.
#include "utils/polygonUtils.h"

#include <limits>
#include <vector>

#include "utils/PolygonsBoxIndex.h"

namespace lamira
{

int32_t PolygonUtils::squareMoveDistance(int distance)
{
    LAMIRA_ASSERT(distance >= -max_move_distance && distance <= max_move_distance &&
                  "a move distance is squared in 32 bits");
    return static_cast<int32_t>(distance) * static_cast<int32_t>(distance);
}

namespace
{

/*
 * The search of moveInside over one or more polygons: the nearest boundary place (a segment's
 * interior or a corner), the target point beside it and whether from already lies on the wanted side.
 */
struct MoveInsideSearch
{
    const Point from;
    const int distance;
    Point target;
    coord_t best_dist2 = std::numeric_limits<coord_t>::max();
    unsigned int best_poly = NO_INDEX;
    bool on_correct_side = false;

    MoveInsideSearch(const Point& from, int distance) : from(from), distance(distance), target(from) {}

    /// Scores the segments and corners of one polygon; polygons of fewer than 2 points are skipped.
    void scorePolygon(ConstPolygonRef poly, unsigned int poly_idx)
    {
        if (poly.size() < 2)
        {
            return;
        }
        Point p0 = poly[poly.size() - 2];
        Point p1 = poly.back();
        // Whether from projects past the end of the segment before p1, so the corner at p1 is nearest.
        bool beyond_previous = dot(p1 - p0, from - p0) >= lengthSquared(p1 - p0);
        for (const Point& p2 : poly)
        {
            const Point ab = p2 - p1;
            const coord_t ab_length = length(ab);
            if (ab_length == 0)
            {
                p1 = p2;
                continue;
            }
            const coord_t projection = dot(ab, from - p1) / ab_length;
            if (projection <= 0)
            {
                if (beyond_previous)
                {
                    scoreCorner(p0, p1, ab, poly_idx);
                    beyond_previous = false;
                }
            }
            else if (projection >= ab_length)
            {
                beyond_previous = true;
            }
            else
            {
                scoreSegment(p1, ab, ab_length, projection, poly_idx);
                beyond_previous = false;
            }
            p0 = p1;
            p1 = p2;
        }
    }

    /// Makes the boundary point on polygon poly_idx the best place when it is nearer to from than the
    /// best so far; with distance 0 the point itself becomes the target. Returns whether the caller
    /// should still set the target and side of a move by distance.
    bool takeIfNearer(const Point& boundary_point, unsigned int poly_idx)
    {
        const coord_t dist2 = lengthSquared(boundary_point - from);
        if (dist2 >= best_dist2)
        {
            return false;
        }
        best_dist2 = dist2;
        best_poly = poly_idx;
        if (distance == 0)
        {
            target = boundary_point;
            return false;
        }
        return true;
    }

    /// The corner at p1 between the edges p0-p1 and p1-(p1 + ab): a move along its bisector.
    void scoreCorner(const Point& p0, const Point& p1, const Point& ab, unsigned int poly_idx)
    {
        if (!takeIfNearer(p1, poly_idx))
        {
            return;
        }
        const Point inward = rotate90CCW(withLength(ab, 10000) + withLength(p1 - p0, 10000));
        target = p1 + withLength(inward, distance);
        on_correct_side = dot(inward, from - p1) * distance >= 0;
    }

    /// The point of edge p1-(p1 + ab) at projection from p1: a move perpendicular to the edge.
    void scoreSegment(const Point& p1, const Point& ab, coord_t ab_length, coord_t projection, unsigned int poly_idx)
    {
        const Point x = p1 + Point(ab.X * projection / ab_length, ab.Y * projection / ab_length);
        if (!takeIfNearer(x, poly_idx))
        {
            return;
        }
        const Point normal = rotate90CCW(withLength(ab, distance));
        target = x + normal;
        on_correct_side = dot(normal, from - x) >= 0;
    }

    /// Moves point when the best place asks for it; returns the polygon used or NO_INDEX.
    unsigned int apply(Point& point, int64_t max_dist2) const
    {
        if (on_correct_side)
        {
            if (best_dist2 < PolygonUtils::squareMoveDistance(distance))
            {
                point = target;
            }
            return best_poly;
        }
        if (best_dist2 < max_dist2)
        {
            point = target;
            return best_poly;
        }
        return NO_INDEX;
    }
};

} // namespace

unsigned int PolygonUtils::moveInside(const Polygons& polygons, Point& from, int distance, int64_t max_dist2)
{
    squareMoveDistance(distance);
    MoveInsideSearch search(from, distance);
    for (unsigned int poly_idx = 0; poly_idx < polygons.size(); ++poly_idx)
    {
        search.scorePolygon(polygons[poly_idx], poly_idx);
    }
    return search.apply(from, max_dist2);
}

unsigned int PolygonUtils::moveInside(const PolygonsBoxIndex& index, Point& from, int distance, int64_t max_dist2)
{
    squareMoveDistance(distance);
    const Polygons& polygons = index.polygons();
    const auto search = [&](const std::vector<unsigned int>& candidates)
    {
        MoveInsideSearch result(from, distance);
        for (unsigned int poly_idx : candidates)
        {
            result.scorePolygon(polygons[poly_idx], poly_idx);
        }
        return result;
    };
    // The polygons round from, in growing squares, until one gives a boundary place: its distance
    // bounds that of the nearest place. Polygons whose box lies farther away can give no place that
    // near, so searching the others in their order finds what the search over all of them finds.
    std::vector<unsigned int> candidates;
    coord_t radius = index.cellSize();
    while (true)
    {
        index.within(from, static_cast<int64_t>(radius) * radius, candidates);
        const MoveInsideSearch near = search(candidates);
        if (near.best_poly != NO_INDEX)
        {
            index.within(from, near.best_dist2, candidates);
            return search(candidates).apply(from, max_dist2);
        }
        if (index.coversAll(from, radius))
        {
            return near.apply(from, max_dist2);
        }
        radius *= 2;
    }
}

unsigned int PolygonUtils::moveOutside(const Polygons& polygons, Point& from, int distance, int64_t max_dist2)
{
    return moveInside(polygons, from, -distance, max_dist2);
}

unsigned int PolygonUtils::moveInside(ConstPolygonRef polygon, Point& from, int distance, int64_t max_dist2)
{
    squareMoveDistance(distance);
    MoveInsideSearch search(from, distance);
    search.scorePolygon(polygon, 0);
    search.apply(from, max_dist2);
    return 0;
}

Point PolygonUtils::moveInside(const ClosestPolygonPoint& place, int distance)
{
    if (!place.isValid())
    {
        return no_point;
    }
    if (distance == 0)
    {
        return place.location;
    }
    ConstPolygonRef poly = *place.poly;
    const unsigned int size = poly.size();
    const Point p1 = poly[place.point_idx];
    unsigned int p2_idx = (place.point_idx + 1) % size;
    while (p2_idx != place.point_idx && poly[p2_idx] == p1)
    {
        p2_idx = (p2_idx + 1) % size;
    }
    const Point p2 = poly[p2_idx];

    if (place.location == p1)
    {
        return getBoundaryPointWithOffset(poly, place.point_idx, -distance);
    }
    if (place.location == p2)
    {
        return getBoundaryPointWithOffset(poly, p2_idx, -distance);
    }
    return place.location + rotate90CCW(withLength(p2 - p1, distance));
}

Point PolygonUtils::moveOutside(const ClosestPolygonPoint& place, int distance)
{
    return moveInside(place, -distance);
}

ClosestPolygonPoint PolygonUtils::_moveInside2(const ClosestPolygonPoint& place, int distance, Point& from,
                                               int64_t max_dist2)
{
    if (!place.isValid())
    {
        return ClosestPolygonPoint();
    }
    const int32_t distance2 = squareMoveDistance(distance);
    const Point target = moveInside(place, distance);
    const coord_t dist2 = lengthSquared(place.location - from);
    const coord_t side = dot(target - place.location, from - place.location);
    if (side > 0)
    {
        // Already on the wanted side: only a point closer to the boundary than distance moves.
        if (dist2 <= distance2)
        {
            from = target;
        }
        return place;
    }
    if (dist2 <= max_dist2)
    {
        from = target;
        return place;
    }
    return ClosestPolygonPoint(*place.poly);
}

Point PolygonUtils::moveInsideDiagonally(ClosestPolygonPoint place, coord_t inset)
{
    if (!place.isValid())
    {
        return no_point;
    }
    ConstPolygonRef poly = *place.poly;
    const unsigned int next_idx = (place.point_idx + 1) % poly.size();
    const bool first_is_nearer =
        lengthSquared(place.location - poly[place.point_idx]) < lengthSquared(place.location - poly[next_idx]);
    const unsigned int vertex_idx = first_is_nearer ? place.point_idx : next_idx;
    return place.location + withLength(getVertexInwardNormal(poly, vertex_idx), inset);
}

} // namespace lamira
