// The move writer of the BFB dialect: moves carry no E words; the extruder motor runs at a speed in
// revolutions per minute ("M108 S"), is switched on by "M<n>01" before an extrusion that follows a
// travel and off by "M103" before a travel that follows an extrusion.
#include <cmath>

#include "gcodeExport.h"

namespace lamira
{

void GCodeExport::writeMoveBFB(const int x, const int y, const int z, const Velocity& speed,
                               double extrusion_mm3_per_mm, PrintFeatureType feature)
{
    checkExtrusionRate(extrusion_mm3_per_mm);
    ExtruderWriteState& state = extruder_states[current_extruder];
    const double e_per_mm = is_volumetric ? extrusion_mm3_per_mm : extrusion_mm3_per_mm / state.filament_area;
    const Point gcode_position = getGcodePos(x, y, current_extruder);

    float feed_rate = static_cast<float>(speed) * 60.0f; // mm/min
    const float rpm = static_cast<float>(speed) * static_cast<float>(e_per_mm) * 60.0f * 0.25f;
    if (rpm > 0)
    {
        if (state.retracted_amount != 0)
        {
            if (rpm != current_speed)
            {
                *output_stream << "M108 S";
                writeTrimmedDecimal(*output_stream, rpm, 1);
                *output_stream << new_line;
                current_speed = rpm;
            }
            *output_stream << 'M' << (current_extruder + 1) * 100 + 1 << new_line;
            state.retracted_amount = 0;
        }
        // The feed rate follows the motor speed the firmware rounds to two decimals; a speed that
        // rounds to 0 keeps the feed rate.
        const float rounded_rpm = std::round(rpm * 100.0f) / 100.0f;
        if (rounded_rpm != 0)
        {
            feed_rate = feed_rate * rpm / rounded_rpm;
        }
        const double dx = static_cast<double>(x - current_position.x);
        const double dy = static_cast<double>(y - current_position.y);
        const double dz = static_cast<double>(z - current_position.z);
        current_e_value += e_per_mm * std::sqrt(dx * dx + dy * dy + dz * dz) / 1000.0;
    }
    else if (state.retracted_amount == 0)
    {
        *output_stream << "M103" << new_line;
        state.retracted_amount = 1.0;
    }

    *output_stream << "G1 X";
    writeMillimetres(*output_stream, static_cast<int32_t>(gcode_position.X));
    *output_stream << " Y";
    writeMillimetres(*output_stream, static_cast<int32_t>(gcode_position.Y));
    *output_stream << " Z";
    writeMillimetres(*output_stream, z);
    *output_stream << " F";
    writeTrimmedDecimal(*output_stream, feed_rate, 1);
    *output_stream << new_line;

    current_position = Point3(x, y, z);
    planCurrentPosition(current_e_value, speed, feature);
}

} // namespace lamira
