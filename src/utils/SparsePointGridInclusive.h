#ifndef UTILS_SPARSE_POINT_GRID_INCLUSIVE_H
#define UTILS_SPARSE_POINT_GRID_INCLUSIVE_H

#include <vector>

#include "utils/SparseGrid.h"

namespace lamira
{

namespace SparsePointGridInclusiveImpl
{

/// A grid element that carries its own location and the caller's value.
template <class Val> struct SparsePointGridInclusiveElem
{
    SparsePointGridInclusiveElem() : point(0, 0), value() {}

    SparsePointGridInclusiveElem(const Point& point, const Val& value) : point(point), value(value) {}

    Point point;
    Val value;
};

} // namespace SparsePointGridInclusiveImpl

/// A sparse grid of values at points; each value is entered into the cell of its point.
template <class Val>
class SparsePointGridInclusive : public SparseGrid<SparsePointGridInclusiveImpl::SparsePointGridInclusiveElem<Val>>
{
  public:
    using Elem = SparsePointGridInclusiveImpl::SparsePointGridInclusiveElem<Val>;

    SparsePointGridInclusive(coord_t cell_size, size_t expected_elements = 0U, float max_load_factor = 1.0f)
        : SparseGrid<Elem>(cell_size, expected_elements, max_load_factor)
    {
    }

    void insert(const Point& point, const Val& value) { this->insertAtPoint(point, Elem(point, value)); }

    /// The values of every element in the cells near query_point (no distance test), in visit order.
    std::vector<Val> getNearbyVals(const Point& query_point, coord_t radius) const
    {
        std::vector<Val> result;
        this->processNearby(query_point, radius,
                            [&result](const Elem& elem)
                            {
                                result.push_back(elem.value);
                                return true;
                            });
        return result;
    }
};

} // namespace lamira

#endif // UTILS_SPARSE_POINT_GRID_INCLUSIVE_H
