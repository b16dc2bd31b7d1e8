#ifndef UTILS_POLYGON_CONNECTOR_H
#define UTILS_POLYGON_CONNECTOR_H

#include <vector>

#include "utils/IntPoint.h"
#include "utils/optional.h"
#include "utils/polygon.h"
#include "utils/polygonUtils.h"

namespace lamira
{

/*
 * Joins closed polygons that lie about one line width apart (concentric or zigzag infill outlines)
 * into fewer polygons, so that they print without travel moves between them.
 *
 * Two polygons are joined by a bridge: two connections, one line width apart, between their outlines.
 * The stretch of each outline between the two ends of the bridge is dropped; the rest of the first
 * outline, the connections and the rest of the second become one closed polygon.
 *
 * A connector is used by one thread. The polygons added must outlive connect() and must not change
 * while it runs.
 */
class PolygonConnector
{
  public:
    /// One connection between two polygons.
    struct PolygonConnection
    {
        ClosestPolygonPoint from; //!< the place on the polygon being connected
        ClosestPolygonPoint to;   //!< the place on the polygon it is connected to
    };

    /// Two connections between the same two polygons; seen along a from a.from to a.to, b.from lies
    /// to the right of a or on its line.
    struct PolygonBridge
    {
        PolygonConnection a;
        PolygonConnection b;
    };

    /// line_width: the spacing of the two connections of a bridge, and the reference for the length of
    /// a connection. max_dist: the greatest length of the first connection of a bridge.
    PolygonConnector(coord_t line_width, coord_t max_dist);

    /// Appends a pointer to each polygon of input, in order; they must outlive connect().
    void add(const Polygons& input);

    /// The joined polygons: those that found no bridge in the order they were taken out, and last the
    /// one left over. An empty connector gives an empty result.
    Polygons connect();

    /// A bridge from polygon to one of the others, or absent. The bridge's places point into polygon
    /// and into the elements of others.
    optional<PolygonBridge> getBridge(ConstPolygonRef polygon, std::vector<Polygon>& others);

    /// The connection parallel to first, one line width beside it with both ends on the same side, or
    /// absent.
    optional<PolygonConnection> getSecondConnection(PolygonConnection& first);

    /// The outline that walks the first polygon from b.from to a.from, crosses along a, walks the second
    /// polygon from a.to to b.to and closes back along b.
    Polygon connectPolygonsAlongBridge(const PolygonBridge& bridge);

    /// Appends the long way around one polygon from start to end (both on that polygon), both places
    /// included; the short stretch between them is left out.
    void addPolygonSegment(const ClosestPolygonPoint& start, const ClosestPolygonPoint& end, PolygonRef result);

    /// +1 when the forward way around the polygon from from to to is the shorter one (at most half the
    /// vertices, or from before to on one segment), otherwise -1. Both must lie on the same polygon.
    char getPolygonDirection(const ClosestPolygonPoint& from, const ClosestPolygonPoint& to);

  private:
    coord_t line_width;
    coord_t max_dist;
    std::vector<ConstPolygonPointer> input;
    /// Every bridge made by connect(), in the order made. Their places point into polygons that
    /// connect() has since dropped: only the locations and indices stay meaningful.
    std::vector<PolygonBridge> bridges;
};

} // namespace lamira

#endif // UTILS_POLYGON_CONNECTOR_H
