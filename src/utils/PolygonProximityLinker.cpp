#include "utils/PolygonProximityLinker.h"

#include <algorithm>
#include <cmath>

#include "utils/AABB.h"
#include "utils/SVG.h"
#include "utils/linearAlg2D.h"

namespace lamira
{

namespace
{

/// A foot of a perpendicular this close (um) to a segment end is taken as that end.
constexpr coord_t snap_distance = 10;
/// Above this cosine two sides count as parallel.
constexpr double parallel_cos = 0.9999;
/// Margin (um) and canvas (pixels) of the debug picture.
constexpr int picture_margin = 200;
constexpr coord_t picture_canvas = 2048;

/// Every grid element whose cells lie within radius of p, each once.
template <typename Grid> std::unordered_set<ListPolyIt> nearbyElements(const Grid& grid, const Point& p, coord_t radius)
{
    std::unordered_set<ListPolyIt> nearby;
    grid.processNearby(p, radius,
                       [&nearby](const ListPolyIt& elem)
                       {
                           nearby.insert(elem);
                           return true;
                       });
    return nearby;
}

} // namespace

PolygonProximityLinker::PolygonProximityLinker(Polygons& polygons, int proximity_distance)
    : polygons(polygons), proximity_distance(proximity_distance),
      // The engine's distances are line widths, far below the 46340 um whose square fits 32 bits; the
      // square is kept in 64 bits all the same.
      proximity_distance_2(static_cast<int64_t>(proximity_distance) * proximity_distance),
      line_grid(proximity_distance, polygons.pointCount(), 3.0f)
{
    proximity_point_links.reserve(polygons.pointCount());
    ListPolyIt::convertPolygonsToLists(polygons, list_polygons);
    addSharpCorners();
    findProximatePoints();
    addProximityEndings();
    ListPolyIt::convertListPolygonsToPolygons(list_polygons, polygons);
}

bool PolygonProximityLinker::isLinked(Point from) const
{
    return point_to_link.find(from) != point_to_link.end();
}

std::pair<PolygonProximityLinker::Point2Link::const_iterator, PolygonProximityLinker::Point2Link::const_iterator>
PolygonProximityLinker::getLinks(Point from) const
{
    return point_to_link.equal_range(from);
}

bool PolygonProximityLinker::isLinked(ListPolyIt a, ListPolyIt b) const
{
    return proximity_point_links.count(ProximityPointLink(a, b, 0, ProximityPointLinkType::NEARBY)) > 0;
}

const ProximityPointLink* PolygonProximityLinker::getLink(ListPolyIt a, ListPolyIt b) const
{
    const auto found = proximity_point_links.find(ProximityPointLink(a, b, 0, ProximityPointLinkType::NEARBY));
    return found == proximity_point_links.end() ? nullptr : &*found;
}

bool PolygonProximityLinker::addProximityLink(ListPolyIt from, ListPolyIt to, int64_t dist, ProximityPointLinkType type)
{
    const auto inserted = proximity_point_links.emplace(from, to, static_cast<int>(dist), type);
    if (!inserted.second)
    {
        return false;
    }
    const ProximityPointLink& link = *inserted.first;
    LAMIRA_ASSERT(link.a == from);
    LAMIRA_ASSERT(link.b == to);
    addToPoint2LinkMap(from.p(), link);
    addToPoint2LinkMap(to.p(), link);
    return true;
}

bool PolygonProximityLinker::addCornerLink(ListPolyIt corner_point, ProximityPointLinkType type)
{
    const auto inserted = proximity_point_links.emplace(corner_point, corner_point, 0, type);
    if (!inserted.second)
    {
        return false;
    }
    const ProximityPointLink& link = *inserted.first;
    LAMIRA_ASSERT(link.a == corner_point);
    LAMIRA_ASSERT(link.b == corner_point);
    addToPoint2LinkMap(corner_point.p(), link);
    return true;
}

void PolygonProximityLinker::addToPoint2LinkMap(Point p, const ProximityPointLink& link)
{
    LAMIRA_ASSERT(p == link.a.p() || p == link.b.p());
    point_to_link.emplace(p, link);
}

void PolygonProximityLinker::addSharpCorners()
{
    for (ListPolygon& list_polygon : list_polygons)
    {
        if (list_polygon.empty())
        {
            continue;
        }
        // From the last point round to the one before it.
        ListPolyIt corner(list_polygon, std::prev(list_polygon.end()));
        for (size_t visited = 0; visited < list_polygon.size(); visited++)
        {
            const Point& q = corner.p();
            if (dot(corner.prev().p() - q, corner.next().p() - q) > 0)
            {
                addCornerLink(corner, ProximityPointLinkType::SHARP_CORNER);
            }
            corner = corner.next();
        }
    }
}

void PolygonProximityLinker::createLineGrid()
{
    for (ListPolygon& list_polygon : list_polygons)
    {
        for (auto it = list_polygon.begin(); it != list_polygon.end(); ++it)
        {
            line_grid.insert(ListPolyIt(list_polygon, it));
        }
    }
}

void PolygonProximityLinker::findProximatePoints()
{
    createLineGrid();
    for (ListPolygon& list_polygon : list_polygons)
    {
        // Points inserted meanwhile are met too, and skipped as new points.
        for (auto it = list_polygon.begin(); it != list_polygon.end(); ++it)
        {
            const ListPolyIt a(list_polygon, it);
            if (new_points.count(a))
            {
                continue;
            }
            for (const ListPolyIt& b_from : nearbyElements(line_grid, a.p(), proximity_distance))
            {
                findProximatePoints(a, *b_from.poly, b_from, b_from.next());
            }
        }
    }
    for (const ListPolyIt& new_point : new_points)
    {
        for (const ListPolyIt& other : nearbyElements(line_grid, new_point.p(), proximity_distance))
        {
            const coord_t distance2 = lengthSquared(new_point.p() - other.p());
            if (distance2 < proximity_distance_2 && new_point.p() != other.p())
            {
                addProximityLink(new_point, other, length(new_point.p() - other.p()), ProximityPointLinkType::NEARBY);
            }
        }
    }
}

void PolygonProximityLinker::findProximatePoints(ListPolyIt a_from, ListPolygon& to_list_poly, ListPolyIt b_from,
                                                 ListPolyIt b_to)
{
    if (a_from == b_from || a_from == b_to)
    {
        return;
    }
    const Point& a = a_from.p();
    const Point closest = LinearAlg2D::getClosestPointOnSegment(a, b_from.p(), b_to.p());
    if (lengthSquared(a - closest) > proximity_distance_2)
    {
        return; // a distance equal to the proximity distance still counts
    }
    const Point segment = b_to.p() - b_from.p();
    if (a_from.poly == &to_list_poly && dot(a_from.next().p() - a, segment) > 0 &&
        dot(a - a_from.prev().p(), segment) > 0)
    {
        return; // the outline runs along its own segment: a straight wall does not link to itself
    }
    const coord_t dist = length(a - closest);
    if (withinLength(closest - b_from.p(), snap_distance))
    {
        addProximityLink(a_from, b_from, dist, ProximityPointLinkType::NEARBY);
        return;
    }
    if (withinLength(closest - b_to.p(), snap_distance))
    {
        addProximityLink(a_from, b_to, dist, ProximityPointLinkType::NEARBY);
        return;
    }
    if (new_points.count(a_from))
    {
        return;
    }
    const ListPolyIt foot = addNewPolyPoint(closest, b_from, b_to, b_to);
    addProximityLink(a_from, foot, dist, ProximityPointLinkType::NEARBY);
}

ListPolyIt PolygonProximityLinker::addNewPolyPoint(Point point, ListPolyIt before, ListPolyIt after,
                                                   ListPolyIt insert_before)
{
    if (point == before.p())
    {
        return before;
    }
    if (point == after.p())
    {
        return after;
    }
    const ListPolyIt inserted(*insert_before.poly, insert_before.poly->insert(insert_before.it, point));
    // The point before it keeps its grid cells, which cover the longer segment it had.
    line_grid.insert(inserted);
    new_points.insert(inserted);
    return inserted;
}

void PolygonProximityLinker::addProximityEndings()
{
    std::unordered_set<ProximityPointLink> new_links;
    for (const ProximityPointLink& link : proximity_point_links)
    {
        if (link.dist == proximity_distance)
        {
            continue;
        }
        const ListPolyIt forward_a = link.a.next();
        const ListPolyIt forward_b = link.b.prev();
        addProximityEnding(link, forward_a, forward_b, forward_a, link.b, new_links);
        const ListPolyIt backward_a = link.a.prev();
        const ListPolyIt backward_b = link.b.next();
        addProximityEnding(link, backward_a, backward_b, link.a, backward_b, new_links);
    }
    for (const ProximityPointLink& link : new_links)
    {
        addProximityLink(link.a, link.b, link.dist, link.type);
    }
}

void PolygonProximityLinker::addProximityEnding(const ProximityPointLink& link, const ListPolyIt& a_next,
                                                const ListPolyIt& b_next, const ListPolyIt& a_before_middle,
                                                const ListPolyIt& b_before_middle,
                                                std::unordered_set<ProximityPointLink>& new_links)
{
    const Point a = link.a.p();
    const Point b = link.b.p();
    if (isLinked(a_next.p()) && isLinked(b_next.p()))
    {
        return;
    }
    if (isLinked(a_next, link.b) || isLinked(b_next, link.a))
    {
        return;
    }
    if (a_next == b_next)
    {
        new_links.emplace(a_next, b_next, 0, ProximityPointLinkType::SHARED_POINT_ENDING);
        return;
    }
    const int64_t ending_distance = proximityEndingDistance(a, a_next.p(), b, b_next.p(), link.dist);
    if (ending_distance < 0)
    {
        return;
    }
    const Point a_direction = a_next.p() - a;
    const Point b_direction = b_next.p() - b;
    const int64_t a_length2 = lengthSquared(a_direction);
    const int64_t b_length2 = lengthSquared(b_direction);
    const int64_t shorter_length2 = std::min(a_length2, b_length2);
    if (ending_distance * ending_distance <= shorter_length2)
    {
        if (ending_distance == 0)
        {
            link.setDist(proximity_distance); // the link itself marks the ending
            return;
        }
        const ListPolyIt new_a =
            addNewPolyPoint(a + withLength(a_direction, ending_distance), link.a, a_next, a_before_middle);
        const ListPolyIt new_b =
            addNewPolyPoint(b + withLength(b_direction, ending_distance), link.b, b_next, b_before_middle);
        new_links.emplace(new_a, new_b, proximity_distance, ProximityPointLinkType::PROXIMITY_ENDING);
        return;
    }
    // The ending lies beyond the shorter side: end at its next point and the same length along the other.
    const coord_t shorter_length = static_cast<coord_t>(std::sqrt(static_cast<double>(shorter_length2)));
    if (a_length2 < b_length2)
    {
        const ListPolyIt new_b =
            addNewPolyPoint(b + withLength(b_direction, shorter_length), link.b, b_next, b_before_middle);
        new_links.emplace(a_next, new_b, proximity_distance, ProximityPointLinkType::PROXIMITY_ENDING);
    }
    else if (b_length2 < a_length2)
    {
        const ListPolyIt new_a =
            addNewPolyPoint(a + withLength(a_direction, shorter_length), link.a, a_next, a_before_middle);
        new_links.emplace(new_a, b_next, proximity_distance, ProximityPointLinkType::PROXIMITY_ENDING);
    }
    else
    {
        new_links.emplace(a_next, b_next, proximity_distance, ProximityPointLinkType::PROXIMITY_ENDING);
    }
}

int64_t PolygonProximityLinker::proximityEndingDistance(Point a1, Point a2, Point b1, Point b2, int64_t a1b1_dist) const
{
    const Point a = a2 - a1;
    const Point b = b2 - b1;
    const double cos_angle = (static_cast<double>(dot(a, b)) / 1000000.0) / lengthMm(a) / lengthMm(b);
    if (!std::isfinite(cos_angle) || cos_angle <= 0)
    {
        return -1;
    }
    if (cos_angle > parallel_cos)
    {
        return std::min(length(a), length(b));
    }
    const double tan_half_angle = std::sqrt(2.0 / (cos_angle + 1.0) - 1.0);
    return static_cast<int64_t>((1.0 / (2.0 * tan_half_angle)) * static_cast<double>(proximity_distance - a1b1_dist));
}

void PolygonProximityLinker::proximity2HTML(const char* filename) const
{
    AABB box(polygons);
    box.expand(picture_margin);
    SVG svg(filename, box, Point(picture_canvas, picture_canvas), SVG::Color::NONE);
    svg.writeAreas(polygons, SVG::Color::GRAY, SVG::Color::BLACK, 1);
    for (const ListPolygon& list_polygon : list_polygons)
    {
        for (const Point& p : list_polygon)
        {
            svg.writePoint(p, true, 5, SVG::Color::BLACK);
        }
    }
    for (const ProximityPointLink& link : proximity_point_links)
    {
        svg.writePoint(link.a.p(), false, 3, SVG::Color::GRAY);
        svg.writePoint(link.b.p(), false, 3, SVG::Color::GRAY);
        const bool closer = link.dist != proximity_distance;
        svg.writePixelLineRGB(link.a.p(), link.b.p(), closer ? 255 : 0, closer ? 0 : 255, 0);
    }
}

} // namespace lamira
