/*
 * Emits the temperature command immediately; path_idx and time_after_path_start are not consulted
 * here.
 */
#include "pathPlanning/NozzleTempInsert.h"

#include "gcodeExport.h"

namespace lamira
{

void NozzleTempInsert::write(GCodeExport& gcode) const
{
    gcode.writeTemperatureCommand(static_cast<size_t>(extruder), temperature, wait);
}

} // namespace lamira
