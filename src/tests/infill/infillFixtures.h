#ifndef TESTS_INFILL_INFILL_FIXTURES_H
#define TESTS_INFILL_INFILL_FIXTURES_H

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "infill.h"
#include "tests/utils/polygonFixtures.h"
#include "utils/linearAlg2D.h"
#include "utils/polygon.h"

namespace lamira
{

/// A 10 mm square.
inline Polygons square10mm()
{
    return rectangle(0, 0, 10000, 10000);
}

/// A 10 mm square with a 4 mm square hole in the middle.
inline Polygons squareWithHole()
{
    Polygons result = square10mm();
    result.paths.push_back(squareHolePath(3000, 3000, 7000, 7000));
    return result;
}

/// A strip 10 mm long and 1.5 mm wide.
inline Polygons thinStrip()
{
    return rectangle(0, 0, 10000, 1500);
}

struct OutlineCase
{
    std::string name;
    Polygons outline;
};

inline std::vector<OutlineCase> infillOutlines()
{
    return {{"square", square10mm()}, {"square_with_hole", squareWithHole()}, {"thin_strip", thinStrip()}};
}

/// A plain request: no offsets, multiplier 1, no walls, origin (0, 0), no gap output.
inline Infill makeInfill(EFillMethod pattern, const Polygons& outline, coord_t line_width, coord_t line_spacing,
                         double angle = 0, coord_t layer_z = 0, bool connect_line_ends = false)
{
    return Infill(pattern, connect_line_ends, false, outline, 0, line_width, line_spacing, 0, 1, angle, layer_z, 0);
}

/// The shortest distance from p to any edge of the polygons.
inline double distanceToBoundary(const Point& p, const Polygons& polygons)
{
    double best = std::numeric_limits<double>::max();
    for (const ClipperLib::Path& path : polygons)
    {
        for (size_t i = 0; i < path.size(); ++i)
        {
            const Point& a = path[i];
            const Point& b = path[(i + 1) % path.size()];
            const Point closest = LinearAlg2D::getClosestPointOnSegment(p, a, b);
            best = std::min(best, std::sqrt(static_cast<double>(lengthSquared(p - closest))));
        }
    }
    return best;
}

/// Whether p lies inside the polygons or within tolerance of their boundary.
inline bool insideWithin(const Point& p, const Polygons& polygons, double tolerance)
{
    return polygons.inside(p, true) || distanceToBoundary(p, polygons) <= tolerance;
}

/// The point a fraction t of the way from a to b.
inline Point along(const Point& a, const Point& b, double t)
{
    return Point(a.X + static_cast<coord_t>(static_cast<double>(b.X - a.X) * t),
                 a.Y + static_cast<coord_t>(static_cast<double>(b.Y - a.Y) * t));
}

/// The number of groups of lines that share end points: one for a single chain, one per loose line.
inline size_t connectedGroupCount(const Polygons& lines)
{
    std::vector<size_t> parent(lines.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&parent](size_t idx)
    {
        while (parent[idx] != idx)
        {
            idx = parent[idx];
        }
        return idx;
    };
    std::map<std::pair<coord_t, coord_t>, size_t> line_at_point;
    for (size_t line_idx = 0; line_idx < lines.size(); ++line_idx)
    {
        for (const Point& p : lines.paths[line_idx])
        {
            auto inserted = line_at_point.emplace(std::make_pair(p.X, p.Y), line_idx);
            if (!inserted.second)
            {
                parent[root(line_idx)] = root(inserted.first->second);
            }
        }
    }
    size_t groups = 0;
    for (size_t line_idx = 0; line_idx < lines.size(); ++line_idx)
    {
        groups += root(line_idx) == line_idx ? 1 : 0;
    }
    return groups;
}

/// How many two-point lines appear more than once, in either direction.
inline size_t repeatedLineCount(const Polygons& lines)
{
    std::set<std::pair<std::pair<coord_t, coord_t>, std::pair<coord_t, coord_t>>> seen;
    size_t repeated = 0;
    for (const ClipperLib::Path& line : lines)
    {
        if (line.size() != 2)
        {
            continue;
        }
        std::pair<coord_t, coord_t> a(line[0].X, line[0].Y);
        std::pair<coord_t, coord_t> b(line[1].X, line[1].Y);
        if (b < a)
        {
            std::swap(a, b);
        }
        repeated += seen.emplace(a, b).second ? 0 : 1;
    }
    return repeated;
}

/// The summed edge length of closed polygons, closing edges included.
inline double closedLength(const Polygons& polygons)
{
    double total = 0;
    for (const ClipperLib::Path& path : polygons)
    {
        for (size_t i = 0; i < path.size(); ++i)
        {
            total += std::sqrt(static_cast<double>(lengthSquared(path[(i + 1) % path.size()] - path[i])));
        }
    }
    return total;
}

} // namespace lamira

#endif // TESTS_INFILL_INFILL_FIXTURES_H
