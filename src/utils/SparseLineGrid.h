#ifndef UTILS_SPARSE_LINE_GRID_H
#define UTILS_SPARSE_LINE_GRID_H

#include <cstddef>
#include <utility>

#include "utils/SparseGrid.h"

namespace lamira
{

/// A sparse grid of elements that stand for line segments; Locator maps an element to its segment
/// (start, end). An element is entered into every cell its segment passes through, once per cell.
template <class ElemT, class Locator> class SparseLineGrid : public SparseGrid<ElemT>
{
  public:
    using GridPoint = typename SparseGrid<ElemT>::GridPoint;

    SparseLineGrid(coord_t cell_size, size_t expected_elements = 0U, float max_load_factor = 1.0f)
        : SparseGrid<ElemT>(cell_size, expected_elements, max_load_factor)
    {
    }

    void insert(const ElemT& elem)
    {
        const std::pair<Point, Point> segment = locator(elem);
        this->processLineCells(segment,
                               [this, &elem](const GridPoint& cell)
                               {
                                   this->insertIntoCell(cell, elem);
                                   return true;
                               });
    }

  private:
    Locator locator;
};

} // namespace lamira

#endif // UTILS_SPARSE_LINE_GRID_H
