#ifndef UTILS_POLYGON_PROXIMITY_LINKER_H
#define UTILS_POLYGON_PROXIMITY_LINKER_H

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "utils/ListPolyIt.h"
#include "utils/ProximityPointLink.h"
#include "utils/SparseLineGrid.h"
#include "utils/polygon.h"

namespace lamira
{

/*
 * Finds where the outlines of a set of polygons run closer to each other than a proximity distance
 * and links the points on both sides of each such gap: points with nearby segments (inserting the
 * foot of the perpendicular where it is not an existing point), sharp corners with themselves, and at
 * both ends of every stretch of links an ending link where the outlines come to the proximity
 * distance apart.
 *
 * Everything is built by the constructor, which also writes the inserted points back into the
 * caller's polygons, so that every link joins two of their vertices. The links refer to the linker's
 * own list polygons and are valid only while the linker lives. One linker is used by one thread.
 */
class PolygonProximityLinker
{
  public:
    using Point2Link = std::unordered_multimap<Point, ProximityPointLink>;

    /// proximity_distance must be positive (um).
    PolygonProximityLinker(Polygons& polygons, int proximity_distance);

    PolygonProximityLinker(const PolygonProximityLinker&) = delete;
    PolygonProximityLinker& operator=(const PolygonProximityLinker&) = delete;

    /// Whether any link ends at the point.
    bool isLinked(Point from) const;
    /// The links that end at the point (empty when none).
    std::pair<Point2Link::const_iterator, Point2Link::const_iterator> getLinks(Point from) const;
    /// Whether a and b are linked, in either order.
    bool isLinked(ListPolyIt a, ListPolyIt b) const;
    /// The stored link between a and b in either order, or null.
    const ProximityPointLink* getLink(ListPolyIt a, ListPolyIt b) const;

    /// A picture of the polygons, their points and the links: red where the ends are closer than the
    /// proximity distance, green for endings at exactly that distance.
    void proximity2HTML(const char* filename) const;

    /// Every link, each once whatever the order of its ends.
    const std::unordered_set<ProximityPointLink>& getAllLinks() const { return proximity_point_links; }

  private:
    /// The segment from a list point to its successor (wrapping to the list's first point).
    struct ListPolyItSegmentLocator
    {
        std::pair<Point, Point> operator()(const ListPolyIt& elem) const { return {elem.p(), elem.next().p()}; }
    };

    Polygons& polygons;
    ListPolygons list_polygons;
    int proximity_distance;
    int64_t proximity_distance_2; //!< um^2
    SparseLineGrid<ListPolyIt, ListPolyItSegmentLocator> line_grid;
    std::unordered_set<ListPolyIt> new_points;
    std::unordered_set<ProximityPointLink> proximity_point_links;
    Point2Link point_to_link; //!< each link under both end points; a sharp corner once

    void addSharpCorners();
    void createLineGrid();
    void findProximatePoints();
    /// Links a_from with the segment b_from-b_to of to_list_poly when they are close enough.
    void findProximatePoints(ListPolyIt a_from, ListPolygon& to_list_poly, ListPolyIt b_from, ListPolyIt b_to);
    void addProximityEndings();
    /// The ending where link's two sides, walking toward a_next and b_next, reach the proximity distance.
    void addProximityEnding(const ProximityPointLink& link, const ListPolyIt& a_next, const ListPolyIt& b_next,
                            const ListPolyIt& a_before_middle, const ListPolyIt& b_before_middle,
                            std::unordered_set<ProximityPointLink>& new_links);
    /// How far (um) both sides must run until their distance grows from a1b1_dist to the proximity
    /// distance; -1 when they do not run apart within 90 degrees.
    int64_t proximityEndingDistance(Point a1, Point a2, Point b1, Point b2, int64_t a1b1_dist) const;

    /// False when an equal link is stored already.
    bool addProximityLink(ListPolyIt from, ListPolyIt to, int64_t dist, ProximityPointLinkType type);
    bool addCornerLink(ListPolyIt corner_point, ProximityPointLinkType type);
    void addToPoint2LinkMap(Point p, const ProximityPointLink& link);
    /// before or after when point equals theirs; otherwise the point inserted in front of insert_before.
    ListPolyIt addNewPolyPoint(Point point, ListPolyIt before, ListPolyIt after, ListPolyIt insert_before);
};

} // namespace lamira

#endif // UTILS_POLYGON_PROXIMITY_LINKER_H
