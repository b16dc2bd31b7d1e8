#ifndef UTILS_BOX_INDEX_H
#define UTILS_BOX_INDEX_H

#include <cstdint>
#include <vector>

#include "utils/AABB.h"
#include "utils/UniformGridShape.h"

namespace lamira
{

/*
 * Boxes in a uniform grid of about one cell per box, so that the boxes near a point or hitting a box
 * are found without visiting all of them. Empty boxes are kept (their indices stay valid) but never
 * found. Queries are const and may run on many threads at once.
 */
class BoxIndex
{
  public:
    BoxIndex() = default;
    explicit BoxIndex(std::vector<AABB> boxes);

    size_t size() const { return boxes.size(); }
    const AABB& box(size_t idx) const { return boxes[idx]; }

    /// The indices, ascending, of the boxes at a squared distance of at most max_dist2 from p.
    void within(const Point& p, int64_t max_dist2, std::vector<unsigned int>& result) const;

    /// The indices, ascending, of the boxes that hit box (touching borders hit, see AABB::hit).
    void hitting(const AABB& box, std::vector<unsigned int>& result) const;

    /// Whether a square of half side radius round p covers every box: within() then returns all.
    bool coversAll(const Point& p, coord_t radius) const;

    /// The side of a grid cell (um).
    coord_t cellSize() const { return grid.cell_size; }

  private:
    std::vector<AABB> boxes;
    AABB all; //!< the box of every box
    UniformGridShape grid;
    std::vector<unsigned int> cell_starts; //!< per cell, where its boxes start in cell_boxes
    std::vector<unsigned int> cell_boxes;  //!< the boxes of every cell, cell by cell
    std::vector<unsigned int> wide;        //!< boxes over too many cells, always looked at

    /// Hands every box of the cells that the area from min to max touches, and every wide box, to
    /// take (a box over several of them more than once).
    template <typename Take> void candidates(const Point& min, const Point& max, Take&& take) const;
};

} // namespace lamira

#endif // UTILS_BOX_INDEX_H
