#ifndef TREESUPPORTOBSTACLES_H
#define TREESUPPORTOBSTACLES_H

#include <cstddef>
#include <vector>

#include "utils/Coord_t.h"
#include "utils/polygon.h"

namespace lamira
{

class SliceDataStorage;

/*
 * What tree branches keep away from, per layer: the printed outlines united with the area outside
 * the machine. The collision area of a radius step is this grown by the step's radius plus the
 * support xy distance; the self-union that growing starts with is made once per layer for every
 * radius step.
 */
class TreeObstacles
{
  public:
    /// No layers.
    TreeObstacles() = default;

    /// The obstacles of layers 0 to layer_count - 1 of storage; resolution is the radius of one step.
    TreeObstacles(const SliceDataStorage& storage, const Polygons& machine_exclusion_area, size_t layer_count,
                  coord_t resolution, coord_t xy_distance);

    /// The collision area of radius step step on layer layer_nr: the same polygons as growing the
    /// layer's obstacles with Polygons::offset (round joins).
    Polygons collision(size_t step, size_t layer_nr) const;

    /// The points of the obstacles of layer layer_nr.
    size_t pointCount(size_t layer_nr) const;

    /// The polygons of the obstacles of layer layer_nr.
    size_t polygonCount(size_t layer_nr) const;

  private:
    /// How far the collision areas of radius step step reach beyond the obstacles.
    int distance(size_t step) const;

    coord_t resolution = 0;
    coord_t xy_distance = 0;
    std::vector<Polygons> united; //!< per layer the self-union of the obstacles
    /// Per layer the obstacles as they are, kept only when radius step 0 does not grow them (an xy
    /// distance of 0): growing by 0 leaves them without the self-union.
    std::vector<Polygons> ungrown;
};

} // namespace lamira

#endif // TREESUPPORTOBSTACLES_H
