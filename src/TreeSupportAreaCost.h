#ifndef TREESUPPORTAREACOST_H
#define TREESUPPORTAREACOST_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "TreeSupportGeometry.h"
#include "utils/Coord_t.h"

namespace lamira
{

class Settings;
class TreeObstacles;

/*
 * The memory that the areas of tree support take at a time, estimated before they are made, from
 * each layer's obstacles: an area of a radius step has the obstacles' points, and every polygon gains
 * the points of a round corner at the step's distance. Held at a time are the obstacles, the collision
 * areas of radius step 0 on every layer, the rows of areas that the caller keeps (the avoidance areas
 * that dropping reads, or the whole collision table) and, when branches may rest on the model, inner
 * guides of up to the size of those rows. Making the areas takes time in proportion to the same points.
 */
class TreeAreaCost
{
  public:
    /// The layers of each radius step that are kept, at the resolution of geometry.
    using RowsAt = std::function<std::vector<size_t>(const TreeBranchGeometry& geometry)>;

    /// The cost of the areas over the layers of obstacles; the collision areas reach xy_distance
    /// beyond the obstacles at radius step 0.
    TreeAreaCost(const TreeObstacles& obstacles, size_t layer_count, coord_t xy_distance, bool with_inner_guides);

    /// The estimated bytes of the areas at the resolution of geometry, with rows[step] layers kept of
    /// each radius step.
    uint64_t bytes(const TreeBranchGeometry& geometry, const std::vector<size_t>& rows) const;

    /// The finest resolution (um) coarser than geometry's at which the areas take at most budget bytes;
    /// 0 when even a single radius step takes more.
    coord_t resolutionWithin(const TreeBranchGeometry& geometry, const RowsAt& rows_at, uint64_t budget) const;

  private:
    /// The bytes of the areas of layers 0 to layer_end - 1 whose polygons gain corner_points each.
    uint64_t rowBytes(size_t layer_end, uint64_t corner_points) const;

    /// Per layer count n, the points and the polygons of the obstacles of the layers below n.
    std::vector<uint64_t> points_below;
    std::vector<uint64_t> polygons_below;
    coord_t xy_distance;
    bool with_inner_guides;
};

/// Ends the process naming "support_tree_collision_resolution", with a resolution that would fit,
/// when the areas at the resolution of geometry would take more than max_tree_support_area_bytes.
void refuseCostlyTreeAreas(const Settings& settings, const TreeBranchGeometry& geometry, const TreeAreaCost& cost,
                           const TreeAreaCost::RowsAt& rows_at);

} // namespace lamira

#endif // TREESUPPORTAREACOST_H
