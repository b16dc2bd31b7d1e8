#ifndef PRIMETOWER_H
#define PRIMETOWER_H

#include <vector>

#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

class SliceDataStorage;

/// The prime tower of a mesh group: a column beside the model in which each extruder primes.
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
    unsigned int start_location_count;                       //!< 21
    std::vector<ExtrusionMoves> pattern_per_extruder;        //!< per extruder number
    std::vector<ExtrusionMoves> pattern_per_extruder_layer0; //!< per extruder number, first layer
    bool enabled;                                            //!< the tower is printed
    Polygons outline;                                        //!< ground polygon; empty until the tower is planned
    std::vector<unsigned int> extruder_order;                //!< extruder numbers by ascending adhesion tendency

    /// Reads the prime-tower settings of the current mesh group (the size and volume only when
    /// the tower is enabled) and orders the extruders by "material_adhesion_tendency".
    PrimeTower();

    /// Builds outline and wipe_target (nothing when not enabled).
    void generateGroundpoly();

    /// Disables the tower when fewer than two extruders print, else builds the patterns.
    void generatePaths(const SliceDataStorage& storage);

    /// Removes the tower's area from the support.
    void subtractFromSupport(SliceDataStorage& storage);
};

} // namespace lamira

#endif // PRIMETOWER_H
