#ifndef PRIMETOWER_H
#define PRIMETOWER_H

#include <vector>

#include "utils/IntPoint.h"
#include "utils/polygon.h"
#include "utils/polygonUtils.h"

namespace lamira
{

class LayerPlan;
class SliceDataStorage;

/*
 * The prime tower of a mesh group: a column beside the model, printed on every layer up to one above
 * the second-highest extruder, in which each extruder prints its own concentric rings when it becomes
 * active. Built once on the main thread (generateGroundpoly, generatePaths, subtractFromSupport, in
 * this order); afterwards only read, by several layer-plan threads at once.
 */
class PrimeTower
{
  public:
    /// The rings and lines one extruder prints on a layer of the tower.
    struct ExtrusionMoves
    {
        Polygons polygons; //!< closed rings
        Polygons lines;    //!< separate line segments
    };

    unsigned int extruder_count;                             //!< number of extruder trains of the scene
    Point wipe_target;                                       //!< centre of the tower
    std::vector<ClosestPolygonPoint> start_locations;        //!< on outline, where printing the tower starts
    unsigned int start_location_count;                       //!< 21
    std::vector<ExtrusionMoves> pattern_per_extruder;        //!< per extruder number
    std::vector<ExtrusionMoves> pattern_per_extruder_layer0; //!< per extruder number, first layer
    bool enabled;                                            //!< the tower is printed
    Polygons outline;                                        //!< ground polygon; empty until built
    std::vector<unsigned int> extruder_order;                //!< extruder numbers by ascending adhesion tendency

    /// Reads the prime-tower settings of the current mesh group (the size and volume only when
    /// the tower is enabled) and orders the extruders by "material_adhesion_tendency".
    PrimeTower();

    PrimeTower(const PrimeTower&) = delete; // start_locations point into outline
    PrimeTower& operator=(const PrimeTower&) = delete;

    /// Builds outline and wipe_target (nothing when not enabled).
    void generateGroundpoly();

    /// Disables the tower when fewer than two extruders print, else builds the patterns and the
    /// start locations.
    void generatePaths(const SliceDataStorage& storage);

    /// Every extruder's rings: on normal layers enough outer-to-inner rings for its minimum volume,
    /// the extruder of lowest adhesion tendency outermost; on the first layer the whole area.
    void generatePaths_denseInfill();

    /// start_location_count places spread evenly along the outline, the first at its first vertex.
    void generateStartLocations();

    /// Removes the tower's area from the support layers up to one above the second-highest extruder.
    /// Nothing when the tower is not printed.
    void subtractFromSupport(SliceDataStorage& storage);

    /// Plans the tower for new_extruder on the layer, at most once per extruder and layer, and on no
    /// layer above the second-highest extruder's plus one. prev_extruder's wipe setting decides the
    /// wipe over the tower after a switch.
    void addToGcode(const SliceDataStorage& storage, LayerPlan& gcode_layer, int prev_extruder, int new_extruder) const;

    /// Adds one extruder's rings and lines of this layer to the plan.
    void addToGcode_denseInfill(LayerPlan& gcode_layer, unsigned int extruder_nr) const;

    /// A travel to two nozzle sizes outside this layer's start location of the extruder.
    void gotoStartLocation(LayerPlan& gcode_layer, int extruder_nr) const;
};

} // namespace lamira

#endif // PRIMETOWER_H
