#ifndef FANSPEEDLAYERTIMESETTINGS_H
#define FANSPEEDLAYERTIMESETTINGS_H

#include "settings/types/Duration.h"
#include "settings/types/LayerIndex.h"
#include "settings/types/Velocity.h"

namespace lamira
{

/// One extruder's minimal layer time and fan speeds.
class FanSpeedLayerTimeSettings
{
  public:
    Duration cool_min_layer_time;               //!< s a layer must at least take
    Duration cool_min_layer_time_fan_speed_max; //!< s, second threshold of the fan-speed rule
    double cool_fan_speed_0 = 0.0;              //!< percent on the first layer, start of the ramp
    double cool_fan_speed_min = 0.0;            //!< percent for layers that take long enough
    double cool_fan_speed_max = 0.0;            //!< percent for layers shorter than the minimal time
    Velocity cool_min_speed;                    //!< mm/s, slowest speed the minimal layer time may impose
    LayerIndex cool_fan_full_layer;             //!< layer where the first-layer ramp ends
};

} // namespace lamira

#endif // FANSPEEDLAYERTIMESETTINGS_H
