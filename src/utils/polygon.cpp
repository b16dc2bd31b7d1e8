/*
 * Answers point-in-polygon, length and area questions on integer polygons, edits polygon lists in
 * place, and maps polygons to the connected parts they belong to. One ray walk does the crossing
 * tests for a single polygon, for the shared count over a list and for the search for the
 * innermost polygon; the callbacks passed to it decide what a crossing or a border hit means. The
 * other containment tests go through Clipper. Part lookups read a table that has to be filled
 * after the parts are set and before the first lookup.
 */
#include "utils/polygon.h"

#include <algorithm>

namespace lamira
{

namespace
{

/// Walks the edges of one polygon, (last, first) onward, with a ray from p toward +X.
/// on_crossing(previous, current) is called for every edge that the ray crosses strictly right of p;
/// on_border() is called for an edge p lies on and returns whether the walk stops there.
/// Returns true when the walk was stopped on a border.
template <typename OnCrossing, typename OnBorder>
bool walkRayCrossings(const ClipperLib::Path& path, const Point& p, OnCrossing on_crossing, OnBorder on_border)
{
    if (path.empty())
    {
        return false;
    }
    Point previous = path.back();
    for (const Point& current : path)
    {
        const Point edge_start = previous;
        previous = current;
        // Both ends lie left of p, so the ray toward +X cannot meet this edge; previous has
        // already moved on, so skipping loses nothing.
        if (std::max(edge_start.X, current.X) < p.X)
        {
            continue;
        }
        const bool going_down = current.Y < edge_start.Y;
        // The lower end of an edge belongs to it and the upper end does not, so a corner at the
        // height of p counts once where the outline passes through, and twice or not at all at a
        // tip. Level edges never count.
        const bool counts =
            going_down ? (current.Y <= p.Y && p.Y < edge_start.Y) : (edge_start.Y <= p.Y && p.Y < current.Y);
        if (counts)
        {
            // The sign tells the side of the edge p is on; negating it for falling edges makes
            // positive mean that the edge lies right of p. For the rising edge (10,0)-(10,10) and
            // p (0,5) it is 100.
            const coord_t side = cross(current - edge_start, p - edge_start);
            const coord_t right_of_p = going_down ? -side : side;
            if (right_of_p == 0)
            {
                if (on_border())
                {
                    return true;
                }
                continue;
            }
            if (right_of_p > 0)
            {
                on_crossing(edge_start, current);
            }
            continue;
        }
        const bool level = current.Y == edge_start.Y;
        // Catches the border points that the half-open test leaves out: the upper end of a rising
        // edge, and level edges. The skip above already ensured that p is not beyond the right
        // end, so only the left end is compared.
        const bool on_current_or_level_edge =
            !going_down && p.Y == current.Y && (p == current || (level && p.X >= std::min(edge_start.X, current.X)));
        if (on_current_or_level_edge && on_border())
        {
            return true;
        }
    }
    return false;
}

} // namespace

bool ConstPolygonRef::shorterThan(coord_t check_length) const
{
    if (path->empty())
    {
        return 0 < check_length;
    }
    coord_t sum = 0;
    Point previous = path->back();
    for (const Point& current : *path)
    {
        sum += length(current - previous);
        // Stops as soon as the answer is known. A square with sides of 10 reaches 40 on its fourth
        // segment, so it is shorter than 41 but not than 40.
        if (sum >= check_length)
        {
            return false;
        }
        previous = current;
    }
    return true;
}

bool ConstPolygonRef::_inside(Point p, bool border_result) const
{
    unsigned int crossings = 0;
    const bool on_border = walkRayCrossings(
        *path, p, [&crossings](const Point&, const Point&) { ++crossings; }, [] { return true; });
    if (on_border)
    {
        return border_result;
    }
    return crossings % 2 == 1;
}

void PolygonRef::applyMatrix(const PointMatrix& matrix) const
{
    for (Point& p : *path)
    {
        p = matrix.apply(p);
    }
}

void PolygonRef::applyMatrix(const Point3Matrix& matrix) const
{
    for (Point& p : *path)
    {
        p = matrix.apply(p);
    }
}

void Polygons::remove(unsigned int index)
{
    LAMIRA_ASSERT(index < size() && index <= std::numeric_limits<int>::max());
    // Removing index 1 of A, B, C, D leaves A, D, C, so a forward loop must look at the same index
    // again. The last polygon needs no move.
    if (index + 1 < paths.size())
    {
        paths[index] = std::move(paths.back());
    }
    paths.pop_back();
}

size_t Polygons::pointCount() const
{
    size_t count = 0;
    for (const ClipperLib::Path& path : paths)
    {
        count += path.size();
    }
    return count;
}

double Polygons::area() const
{
    double total = 0.0;
    for (const ClipperLib::Path& path : paths)
    {
        total += ClipperLib::Area(path);
    }
    return total;
}

coord_t Polygons::polyLineLength() const
{
    coord_t total = 0;
    for (const ClipperLib::Path& path : paths)
    {
        for (size_t i = 1; i < path.size(); ++i)
        {
            total += length(path[i] - path[i - 1]);
        }
    }
    return total;
}

void Polygons::applyMatrix(const PointMatrix& matrix)
{
    for (PolygonRef polygon : *this)
    {
        polygon.applyMatrix(matrix);
    }
}

void Polygons::applyMatrix(const Point3Matrix& matrix)
{
    for (PolygonRef polygon : *this)
    {
        polygon.applyMatrix(matrix);
    }
}

bool Polygons::inside(Point p, bool border_result) const
{
    unsigned int containing = 0;
    for (const ClipperLib::Path& path : paths)
    {
        const int result = ClipperLib::PointInPolygon(p, path);
        if (result == -1)
        {
            return border_result;
        }
        // Only 0 or 1 gets here. A point in a hole is within the outline and the hole, which makes
        // 2 and therefore outside.
        containing += static_cast<unsigned int>(result);
    }
    return containing % 2 == 1;
}

bool Polygons::insideOld(Point p, bool border_result) const
{
    unsigned int crossings = 0;
    for (const ClipperLib::Path& path : paths)
    {
        const bool on_border = walkRayCrossings(
            path, p, [&crossings](const Point&, const Point&) { ++crossings; }, [] { return true; });
        if (on_border)
        {
            return border_result;
        }
    }
    return crossings % 2 == 1;
}

// Among the polygons that contain p, the one whose boundary the ray meets first is the innermost,
// provided they do not cross. With nested squares spanning 0-100, 20-80 and 40-60, p (50,50) meets
// them at 100, 80 and 60, and the third wins. At (30,50) only two contain p, so the even count
// gives NO_INDEX.
unsigned int Polygons::findInside(Point p, bool border_result) const
{
    unsigned int odd_polygon_count = 0;
    unsigned int innermost = NO_INDEX;
    coord_t innermost_x = std::numeric_limits<coord_t>::max();
    for (unsigned int poly_idx = 0; poly_idx < paths.size(); ++poly_idx)
    {
        unsigned int crossings = 0;
        coord_t min_x = std::numeric_limits<coord_t>::max();
        const auto on_crossing = [&](const Point& previous, const Point& current)
        {
            // The divisor is never zero, because the walk reports no level edges. Multiplying
            // first keeps the precision until the final truncation.
            const coord_t x = previous.X + (p.Y - previous.Y) * (current.X - previous.X) / (current.Y - previous.Y);
            ++crossings;
            min_x = std::min(min_x, x);
        };
        // With border_result false the walk goes on past a border hit, and that edge is not
        // counted as a crossing.
        if (walkRayCrossings(paths[poly_idx], p, on_crossing, [border_result] { return border_result; }))
        {
            return poly_idx;
        }
        if (crossings % 2 == 0)
        {
            continue;
        }
        ++odd_polygon_count;
        if (min_x < innermost_x)
        {
            innermost_x = min_x;
            innermost = poly_idx;
        }
    }
    if (odd_polygon_count % 2 == 0)
    {
        return NO_INDEX;
    }
    return innermost;
}

bool PolygonsPart::inside(Point p, bool border_result) const
{
    if (empty())
    {
        return false;
    }
    // Relies on the outline being polygon 0; the holes are then tested one by one instead of by
    // parity.
    const int in_outline = ClipperLib::PointInPolygon(p, paths[0]);
    if (in_outline == -1)
    {
        return border_result;
    }
    if (in_outline == 0)
    {
        return false;
    }
    for (size_t hole_idx = 1; hole_idx < paths.size(); ++hole_idx)
    {
        const int in_hole = ClipperLib::PointInPolygon(p, paths[hole_idx]);
        if (in_hole == -1)
        {
            return border_result;
        }
        if (in_hole == 1)
        {
            return false;
        }
    }
    return true;
}

void PartsView::indexParts()
{
    // Resetting the whole table first lets this be called again after parts changed; polygons in
    // no part keep NO_INDEX.
    part_of_polygon.assign(polygons.size(), NO_INDEX);
    for (unsigned int part_idx = 0; part_idx < parts.size(); ++part_idx)
    {
        for (const unsigned int poly_idx : parts[part_idx])
        {
            LAMIRA_ASSERT(poly_idx < polygons.size() && part_of_polygon[poly_idx] == NO_INDEX &&
                          "a part view's parts hold polygons of its list, each at most once");
            part_of_polygon[poly_idx] = part_idx;
        }
    }
}

unsigned int PartsView::getPartContaining(unsigned int poly_idx, unsigned int* boundary_poly_idx) const
{
    LAMIRA_ASSERT(part_of_polygon.size() == polygons.size() && "the parts are indexed");
    // On this path boundary_poly_idx is left unwritten, so callers must check the result before
    // reading it.
    if (poly_idx >= part_of_polygon.size() || part_of_polygon[poly_idx] == NO_INDEX)
    {
        return NO_INDEX;
    }
    const unsigned int part_idx = part_of_polygon[poly_idx];
    if (boundary_poly_idx)
    {
        *boundary_poly_idx = parts[part_idx].front();
    }
    return part_idx;
}

PolygonsPart PartsView::assemblePart(unsigned int part_idx) const
{
    PolygonsPart result;
    if (part_idx == NO_INDEX)
    {
        return result;
    }
    LAMIRA_ASSERT(part_idx < parts.size());
    const std::vector<unsigned int>& part = parts[part_idx];
    result.reserve(part.size());
    for (unsigned int poly_idx : part)
    {
        result.add(polygons[poly_idx]);
    }
    return result;
}

PolygonsPart PartsView::assemblePartContaining(unsigned int poly_idx, unsigned int* boundary_poly_idx) const
{
    // A failed lookup passes NO_INDEX on, which assemblePart turns into an empty part.
    return assemblePart(getPartContaining(poly_idx, boundary_poly_idx));
}

} // namespace lamira
