#ifndef TREESUPPORTCIRCLEBATCHES_H
#define TREESUPPORTCIRCLEBATCHES_H

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "utils/Coord_t.h"
#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

/*
 * The branch circles of one layer of tree support, united. Many of them are united square by square
 * of the plate (by their centres), then four neighbouring squares at a time (nine around the origin),
 * then those likewise, until one is left: much faster than uniting thousands of overlapping circles at
 * once, the same area up to the rounding of crossing points. A few are united at once, in the order
 * they were added.
 */
class CircleBatches
{
  public:
    /// From this many circles on they are united by squares.
    static constexpr size_t batched_from = 500;
    /// The side of a square (um).
    static constexpr coord_t cell_side = 4000;

    /// Adds circle, which lies around centre.
    void add(const Point& centre, const Polygon& circle);

    /// The union of extra and every circle, with non-zero fill.
    Polygons united(const Polygons& extra) const;

  private:
    /// The circles or partial unions of each square, by square index.
    using Squares = std::map<std::pair<coord_t, coord_t>, Polygons>;

    /// The union of each square of level, in the order of the squares.
    static std::vector<Polygons> unitedSquares(const Squares& level);

    /// The index of the square of a coordinate.
    static coord_t cellOf(coord_t coordinate);

    /// The index of the square that holds square index in the next coarser level; every index comes to
    /// 0 when halved often enough.
    static coord_t half(coord_t index);

    Polygons circles;
    std::vector<Point> centres;
};

} // namespace lamira

#endif // TREESUPPORTCIRCLEBATCHES_H
