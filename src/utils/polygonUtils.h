#ifndef UTILS_POLYGON_UTILS_H
#define UTILS_POLYGON_UTILS_H

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "utils/IntPoint.h"
#include "utils/PolygonsPointIndex.h"
#include "utils/SparseLineGrid.h"
#include "utils/assertion.h"
#include "utils/optional.h"
#include "utils/polygon.h"

namespace lamira
{

class PolygonsBoxIndex;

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

/// A line grid of the segments of a Polygons (each vertex stands for the segment to the next one); it
/// refers to the Polygons it was built from, which must outlive it.
using LocToLineGrid = SparseLineGrid<PolygonsPointIndex, PolygonsPointIndexSegmentLocator>;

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

    // ---- Moving points inside and outside outlines (polygonUtilsMoveInside.cpp) ----
    //
    // Inside follows the orientation: outlines run counter-clockwise and holes clockwise, so a quarter
    // turn counter-clockwise of an edge points into the material. A positive distance moves inside, a
    // negative one outside, 0 onto the boundary.

    /// The largest move distance (um) these functions accept: they square it in 32 bits.
    static constexpr int max_move_distance = 46340;

    /// distance squared in 32 bits; |distance| above max_move_distance is a broken invariant.
    static int32_t squareMoveDistance(int distance);

    /// Moves from to distance inside the nearest boundary place of polygons (an edge's interior or a
    /// corner, along its bisector). A point already on the wanted side moves only when it is nearer
    /// than distance to the boundary; one on the wrong side only when its squared distance to the
    /// boundary is below max_dist2 (um^2). Returns the index of the polygon used, or NO_INDEX (from
    /// unchanged) when the boundary is too far. Polygons of fewer than 2 points are skipped.
    static unsigned int moveInside(const Polygons& polygons, Point& from, int distance = 0,
                                   int64_t max_dist2 = std::numeric_limits<int64_t>::max());

    /// moveInside over the indexed polygons, with the same result, looking only at those near from.
    static unsigned int moveInside(const PolygonsBoxIndex& index, Point& from, int distance = 0,
                                   int64_t max_dist2 = std::numeric_limits<int64_t>::max());

    /// moveInside with the distance negated.
    static unsigned int moveOutside(const Polygons& polygons, Point& from, int distance = 0,
                                    int64_t max_dist2 = std::numeric_limits<int64_t>::max());

    /// The same search and decision over one polygon; always returns 0.
    static unsigned int moveInside(ConstPolygonRef polygon, Point& from, int distance = 0,
                                   int64_t max_dist2 = std::numeric_limits<int64_t>::max());

    /// The point distance inside the place: perpendicular to its edge, or along the corner's bisector
    /// when the place is a vertex. no_point for an invalid place; the location itself for distance 0.
    static Point moveInside(const ClosestPolygonPoint& place, int distance);

    /// moveInside of the place with the distance negated.
    static Point moveOutside(const ClosestPolygonPoint& place, int distance);

    /// Moves from to moveInside(place, distance) when from lies on the target's side no farther than
    /// distance from place, or on the other side within max_dist2 (um^2; both limits inclusive).
    /// Returns a copy of place, the empty form for an invalid place, or the polygon-only form when from
    /// was too far to move.
    static ClosestPolygonPoint _moveInside2(const ClosestPolygonPoint& place, int distance, Point& from,
                                            int64_t max_dist2 = std::numeric_limits<int64_t>::max());

    /// The place moved by inset along the inward normal of its nearer segment end (the second one on
    /// a tie); no_point for an invalid place.
    static Point moveInsideDiagonally(ClosestPolygonPoint place, coord_t inset);

    // ---- Collision tests, adjacency and searches through line grids (polygonUtilsGrid.cpp) ----

    /// Whether the segment, already turned onto the X axis by transformation, meets an edge of poly
    /// (turned the same way). Touching counts; an empty polygon meets nothing.
    static bool polygonCollidesWithLineSegment(ConstPolygonRef poly, const Point& transformed_start,
                                               const Point& transformed_end, const PointMatrix& transformation);

    /// Whether the segment start-end meets an edge of poly; a segment of length 0 meets nothing.
    static bool polygonCollidesWithLineSegment(ConstPolygonRef poly, const Point& start, const Point& end);

    /// The turned test over every polygon, stopping at the first hit.
    static bool polygonCollidesWithLineSegment(const Polygons& polys, const Point& transformed_start,
                                               const Point& transformed_end, const PointMatrix& transformation);

    /// Whether the segment start-end meets an edge of any polygon; a segment of length 0 meets nothing.
    static bool polygonCollidesWithLineSegment(const Polygons& polys, const Point& start, const Point& end);

    /// Whether the segment meets a segment of the grid, visiting only the cells along it. A segment of
    /// squared length 1 or less meets nothing and leaves collision_result alone; otherwise a non-null
    /// collision_result receives the segment hit, or an uninitialised index.
    static bool polygonCollidesWithLineSegment(const Point& from, const Point& to, const LocToLineGrid& loc_to_line,
                                               PolygonsPointIndex* collision_result = nullptr);

    /// Whether the two polygons overlap in an area (a shared edge or corner is no overlap).
    static bool polygonsIntersect(const ConstPolygonRef& poly_a, const ConstPolygonRef& poly_b);

    /// Whether a vertex of inner_poly lies closer than max_gap to an edge of outer_poly (not symmetric).
    static bool polygonOutlinesAdjacent(const ConstPolygonRef inner_poly, const ConstPolygonRef outer_poly,
                                        const coord_t max_gap);

    /// Appends the index of every candidate adjacent to poly, tested both ways; no candidate may be null.
    static void findAdjacentPolygons(std::vector<unsigned int>& adjacent_poly_indices, const ConstPolygonRef& poly,
                                     const std::vector<ConstPolygonPointer>& possible_adjacent_polys,
                                     const coord_t max_gap);

    /// Appends n_dots places spread evenly along one polygon from start to end (a whole turn, starting
    /// with the vertex itself, when start equals end). result should be empty on entry.
    static void spreadDots(PolygonsPointIndex start, PolygonsPointIndex end, unsigned int n_dots,
                           std::vector<ClosestPolygonPoint>& result);

    /// The closest place, scored by squared distance plus penalty, among the grid segments in the cells
    /// within one cell size of from; absent when there are none. The grid must be built over polygons.
    static optional<ClosestPolygonPoint> findClose(Point from, const Polygons& polygons,
                                                   const LocToLineGrid& loc_to_line,
                                                   const PenaltyFunction& penalty_function = no_penalty_function);

    /// findClose from every vertex of from_polygon and from points one cell apart along each edge
    /// leading into it: (place on from_polygon, place on destination) for every search that found one.
    static std::vector<std::pair<ClosestPolygonPoint, ClosestPolygonPoint>>
    findClose(ConstPolygonRef from_polygon, const Polygons& destination, const LocToLineGrid& destination_loc_to_line,
              const PenaltyFunction& penalty_function = no_penalty_function);

    /// _moveInside2 from the closest place: searched in the grid when one is given (over
    /// loc_to_line_polygons), else, or when the grid has nothing near, over polygons.
    static ClosestPolygonPoint moveInside2(const Polygons& polygons, Point& from, const int distance = 0,
                                           const int64_t max_dist2 = std::numeric_limits<int64_t>::max(),
                                           const Polygons* loc_to_line_polygons = nullptr,
                                           const LocToLineGrid* loc_to_line_grid = nullptr,
                                           const PenaltyFunction& penalty_function = no_penalty_function);

    /// moveInside2 with the fallback search over the single polygon.
    static ClosestPolygonPoint moveInside2(const Polygons& loc_to_line_polygons, ConstPolygonRef polygon, Point& from,
                                           const int distance = 0,
                                           const int64_t max_dist2 = std::numeric_limits<int64_t>::max(),
                                           const LocToLineGrid* loc_to_line_grid = nullptr,
                                           const PenaltyFunction& penalty_function = no_penalty_function);

    /// Makes from lie on the wanted side (inside for preferred_dist_inside > 0, else outside) of the
    /// polygon holding closest_polygon_point, moving it when needed. Returns that place, or the empty
    /// form when it is invalid or no position on the wanted side was found.
    static ClosestPolygonPoint ensureInsideOrOutside(const Polygons& polygons, Point& from,
                                                     const ClosestPolygonPoint& closest_polygon_point,
                                                     int preferred_dist_inside,
                                                     const Polygons* loc_to_line_polygons = nullptr,
                                                     const LocToLineGrid* loc_to_line_grid = nullptr,
                                                     const PenaltyFunction& penalty_function = no_penalty_function);

    /// moveInside2 by preferred_dist_inside, then ensureInsideOrOutside from the place it used.
    static ClosestPolygonPoint ensureInsideOrOutside(const Polygons& polygons, Point& from, int preferred_dist_inside,
                                                     int64_t max_dist2 = std::numeric_limits<int64_t>::max(),
                                                     const Polygons* loc_to_line_polygons = nullptr,
                                                     const LocToLineGrid* loc_to_line_grid = nullptr,
                                                     const PenaltyFunction& penalty_function = no_penalty_function);

    /// A new line grid on the heap over every segment of polygons; the caller owns and deletes it and
    /// keeps polygons alive and unchanged as long as the grid. square_size must be positive.
    static LocToLineGrid* createLocToLineGrid(const Polygons& polygons, int square_size);

    /// A connection from a segment of from_poly to a segment of destination whose length lies strictly
    /// between the two bounds and that precondition accepts (called for every candidate in the window,
    /// in walk order; it may keep state). Returns (place on from_poly, place on destination): when none
    /// was accepted both have point_idx NO_INDEX. For non-empty inputs first.poly_idx is 0.
    static std::pair<ClosestPolygonPoint, ClosestPolygonPoint>
    findConnection(ConstPolygonRef from_poly, const Polygons& destination, coord_t min_connection_length,
                   coord_t max_connection_length,
                   const std::function<bool(std::pair<ClosestPolygonPoint, ClosestPolygonPoint>)>& precondition);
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
