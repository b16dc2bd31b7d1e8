#include "SpanningTreeCandidates.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

#include "utils/AABB.h"
#include "utils/UniformGridShape.h"
#include "utils/assertion.h"
#include "utils/groupByKey.h"

namespace lamira
{

namespace
{

constexpr size_t cone_count = 8;
/// The most cells per point of a grid for crowded points.
constexpr size_t max_crowding = 4;
/// The first search radius in grid cells (a cell holds about one point).
constexpr coord_t first_radius_cells = 2;

/// The cone of direction (dx, dy), not (0, 0): the quadrant, half-open counter-clockwise, then its half.
size_t coneOf(coord_t dx, coord_t dy)
{
    size_t quadrant = 0;
    coord_t along = dx;
    coord_t across = dy;
    if (dx <= 0 && dy > 0)
    {
        quadrant = 1;
        along = dy;
        across = -dx;
    }
    else if (dx < 0 && dy <= 0)
    {
        quadrant = 2;
        along = -dx;
        across = -dy;
    }
    else if (dx >= 0 && dy < 0)
    {
        quadrant = 3;
        along = -dy;
        across = dx;
    }
    return 2 * quadrant + (across < along ? 0 : 1);
}

/// A grid over the box from min to max with about one point in each cell that holds any: a grid for
/// points spread evenly over the box, its cells made smaller where the points crowd into part of it,
/// down to max_crowding cells a point (a search may have to look at every cell).
UniformGridShape clusteredGrid(const std::vector<Point>& points, const Point& min, const Point& max)
{
    const UniformGridShape even(min, max, points.size());
    std::vector<bool> occupied(even.cellCount(), false);
    size_t occupied_count = 0;
    for (const Point& point : points)
    {
        const size_t cell = even.cell(even.column(point.X), even.row(point.Y));
        occupied_count += occupied[cell] ? 0 : 1;
        occupied[cell] = true;
    }
    const size_t crowding = std::min(max_crowding, points.size() / occupied_count);
    return UniformGridShape(min, max, points.size() * crowding);
}

/// The points bucketed by grid cell, row by row.
struct PointBuckets
{
    UniformGridShape grid;
    std::vector<uint32_t> first; //!< per cell, where its points start in items; one more at the end
    std::vector<uint32_t> items;

    PointBuckets(const std::vector<Point>& points, const Point& min, const Point& max)
        : grid(clusteredGrid(points, min, max))
    {
        std::vector<size_t> cell_of(points.size());
        for (size_t idx = 0; idx < points.size(); idx++)
        {
            cell_of[idx] = grid.cell(grid.column(points[idx].X), grid.row(points[idx].Y));
        }
        groupByKey(
            points.size(), grid.cellCount(), [&](size_t idx) { return cell_of[idx]; },
            [](size_t idx) { return static_cast<uint32_t>(idx); }, first, items);
    }
};

/// The nearest points of every cone around one point, within a radius.
class ConeSearch
{
  public:
    /// The cells and points looked at so far.
    uint64_t work = 0;

    ConeSearch(const std::vector<Point>& points, const PointBuckets& buckets, coord_t radius)
        : points(points), buckets(buckets), radius2(radius * radius),
          last_ring(std::min((radius + buckets.grid.cell_size - 1) / buckets.grid.cell_size,
                             std::max(buckets.grid.columns, buckets.grid.rows)))
    {
    }

    /// Appends the nearest points of every cone around point idx to found.
    void nearest(size_t idx, std::vector<uint32_t>& found)
    {
        best.fill(std::numeric_limits<coord_t>::max());
        for (std::vector<uint32_t>& ties : nearest_of_cone)
        {
            ties.clear();
        }
        const UniformGridShape& grid = buckets.grid;
        const coord_t column = grid.column(points[idx].X);
        const coord_t row = grid.row(points[idx].Y);
        for (coord_t ring = 0; ring <= last_ring; ring++)
        {
            visitRing(idx, column, row, ring);
            // Every point within ring cells has been seen.
            const coord_t seen = ring * grid.cell_size;
            if (std::all_of(best.begin(), best.end(), [&](coord_t dist2) { return dist2 <= seen * seen; }))
            {
                break;
            }
        }
        for (const std::vector<uint32_t>& ties : nearest_of_cone)
        {
            found.insert(found.end(), ties.begin(), ties.end());
        }
    }

  private:
    const std::vector<Point>& points;
    const PointBuckets& buckets;
    const coord_t radius2;
    const coord_t last_ring; //!< the ring of cells that reaches the radius, or the whole grid
    std::array<coord_t, cone_count> best;
    std::array<std::vector<uint32_t>, cone_count> nearest_of_cone;

    /// Looks at the points of the cells ring cells away (in rows or columns) from (column, row).
    void visitRing(size_t idx, coord_t column, coord_t row, coord_t ring)
    {
        const UniformGridShape& grid = buckets.grid;
        const coord_t row_low = std::max(coord_t(0), row - ring);
        const coord_t row_high = std::min(grid.rows - 1, row + ring);
        const coord_t column_low = std::max(coord_t(0), column - ring);
        const coord_t column_high = std::min(grid.columns - 1, column + ring);
        for (coord_t cell_row = row_low; cell_row <= row_high; cell_row++)
        {
            const bool edge_row = cell_row == row - ring || cell_row == row + ring;
            const coord_t step = edge_row || ring == 0 ? 1 : 2 * ring;
            for (coord_t cell_column = edge_row ? column_low : column - ring; cell_column <= column_high;
                 cell_column += step)
            {
                if (cell_column >= column_low)
                {
                    visitCell(idx, grid.cell(cell_column, cell_row));
                }
            }
        }
    }

    /// Takes the points of one cell into their cones.
    void visitCell(size_t idx, size_t cell)
    {
        const Point& from = points[idx];
        work += 1 + buckets.first[cell + 1] - buckets.first[cell];
        for (uint32_t item = buckets.first[cell]; item < buckets.first[cell + 1]; item++)
        {
            const uint32_t other = buckets.items[item];
            if (other == idx)
            {
                continue;
            }
            const Point delta = points[other] - from;
            const coord_t dist2 = lengthSquared(delta);
            if (dist2 > radius2)
            {
                continue;
            }
            const size_t cone = coneOf(delta.X, delta.Y);
            if (dist2 < best[cone])
            {
                best[cone] = dist2;
                nearest_of_cone[cone].clear();
            }
            if (dist2 == best[cone])
            {
                nearest_of_cone[cone].push_back(other);
            }
        }
    }
};

/// Whether the edges (pairs of indices) join all point_count points.
bool joinsAll(size_t point_count, const std::vector<std::pair<uint32_t, uint32_t>>& edges)
{
    std::vector<uint32_t> parent(point_count);
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](uint32_t idx)
    {
        while (parent[idx] != idx)
        {
            parent[idx] = parent[parent[idx]];
            idx = parent[idx];
        }
        return idx;
    };
    size_t components = point_count;
    for (const auto& edge : edges)
    {
        const uint32_t a = root(edge.first);
        const uint32_t b = root(edge.second);
        if (a != b)
        {
            parent[a] = b;
            components--;
        }
    }
    return components == 1;
}

/// Both directions of every edge from a point to the nearest points of its cones within radius; adds
/// the cells and points looked at to work and stops early once that passes budget.
std::vector<std::pair<uint32_t, uint32_t>> coneEdges(const std::vector<Point>& points, const PointBuckets& buckets,
                                                     coord_t radius, uint64_t budget, uint64_t& work)
{
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    ConeSearch search(points, buckets, radius);
    std::vector<uint32_t> found;
    for (size_t idx = 0; idx < points.size() && work + search.work <= budget; idx++)
    {
        found.clear();
        search.nearest(idx, found);
        for (const uint32_t other : found)
        {
            edges.emplace_back(static_cast<uint32_t>(idx), other);
            edges.emplace_back(other, static_cast<uint32_t>(idx));
        }
    }
    work += search.work;
    return edges;
}

} // namespace

SpanningTreeCandidates::SpanningTreeCandidates(const std::vector<Point>& points, uint64_t budget)
    : first(points.size() + 1, 0)
{
    LAMIRA_ASSERT(points.size() >= 2 && points.size() < std::numeric_limits<uint32_t>::max() &&
                  "candidate edges need at least two points");
    AABB box;
    for (const Point& point : points)
    {
        box.include(point);
    }
    const PointBuckets buckets(points, box.min, box.max);
    const coord_t diagonal2 = lengthSquared(box.max - box.min);
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    uint64_t work = 0;
    for (coord_t radius = first_radius_cells * buckets.grid.cell_size;; radius *= 2)
    {
        edges = coneEdges(points, buckets, radius, budget, work);
        if (work > budget)
        {
            return;
        }
        if (radius * radius >= diagonal2 || joinsAll(points.size(), edges))
        {
            break;
        }
    }
    found_all = true;
    // An edge found from both ends is listed twice; the tree does not mind.
    groupByKey(
        edges.size(), points.size(), [&](size_t edge) { return edges[edge].first; },
        [&](size_t edge) { return edges[edge].second; }, first, neighbours);
}

} // namespace lamira
