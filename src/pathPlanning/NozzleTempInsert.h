#ifndef PATHPLANNING_NOZZLETEMPINSERT_H
#define PATHPLANNING_NOZZLETEMPINSERT_H

#include "settings/types/Temperature.h"
#include "utils/assertion.h"

namespace lamira
{

class GCodeExport;

/// A nozzle temperature command to be written before (or during) one path of an extruder plan.
struct NozzleTempInsert
{
    unsigned int path_idx;        //!< the path of the extruder plan it belongs to
    double time_after_path_start; //!< s after the start of that path it is due
    int extruder;                 //!< whose nozzle temperature is set
    Temperature temperature;      //!< the target
    bool wait;                    //!< wait until it is reached

    NozzleTempInsert(unsigned int path_idx, int extruder, Temperature temperature, bool wait,
                     double time_after_path_start = 0.0)
        : path_idx(path_idx), time_after_path_start(time_after_path_start), extruder(extruder),
          temperature(temperature), wait(wait)
    {
        LAMIRA_ASSERT(temperature != 0 && temperature != -1 && "Temperature command must be set!");
    }

    /// Writes the temperature command.
    void write(GCodeExport& gcode) const;
};

} // namespace lamira

#endif // PATHPLANNING_NOZZLETEMPINSERT_H
