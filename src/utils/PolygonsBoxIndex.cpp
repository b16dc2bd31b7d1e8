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
    grid = UniformGridShape(all.min, all.max, boxes.size());
    // Counting, then filling: every polygon appears in each cell its box touches.
    std::vector<unsigned int> counts(grid.cellCount() + 1, 0);
    const auto forCells = [&](unsigned int poly_idx, auto&& visit)
    {
        const AABB& box = boxes[poly_idx];
        const coord_t x0 = grid.column(box.min.X), x1 = grid.column(box.max.X);
        const coord_t y0 = grid.row(box.min.Y), y1 = grid.row(box.max.Y);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > max_cells_per_polygon)
        {
            return false;
        }
        for (coord_t row = y0; row <= y1; ++row)
        {
            for (coord_t column = x0; column <= x1; ++column)
            {
                visit(grid.cell(column, row));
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

void PolygonsBoxIndex::within(const Point& p, int64_t max_dist2, std::vector<unsigned int>& result) const
{
    result.clear();
    if (grid.columns == 0 || max_dist2 < 0)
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
    const coord_t x0 = grid.column(p.X - radius);
    const coord_t x1 = grid.column(p.X + radius);
    const coord_t y0 = grid.row(p.Y - radius);
    const coord_t y1 = grid.row(p.Y + radius);
    for (coord_t row = y0; row <= y1; ++row)
    {
        for (coord_t column = x0; column <= x1; ++column)
        {
            const size_t cell = grid.cell(column, row);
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
    return grid.columns == 0 || (p.X - radius <= all.min.X && p.X + radius >= all.max.X && p.Y - radius <= all.min.Y &&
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
