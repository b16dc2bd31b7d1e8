#ifndef UTILS_POLYGONS_BOX_INDEX_H
#define UTILS_POLYGONS_BOX_INDEX_H

#include <cstdint>
#include <vector>

#include "utils/BoxIndex.h"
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
    void within(const Point& p, int64_t max_dist2, std::vector<unsigned int>& result) const
    {
        boxes.within(p, max_dist2, result);
    }

    /// Whether a square of half side radius round p covers every box: within() then returns all.
    bool coversAll(const Point& p, coord_t radius) const { return boxes.coversAll(p, radius); }

    /// The side of a grid cell (um).
    coord_t cellSize() const { return boxes.cellSize(); }

    /// Polygons::inside over the polygons whose box holds p: the same answer, since the others do not
    /// contain p and have no border through it.
    bool inside(const Point& p, bool border_result = false) const;

  private:
    const Polygons& indexed;
    BoxIndex boxes; //!< one box per polygon, in polygon order
};

} // namespace lamira

#endif // UTILS_POLYGONS_BOX_INDEX_H
