#ifndef WEAVER_H
#define WEAVER_H

#include <memory>
#include <vector>

#include "WireFrame.h"
#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

class MeshGroup;
class Slicer;

/*
 * Builds the wire-frame model of a mesh group: slices it at "wireframe_height" steps, turns every
 * level's outline into a chain of points one nozzle top diameter apart, fills roofs and floors with
 * concentric rings and joins consecutive levels by zig-zags of upward and downward strands. Writes no
 * G-code. Settings are read from the current mesh group each time they are needed. Main thread only.
 */
class Weaver
{
  public:
    WireFrame wireFrame; //!< the result of weave

    /// Fills wireFrame for the mesh group; called once per Weaver. When the group yields no level
    /// with polygons (or fewer than one level, or a wire height or chain spacing of 0 or less), the
    /// wire frame stays empty.
    void weave(MeshGroup* meshgroup);

    /// Appends to result one chain per polygon of parts1: points along the polygon one chain spacing
    /// apart, from the vertex that begins the segment closest to start_close_to; each next polygon
    /// starts near the last point of the chain before. A polygon too short for two points adds nothing.
    void chainify_polygons(const Polygons& parts1, Point start_close_to, Polygons& result);

    /// Sets result's heights and appends per polygon of parts1 (at z1) a zig-zag to the closest points
    /// of parts0 (at z0): from the lower point of the first vertex, then UP, DOWN, UP, ... ending UP.
    /// An empty parts0 only writes a message on standard error and leaves result as it was.
    void connect_polygons(const Polygons& parts0, int32_t z0, const Polygons& parts1, int32_t z1,
                          WeaveConnection& result);

    /// Chains parts1 into result.supported, then connects parts0 to that chain.
    void connect(const Polygons& parts0, int32_t z0, const Polygons& parts1, int32_t z1, WeaveConnection& result);

    // Roofs and floors (WeaverHorizontals.cpp).

    /// The roofs and floors at the layer's top height, against the next layer's outline (empty for
    /// the topmost layer), with short strands of their rings collapsed.
    void createHorizontalFill(WeaveLayer& layer, const Polygons& layer_above);

    /// Rings and outlines of the area of supporting that to_be_supported does not cover; the rings step
    /// by direction * "wireframe_roof_inset" from the outline of supporting. A roof inset of 0 makes no
    /// rings, only the outlines; a negative one ends the process as a setting that cannot be used.
    void fillRoofs(const Polygons& supporting, const Polygons& to_be_supported, int direction, int32_t z,
                   WeaveRoof& horizontals);

    /// Rings and outlines of the area of to_be_supported that does not rest on supporting; the rings
    /// grow by direction * "wireframe_roof_inset" from supporting and end with one empty ring.
    void fillFloors(const Polygons& supporting, const Polygons& to_be_supported, int direction, int32_t z,
                    WeaveRoof& horizontals);

    /// Collapses the runs of strands shorter than "wall_line_width_x" in every chain of the ring: a run
    /// before a long strand becomes one MOVE and one DOWN_AND_FLAT, a run to the end is cut off.
    void connections2moves(WeaveRoofPart& inset);

  private:
    /// Chains every level above the starting one into a new layer, skipping levels whose chain is empty.
    /// Returns the last level that gave a layer, or the starting level when none did.
    int chainifyLevels(const std::vector<std::unique_ptr<Slicer>>& slicers, int starting_level, int level_count);

    /// Joins every layer to the one below (the first to the bottom outline) and adds its roof outlines
    /// to what it supports.
    void connectLayers();
};

} // namespace lamira

#endif // WEAVER_H
