#ifndef UTILS_POLYGONS_BOX_INDEX_H
#define UTILS_POLYGONS_BOX_INDEX_H

#include <cstdint>
#include <vector>

#include "utils/AABB.h"
#include "utils/UniformGridShape.h"
#include "utils/polygon.h"

namespace lamira
{

/*
 * The bounding boxes of the polygons of one Polygons in a uniform grid of about one cell per polygon,
 * so that the polygons near a point are found without visiting all of them. The index keeps a
 * reference to the polygons, which must neither change nor move while it is used.
 */
class PolygonsBoxIndex
{
  public:
    explicit PolygonsBoxIndex(const Polygons& polygons);

    const Polygons& polygons() const { return indexed; }

    /// The indices, ascending, of the polygons whose box lies at a squared distance of at most
    /// max_dist2 from p (the whole candidate set of a search for boundary places that near).
    void within(const Point& p, int64_t max_dist2, std::vector<unsigned int>& result) const;

    /// Whether a square of half side radius round p covers every box: within() then returns all.
    bool coversAll(const Point& p, coord_t radius) const;

    /// The side of a grid cell (um).
    coord_t cellSize() const { return grid.cell_size; }

    /// Polygons::inside over the polygons whose box holds p: the same answer, since the others do not
    /// contain p and have no border through it.
    bool inside(const Point& p, bool border_result = false) const;

  private:
    const Polygons& indexed;
    std::vector<AABB> boxes;
    AABB all; //!< the box of every polygon
    UniformGridShape grid;
    std::vector<unsigned int> cell_starts;   //!< per cell, where its polygons start in cell_polygons
    std::vector<unsigned int> cell_polygons; //!< the polygons of every cell, cell by cell
    std::vector<unsigned int> wide;          //!< polygons over too many cells, always looked at
};

} // namespace lamira

#endif // UTILS_POLYGONS_BOX_INDEX_H
