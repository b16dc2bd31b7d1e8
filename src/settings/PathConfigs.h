#ifndef SETTINGS_PATHCONFIGS_H
#define SETTINGS_PATHCONFIGS_H

#include <cstddef>

#include "settings/types/Velocity.h"
#include "utils/Coord_t.h"

namespace lamira
{

/// The retraction parameters of one extruder; a default instance is all zero.
struct RetractionConfig
{
    double distance = 0.0;                      //!< mm of filament retracted
    Velocity speed = 0.0;                       //!< retraction speed, mm/s
    Velocity primeSpeed = 0.0;                  //!< prime speed after the travel, mm/s
    double prime_volume = 0.0;                  //!< extra material primed after the travel, mm3
    coord_t zHop = 0;                           //!< Z hop while retracted
    coord_t retraction_min_travel_distance = 0; //!< shorter travels are not retracted
    double retraction_extrusion_window = 0.0;   //!< mm of filament in which retractions are counted
    size_t retraction_count_max = 0;            //!< most retractions within the window
};

} // namespace lamira

#endif // SETTINGS_PATHCONFIGS_H
