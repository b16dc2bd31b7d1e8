// Temperatures, fan, acceleration, jerk, comments and the end of the body of GCodeExport.
#include <cmath>

#include "Application.h"
#include "Slice.h"
#include "currentScene.h"
#include "gcodeExport.h"
#include "utils/logoutput.h"

namespace lamira
{

// Skips the line when it would change nothing: the temperature equals the last commanded one and,
// if a wait is asked for, the last command already waited. After 200 without waiting, a waiting
// 200 still gives M109; a plain 200 after that gives nothing. The comparison is exact, with no
// tolerance.
void GCodeExport::writeTemperatureCommand(const size_t extruder, const Temperature& temperature, const bool wait)
{
    ExtruderWriteState& state = extruder_states[extruder];
    // An extruder with nozzle temperature control disabled gets no line, and its remembered
    // temperature stays as it was.
    if (!currentScene().extruders[extruder].settings.get<bool>("machine_nozzle_temp_enabled"))
    {
        return;
    }
    if (temperature == state.current_temperature && (!wait || state.waited_for_temperature))
    {
        return;
    }
    std::ostream& out = *output_stream;
    // Makerbot does not get M109: it sets the target with M104 and then waits through the separate
    // M116 written below.
    if (wait && flavor != EGCodeFlavor::Makerbot)
    {
        if (flavor == EGCodeFlavor::Marlin)
        {
            out << "M105" << new_line;
        }
        out << "M109";
        state.waited_for_temperature = true;
    }
    else
    {
        out << "M104";
        state.waited_for_temperature = false;
    }
    // The T word is left out for the current extruder, so the line depends on current_extruder
    // matching the tool that is active in the text written so far.
    if (static_cast<int>(extruder) != current_extruder)
    {
        out << " T" << extruder;
    }
    out << " S";
    writeTrimmedDecimal(out, temperature, 1);
    out << new_line;
    if (wait && flavor == EGCodeFlavor::Makerbot)
    {
        out << "M116" << new_line;
    }
    state.current_temperature = temperature;
}

// Nothing is remembered about the bed, so unlike the nozzle command a repeated call writes its
// lines again.
void GCodeExport::writeBedTemperatureCommand(const Temperature& temperature, const bool wait)
{
    if (flavor == EGCodeFlavor::TarvGCode)
    {
        return;
    }
    std::ostream& out = *output_stream;
    // Marlin gets the target through M140 and a temperature report request through M105 before the
    // waiting M190 repeats the same target.
    if (wait && flavor == EGCodeFlavor::Marlin)
    {
        out << "M140 S";
        writeTrimmedDecimal(out, temperature, 1);
        out << new_line << "M105" << new_line;
    }
    out << (wait ? "M190 S" : "M140 S");
    writeTrimmedDecimal(out, temperature, 1);
    out << new_line;
}

// The initial temperature is stored in every dialect, but only TarvGCode and Kestrin also take it
// as the last commanded one. There, a later non-waiting command for the same temperature writes
// nothing; in the others it is still written unless that temperature was already commanded.
void GCodeExport::setInitialTemp(int extruder_nr, double temp)
{
    ExtruderWriteState& state = extruder_states[extruder_nr];
    state.initial_temperature = temp;
    if (flavor == EGCodeFlavor::TarvGCode || flavor == EGCodeFlavor::Kestrin)
    {
        state.current_temperature = temp;
    }
}

void GCodeExport::setInitialTemps(const unsigned int start_extruder_nr)
{
    for (int extruder_nr = 0; extruder_nr < extruder_count; extruder_nr++)
    {
        const Settings& settings = currentScene().extruders[extruder_nr].settings;
        Temperature temp = settings.get<Temperature>("material_print_temperature_layer_0");
        // A first-layer temperature of 0 means it is not set, so the normal printing temperature
        // takes its place.
        if (temp == 0)
        {
            temp = settings.get<Temperature>("material_print_temperature");
        }
        // Extruders other than the starting one begin at standby, whatever was chosen above.
        if (static_cast<unsigned>(extruder_nr) != start_extruder_nr)
        {
            temp = settings.get<Temperature>("material_standby_temperature");
        }
        setInitialTemp(extruder_nr, temp);
    }
    initial_bed_temp = currentScene().settings.get<Temperature>("material_bed_temperature_layer_0");
}

// The comparison is with the last written speed, not the last requested one, so small steps add
// up: after 50, a request for 50.06 is dropped, but 50.12 is written. The initial -1 differs from
// any percentage, which makes the first command go out.
void GCodeExport::writeFanCommand(double speed)
{
    if (std::abs(current_fan_speed - speed) < 0.1)
    {
        return;
    }
    writeFanLine(speed);
}

void GCodeExport::writeFanLine(double speed)
{
    std::ostream& out = *output_stream;
    // This dialect only switches the fan on or off; any speed above 0 gives the same M126 line.
    if (flavor == EGCodeFlavor::Makerbot)
    {
        out << (speed > 0 ? "M126 T0" : "M127 T0") << new_line;
    }
    else
    {
        if (speed > 0)
        {
            out << "M106 S";
            // Percent is scaled to the 0 to 255 range of M106: 100 gives 255 and 50 gives 127.5.
            writeTrimmedDecimal(out, speed * 255 / 100, 1);
        }
        else
        {
            out << "M107";
        }
        // Fan 0 is addressed by leaving out the P word.
        if (fan_number != 0)
        {
            out << " P" << fan_number;
        }
        out << new_line;
    }
    current_fan_speed = speed;
}

void GCodeExport::setExtruderFanNumber(int extruder)
{
    if (extruder_states[extruder].fan_number != fan_number)
    {
        fan_number = static_cast<unsigned>(extruder_states[extruder].fan_number);
        // The remembered speed belonged to the previous fan. Resetting it to -1 forces the next
        // writeFanCommand to write a line even if the percentage is unchanged.
        current_fan_speed = -1;
    }
}

void GCodeExport::writePrintAcceleration(const Velocity& acceleration)
{
    std::ostream& out = *output_stream;
    if (current_print_acceleration != acceleration)
    {
        switch (flavor)
        {
        case EGCodeFlavor::Repetier:
            out << "M201 X";
            writeTrimmedDecimal(out, acceleration, 0);
            out << " Y";
            writeTrimmedDecimal(out, acceleration, 0);
            break;
        case EGCodeFlavor::RepRap:
            out << "M204 P";
            writeTrimmedDecimal(out, acceleration, 0);
            break;
        default:
            out << "M204 S";
            writeTrimmedDecimal(out, acceleration, 0);
            break;
        }
        out << new_line;
    }
    current_print_acceleration = acceleration;
    // Passed on even when no line was written. Print and travel accelerations reach the estimator
    // through the same call, so after a travel it must be told the print value again, although a
    // dialect with separate values needs no new text.
    estimate({EstimatorCall::Kind::Acceleration, PrintFeatureType::NoneType, acceleration, {}});
}

// Repetier and RepRap hold a separate travel acceleration, which is compared with its own last
// value.
void GCodeExport::writeTravelAcceleration(const Velocity& acceleration)
{
    std::ostream& out = *output_stream;
    if (flavor == EGCodeFlavor::Repetier || flavor == EGCodeFlavor::RepRap)
    {
        if (current_travel_acceleration != acceleration)
        {
            if (flavor == EGCodeFlavor::Repetier)
            {
                out << "M202 X";
                writeTrimmedDecimal(out, acceleration, 0);
                out << " Y";
            }
            else
            {
                out << "M204 T";
            }
            writeTrimmedDecimal(out, acceleration, 0);
            out << new_line;
        }
    }
    else
    {
        // The other dialects have one shared acceleration, so this also replaces
        // current_print_acceleration. With 3000 for printing and 5000 for travel, each switch
        // between them is therefore written as a new M204 S line.
        writePrintAcceleration(acceleration);
    }
    current_travel_acceleration = acceleration;
    estimate({EstimatorCall::Kind::Acceleration, PrintFeatureType::NoneType, acceleration, {}});
}

void GCodeExport::writeJerk(const Velocity& jerk)
{
    if (current_jerk == jerk)
    {
        return;
    }
    std::ostream& out = *output_stream;
    switch (flavor)
    {
    case EGCodeFlavor::Repetier:
        out << "M207 X";
        writeTrimmedDecimal(out, jerk, 2);
        break;
    case EGCodeFlavor::RepRap:
        out << "M566 X";
        // RepRap takes jerk in mm/min: 10 mm/s is written as 600.
        writeTrimmedDecimal(out, jerk * 60, 2);
        out << " Y";
        writeTrimmedDecimal(out, jerk * 60, 2);
        break;
    default:
        out << "M205 X";
        writeTrimmedDecimal(out, jerk, 2);
        out << " Y";
        writeTrimmedDecimal(out, jerk, 2);
        break;
    }
    out << new_line;
    current_jerk = jerk;
    estimate({EstimatorCall::Kind::MaxXyJerk, PrintFeatureType::NoneType, jerk, {}});
}

// Repetier gets no text, but the value is still remembered and given to the estimator. RepRap
// takes it in mm/min, the rest in mm/s.
void GCodeExport::writeMaxZFeedrate(const Velocity& max_z_feedrate)
{
    if (current_max_z_feedrate == max_z_feedrate)
    {
        return;
    }
    if (flavor != EGCodeFlavor::Repetier)
    {
        *output_stream << "M203 Z";
        writeTrimmedDecimal(*output_stream, flavor == EGCodeFlavor::RepRap ? max_z_feedrate * 60 : max_z_feedrate.value,
                            2);
        *output_stream << new_line;
    }
    current_max_z_feedrate = max_z_feedrate;
    estimate({EstimatorCall::Kind::MaxZFeedrate, PrintFeatureType::NoneType, max_z_feedrate, {}});
}

double GCodeExport::getCurrentMaxZFeedrate()
{
    return current_max_z_feedrate;
}

// The duration is in seconds and the P word in milliseconds, so 0.5 is written as 500. The pause
// is added to the estimate as well.
void GCodeExport::writeDelay(const Duration& time_amount)
{
    *output_stream << "G4 P" << (time_amount * 1000) << new_line;
    estimate({EstimatorCall::Kind::AddTime, PrintFeatureType::NoneType, time_amount, {}});
}

void GCodeExport::writeExtrusionMode(bool set_relative_extrusion_mode)
{
    *output_stream << (set_relative_extrusion_mode ? "M83 ;relative extrusion mode" : "M82 ;absolute extrusion mode")
                   << new_line;
}

void GCodeExport::writeComment(const std::string& comment)
{
    std::ostream& out = *output_stream;
    out << ';';
    for (const char character : comment)
    {
        // A raw line break would end the comment and leave the rest to be read as a command, so it
        // is written as a backslash and an n.
        if (character == '\n')
        {
            out << "\\n";
        }
        else
        {
            out << character;
        }
    }
    out << new_line;
}

void GCodeExport::writeTypeComment(const PrintFeatureType& type)
{
    const char* name = nullptr;
    switch (type)
    {
    case PrintFeatureType::OuterWall:
        name = "WALL-OUTER";
        break;
    case PrintFeatureType::InnerWall:
        name = "WALL-INNER";
        break;
    case PrintFeatureType::Skin:
        name = "SKIN";
        break;
    case PrintFeatureType::Support:
    case PrintFeatureType::SupportInfill:
        name = "SUPPORT";
        break;
    case PrintFeatureType::SkirtBrim:
        name = "SKIRT";
        break;
    case PrintFeatureType::Infill:
        name = "FILL";
        break;
    case PrintFeatureType::SupportInterface:
        name = "SUPPORT-INTERFACE";
        break;
    // Other features, such as travel moves, get no type comment.
    default:
        return;
    }
    *output_stream << ";TYPE:" << name << new_line;
}

void GCodeExport::writeLayerComment(const int layer)
{
    *output_stream << ";LAYER:" << layer << new_line;
}

void GCodeExport::writeLayerCountComment(const size_t layer_count)
{
    *output_stream << ";LAYER_COUNT:" << layer_count << new_line;
}

void GCodeExport::writeTimeComment(const double time)
{
    writeTimeCommentTo(*output_stream, time);
}

void GCodeExport::writeTimeCommentTo(std::ostream& out, double time) const
{
    out << ";TIME_ELAPSED:" << time << new_line;
}

void GCodeExport::updateTotalPrintTime()
{
    // The layer's estimator calls are still in the batch here, so the totals can't be updated yet.
    // The batch is marked as ending a layer, and the deferred thread then does the adding and
    // writes the time comment.
    if (deferred)
    {
        handInDeferredBatch(true);
        return;
    }
    addLayerEstimate(*output_stream);
}

void GCodeExport::addLayerEstimate(std::ostream& out)
{
    const std::vector<Duration> estimates = estimator.calculate();
    for (size_t n = 0; n < total_print_times.size() && n < estimates.size(); n++)
    {
        total_print_times[n] = total_print_times[n] + estimates[n];
    }
    // Must follow calculate and precede the next layer's moves; otherwise this layer's time would
    // be counted again. The comment written next holds the time of the whole job so far, not of
    // this layer.
    estimator.reset();
    writeTimeCommentTo(out, getSumTotalPrintTimes());
}

void GCodeExport::finalize(const char* end_code)
{
    // The -1 of an unknown fan state passes this test too, so the fan is switched off explicitly
    // unless its last written speed was about 0.
    if (std::abs(current_fan_speed) >= 0.1)
    {
        writeFanLine(0);
    }
    writeLine(end_code);

    const int print_time = static_cast<int>(getSumTotalPrintTimes());
    log("Print time (s): %d\n", print_time);
    // For example, 3725 s is logged as 1h 2m 5s.
    log("Print time (hr|min|s): %dh %dm %ds\n", print_time / 3600, (print_time / 60) % 60, print_time % 60);
    log("Filament (mm^3): %d\n", static_cast<int>(getTotalFilamentUsed(0)));
    for (unsigned int extruder_nr = 1; extruder_nr < MAX_EXTRUDERS; extruder_nr++)
    {
        const double used = getTotalFilamentUsed(extruder_nr);
        if (used > 0)
        {
            log("Filament%u: %d\n", extruder_nr + 1, static_cast<int>(used));
        }
    }
    output_stream->flush();
}

// In mm^3. The stored total stops at the last E reset, so the volume extruded since then is added,
// but only for the current extruder, to which the running E value belongs.
double GCodeExport::getTotalFilamentUsed(unsigned int extruder_nr)
{
    const double total = extruder_states[extruder_nr].total_material;
    return static_cast<int>(extruder_nr) == current_extruder ? total + getCurrentExtrudedVolume() : total;
}

} // namespace lamira
