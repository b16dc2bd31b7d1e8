#ifndef UTILS_POLYGON_UTILS_H
#define UTILS_POLYGON_UTILS_H

#include <cstdint>
#include <functional>

#include "utils/IntPoint.h"
#include "utils/PolygonsPointIndex.h"
#include "utils/assertion.h"
#include "utils/optional.h"
#include "utils/polygon.h"

namespace lamira
{

/// A nullable, non-owning pointer to the points of one polygon; must not outlive their Polygons.
class ConstPolygonPointer
{
  public:
    ConstPolygonPointer() : path(nullptr) {}

    ConstPolygonPointer(ConstPolygonRef polygon) : path(&*polygon) {}

    /// The polygon pointed to; a null pointer is a broken invariant.
    ConstPolygonRef operator*() const
    {
        LAMIRA_ASSERT(path);
        return *path;
    }

    const ClipperLib::Path* operator->() const
    {
        LAMIRA_ASSERT(path);
        return path;
    }

    explicit operator bool() const { return path != nullptr; }

    bool operator==(const ConstPolygonPointer& other) const { return path == other.path; }

    bool operator!=(const ConstPolygonPointer& other) const { return path != other.path; }

  private:
    const ClipperLib::Path* path;
};

/// A place on one polygon: the point, the polygon, its index in its Polygons (NO_INDEX when the search
/// ran over one polygon) and the vertex that starts the segment holding the place (NO_INDEX: nothing found).
struct ClosestPolygonPoint
{
    Point location;
    ConstPolygonPointer poly;
    unsigned int poly_idx;
    unsigned int point_idx;

    /// The empty form: nothing found, no polygon.
    ClosestPolygonPoint() : location(0, 0), poly(), poly_idx(NO_INDEX), point_idx(NO_INDEX) {}

    /// The polygon-only form: nothing found on the given polygon.
    explicit ClosestPolygonPoint(ConstPolygonRef polygon)
        : location(0, 0), poly(polygon), poly_idx(NO_INDEX), point_idx(NO_INDEX)
    {
    }

    /// The found form.
    ClosestPolygonPoint(Point location, unsigned int point_idx, ConstPolygonRef polygon,
                        unsigned int poly_idx = NO_INDEX)
        : location(location), poly(polygon), poly_idx(poly_idx), point_idx(point_idx)
    {
    }

    Point p() const { return location; }

    bool isValid() const { return point_idx != NO_INDEX; }
};

/// A point at a given distance and the vertex counter where it was found (see getNextPointWithDistance).
struct GivenDistPoint
{
    Point location;
    int32_t pos;
};

/// A penalty added to a candidate's squared distance (um^2) in the closest-point searches; lower wins.
using PenaltyFunction = std::function<int32_t(Point)>;

/*
 * Searches over polygons. Every function is pure apart from its out arguments and may run on
 * several threads at once; a penalty function is called on the caller's thread.
 */
class PolygonUtils
{
  public:
    /// Always 0: pass it for a search without penalty.
    static const PenaltyFunction no_penalty_function;

    // Closest points.

    /// The closest place on the polygon (its segments, closing one included), scored by squared distance
    /// plus penalty; ties keep the earlier candidate, polygon[0] first. An empty polygon gives the
    /// polygon-only form. poly_idx is NO_INDEX.
    static ClosestPolygonPoint findClosest(Point from, ConstPolygonRef polygon,
                                           const PenaltyFunction& penalty_function = no_penalty_function);

    /// The closest place over all polygons, with its poly_idx; the empty form when no polygon has points.
    static ClosestPolygonPoint findClosest(Point from, const Polygons& polygons,
                                           const PenaltyFunction& penalty_function = no_penalty_function);

    /// The index of the nearest vertex (first on ties), or NO_INDEX for an empty polygon.
    static unsigned int findNearestVert(Point from, ConstPolygonRef polygon);

    /// The nearest vertex over all polygons (first on ties); (null, 0, 0) when there is none.
    static PolygonsPointIndex findNearestVert(Point from, const Polygons& polygons);

    /// A local descent along the polygon from start_idx in one direction (+1 or -1), stopping at the
    /// first segment that brings no improvement over the best so far (which starts at polygon[0]).
    static ClosestPolygonPoint findNearestClosest(Point from, ConstPolygonRef polygon, int start_idx, int direction);

    /// The better of the two descents from start_idx; at equal distance the backward one.
    static ClosestPolygonPoint findNearestClosest(Point from, ConstPolygonRef polygon, int start_idx);

    /// Improves a connection between two polygons in place by alternating local descents (at most 100
    /// passes), then tries the vertices beside both ends. Nothing happens when either place is invalid.
    static void walkToNearestSmallestConnection(ClosestPolygonPoint& poly1_result, ClosestPolygonPoint& poly2_result);

    /// Overwrites both records with a short connection between their polygons (only poly is read).
    /// Nothing happens when either polygon is missing or empty. Both end with poly_idx NO_INDEX.
    static void findSmallestConnection(ClosestPolygonPoint& poly1_result, ClosestPolygonPoint& poly2_result);

    // Walks along a polygon.

    /// Walks the polygon from vertex (start_idx + poly_start_idx) and finds the first point, past the
    /// vertices within dist of from, at distance dist from from. Returns false (result untouched) when
    /// the walk reaches the end. dist should stay below 46341 um.
    static bool getNextPointWithDistance(Point from, coord_t dist, ConstPolygonRef poly, int start_idx,
                                         int poly_start_idx, GivenDistPoint& result);

    /// The next place along start's polygon (forward or backward) whose distance from the line through
    /// start.location and line_to exceeds dist on either side; empty when none. dist must not be 0.
    static optional<ClosestPolygonPoint> getNextParallelIntersection(const ClosestPolygonPoint& start,
                                                                     const Point& line_to, coord_t dist, bool forward);

    /// The length along one polygon from start's vertex forward to end's vertex (the perimeter when they
    /// are equal); both must name the same polygon.
    static coord_t segmentLength(PolygonsPointIndex start, PolygonsPointIndex end);

    // Vertex normals.

    /// The sum of the two edge directions at the vertex, each of length 10000, turned a quarter counter-
    /// clockwise: it points inside for a counter-clockwise polygon; not normalised (length 0 to 20000).
    static Point getVertexInwardNormal(ConstPolygonRef poly, unsigned int point_idx);

    /// The vertex moved by offset along its bisector: outward for a positive offset, inward for negative.
    static Point getBoundaryPointWithOffset(ConstPolygonRef poly, unsigned int point_idx, coord_t offset);
};

/*
 * One element visit of the grid collision test: the query segment is already turned onto the X axis
 * by transformation; each grid element's segment is turned the same way and tested against it. On a
 * collision the element is stored, collides is set and the visit returns false to stop the walk.
 */
struct SegmentCollisionVisit
{
    const PointMatrix& transformation;
    Point transformed_from;
    Point transformed_to;
    bool& collides;
    PolygonsPointIndex* collision_result; //!< may be null

    bool operator()(const PolygonsPointIndex& element) const;
};

} // namespace lamira

#endif // UTILS_POLYGON_UTILS_H
