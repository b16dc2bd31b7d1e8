#ifndef PREHEAT_H
#define PREHEAT_H

#include "settings/types/Duration.h"
#include "settings/types/Temperature.h"

namespace lamira
{

/// A cool-down followed by a warm-up within one idle window of an extruder.
struct WarmUpPoint
{
    Duration time_window;           //!< s, the whole time between two plans of one extruder
    Duration heating_time;          //!< s before the end of the window that heating must start
    Temperature lowest_temperature; //!< reached before heating starts
};

/// A warm-up followed by a cool-down within one window of an extruder.
struct CoolDownResult
{
    Duration time_window;            //!< s
    Duration cooling_time;           //!< s before the end of the window that cooling must start
    Temperature highest_temperature; //!< reached before cooling starts
};

/*
 * How long a nozzle takes to change temperature, from the extruder's heating and cooling rates
 * (degrees per second), and which printing temperature belongs to a flow. Holds no state: every call
 * reads the extruder's settings. A rate that is not positive makes that change take no time.
 */
class Preheat
{
  public:
    /// Time to go from temp_before to temp_after; while printing, extrusion cools the nozzle too.
    Duration getTimeToGoFromTempToTemp(const unsigned int extruder, const Temperature& temp_before,
                                       const Temperature& temp_after, const bool during_printing) const;

    /// The printing temperature for a flow (mm^3/s), the first-layer temperature when one is set.
    Temperature getTemp(const unsigned int extruder, const double flow, const bool is_initial_layer) const;

    /// The nozzle is at temp_start, may cool towards temp_mid and must be at temp_end when the window
    /// ends: when heating must start and how low the nozzle gets.
    WarmUpPoint getWarmUpPointAfterCoolDown(double time_window, const unsigned int extruder,
                                            const Temperature& temp_start, const Temperature& temp_mid,
                                            const Temperature& temp_end, const bool during_printing) const;

    /// The nozzle is at temp_start, may heat towards temp_mid and must be at temp_end when the window
    /// ends: when cooling must start and how high the nozzle gets. No temperature may be -1.
    CoolDownResult getCoolDownPointAfterWarmUp(double time_window, const unsigned int extruder,
                                               const Temperature& temp_start, const Temperature& temp_mid,
                                               const Temperature& temp_end, const bool during_printing) const;

  private:
    /// Seconds per degree of heating (0 when the rate is not positive).
    double heatingTimePerDegree(const unsigned int extruder, const bool during_printing) const;
    /// Seconds per degree of cooling (0 when the rate is not positive).
    double coolingTimePerDegree(const unsigned int extruder, const bool during_printing) const;
};

} // namespace lamira

#endif // PREHEAT_H
