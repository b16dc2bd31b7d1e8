#ifndef SETTINGS_PATHCONFIGS_H
#define SETTINGS_PATHCONFIGS_H

#include <cstdint>

#include "settings/types/Velocity.h"
#include "utils/Coord_t.h"

namespace lamira
{

/// How one extruder retracts and primes, when the nozzle lifts and how often retraction may repeat.
/// A default instance is all zero.
struct RetractionConfig
{
    double distance = 0.0;                      //!< mm of filament; 0 retracts nothing
    Velocity speed = 0.0;                       //!< mm/s
    Velocity prime_speed = 0.0;                 //!< mm/s, the move back
    double prime_volume = 0.0;                  //!< mm^3 added on top of the retracted amount when unretracting
    coord_t z_hop = 0;                          //!< lift while retracted; 0 lifts nothing
    coord_t retraction_min_travel_distance = 0; //!< shorter travels do not retract
    double retraction_extrusion_window = 0.0;   //!< mm of filament within which retractions are counted
    uint32_t retraction_count_max = 0;          //!< at most this many retractions within the window
};

} // namespace lamira

#endif // SETTINGS_PATHCONFIGS_H
