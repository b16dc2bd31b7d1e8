#ifndef UTILS_UNIFORM_GRID_SHAPE_H
#define UTILS_UNIFORM_GRID_SHAPE_H

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "utils/IntPoint.h"

namespace lamira
{

/*
 * The cells of a uniform grid laid over a box for about item_count items, so that a cell holds about
 * one: square cells (of at least 1 um) from the box's minimum corner, row by row. Coordinates outside
 * the box fall into the nearest edge cell. A grid made by the default constructor has no cells.
 */
struct UniformGridShape
{
    Point origin;
    coord_t cell_size = 1; //!< um
    coord_t columns = 0;
    coord_t rows = 0;

    UniformGridShape() = default;

    /// The grid over the box from min to max (both included) for item_count (above 0) items.
    UniformGridShape(const Point& min, const Point& max, size_t item_count) : origin(min)
    {
        const double width = static_cast<double>(max.X - min.X) + 1.0;
        const double depth = static_cast<double>(max.Y - min.Y) + 1.0;
        cell_size = std::max(coord_t(1), static_cast<coord_t>(std::ceil(std::sqrt(width * depth / item_count))));
        columns = (max.X - min.X) / cell_size + 1;
        rows = (max.Y - min.Y) / cell_size + 1;
    }

    size_t cellCount() const { return static_cast<size_t>(columns * rows); }
    coord_t column(coord_t x) const { return std::clamp<coord_t>((x - origin.X) / cell_size, 0, columns - 1); }
    coord_t row(coord_t y) const { return std::clamp<coord_t>((y - origin.Y) / cell_size, 0, rows - 1); }
    size_t cell(coord_t column, coord_t row) const { return static_cast<size_t>(row * columns + column); }
};

} // namespace lamira

#endif // UTILS_UNIFORM_GRID_SHAPE_H
