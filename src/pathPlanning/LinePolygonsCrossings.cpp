#include "pathPlanning/LinePolygonsCrossings.h"

#include <cstdlib>

namespace lamira
{

namespace
{

/// The factors by which an end of a detour is slid, one after the other, while the route stays clear.
constexpr float slide_factors[] = {0.9f, 0.9f, 0.7f, 0.5f};

/// The most points dropped at once when backtracking over the shortened route.
constexpr size_t max_backtrack = 8;

/// from + factor * (to - from), the difference scaled in single precision and truncated.
Point towards(const Point& from, const Point& to, float factor)
{
    const Point difference = to - from;
    return from + Point(static_cast<coord_t>(static_cast<float>(difference.X) * factor),
                        static_cast<coord_t>(static_cast<float>(difference.Y) * factor));
}

/// The index before idx in a polygon of size points, wrapping from 0 to the last.
unsigned int previousIndex(unsigned int idx, size_t size)
{
    return idx == 0 ? static_cast<unsigned int>(size - 1) : idx - 1;
}

/// Whether the turned segment p0-p1 reaches the scanline at height y without running along it.
bool crossesScanline(const Point& p0, const Point& p1, int64_t y)
{
    return ((p0.Y >= y && p1.Y <= y) || (p1.Y >= y && p0.Y <= y)) && p1.Y != p0.Y;
}

} // namespace

bool LinePolygonsCrossings::isWithinIgnoredDistance(const Point& start, const Point& end,
                                                    coord_t max_comb_distance_ignored)
{
    const Point difference = end - start;
    return std::llabs(difference.X) <= max_comb_distance_ignored &&
           std::llabs(difference.Y) <= max_comb_distance_ignored &&
           lengthSquared(difference) <= max_comb_distance_ignored * max_comb_distance_ignored;
}

LinePolygonsCrossings::LinePolygonsCrossings(const Polygons& boundary, const LocToLineGrid& loc_to_line_grid,
                                             Point start, Point end, coord_t boundary_point_offset)
    : boundary(boundary), loc_to_line_grid(loc_to_line_grid), start_point(start), end_point(end),
      boundary_point_offset(boundary_point_offset)
{
}

bool LinePolygonsCrossings::generateCombingPath(CombPath& combed, coord_t max_comb_distance_ignored,
                                                bool fail_on_unavoidable_obstacles)
{
    if (isWithinIgnoredDistance(start_point, end_point, max_comb_distance_ignored) ||
        !lineSegmentCollidesWithBoundary())
    {
        combed.push_back(start_point);
        combed.push_back(end_point);
        return true;
    }
    if (!calcScanlineCrossings(fail_on_unavoidable_obstacles))
    {
        return false;
    }
    CombPath basic_route;
    generateBasicCombingPath(basic_route);
    return optimizePath(basic_route, combed);
}

int64_t LinePolygonsCrossings::scanlineCrossingX(const Point& p0, const Point& p1) const
{
    const int64_t y = transformed_start_point.Y;
    return p0.X + (p1.X - p0.X) * (y - p0.Y) / (p1.Y - p0.Y);
}

bool LinePolygonsCrossings::lineSegmentCollidesWithBoundary()
{
    const Point direction = end_point - start_point;
    if (direction == Point(0, 0))
    {
        return false; // a travel of no length crosses nothing (and has no direction to turn)
    }
    scanline_matrix = PointMatrix(direction);
    transformed_start_point = scanline_matrix.apply(start_point);
    transformed_end_point = scanline_matrix.apply(end_point);
    const int64_t y = transformed_start_point.Y;
    for (ConstPolygonRef poly : boundary)
    {
        if (poly.empty())
        {
            continue;
        }
        Point p0 = scanline_matrix.apply(poly.back());
        for (const Point& vertex : poly)
        {
            const Point p1 = scanline_matrix.apply(vertex);
            if (crossesScanline(p0, p1, y))
            {
                const int64_t x = scanlineCrossingX(p0, p1);
                if (x > transformed_start_point.X && x < transformed_end_point.X)
                {
                    return true;
                }
            }
            p0 = p1;
        }
    }
    return false;
}

bool LinePolygonsCrossings::calcScanlineCrossings(bool fail_on_unavoidable_obstacles)
{
    const int64_t y = transformed_start_point.Y;
    for (unsigned int poly_idx = 0; poly_idx < boundary.size(); poly_idx++)
    {
        ConstPolygonRef poly = boundary[poly_idx];
        if (poly.empty())
        {
            continue;
        }
        PolyCrossings polygon_crossings(poly_idx);
        Point p0 = scanline_matrix.apply(poly.back());
        for (unsigned int point_idx = 0; point_idx < poly.size(); point_idx++)
        {
            const Point p1 = scanline_matrix.apply(poly[point_idx]);
            if (crossesScanline(p0, p1, y))
            {
                const int64_t x = scanlineCrossingX(p0, p1);
                if (x >= transformed_start_point.X && x <= transformed_end_point.X)
                {
                    // Half open: a vertex on the scanline counts only for the segment leaving it
                    // upwards-from-below or arriving from above, so it is counted once when passed.
                    const bool lower_end_on_scanline = (p1.Y == y && p1.Y < p0.Y) || (p0.Y == y && p0.Y < p1.Y);
                    if (!lower_end_on_scanline)
                    {
                        polygon_crossings.n_crossings++;
                    }
                    if (x < polygon_crossings.min.x)
                    {
                        polygon_crossings.min = Crossing{x, point_idx};
                    }
                    if (x > polygon_crossings.max.x)
                    {
                        polygon_crossings.max = Crossing{x, point_idx};
                    }
                }
            }
            p0 = p1;
        }
        if (fail_on_unavoidable_obstacles && polygon_crossings.n_crossings % 2 == 1)
        {
            return false; // one end of the travel lies inside this polygon
        }
        if (polygon_crossings.min.point_idx != NO_INDEX)
        {
            crossings.push_back(polygon_crossings);
        }
    }
    return true;
}

const LinePolygonsCrossings::PolyCrossings* LinePolygonsCrossings::getNextPolygonAlongScanline(int64_t x) const
{
    const PolyCrossings* next = nullptr;
    for (const PolyCrossings& polygon_crossings : crossings)
    {
        if (polygon_crossings.min.x > x && (!next || polygon_crossings.min.x < next->min.x))
        {
            next = &polygon_crossings;
        }
    }
    return next;
}

void LinePolygonsCrossings::generateBasicCombingPath(CombPath& combed)
{
    // A polygon that begins before the previous one ends (nested or overlapping) is passed over.
    for (const PolyCrossings* polygon_crossings = getNextPolygonAlongScanline(transformed_start_point.X);
         polygon_crossings != nullptr; polygon_crossings = getNextPolygonAlongScanline(polygon_crossings->max.x))
    {
        generateBasicCombingPath(*polygon_crossings, combed);
    }
    combed.push_back(end_point);
}

void LinePolygonsCrossings::generateBasicCombingPath(const PolyCrossings& polygon_crossings, CombPath& combed)
{
    const coord_t clearance = std::llabs(boundary_point_offset);
    ConstPolygonRef poly = boundary[polygon_crossings.poly_idx];
    const size_t size = poly.size();
    const int64_t y = transformed_start_point.Y;
    const Point entry = scanline_matrix.unapply(Point(polygon_crossings.min.x - clearance, y));
    const Point exit = scanline_matrix.unapply(Point(polygon_crossings.max.x + clearance, y));
    combed.push_back(entry);

    const unsigned int min_idx = polygon_crossings.min.point_idx;
    const unsigned int max_idx = polygon_crossings.max.point_idx;
    std::vector<Point> forward;
    coord_t forward_length = 0;
    Point previous = entry;
    for (unsigned int idx = min_idx; idx != max_idx; idx = (idx + 1) % size)
    {
        const Point point = PolygonUtils::getBoundaryPointWithOffset(poly, idx, boundary_point_offset);
        forward_length += length(point - previous);
        forward.push_back(point);
        previous = point;
    }
    if (!forward.empty())
    {
        forward_length += length(exit - previous);
    }

    // The other way round: vertices min - 1 down to max, given up once it is the longer one.
    std::vector<Point> backward;
    coord_t backward_length = 0;
    previous = entry;
    const size_t backward_count = (min_idx + size - max_idx) % size;
    unsigned int idx = previousIndex(min_idx, size);
    for (size_t counted = 0; counted < backward_count; counted++, idx = previousIndex(idx, size))
    {
        const Point point = PolygonUtils::getBoundaryPointWithOffset(poly, idx, boundary_point_offset);
        backward_length += length(point - previous);
        backward.push_back(point);
        previous = point;
        if (backward_length > forward_length)
        {
            break;
        }
    }
    if (!backward.empty())
    {
        backward_length += length(exit - previous);
    }

    const std::vector<Point>& shorter = forward_length < backward_length ? forward : backward;
    combed.insert(combed.end(), shorter.begin(), shorter.end());
    combed.push_back(exit);
}

bool LinePolygonsCrossings::collides(const Point& a, const Point& b) const
{
    return PolygonUtils::polygonCollidesWithLineSegment(a, b, loc_to_line_grid);
}

bool LinePolygonsCrossings::optimizePath(const CombPath& basic_route, CombPath& combed)
{
    CombPath route; // the shortened route, built apart from what combed already holds
    route.push_back(start_point);
    for (size_t point_idx = 1; point_idx < basic_route.size(); point_idx++)
    {
        const Point& point = basic_route[point_idx];
        const Point& previous = basic_route[point_idx - 1];
        if (point == previous)
        {
            continue;
        }
        if (!collides(route.back(), point))
        {
            // Drop every point that the straight line to this one makes unnecessary.
            while (route.size() >= 2 && !collides(route[route.size() - 2], point))
            {
                route.pop_back();
            }
            continue;
        }
        // The previous point is needed; first see whether it can be reached from further back.
        for (size_t drop_count = route.size() > max_backtrack - 1 ? max_backtrack : route.size(); drop_count >= 1;
             drop_count /= 2)
        {
            if (route.size() > drop_count && !collides(route[route.size() - 1 - drop_count], previous))
            {
                route.resize(route.size() - drop_count);
                break;
            }
        }
        route.push_back(previous);
        if (point_idx == 1)
        {
            // Slide the first detour point towards the next one while the start still sees it.
            for (const float factor : slide_factors)
            {
                const Point candidate = towards(basic_route[1], route.back(), factor);
                if (collides(start_point, candidate))
                {
                    break;
                }
                route.back() = candidate;
            }
        }
    }
    const Point& last = basic_route.back();
    if (route.size() >= 2)
    {
        if (collides(route[route.size() - 2], last))
        {
            // Slide the last detour point back along the route while it still sees the end.
            for (const float factor : slide_factors)
            {
                const Point candidate = towards(route[route.size() - 2], route.back(), factor);
                if (collides(candidate, last))
                {
                    break;
                }
                route.back() = candidate;
            }
        }
        else
        {
            route.pop_back();
        }
    }
    route.push_back(last);
    combed.insert(combed.end(), route.begin(), route.end());
    return true;
}

} // namespace lamira
