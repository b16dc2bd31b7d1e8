#ifndef UTILS_SPARSE_GRID_H
#define UTILS_SPARSE_GRID_H

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "utils/IntPoint.h"
#include "utils/assertion.h"

namespace lamira
{

/*
 * A spatial hash of elements in square cells of cell_size micrometres; only occupied cells are stored.
 *
 * The cell of a coordinate is coordinate / cell_size truncated toward zero, so the cells of index 0
 * reach from -cell_size to cell_size (exclusive) and are twice as wide as the others. A cell is named
 * by a Point of (column, row). Inside a cell the newest element comes first.
 *
 * Element and cell functions return true to go on and false to stop; a query returns false when a
 * function stopped it and true otherwise. Queries are const and may run on many threads at once, but
 * never while elements are inserted. The nearby queries do no distance test: every element of a
 * visited cell is handed over, and an element entered into several cells is handed over once per cell.
 */
template <class ElemT> class SparseGrid
{
  public:
    using Elem = ElemT;
    using GridPoint = Point;

    /// An empty grid; cell_size must be positive. Room for expected_elements is reserved when not 0.
    SparseGrid(coord_t cell_size, size_t expected_elements = 0U, float max_load_factor = 1.0f) : cell_size(cell_size)
    {
        LAMIRA_ASSERT(cell_size > 0U);
        grid.max_load_factor(max_load_factor);
        if (expected_elements != 0U)
        {
            grid.reserve(expected_elements);
        }
    }

    coord_t getCellSize() const { return cell_size; }

    /// Enters the element into the one cell of point.
    void insertAtPoint(const Point& point, const Elem& elem) { insertIntoCell(toGridPoint(point), elem); }

    /// Calls process_func on every element of the cell, newest first.
    template <typename ElemFunc> bool processFromCell(const GridPoint& cell, ElemFunc&& process_func) const
    {
        const auto range = grid.equal_range(cell);
        for (auto it = range.first; it != range.second; ++it)
        {
            if (!process_func(it->second))
            {
                return false;
            }
        }
        return true;
    }

    /// Visits the cells of the square of half-width radius around query_point, rows then columns, both
    /// increasing, handing over every element of each.
    template <typename ElemFunc>
    bool processNearby(const Point& query_point, coord_t radius, ElemFunc&& process_func) const
    {
        const GridPoint min_cell = toGridPoint(Point(query_point.X - radius, query_point.Y - radius));
        const GridPoint max_cell = toGridPoint(Point(query_point.X + radius, query_point.Y + radius));
        for (coord_t row = min_cell.Y; row <= max_cell.Y; ++row)
        {
            for (coord_t column = min_cell.X; column <= max_cell.X; ++column)
            {
                if (!processFromCell(GridPoint(column, row), process_func))
                {
                    return false;
                }
            }
        }
        return true;
    }

    /// The elements that processNearby would hand over, in the same order.
    std::vector<Elem> getNearby(const Point& query_point, coord_t radius) const
    {
        std::vector<Elem> result;
        processNearby(query_point, radius,
                      [&result](const Elem& elem)
                      {
                          result.push_back(elem);
                          return true;
                      });
        return result;
    }

    /// Calls process_cell_func with every cell the segment passes through, each once, from the end with
    /// the smaller X (the given start for equal X) row by row to the cell of the other end.
    template <typename CellFunc> bool processLineCells(std::pair<Point, Point> line, CellFunc&& process_cell_func) const
    {
        Point start = line.first;
        Point end = line.second;
        if (end.X < start.X)
        {
            std::swap(start, end);
        }
        const GridPoint start_cell = toGridPoint(start);
        const GridPoint end_cell = toGridPoint(end);
        const coord_t dy = end.Y - start.Y;
        const coord_t row_step = dy >= 0 ? 1 : -1;

        coord_t first_column = start_cell.X;
        for (coord_t row = start_cell.Y; row * row_step <= end_cell.Y * row_step; row += row_step)
        {
            const coord_t last_column = lastColumnOfRow(start, end, start_cell, end_cell, row, row_step, first_column);
            for (coord_t column = first_column; column <= last_column; ++column)
            {
                const GridPoint cell(column, row);
                if (!process_cell_func(cell))
                {
                    return false;
                }
                if (cell == end_cell)
                {
                    return true;
                }
            }
            first_column = last_column;
        }
        LAMIRA_ASSERT(false && "We should have returned already before here!");
        return false;
    }

    /// Hands over the elements of every cell the segment passes through (see processLineCells).
    template <typename ElemFunc> bool processLine(std::pair<Point, Point> line, ElemFunc&& process_func) const
    {
        return processLineCells(line, [this, &process_func](const GridPoint& cell)
                                { return processFromCell(cell, process_func); });
    }

  protected:
    /// Adds the element to the cell; it comes before the cell's earlier elements.
    void insertIntoCell(const GridPoint& cell, const Elem& elem) { grid.emplace(cell, elem); }

    coord_t toGridCoord(coord_t coord) const { return coord / cell_size; }

    coord_t toLowerCoord(coord_t grid_coord) const { return grid_coord * cell_size; }

    GridPoint toGridPoint(const Point& point) const { return GridPoint(toGridCoord(point.X), toGridCoord(point.Y)); }

  private:
    std::unordered_multimap<GridPoint, Elem> grid;
    coord_t cell_size;

    /// The column where the segment leaves row (walking by row_step), clamped to first_column.
    coord_t lastColumnOfRow(const Point& start, const Point& end, const GridPoint& start_cell,
                            const GridPoint& end_cell, coord_t row, coord_t row_step, coord_t first_column) const
    {
        const coord_t dy = end.Y - start.Y;
        if (dy == 0)
        {
            return end_cell.X;
        }
        const coord_t row_sign = row >= 0 ? 1 : -1;
        const coord_t boundary_index = (row == 0 || row_sign == row_step) ? row + row_step : row;
        const coord_t boundary_y = toLowerCoord(boundary_index);
        const coord_t n = (end.X - start.X) * (boundary_y - start.Y);
        coord_t x = start.X + n / dy;
        if (x < 0 && n % dy != 0)
        {
            ++x;
        }
        const coord_t column = toGridCoord(x);
        return column < start_cell.X ? first_column : column;
    }
};

} // namespace lamira

#endif // UTILS_SPARSE_GRID_H
