#ifndef UTILS_LIST_POLY_IT_H
#define UTILS_LIST_POLY_IT_H

#include <functional>
#include <list>
#include <vector>

#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

/// A polygon held as a doubly linked list of points, closed implicitly.
using ListPolygon = std::list<Point>;
using ListPolygons = std::vector<ListPolygon>;

/// A position in a list polygon with cyclic stepping. Does not own the list; stepping needs a non-empty list.
class ListPolyIt
{
  public:
    ListPolygon* poly;
    ListPolygon::iterator it;

    ListPolyIt(ListPolygon& poly, ListPolygon::iterator it) : poly(&poly), it(it) {}

    Point& p() const { return *it; }

    /// The same list and the same element (not merely equal points).
    bool operator==(const ListPolyIt& other) const { return poly == other.poly && it == other.it; }

    bool operator!=(const ListPolyIt& other) const { return !(*this == other); }

    /// The following position; after the last element comes the first.
    ListPolyIt next() const
    {
        ListPolygon::iterator following = std::next(it);
        if (following == poly->end())
        {
            following = poly->begin();
        }
        return ListPolyIt(*poly, following);
    }

    /// The preceding position; before the first element comes the last.
    ListPolyIt prev() const
    {
        ListPolygon::iterator preceding = it;
        if (preceding == poly->begin())
        {
            preceding = poly->end();
        }
        --preceding;
        return ListPolyIt(*poly, preceding);
    }

    /// Appends the polygon's points in order to result.
    static void convertPolygonToList(ConstPolygonRef polygon, ListPolygon& result);
    /// Appends the list's points in order to polygon (which is not cleared first).
    static void convertListPolygonToPolygon(const ListPolygon& list_polygon, PolygonRef polygon);
    /// Appends one list per polygon to result.
    static void convertPolygonsToLists(const Polygons& polys, ListPolygons& result);
    /// Refills each polygon i of polygons from list i; list_polygons must hold at least polygons.size() lists.
    static void convertListPolygonsToPolygons(const ListPolygons& list_polygons, Polygons& polygons);

    /// Returns before or after when to_insert equals its point; otherwise inserts to_insert in front of after.
    static ListPolyIt insertPointNonDuplicate(const ListPolyIt before, const ListPolyIt after, const Point to_insert);
};

} // namespace lamira

namespace std
{

/// Positions hash as the point they refer to; equal points of different lists share a bucket.
template <> struct hash<lamira::ListPolyIt>
{
    size_t operator()(const lamira::ListPolyIt& position) const noexcept
    {
        return std::hash<lamira::Point>()(position.p());
    }
};

} // namespace std

#endif // UTILS_LIST_POLY_IT_H
