#ifndef UTILS_POLYGON_H
#define UTILS_POLYGON_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "settings/types/AngleDegrees.h"
#include "utils/IntPoint.h"
#include "utils/assertion.h"

namespace lamira
{

class ListPolyIt;
class Polygons;
class PolygonsPart;
class PolygonRef;
class PartsView;

static_assert(sizeof(unsigned int) == 4, "polygon indices are unsigned 32-bit integers");

/// An index result meaning none.
static constexpr unsigned int NO_INDEX = std::numeric_limits<uint32_t>::max();

/// A read-only view of one closed polygon (the last point connects back to the first).
/// Outlines are counter-clockwise (positive area), holes clockwise.
/// A view into a Polygons stays valid only while that list does not grow or shrink.
class ConstPolygonRef
{
  public:
    ConstPolygonRef(const ClipperLib::Path& polygon) : path(const_cast<ClipperLib::Path*>(&polygon)) {}

    ConstPolygonRef(const ConstPolygonRef& other) = default;
    ConstPolygonRef& operator=(const ConstPolygonRef& other) = delete;

    /// Leaves the points alone: a view owns nothing.
    virtual ~ConstPolygonRef() {}

    size_t size() const { return path->size(); }

    bool empty() const { return path->empty(); }

    const Point& operator[](unsigned int index) const
    {
        LAMIRA_ASSERT(index < size());
        return (*path)[index];
    }

    const ClipperLib::Path& operator*() const { return *path; }

    const ClipperLib::Path* operator->() const { return path; }

    ClipperLib::Path::const_iterator begin() const { return path->begin(); }

    ClipperLib::Path::const_iterator end() const { return path->end(); }

    const Point& front() const { return path->front(); }

    const Point& back() const { return path->back(); }

    /// Clipper's signed area: positive for counter-clockwise.
    double area() const { return ClipperLib::Area(*path); }

    /// True for counter-clockwise (positive area).
    bool orientation() const { return ClipperLib::Orientation(*path); }

    /// Whether the perimeter, closing segment included and each segment length truncated, is below check_length.
    bool shorterThan(coord_t check_length) const;

    /// Crossing test against this polygon alone; border_result for a point on the boundary; false when empty.
    bool _inside(Point p, bool border_result = false) const;

    /// This one polygon offset by distance (no union first); distance 0 gives a copy.
    Polygons offset(int distance, ClipperLib::JoinType join_type = ClipperLib::jtMiter, double miter_limit = 1.2) const;

    /// Intersection with another polygon, even-odd fill.
    Polygons intersection(const ConstPolygonRef& other) const;

    // Smoothing (polygonSmooth.cpp). Lengths are squared in 64 bits; the engine keeps them at or below
    // 46340 um, the largest length whose square fits 32 bits.

    /// Appends to result the points that do not sit between two segments shorter than remove_length
    /// (first point always kept).
    void smooth2(int remove_length, PolygonRef result) const;
    /// Appends to result the points that are not the first point of a zigzag step no longer than
    /// remove_length; never drops two points in a row, nor the first point. Needs at least 3 points.
    void smooth(int remove_length, PolygonRef result) const;
    /// Appends to result the polygon with every inward corner sharper than min_angle cut off by a
    /// shortcut of about shortcut_length, which only adds area; appends nothing when the polygon turns
    /// out smaller than the shortcut.
    void smooth_outward(AngleDegrees min_angle, int shortcut_length, PolygonRef result) const;

    /// Cuts the corner p1 of a list polygon whose chord p0-p2 is at least shortcut_length long; p1 is removed.
    static void smooth_corner_simple(Point p0, Point p1, Point p2, ListPolyIt p0_it, ListPolyIt p1_it, ListPolyIt p2_it,
                                     Point leg0, Point leg2, Point chord, int64_t shortcut_length, float cos_angle);
    /// Cuts the corner p1 whose chord is shorter than the shortcut by walking p0_it backward and p2_it
    /// forward; removes the points in between. True when the polygon is smaller than the shortcut.
    static bool smooth_corner_complex(Point p1, ListPolyIt& p0_it, ListPolyIt& p2_it, int64_t shortcut_length);
    /// One step of that walk: moves one iterator outward or sets one flag.
    static void smooth_outward_step(Point p1, int64_t shortcut_length2, ListPolyIt& p0_it, ListPolyIt& p2_it,
                                    bool& forward_is_blocked, bool& backward_is_blocked, bool& forward_is_too_far,
                                    bool& backward_is_too_far);

  protected:
    ClipperLib::Path* path;
};

/// A mutable view of one polygon; the same validity rules as ConstPolygonRef.
class PolygonRef : public ConstPolygonRef
{
  public:
    PolygonRef(ClipperLib::Path& polygon) : ConstPolygonRef(polygon) {}

    PolygonRef(const PolygonRef& other) = default;

    /// Replaces the viewed points by a copy of the other polygon's points.
    PolygonRef& operator=(const ConstPolygonRef& other)
    {
        *path = *other;
        return *this;
    }

    PolygonRef& operator=(const PolygonRef& other)
    {
        *path = *other;
        return *this;
    }

    ~PolygonRef() override {}

    Point& operator[](unsigned int index) const
    {
        LAMIRA_ASSERT(index < size());
        return (*path)[index];
    }

    ClipperLib::Path& operator*() const { return *path; }

    ClipperLib::Path* operator->() const { return path; }

    ClipperLib::Path::iterator begin() const { return path->begin(); }

    ClipperLib::Path::iterator end() const { return path->end(); }

    Point& front() const { return path->front(); }

    Point& back() const { return path->back(); }

    void add(const Point& p) const { path->push_back(p); }

    template <typename... Args> void emplace_back(Args&&... args) const
    {
        path->emplace_back(std::forward<Args>(args)...);
    }

    void pop_back() const { path->pop_back(); }

    void clear() const { path->clear(); }

    void reserve(size_t count) const { path->reserve(count); }

    /// Reverses the point order (and so the orientation).
    void reverse() const { ClipperLib::ReversePath(*path); }

    void applyMatrix(const PointMatrix& matrix) const;
    void applyMatrix(const Point3Matrix& matrix) const;

    /// Thins the polygon; both arguments are squared lengths in um^2. Fewer than 3 points left clears it.
    void simplify(int smallest_line_segment_squared = 100, int allowed_error_distance_squared = 25) const;
};

/// A polygon that owns its points.
class Polygon : public PolygonRef
{
  public:
    ClipperLib::Path poly;

    Polygon() : PolygonRef(poly) {}

    explicit Polygon(const ConstPolygonRef& other) : PolygonRef(poly), poly(*other) {}

    Polygon(const Polygon& other) : PolygonRef(poly), poly(other.poly) {}

    Polygon(Polygon&& other) noexcept : PolygonRef(poly), poly(std::move(other.poly)) {}

    Polygon& operator=(const ConstPolygonRef& other)
    {
        poly = *other;
        return *this;
    }

    Polygon& operator=(const Polygon& other)
    {
        poly = other.poly;
        return *this;
    }

    Polygon& operator=(Polygon&& other) noexcept
    {
        poly = std::move(other.poly);
        return *this;
    }

    ~Polygon() override {}
};

/// A list of closed polygons: outlines counter-clockwise, holes clockwise.
class Polygons
{
  public:
    /// The arc tolerance of every offset (um): round joins leave the circle by at most this much.
    static constexpr double arc_tolerance = 10.0;

    ClipperLib::Paths paths;

    Polygons() = default;

    explicit Polygons(ClipperLib::Paths paths) : paths(std::move(paths)) {}

    size_t size() const { return paths.size(); }

    bool empty() const { return paths.empty(); }

    PolygonRef operator[](unsigned int index)
    {
        LAMIRA_ASSERT(index < size() && index <= std::numeric_limits<int>::max());
        return paths[index];
    }

    ConstPolygonRef operator[](unsigned int index) const
    {
        LAMIRA_ASSERT(index < size() && index <= std::numeric_limits<int>::max());
        return paths[index];
    }

    ClipperLib::Paths::iterator begin() { return paths.begin(); }

    ClipperLib::Paths::iterator end() { return paths.end(); }

    ClipperLib::Paths::const_iterator begin() const { return paths.begin(); }

    ClipperLib::Paths::const_iterator end() const { return paths.end(); }

    PolygonRef back() { return paths.back(); }

    ConstPolygonRef back() const { return paths.back(); }

    /// Appends an empty polygon and returns a view of it.
    PolygonRef newPoly()
    {
        paths.emplace_back();
        return paths.back();
    }

    /// Appends a copy of the polygon's points.
    void add(ConstPolygonRef polygon) { paths.push_back(*polygon); }

    /// Appends copies of all polygons of other (no union).
    void add(const Polygons& other) { paths.insert(paths.end(), other.paths.begin(), other.paths.end()); }

    /// Appends the two-point polygon (from, to).
    void addLine(const Point& from, const Point& to) { paths.push_back(ClipperLib::Path{from, to}); }

    void reserve(size_t count) { paths.reserve(count); }

    void clear() { paths.clear(); }

    /// Removes polygon index; the last polygon takes its place (order is not kept).
    void remove(unsigned int index);

    /// The number of points of all polygons together.
    size_t pointCount() const;

    /// Sum of the signed areas: outlines count positive, holes negative.
    double area() const;

    /// Sum of the polygons' lengths taken as open polylines (closing segments not counted).
    coord_t polyLineLength() const;

    void applyMatrix(const PointMatrix& matrix);
    void applyMatrix(const Point3Matrix& matrix);

    /// Clipper's point-in-polygon test on each polygon; inside when an odd number contain p.
    bool inside(Point p, bool border_result = false) const;

    /// One shared crossing count over all polygons; inside when odd.
    bool insideOld(Point p, bool border_result = false) const;

    /// The index of the innermost polygon containing p, or NO_INDEX when p is outside or in a hole.
    unsigned int findInside(Point p, bool border_result = false) const;

    // Booleans and offsets through Clipper (polygonClipping.cpp).

    /// Union with non-zero fill.
    Polygons unionPolygons(const Polygons& other) const;
    /// Self-union with non-zero fill: merged, cleaned outlines.
    Polygons unionPolygons() const;
    /// Self-union with even-odd fill: regions covered an even number of times become empty.
    Polygons processEvenOdd() const;
    Polygons intersection(const Polygons& other) const;
    Polygons difference(const Polygons& other) const;
    /// The pieces of this list's open polylines that lie inside the given areas.
    Polygons intersectionPolyLines(const Polygons& polygons) const;
    /// The area grown (positive) or shrunk (negative) by distance, after a self-union; 0 gives a copy.
    Polygons offset(int distance, ClipperLib::JoinType join_type = ClipperLib::jtMiter, double miter_limit = 1.2) const;
    /// offset of polygons that are already the result of a union or another boolean operation (no
    /// crossings, outlines counter-clockwise), so the self-union is left out; 0 gives a copy.
    Polygons offsetOfUnited(int distance, ClipperLib::JoinType join_type = ClipperLib::jtMiter,
                            double miter_limit = 1.2) const;
    /// Closed outlines around this list's polygons taken as open polylines with square ends.
    Polygons offsetOpenLines(int distance, ClipperLib::JoinType join_type = ClipperLib::jtMiter) const;
    /// A closed area approximating the convex hull of all polygons, grown by extra_outset.
    Polygons approxConvexHull(int extra_outset = 0) const;

    /// All contours of a tree, depth first in child order (the root's own contour is left out).
    static Polygons toPolygons(ClipperLib::PolyTree& poly_tree);

    /// The connected parts; a part inside a hole of another comes before the enclosing part.
    std::vector<PolygonsPart> splitIntoParts(bool union_all = false) const;
    /// Replaces this list by its reordered union and returns the parts as indices into it.
    PartsView splitIntoPartsView(bool union_all = false);

    /// The outermost outlines only.
    Polygons getOutsidePolygons() const;
    /// Every outline and only the holes that have something inside them.
    Polygons removeEmptyHoles() const;
    /// The holes of the outermost outlines that have nothing inside them.
    Polygons getEmptyHoles() const;

    // Simplification and cleaning (polygonSimplify.cpp).

    /// Simplifies each polygon in place; polygons left with fewer than 3 points are removed.
    void simplify(int smallest_line_segment_squared = 100, int allowed_error_distance_squared = 25);
    /// Drops vertices where an outline doubles back (spikes) and repeated points.
    void removeDegenerateVerts();
    /// Removes every polygon whose absolute area is below min_area_size (mm^2).
    void removeSmallAreas(double min_area_size);
    /// The polygons of this list that match none of to_be_removed within same_distance.
    Polygons remove(const Polygons& to_be_removed, int same_distance = 0) const;

    // Smoothing (polygonSmooth.cpp).

    /// Every polygon through ConstPolygonRef::smooth2, except empty ones (dropped), those of at most 5
    /// points and those whose signed area is below min_area (um^2; holes whenever it is positive),
    /// which are copied unchanged.
    Polygons smooth2(int remove_length, int min_area) const;
    /// Every polygon through ConstPolygonRef::smooth; triangles are copied, polygons of fewer than 3
    /// points before or after are dropped.
    Polygons smooth(int remove_length) const;
    /// Every polygon through ConstPolygonRef::smooth_outward, with the rules of smooth.
    Polygons smooth_outward(AngleDegrees min_angle, int shortcut_length) const;
};

/// One connected area: polygon 0 is its outline, the rest are its holes.
class PolygonsPart : public Polygons
{
  public:
    PolygonsPart() = default;

    /// Whether p lies in the material of the part; border_result on the outline or a hole's boundary.
    bool inside(Point p, bool border_result = false) const;
};

/// Parts of a Polygons as index lists: the first index of each list is the outline, the rest its holes.
/// A polygon belongs to at most one part. Once parts is filled, indexParts() makes the lookups.
class PartsView
{
  public:
    std::vector<std::vector<unsigned int>> parts;
    Polygons& polygons;

    explicit PartsView(Polygons& polygons) : polygons(polygons) {}

    size_t size() const { return parts.size(); }

    /// Notes the part of every polygon, for getPartContaining; call it whenever parts changed.
    void indexParts();

    /// The part holding poly_idx, its outline index written to boundary_poly_idx; NO_INDEX when none.
    unsigned int getPartContaining(unsigned int poly_idx, unsigned int* boundary_poly_idx = nullptr) const;
    /// Copies of the part's polygons, outline first; NO_INDEX gives an empty result.
    PolygonsPart assemblePart(unsigned int part_idx) const;
    /// assemblePart of the part holding poly_idx, or an empty result.
    PolygonsPart assemblePartContaining(unsigned int poly_idx, unsigned int* boundary_poly_idx = nullptr) const;

  private:
    std::vector<unsigned int> part_of_polygon; //!< per polygon its part, NO_INDEX for none
};

} // namespace lamira

#endif // UTILS_POLYGON_H
