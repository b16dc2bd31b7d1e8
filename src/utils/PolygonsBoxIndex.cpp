#include "utils/PolygonsBoxIndex.h"

#include <algorithm>
#include <cmath>

namespace lamira
{

namespace
{

/// A polygon whose box covers more cells than this is kept apart, looked at by every query.
constexpr coord_t max_cells_per_polygon = 64;

/// The squared distance from p to box (0 inside).
int64_t distance2(const AABB& box, const Point& p)
{
    const int64_t dx = p.X < box.min.X ? box.min.X - p.X : (p.X > box.max.X ? p.X - box.max.X : 0);
    const int64_t dy = p.Y < box.min.Y ? box.min.Y - p.Y : (p.Y > box.max.Y ? p.Y - box.max.Y : 0);
    return dx * dx + dy * dy;
}

} // namespace

PolygonsBoxIndex::PolygonsBoxIndex(const Polygons& polygons) : indexed(polygons)
{
    boxes.reserve(polygons.size());
    for (unsigned int poly_idx = 0; poly_idx < polygons.size(); ++poly_idx)
    {
        boxes.emplace_back(polygons[poly_idx]);
        if (!polygons[poly_idx].empty())
        {
            all.include(boxes.back());
        }
    }
    if (boxes.empty() || all.min.X > all.max.X)
    {
        return;
    }
    const double width = static_cast<double>(all.max.X - all.min.X) + 1.0;
    const double depth = static_cast<double>(all.max.Y - all.min.Y) + 1.0;
    cell_size = std::max(coord_t(1), static_cast<coord_t>(std::ceil(std::sqrt(width * depth / boxes.size()))));
    columns = (all.max.X - all.min.X) / cell_size + 1;
    rows = (all.max.Y - all.min.Y) / cell_size + 1;

    // Counting, then filling: every polygon appears in each cell its box touches.
    std::vector<unsigned int> counts(static_cast<size_t>(columns * rows) + 1, 0);
    const auto forCells = [&](unsigned int poly_idx, auto&& visit)
    {
        const AABB& box = boxes[poly_idx];
        const coord_t x0 = cellOf(box.min.X, all.min.X, columns), x1 = cellOf(box.max.X, all.min.X, columns);
        const coord_t y0 = cellOf(box.min.Y, all.min.Y, rows), y1 = cellOf(box.max.Y, all.min.Y, rows);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > max_cells_per_polygon)
        {
            return false;
        }
        for (coord_t row = y0; row <= y1; ++row)
        {
            for (coord_t column = x0; column <= x1; ++column)
            {
                visit(static_cast<size_t>(row * columns + column));
            }
        }
        return true;
    };
    for (unsigned int poly_idx = 0; poly_idx < boxes.size(); ++poly_idx)
    {
        if (!polygons[poly_idx].empty() && !forCells(poly_idx, [&](size_t cell) { counts[cell + 1]++; }))
        {
            wide.push_back(poly_idx);
        }
    }
    for (size_t cell = 1; cell < counts.size(); ++cell)
    {
        counts[cell] += counts[cell - 1];
    }
    cell_starts = counts;
    cell_polygons.resize(counts.back());
    for (unsigned int poly_idx = 0; poly_idx < boxes.size(); ++poly_idx)
    {
        if (!polygons[poly_idx].empty())
        {
            forCells(poly_idx, [&](size_t cell) { cell_polygons[counts[cell]++] = poly_idx; });
        }
    }
}

coord_t PolygonsBoxIndex::cellOf(coord_t value, coord_t origin, coord_t count) const
{
    return std::clamp<coord_t>((value - origin) / cell_size, 0, count - 1);
}

void PolygonsBoxIndex::within(const Point& p, int64_t max_dist2, std::vector<unsigned int>& result) const
{
    result.clear();
    if (columns == 0 || max_dist2 < 0)
    {
        return;
    }
    const auto take = [&](unsigned int poly_idx)
    {
        if (distance2(boxes[poly_idx], p) <= max_dist2)
        {
            result.push_back(poly_idx);
        }
    };
    for (unsigned int poly_idx : wide)
    {
        take(poly_idx);
    }
    const coord_t radius = static_cast<coord_t>(std::ceil(std::sqrt(static_cast<double>(max_dist2)))) + 1;
    const coord_t x0 = cellOf(p.X - radius, all.min.X, columns);
    const coord_t x1 = cellOf(p.X + radius, all.min.X, columns);
    const coord_t y0 = cellOf(p.Y - radius, all.min.Y, rows);
    const coord_t y1 = cellOf(p.Y + radius, all.min.Y, rows);
    for (coord_t row = y0; row <= y1; ++row)
    {
        for (coord_t column = x0; column <= x1; ++column)
        {
            const size_t cell = static_cast<size_t>(row * columns + column);
            for (unsigned int at = cell_starts[cell]; at < cell_starts[cell + 1]; ++at)
            {
                take(cell_polygons[at]);
            }
        }
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
}

bool PolygonsBoxIndex::coversAll(const Point& p, coord_t radius) const
{
    return columns == 0 || (p.X - radius <= all.min.X && p.X + radius >= all.max.X && p.Y - radius <= all.min.Y &&
                            p.Y + radius >= all.max.Y);
}

bool PolygonsBoxIndex::inside(const Point& p, bool border_result) const
{
    std::vector<unsigned int> holding;
    within(p, 0, holding);
    unsigned int containing = 0;
    for (unsigned int poly_idx : holding)
    {
        const int result = ClipperLib::PointInPolygon(p, *indexed[poly_idx]);
        if (result == -1)
        {
            return border_result;
        }
        containing += static_cast<unsigned int>(result);
    }
    return containing % 2 == 1;
}

} // namespace lamira
