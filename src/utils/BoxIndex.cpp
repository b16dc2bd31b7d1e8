/*
 * Finds boxes near a point or touching an area through a grid stored as flat arrays. The
 * constructor bounds the non-empty boxes, shapes the grid over that area, then counts and files
 * them per cell, setting aside those that span too many. Queries gather candidates from the
 * touched cells and the set-aside list, test each one exactly, then sort and remove repeats. They
 * write only to the caller's vector, which is cleared first.
 */
#include "utils/BoxIndex.h"

#include <algorithm>
#include <cmath>

namespace lamira
{

namespace
{

/// A box that covers more cells than this is kept apart, looked at by every query.
constexpr coord_t max_cells_per_box = 64;

bool isEmpty(const AABB& box)
{
    // Compares the order of the corners instead of exact limits, so an empty box from
    // AABB3D::flatten is recognised too; a single point is not empty.
    return box.min.X > box.max.X || box.min.Y > box.max.Y;
}

/// The squared distance from p to box (0 inside).
int64_t distance2(const AABB& box, const Point& p)
{
    const int64_t dx = p.X < box.min.X ? box.min.X - p.X : (p.X > box.max.X ? p.X - box.max.X : 0);
    const int64_t dy = p.Y < box.min.Y ? box.min.Y - p.Y : (p.Y > box.max.Y ? p.Y - box.max.Y : 0);
    return dx * dx + dy * dy;
}

void sortUnique(std::vector<unsigned int>& result)
{
    // Sorting comes first because std::unique drops only adjacent repeats.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
}

} // namespace

BoxIndex::BoxIndex(std::vector<AABB> boxes_in) : boxes(std::move(boxes_in))
{
    for (const AABB& box : boxes)
    {
        // Including an empty box would stretch the area to the integer limits.
        if (!isEmpty(box))
        {
            all.include(box);
        }
    }
    if (isEmpty(all))
    {
        return;
    }
    grid = UniformGridShape(all.min, all.max, boxes.size());
    // Counting, then filling: every box appears in each cell it touches.
    std::vector<unsigned int> counts(grid.cellCount() + 1, 0);
    const auto forCells = [&](unsigned int box_idx, auto&& visit)
    {
        const AABB& box = boxes[box_idx];
        const coord_t x0 = grid.column(box.min.X), x1 = grid.column(box.max.X);
        const coord_t y0 = grid.row(box.min.Y), y1 = grid.row(box.max.Y);
        // The test comes before any visit, so a wide box leaves no partial counts: 8 by 8 cells
        // are still filed, 9 by 8 are not.
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > max_cells_per_box)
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
    for (unsigned int box_idx = 0; box_idx < boxes.size(); ++box_idx)
    {
        if (!isEmpty(boxes[box_idx]) && !forCells(box_idx, [&](size_t cell) { counts[cell + 1]++; }))
        {
            wide.push_back(box_idx);
        }
    }
    // Counts sit one place late, so the running sum turns them into starts: cells with 2, 0 and 1
    // boxes are stored as 0, 2, 0, 1 and become 0, 2, 2, 3.
    for (size_t cell = 1; cell < counts.size(); ++cell)
    {
        counts[cell] += counts[cell - 1];
    }
    // Copied before filling, since the next pass advances counts[cell] as its write position.
    cell_starts = counts;
    cell_boxes.resize(counts.back());
    for (unsigned int box_idx = 0; box_idx < boxes.size(); ++box_idx)
    {
        if (!isEmpty(boxes[box_idx]))
        {
            forCells(box_idx, [&](size_t cell) { cell_boxes[counts[cell]++] = box_idx; });
        }
    }
}

template <typename Take> void BoxIndex::candidates(const Point& min, const Point& max, Take&& take) const
{
    for (unsigned int box_idx : wide)
    {
        take(box_idx);
    }
    const coord_t x0 = grid.column(min.X);
    const coord_t x1 = grid.column(max.X);
    const coord_t y0 = grid.row(min.Y);
    const coord_t y1 = grid.row(max.Y);
    for (coord_t row = y0; row <= y1; ++row)
    {
        for (coord_t column = x0; column <= x1; ++column)
        {
            const size_t cell = grid.cell(column, row);
            for (unsigned int at = cell_starts[cell]; at < cell_starts[cell + 1]; ++at)
            {
                take(cell_boxes[at]);
            }
        }
    }
}

void BoxIndex::within(const Point& p, int64_t max_dist2, std::vector<unsigned int>& result) const
{
    result.clear();
    if (grid.columns == 0 || max_dist2 < 0)
    {
        return;
    }
    // Rounding up and adding 1 keeps the square from missing boxes through floating-point
    // rounding: max_dist2 10 gives radius 5. The exact distance2 test then decides.
    const coord_t radius = static_cast<coord_t>(std::ceil(std::sqrt(static_cast<double>(max_dist2)))) + 1;
    candidates(Point(p.X - radius, p.Y - radius), Point(p.X + radius, p.Y + radius),
               [&](unsigned int box_idx)
               {
                   if (distance2(boxes[box_idx], p) <= max_dist2)
                   {
                       result.push_back(box_idx);
                   }
               });
    sortUnique(result);
}

void BoxIndex::hitting(const AABB& box, std::vector<unsigned int>& result) const
{
    result.clear();
    if (grid.columns == 0 || isEmpty(box))
    {
        return;
    }
    candidates(box.min, box.max,
               [&](unsigned int box_idx)
               {
                   if (boxes[box_idx].hit(box))
                   {
                       result.push_back(box_idx);
                   }
               });
    sortUnique(result);
}

bool BoxIndex::coversAll(const Point& p, coord_t radius) const
{
    // Compares with the overall box alone, so no single box is visited; an index without a grid
    // counts as covered.
    return grid.columns == 0 || (p.X - radius <= all.min.X && p.X + radius >= all.max.X && p.Y - radius <= all.min.Y &&
                                 p.Y + radius >= all.max.Y);
}

} // namespace lamira
