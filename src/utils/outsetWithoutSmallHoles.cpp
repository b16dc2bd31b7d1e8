#include "utils/outsetWithoutSmallHoles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "utils/AABB.h"
#include "utils/BoxIndex.h"
#include "utils/assertion.h"
#include "utils/linearAlg2D.h"
#include "utils/roundOutsetPaths.h"

namespace lamira
{

namespace
{

/// How much farther than its own corners from a hole's centre every polygon that stays lies, and how
/// much more than twice that radius the distance is, for the hole to be left out (um). Every point of
/// such a hole lies within d - 50 of its border, so its own path outset by d winds round no point in
/// the negative (the round joins of an outset cut into it by at most 2.25 arc tolerances, as the last
/// step of an arc may be half a step longer, and 1 um of rounding); and that path lies within
/// d + radius + 1 of the centre, so at least d - 49 inside the outset of the rest.
constexpr double hole_margin = 50.0;

/// Rounding of the closest points to a polygon's edges (um).
constexpr double closest_point_slack = 2.0;

/// The gap between the area's paths and the path that keeps the heights (um).
constexpr ClipperLib::cInt height_path_gap = 1000;

/// Whether the union's sweep keeps every corner of path: it drops repeated corners and corners in
/// line with their neighbours, and paths of fewer than three corners; true when path without its
/// repeats has three corners or more and none in line with its neighbours.
bool sweepKeepsEveryCorner(const ClipperLib::Path& path)
{
    ClipperLib::Path corners;
    for (const Point& corner : path)
    {
        if (corners.empty() || corners.back() != corner)
        {
            corners.push_back(corner);
        }
    }
    while (corners.size() > 1 && corners.back() == corners.front())
    {
        corners.pop_back();
    }
    const size_t count = corners.size();
    if (count < 3)
    {
        return false;
    }
    for (size_t idx = 0; idx < count; idx++)
    {
        const Point& before = corners[(idx + count - 1) % count];
        const Point& corner = corners[idx];
        const Point& after = corners[(idx + 1) % count];
        if ((before.Y - corner.Y) * (corner.X - after.X) == (before.X - corner.X) * (corner.Y - after.Y))
        {
            return false;
        }
    }
    return true;
}

/// A polygon at x (and up to 4 um right of it) with a corner at every one of heights (ascending, no
/// repeats, at least two of them) and at no other height, none in line with its neighbours: a zigzag
/// up the left and down the right.
ClipperLib::Path heightPath(const std::vector<ClipperLib::cInt>& heights, ClipperLib::cInt x)
{
    ClipperLib::Path path;
    if (heights.size() == 2)
    {
        return {Point(x, heights[0]), Point(x + 1, heights[1]), Point(x + 2, heights[0])};
    }
    for (size_t idx = 0; idx < heights.size(); idx++)
    {
        path.emplace_back(x + static_cast<ClipperLib::cInt>(idx % 2), heights[idx]);
    }
    for (size_t idx = heights.size() - 2; idx >= 1; idx--)
    {
        path.emplace_back(x + 3 + static_cast<ClipperLib::cInt>(idx % 2), heights[idx]);
    }
    return path;
}

/// The heights of the corners of the paths left out, ascending, without repeats.
std::vector<ClipperLib::cInt> heightsLeftOut(const std::vector<ClipperLib::Path>& paths,
                                             const std::vector<bool>& leave_out)
{
    std::vector<ClipperLib::cInt> heights;
    for (size_t poly_idx = 0; poly_idx < paths.size(); poly_idx++)
    {
        if (!leave_out[poly_idx])
        {
            continue;
        }
        for (const Point& corner : paths[poly_idx])
        {
            heights.push_back(corner.Y);
        }
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    return heights;
}

/// The edges of some polygons, and a box index of them.
struct EdgeIndex
{
    std::vector<std::pair<Point, Point>> edges;
    BoxIndex boxes;

    /// Whether some edge comes within reach of p.
    bool near(const Point& p, double reach) const
    {
        const int64_t reach2 = static_cast<int64_t>(std::ceil(reach * reach));
        std::vector<unsigned int> candidates;
        boxes.within(p, reach2, candidates);
        for (const unsigned int edge_idx : candidates)
        {
            const std::pair<Point, Point>& edge = edges[edge_idx];
            if (lengthSquared(LinearAlg2D::getClosestPointOnSegment(p, edge.first, edge.second) - p) <= reach2)
            {
                return true;
            }
        }
        return false;
    }
};

/// The edges of the polygons of area that are not left out.
EdgeIndex edgesKept(const Polygons& area, const std::vector<bool>& leave_out)
{
    EdgeIndex index;
    std::vector<AABB> boxes;
    for (size_t poly_idx = 0; poly_idx < area.size(); poly_idx++)
    {
        if (leave_out[poly_idx])
        {
            continue;
        }
        ConstPolygonRef polygon = area[poly_idx];
        for (size_t corner_idx = 0; corner_idx < polygon.size(); corner_idx++)
        {
            const Point& from = polygon[corner_idx];
            const Point& to = polygon[(corner_idx + 1) % polygon.size()];
            index.edges.emplace_back(from, to);
            boxes.emplace_back(Point(std::min(from.X, to.X), std::min(from.Y, to.Y)),
                               Point(std::max(from.X, to.X), std::max(from.Y, to.Y)));
        }
    }
    index.boxes = BoxIndex(std::move(boxes));
    return index;
}

/// The union the offsetter makes of its paths (positive fill).
Polygons unitePositive(const ClipperLib::Paths& paths)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    Polygons result;
    clipper.Execute(ClipperLib::ctUnion, result.paths, ClipperLib::pftPositive, ClipperLib::pftPositive);
    return result;
}

} // namespace

OutsetWithoutSmallHoles::OutsetWithoutSmallHoles(const Polygons& area, double min_hole_area)
    : united(area.unionPolygons()), min_hole_area(min_hole_area)
{
    for (size_t poly_idx = 0; poly_idx < united.size(); poly_idx++)
    {
        ConstPolygonRef polygon = united[poly_idx];
        if (polygon.empty() || polygon.area() >= 0)
        {
            continue;
        }
        const Point centre = AABB(polygon).getMiddle();
        double radius = 0;
        for (const Point& corner : polygon)
        {
            radius = std::max(radius, std::sqrt(static_cast<double>(lengthSquared(corner - centre))));
        }
        holes.push_back({poly_idx, centre, std::ceil(radius)});
    }
}

void OutsetWithoutSmallHoles::removeSmallHoles(Polygons& ring, double min_hole_area)
{
    for (unsigned int poly_idx = 0; poly_idx < ring.size();)
    {
        const double area = ring[poly_idx].area();
        if (area < 0 && area > min_hole_area)
        {
            ring.remove(poly_idx); // the last polygon takes its place: look at this index again
            continue;
        }
        poly_idx++;
    }
}

Polygons OutsetWithoutSmallHoles::wholeOutset(coord_t distance) const
{
    Polygons ring = united.offsetOfUnited(static_cast<int>(distance), ClipperLib::jtRound);
    removeSmallHoles(ring, min_hole_area);
    return ring;
}

Polygons OutsetWithoutSmallHoles::outset(coord_t distance)
{
    LAMIRA_ASSERT(distance > 0 && "only outsets leave holes out");
    left_out_count = 0;
    if (holes.empty())
    {
        return wholeOutset(distance);
    }
    const std::vector<ClipperLib::Path> paths = RoundOutsetPaths::of(united, distance, Polygons::arc_tolerance);
    const std::vector<bool> leave_out = leftOut(paths, distance);
    const std::vector<ClipperLib::cInt> heights = heightsLeftOut(paths, leave_out);
    if (heights.empty())
    {
        return wholeOutset(distance);
    }

    Polygons ring = uniteKept(paths, leave_out, heights);
    removeSmallHoles(ring, min_hole_area);
    if (ring.size() != 1)
    {
        return wholeOutset(distance);
    }
    left_out_count = static_cast<size_t>(std::count(leave_out.begin(), leave_out.end(), true));
    return ring;
}

Polygons OutsetWithoutSmallHoles::uniteKept(const std::vector<ClipperLib::Path>& paths,
                                            const std::vector<bool>& leave_out,
                                            const std::vector<ClipperLib::cInt>& heights)
{
    ClipperLib::Paths kept;
    ClipperLib::cInt right = std::numeric_limits<ClipperLib::cInt>::min();
    for (size_t poly_idx = 0; poly_idx < paths.size(); poly_idx++)
    {
        if (leave_out[poly_idx] || paths[poly_idx].empty())
        {
            continue;
        }
        kept.push_back(paths[poly_idx]);
        for (const Point& corner : paths[poly_idx])
        {
            right = std::max(right, corner.X);
        }
    }
    const ClipperLib::cInt height_path_x = right + height_path_gap;
    kept.push_back(heightPath(heights, height_path_x));

    Polygons ring;
    for (ClipperLib::Path& path : unitePositive(kept).paths)
    {
        if (path.front().X < height_path_x)
        {
            ring.paths.push_back(std::move(path));
        }
    }
    return ring;
}

std::vector<bool> OutsetWithoutSmallHoles::leftOut(const std::vector<ClipperLib::Path>& paths, coord_t distance) const
{
    std::vector<bool> leave_out(united.size(), false);
    for (const Hole& hole : holes)
    {
        const bool closes = 2 * hole.radius + hole_margin <= static_cast<double>(distance);
        leave_out[hole.poly_idx] = closes && sweepKeepsEveryCorner(paths[hole.poly_idx]);
    }
    keepHolesNearOthers(leave_out);
    return leave_out;
}

void OutsetWithoutSmallHoles::keepHolesNearOthers(std::vector<bool>& leave_out) const
{
    for (bool kept_more = true; kept_more;)
    {
        kept_more = false;
        const EdgeIndex kept_edges = edgesKept(united, leave_out);
        for (const Hole& hole : holes)
        {
            if (leave_out[hole.poly_idx] &&
                kept_edges.near(hole.centre, hole.radius + hole_margin + closest_point_slack))
            {
                leave_out[hole.poly_idx] = false;
                kept_more = true;
            }
        }
    }
}

} // namespace lamira
