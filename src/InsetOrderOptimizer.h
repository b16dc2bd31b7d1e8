#ifndef INSETORDEROPTIMIZER_H
#define INSETORDEROPTIMIZER_H

#include <memory>
#include <vector>

#include "settings/PathConfigStorage.h"
#include "settings/ZSeamConfig.h"
#include "settings/types/LayerIndex.h"
#include "utils/Coord_t.h"
#include "utils/polygon.h"
#include "utils/polygonUtils.h"

namespace lamira
{

class FffGcodeWriter;
class LayerPlan;
class SliceDataStorage;
class SliceLayerPart;
class SliceMeshStorage;
class WallOverlapComputation;

/*
 * The order of the walls of one layer part for one extruder: every hole's walls are printed together
 * with that hole, each group outer wall first or inner walls first, starting near where the nozzle
 * is; after an outer wall that no inner wall follows the nozzle moves back inside the part. Walls
 * that fit no group are printed at the end, so every wall is printed exactly once. One object per
 * part, extruder and layer, used once.
 */
class InsetOrderOptimizer
{
  public:
    InsetOrderOptimizer(const FffGcodeWriter& writer, const SliceDataStorage& storage, LayerPlan& layer_plan,
                        const SliceMeshStorage& mesh, size_t extruder_nr,
                        const PathConfigStorage::MeshPathConfigs& path_configs, const SliceLayerPart& part,
                        LayerIndex layer_nr);
    ~InsetOrderOptimizer();

    /// Whether the part's walls are worth ordering: the ordering is enabled and the part has two
    /// levels of walls, or one level with more than one wall.
    static bool optimizingInsetsIsWorthwhile(const SliceMeshStorage& mesh, const SliceLayerPart& part);

    /// Plans every wall of the part that extruder_nr prints; true when any wall was planned.
    bool processInsetsWithOptimizedOrdering();

  private:
    const FffGcodeWriter& writer;
    const SliceDataStorage& storage;
    LayerPlan& layer_plan;
    const SliceMeshStorage& mesh;
    const size_t extruder_nr;
    const PathConfigStorage::MeshPathConfigs& path_configs;
    const SliceLayerPart& part;
    const LayerIndex layer_nr;
    const ZSeamConfig z_seam_config; //!< the seam rule of outer walls
    const bool outer_wall_first;     //!< outer walls print before their inner walls on this layer
    const bool prints_outer_walls;   //!< extruder_nr prints the outer walls
    const bool prints_inner_walls;   //!< extruder_nr prints the inner walls
    bool added_walls;
    std::unique_ptr<WallOverlapComputation> outer_wall_overlap;
    std::unique_ptr<WallOverlapComputation> inner_wall_overlap;
    /// Per level (0: the outer wall and the holes' outermost walls) the walls still to print.
    std::vector<std::vector<ConstPolygonPointer>> walls_by_level;

    /// Every hole with its inner walls, in the order nearest first from where the nozzle is.
    void processHoleInsets();
    /// The part's outer wall and the inner walls that belong to it, as asked.
    void processOuterWallInsets(bool print_outer_wall, bool print_inner_walls);
    /// Moves the nozzle from the end of the outer wall just planned back inside the part.
    void moveInside();
    /// The first candidate that overlaps wall and lies within gap of it; -1 when none.
    static int findEnclosingAdjacentWall(ConstPolygonRef wall, const std::vector<ConstPolygonPointer>& candidates,
                                         coord_t gap);

    /// The gap within which an inner wall lies next to the wall it follows.
    coord_t innerGap() const;
    /// The gap within which a level-1 wall lies next to a hole's outer wall.
    coord_t holeGap() const;
    /// Switches the plan to the extruder (with its pending primes) and notes that the nozzle is inside.
    void beginGroup();
    /// The vertex index where the part's outer wall starts when the nozzle comes from from.
    unsigned int outerWallSeam(const Point& from) const;
    /// The outer walls given, each from its seam by the outer wall's seam rule.
    void addOuterWalls(const std::vector<ConstPolygonPointer>& walls);
    /// One outer wall from vertex start_idx.
    void addOuterWall(ConstPolygonRef wall, unsigned int start_idx);
    /// Inner walls, each from its nearest vertex.
    void addInnerWalls(const std::vector<ConstPolygonPointer>& walls);
    /// A travel to the vertex of wall nearest to p.
    void travelToNearestVertex(ConstPolygonRef wall, const Point& p);
    /// Moves the taken level-1 walls (indices into level 1, ascending) and the chains of deeper walls
    /// below them from walls_by_level into inner_walls; later_holes are the holes printed after this one.
    void takeHoleInnerWalls(std::vector<unsigned int> taken, const std::vector<ConstPolygonPointer>& later_holes,
                            std::vector<ConstPolygonPointer>& inner_walls);
    /// Whether a level-1 wall lies next to the part's outer wall or to one of the later holes.
    bool isSharedWithOthers(ConstPolygonRef wall, const std::vector<ConstPolygonPointer>& later_holes) const;
    /// The level-1 walls (indices into level 1) that go with the hole's outer wall.
    std::vector<unsigned int> levelOneWallsOfHole(ConstPolygonRef hole_wall,
                                                  const std::vector<ConstPolygonPointer>& later_holes) const;
};

} // namespace lamira

#endif // INSETORDEROPTIMIZER_H
