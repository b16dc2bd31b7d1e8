#include "utils/PolygonConnector.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace lamira
{

PolygonConnector::PolygonConnector(coord_t line_width, coord_t max_dist) : line_width(line_width), max_dist(max_dist) {}

void PolygonConnector::add(const Polygons& polygons)
{
    for (ConstPolygonRef polygon : polygons)
    {
        input.emplace_back(polygon);
    }
}

Polygons PolygonConnector::connect()
{
    Polygons result;
    std::vector<Polygon> to_connect;
    to_connect.reserve(input.size());
    for (const ConstPolygonPointer& polygon : input)
    {
        to_connect.emplace_back(*polygon);
    }

    while (!to_connect.empty())
    {
        if (to_connect.size() == 1)
        {
            result.add(to_connect.front());
            break;
        }
        Polygon current = std::move(to_connect.back());
        to_connect.pop_back();

        const optional<PolygonBridge> bridge = getBridge(current, to_connect);
        if (!bridge)
        {
            result.add(current);
            continue;
        }
        bridges.push_back(*bridge);
        Polygon joined = connectPolygonsAlongBridge(*bridge);
        const auto target =
            std::find_if(to_connect.begin(), to_connect.end(),
                         [&bridge](const Polygon& other) { return ConstPolygonPointer(other) == bridge->a.to.poly; });
        LAMIRA_ASSERT(target != to_connect.end() && "a bridge ends on one of the polygons left to connect");
        *target = std::move(joined);
    }
    return result;
}

optional<PolygonConnector::PolygonBridge> PolygonConnector::getBridge(ConstPolygonRef polygon,
                                                                      std::vector<Polygon>& others)
{
    Polygons targets;
    targets.reserve(others.size());
    for (const Polygon& other : others)
    {
        targets.add(other);
    }

    optional<PolygonConnection> first;
    optional<PolygonConnection> second;
    const coord_t max_dist2 = max_dist * max_dist;
    auto accept_first_connection = [&](std::pair<ClosestPolygonPoint, ClosestPolygonPoint> candidate)
    {
        first = PolygonConnection{candidate.first, candidate.second};
        first->to.poly = ConstPolygonPointer(others[candidate.second.poly_idx]);
        if (lengthSquared(first->to.location - first->from.location) > max_dist2)
        {
            return false;
        }
        second = getSecondConnection(*first);
        return static_cast<bool>(second);
    };
    const std::pair<ClosestPolygonPoint, ClosestPolygonPoint> connection =
        PolygonUtils::findConnection(polygon, targets, line_width - 10, line_width * 3 / 2, accept_first_connection);

    if (!connection.first.isValid() || !connection.second.isValid() || !first || !second)
    {
        return optional<PolygonBridge>();
    }
    const Point first_direction = first->to.location - first->from.location;
    const Point to_second = second->from.location - first->from.location;
    if (cross(first_direction, to_second) > 0)
    {
        return PolygonBridge{*second, *first};
    }
    return PolygonBridge{*first, *second};
}

/// Whether two places name the same vertex of the same polygon at the same location.
static bool samePlace(const ClosestPolygonPoint& a, const ClosestPolygonPoint& b)
{
    return a.poly == b.poly && a.point_idx == b.point_idx && a.location == b.location;
}

/// The present candidates of (a, b), in that order; b is left out when it repeats a.
static std::vector<ClosestPolygonPoint> distinctCandidates(const optional<ClosestPolygonPoint>& a,
                                                           const optional<ClosestPolygonPoint>& b)
{
    std::vector<ClosestPolygonPoint> candidates;
    if (a)
    {
        candidates.push_back(*a);
    }
    if (b && !(a && samePlace(*a, *b)))
    {
        candidates.push_back(*b);
    }
    return candidates;
}

optional<PolygonConnector::PolygonConnection> PolygonConnector::getSecondConnection(PolygonConnection& first)
{
    const optional<ClosestPolygonPoint> from_a =
        PolygonUtils::getNextParallelIntersection(first.from, first.to.location, line_width, true);
    if (!from_a)
    {
        return optional<PolygonConnection>();
    }
    const optional<ClosestPolygonPoint> from_b =
        PolygonUtils::getNextParallelIntersection(first.from, first.to.location, line_width, false);
    const optional<ClosestPolygonPoint> to_a =
        PolygonUtils::getNextParallelIntersection(first.to, first.from.location, line_width, true);
    if (!to_a)
    {
        return optional<PolygonConnection>();
    }
    const optional<ClosestPolygonPoint> to_b =
        PolygonUtils::getNextParallelIntersection(first.to, first.from.location, line_width, false);

    const Point first_line = first.from.location - first.to.location;
    coord_t best_score = std::numeric_limits<coord_t>::max();
    optional<PolygonConnection> best;
    for (const ClosestPolygonPoint& from : distinctCandidates(from_a, from_b))
    {
        for (const ClosestPolygonPoint& to : distinctCandidates(to_a, to_b))
        {
            const coord_t from_side = cross(first_line, from.location - first.to.location);
            const coord_t to_side = cross(first_line, to.location - first.to.location);
            if (!((from_side > 0 && to_side > 0) || (from_side < 0 && to_side < 0)))
            {
                continue; // both ends must lie strictly on the same side of the first connection
            }
            // The last term is a length, not a squared length: it only breaks near-ties.
            const coord_t score = lengthSquared(from.location - to.location) +
                                  lengthSquared(from.location - first.from.location) +
                                  length(to.location - first.to.location);
            if (score < best_score)
            {
                best_score = score;
                best = PolygonConnection{from, to};
            }
        }
    }
    const coord_t widened = line_width + 10;
    if (best && best_score <= 2 * widened * widened + max_dist * max_dist)
    {
        return best;
    }
    return optional<PolygonConnection>();
}

Polygon PolygonConnector::connectPolygonsAlongBridge(const PolygonBridge& bridge)
{
    Polygon result;
    addPolygonSegment(bridge.b.from, bridge.a.from, result);
    addPolygonSegment(bridge.a.to, bridge.b.to, result);
    return result;
}

void PolygonConnector::addPolygonSegment(const ClosestPolygonPoint& start, const ClosestPolygonPoint& end,
                                         PolygonRef result)
{
    LAMIRA_ASSERT(
        start.poly == end.poly &&
        "We can only bridge from one polygon from the other if both connections depart from the one polygon!");
    ConstPolygonRef poly = *start.poly;
    // The direction of the short way from end to start; walking the other way takes the long way.
    const char direction = getPolygonDirection(end, start);

    result.add(start.location);
    const unsigned int size = poly.size();
    for (unsigned int step = 0; step < size; ++step)
    {
        unsigned int vertex_idx;
        if (direction > 0)
        {
            vertex_idx = (start.point_idx + 1 + step) % size;
            if (step > 0 && vertex_idx == (end.point_idx + 1) % size)
            {
                break;
            }
        }
        else
        {
            vertex_idx = (start.point_idx + size - step) % size;
            if (step > 0 && vertex_idx == end.point_idx % size)
            {
                break;
            }
        }
        result.add(poly[vertex_idx]);
    }
    result.add(end.location);
}

char PolygonConnector::getPolygonDirection(const ClosestPolygonPoint& from, const ClosestPolygonPoint& to)
{
    LAMIRA_ASSERT(
        from.poly == to.poly &&
        "We can only bridge from one polygon from the other if both connections depart from the one polygon!");
    ConstPolygonRef poly = *from.poly;
    if (from.point_idx != to.point_idx)
    {
        const unsigned int size = poly.size();
        const unsigned int forward_steps = (to.point_idx + size - from.point_idx) % size;
        return forward_steps <= size / 2 ? 1 : -1;
    }
    const Point segment_start = poly[from.point_idx];
    const bool from_comes_first =
        lengthSquared(from.location - segment_start) < lengthSquared(to.location - segment_start);
    return from_comes_first ? 1 : -1;
}

} // namespace lamira
