#include "utils/NearestPointGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pathPlanning/CombedDistance.h"

namespace lamira
{

namespace
{

/// The single-precision squared length is within this share of the exact one (a few units in the last
/// place of a float): every point whose float rank can equal the best lies exactly within it.
constexpr double float_rounding_margin = 1e-6;

double exactSquaredLength(const Point& v)
{
    const double x = static_cast<double>(v.X);
    const double y = static_cast<double>(v.Y);
    return x * x + y * y;
}

} // namespace

NearestPointGrid::NearestPointGrid(const std::vector<Point>& points, const std::vector<bool>& skip) : points(points)
{
    Point min(std::numeric_limits<coord_t>::max(), std::numeric_limits<coord_t>::max());
    Point max(std::numeric_limits<coord_t>::min(), std::numeric_limits<coord_t>::min());
    for (size_t idx = 0; idx < points.size(); ++idx)
    {
        if (skip.empty() || !skip[idx])
        {
            min = Point(std::min(min.X, points[idx].X), std::min(min.Y, points[idx].Y));
            max = Point(std::max(max.X, points[idx].X), std::max(max.Y, points[idx].Y));
            left++;
        }
    }
    if (left == 0)
    {
        return;
    }
    grid = UniformGridShape(min, max, left);
    cells.resize(grid.cellCount());
    for (size_t idx = 0; idx < points.size(); ++idx)
    {
        if (skip.empty() || !skip[idx])
        {
            cells[grid.cell(grid.column(points[idx].X), grid.row(points[idx].Y))].push_back(static_cast<int>(idx));
        }
    }
}

int NearestPointGrid::takeNearest(const Point& from)
{
    if (left == 0)
    {
        return -1;
    }
    const coord_t column = grid.column(from.X);
    const coord_t row = grid.row(from.Y);
    const coord_t columns = grid.columns;
    const coord_t rows = grid.rows;
    // Rings of cells round the cell of from (clamped into the grid): the points of ring k and beyond
    // lie at least (k - 1) cells away. Once that exceeds the bound of the nearest point seen, every
    // point that could rank first has been seen.
    double bound = std::numeric_limits<double>::infinity();
    seen.clear();
    const coord_t last_ring = std::max({column, columns - 1 - column, row, rows - 1 - row});
    for (coord_t ring = 0; ring <= last_ring; ++ring)
    {
        const double reach = static_cast<double>(std::max(coord_t(0), ring - 1)) * static_cast<double>(grid.cell_size);
        if (reach * reach > bound)
        {
            break;
        }
        for (coord_t r = std::max(coord_t(0), row - ring); r <= std::min(rows - 1, row + ring); ++r)
        {
            const bool edge_row = r == row - ring || r == row + ring;
            const coord_t step = edge_row ? 1 : 2 * ring;
            for (coord_t c = column - ring; c <= column + ring; c += std::max(coord_t(1), step))
            {
                if (c < 0 || c >= columns)
                {
                    continue;
                }
                const size_t cell = grid.cell(c, r);
                for (const int idx : cells[cell])
                {
                    const Point offset = points[idx] - from;
                    const double exact = exactSquaredLength(offset);
                    bound = std::min(bound, exact * (1.0 + float_rounding_margin) + 1.0);
                    seen.push_back({floatSquaredLength(offset), idx, cell});
                }
            }
        }
    }
    const Candidate* best = nullptr;
    for (const Candidate& candidate : seen)
    {
        if (!best || candidate.rank < best->rank || (candidate.rank == best->rank && candidate.idx < best->idx))
        {
            best = &candidate;
        }
    }
    std::vector<int>& cell = cells[best->cell];
    const auto at = std::find(cell.begin(), cell.end(), best->idx);
    *at = cell.back();
    cell.pop_back();
    left--;
    return best->idx;
}

} // namespace lamira
