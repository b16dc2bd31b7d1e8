/*
 * Turns planned moves into G-code text on the current output stream and tracks the machine state
 * those lines lead to. preSetup loads the flavor, filament areas and nozzle offsets from the
 * current scene; it belongs before the first move, because the E conversions depend on the
 * filament area. Travels and extrusions pass through their overloads into writeFXYZE, or into
 * writeMoveBFB for the BFB flavor. writeFXYZE leaves out unchanged F, Z and E fields by comparing
 * with the stored state, then updates that state and hands the move to the time planning.
 * Positions are kept in micrometres without the nozzle offset, which is applied only to the
 * coordinates written.
 */
#include "gcodeExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "Application.h"
#include "Slice.h"
#include "communication/Communication.h"
#include "currentScene.h"
#include "settings/PathConfigs.h"
#include "utils/assertion.h"
#include "utils/logoutput.h"

namespace lamira
{

static constexpr double PI = 3.141592653589793;

static constexpr unsigned FEATURE_COUNT = static_cast<unsigned>(PrintFeatureType::NumPrintFeatureTypes);

// The cross-section in mm^2 of a filament whose diameter is in um: 1750 gives a radius of 0.875 mm
// and an area of about 2.405.
static double filamentArea(coord_t diameter)
{
    const double radius_mm = static_cast<double>(diameter) / 1000.0 * 0.5;
    return PI * radius_mm * radius_mm;
}

/// Copies the two characters of a field's lead-in (" X") to end; returns the new end.
static char* appendText(char* end, const char (&text)[3])
{
    *end++ = text[0];
    *end++ = text[1];
    return end;
}

// Without this, a value streamed with << could come out in exponent form, such as 1e-05. The flag
// belongs to the stream, so each newly set stream needs it again.
static void useFixedNotation(std::ostream& stream)
{
    stream.setf(std::ios::fixed, std::ios::floatfield);
}

// Writes value with at most the given decimals, drops trailing zeros and returns the new end; no
// terminating zero is promised. With 3 decimals, 1.5 becomes "1.500" and then "1.5", while 2
// becomes "2.000", then "2." and then "2".
char* formatTrimmedDecimal(char* text, double value, unsigned decimals)
{
    // Keeps the count to one digit, because the fallback below patches a single character into its
    // format string.
    decimals %= 10;
    char* end;
    if (std::isfinite(value))
    {
        end =
            std::to_chars(text, text + max_decimal_length, value, std::chars_format::fixed, static_cast<int>(decimals))
                .ptr;
    }
    else
    {
        // The upper-case forms of infinity and not-a-number.
        char format[] = "%.0F";
        format[2] = static_cast<char>('0' + decimals);
        // snprintf returns a negative number on failure; that then counts as empty text.
        end = text + std::max(0, std::snprintf(text, max_decimal_length, format, value));
    }
    const size_t length = static_cast<size_t>(end - text);
    // Trims only when a decimal point stands exactly where the decimals begin. This protects the
    // zeros of whole numbers, such as "100" with 0 decimals, and the texts for infinity and
    // not-a-number.
    if (length > decimals && decimals > 0 && *(end - decimals - 1) == '.')
    {
        while (*(end - 1) == '0')
        {
            end--;
        }
        if (*(end - 1) == '.')
        {
            end--;
        }
    }
    return end;
}

void writeTrimmedDecimal(std::ostream& stream, double value, unsigned decimals)
{
    char text[max_decimal_length];
    const char* end = formatTrimmedDecimal(text, value, decimals);
    stream.write(text, static_cast<std::streamsize>(end - text));
}

// Integer-only conversion from um to mm, so no rounding takes place: 1050 gives "1.05", -5 gives
// "-0.005" and 2000 gives "2". Returns the new end without adding a terminating zero.
char* formatMillimetres(char* text, int32_t micrometres)
{
    // Widened to 64 bits first, since the magnitude of the lowest int32_t does not fit in 32 bits.
    // The sign is written separately because the whole part of, say, -5 um is 0 and would lose it.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(micrometres));
    if (micrometres < 0)
    {
        *text++ = '-';
    }
    text = std::to_chars(text, text + 12, magnitude / 1000).ptr;
    int fraction = static_cast<int>(magnitude % 1000);
    if (fraction == 0)
    {
        return text;
    }
    *text++ = '.';
    // Writes digits from the hundreds down and stops once nothing remains. A fraction of 50 gives
    // '0', then '5', and ends there, so leading zeros are kept and trailing ones never appear.
    for (int unit = 100; fraction != 0; unit /= 10)
    {
        *text++ = static_cast<char>('0' + fraction / unit);
        fraction %= unit;
    }
    return text;
}

void writeMillimetres(std::ostream& stream, int32_t micrometres)
{
    char text[max_millimetres_length];
    const char* end = formatMillimetres(text, micrometres);
    stream.write(text, static_cast<std::streamsize>(end - text));
}

GCodeExport::GCodeExport()
    : extruder_count(0), use_nozzle_offsets(false), output_stream(&std::cout), new_line("\n"), current_e_value(0),
      current_e_offset(0), written_e_offset(0), max_extrusion_offset(0), extrusion_offset_factor(0),
      current_position(0, 0, 20000), current_speed(1.0), current_print_acceleration(-1),
      current_travel_acceleration(-1), current_jerk(-1), current_max_z_feedrate(-1), current_layer_z(0),
      z_hop_height(0), current_extruder(0), current_fan_speed(-1), fan_number(0), flavor(EGCodeFlavor::Marlin),
      total_print_times(FEATURE_COUNT, 0.0), is_volumetric(false), relative_extrusion(false), layer_nr(0),
      initial_bed_temp(0)
{
    useFixedNotation(*output_stream);
}

GCodeExport::~GCodeExport() = default;

void GCodeExport::preSetup()
{
    const Scene& scene = currentScene();
    const Settings& settings = scene.settings;
    setFlavor(settings.get<EGCodeFlavor>("machine_gcode_flavor"));
    use_nozzle_offsets = settings.get<bool>("machine_use_extruder_offset_to_offset_coords");

    // Has to come before the loop below, which indexes the fixed-size extruder arrays by train
    // number.
    if (scene.extruders.size() > MAX_EXTRUDERS)
    {
        logError("The job has %zu extruder trains; at most %zu are supported.\n", scene.extruders.size(),
                 MAX_EXTRUDERS);
        std::exit(2);
    }
    extruder_count = static_cast<int>(scene.extruders.size());

    for (const ExtruderTrain& train : scene.extruders)
    {
        ExtruderWriteState& state = extruder_states[train.extruder_nr];
        const coord_t diameter = train.settings.get<coord_t>("material_diameter");
        // The square in the area would hide a negative diameter, and a diameter of 0 would make
        // mm3ToE divide by zero.
        if (diameter <= 0)
        {
            train.settings.refuse("material_diameter", "a filament diameter above 0 mm");
        }
        setFilamentDiameter(train.extruder_nr, diameter);
        state.last_prime_speed = train.settings.get<Velocity>("retraction_prime_speed");
        state.fan_number = train.settings.get<size_t>("machine_extruder_cooling_fan_number");
        nozzle_offsets[train.extruder_nr] = Point(train.settings.get<coord_t>("machine_nozzle_offset_x"),
                                                  train.settings.get<coord_t>("machine_nozzle_offset_y"));
    }
    layer_height = settings.get<coord_t>("layer_height");

    machine_name = settings.get<std::string>("machine_name");
    buildplate_type = settings.get<std::string>("machine_buildplate_type");
    relative_extrusion = settings.get<bool>("relative_extrusion");
    // Depends on the flavor, so setFlavor must have run already.
    new_line = flavor == EGCodeFlavor::BFB ? "\r\n" : "\n";

    // One train without a positive override is enough to need the machine-wide rate.
    bool every_extruder_overrides_z_feedrate = true;
    for (const ExtruderTrain& train : scene.extruders)
    {
        if (train.settings.getFiniteNumber("max_feedrate_z_override") <= 0)
        {
            every_extruder_overrides_z_feedrate = false;
            break;
        }
    }
    // Z hops need a positive rate even before an extruder plan has written its override.
    if (!every_extruder_overrides_z_feedrate || current_max_z_feedrate <= 0)
    {
        current_max_z_feedrate = settings.get<Velocity>("machine_max_feedrate_z");
    }

    estimator.setFirmwareDefaults(settings);
}

void GCodeExport::setOutputStream(std::ostream* stream)
{
    LAMIRA_ASSERT(!deferred && "the output stream changes only while written directly");
    output_stream = stream;
    provisional_header_begin = -1;
    useFixedNotation(*output_stream);
}

void GCodeExport::setFlavor(EGCodeFlavor new_flavor)
{
    flavor = new_flavor;
    applyFlavorToAxes();
}

// Sets the letters for all MAX_EXTRUDERS slots, not just those in use, because preSetup calls
// setFlavor before extruder_count is known. Mach3 gives extruder 0 the letter A and extruder 2 the
// letter C; other flavors share E.
void GCodeExport::applyFlavorToAxes()
{
    const bool per_extruder_axis = flavor == EGCodeFlavor::Mach3;
    for (size_t n = 0; n < MAX_EXTRUDERS; n++)
    {
        extruder_states[n].axis_letter = per_extruder_axis ? static_cast<char>('A' + n) : 'E';
    }
    is_volumetric =
        !per_extruder_axis && (flavor == EGCodeFlavor::TarvGCode || flavor == EGCodeFlavor::MarlinVolumetric);
}

EGCodeFlavor GCodeExport::getFlavor() const
{
    return flavor;
}

void GCodeExport::setZ(int z)
{
    current_layer_z = z;
}

int GCodeExport::getPositionZ() const
{
    return static_cast<int32_t>(current_position.z);
}

void GCodeExport::setLayerNr(unsigned int new_layer_nr)
{
    layer_nr = static_cast<int>(new_layer_nr);
}

void GCodeExport::setFlowRateExtrusionSettings(double new_max_extrusion_offset, double new_extrusion_offset_factor)
{
    max_extrusion_offset = new_max_extrusion_offset;
    extrusion_offset_factor = new_extrusion_offset_factor;
}

Point3 GCodeExport::getPosition() const
{
    return current_position;
}

Point GCodeExport::getPositionXY() const
{
    return Point(current_position.x, current_position.y);
}

int GCodeExport::getExtruderNr() const
{
    return current_extruder;
}

bool GCodeExport::getExtruderIsUsed(const int extruder_nr) const
{
    LAMIRA_ASSERT(extruder_nr >= 0);
    LAMIRA_ASSERT(extruder_nr < static_cast<int>(MAX_EXTRUDERS));
    return extruder_states[extruder_nr].is_used;
}

void GCodeExport::setFilamentDiameter(const unsigned int extruder, const coord_t diameter)
{
    extruder_states[extruder].filament_area = filamentArea(diameter);
}

// E counts mm^3 for volumetric flavors and mm of filament otherwise. This and the two conversions
// below use the filament area of the current extruder, so a result holds only for that extruder.
// With 1.75 mm filament, 1 mm corresponds to about 2.405 mm^3.
double GCodeExport::eToMm(double e)
{
    return is_volumetric ? e / extruder_states[current_extruder].filament_area : e;
}

double GCodeExport::mm3ToE(double mm3)
{
    return is_volumetric ? mm3 : mm3 / extruder_states[current_extruder].filament_area;
}

double GCodeExport::mmToE(double mm)
{
    return is_volumetric ? mm * extruder_states[current_extruder].filament_area : mm;
}

Point GCodeExport::getGcodePos(const coord_t x, const coord_t y, const int extruder_train) const
{
    if (!use_nozzle_offsets)
    {
        return Point(x, y);
    }
    // A nozzle offset of 18000 in x turns x 10000 into -8000, written as X-8.
    return Point(x, y) - nozzle_offsets[extruder_train];
}

void GCodeExport::writeTravel(const Point& p, const Velocity& speed)
{
    writeTravel(Point3(p.X, p.Y, current_layer_z), speed);
}

void GCodeExport::writeTravel(const Point3& p, const Velocity& speed)
{
    // The hop is added here, so the overload below expects a z that already includes it, and
    // current_position holds the raised height after the move.
    const coord_t z = p.z + z_hop_height;
    if (flavor == EGCodeFlavor::BFB)
    {
        writeMoveBFB(p.x, p.y, z, speed, 0.0, PrintFeatureType::MoveCombing);
        return;
    }
    writeTravel(p.x, p.y, z, speed);
}

void GCodeExport::writeTravel(const coord_t& x, const coord_t& y, const coord_t& z, const Velocity& speed)
{
    // A move to the present position writes nothing and is not reported either, even if its speed
    // differs.
    if (current_position == Point3(x, y, z))
    {
        return;
    }
    const bool retracted = extruder_states[current_extruder].retracted_amount != 0;
    const PrintFeatureType travel_type = retracted ? PrintFeatureType::MoveRetraction : PrintFeatureType::MoveCombing;
    Communication* communication = Application::getInstance().communication;
    if (communication)
    {
        // These widths in um only go into the report; they do not affect the G-code.
        const coord_t display_width = retracted ? 200 : 100;
        communication->sendLineTo(travel_type, Point(x, y), display_width, layer_height, speed);
    }
    writeFXYZE("G0", speed, x, y, z, current_e_value, travel_type);
}

void GCodeExport::writeExtrusion(const Point& p, const Velocity& speed, double extrusion_mm3_per_mm,
                                 const PrintFeatureType& feature, bool update_extrusion_offset)
{
    writeExtrusion(Point3(p.X, p.Y, current_layer_z), speed, extrusion_mm3_per_mm, feature, update_extrusion_offset);
}

void GCodeExport::writeExtrusion(const Point3& p, const Velocity& speed, double extrusion_mm3_per_mm,
                                 const PrintFeatureType& feature, bool update_extrusion_offset)
{
    if (flavor == EGCodeFlavor::BFB)
    {
        // Every move of this dialect carries Z: a hop still up would otherwise be left while extruding.
        writeZhopEnd();
        writeMoveBFB(p.x, p.y, p.z, speed, extrusion_mm3_per_mm, feature);
        return;
    }
    writeExtrusion(p.x, p.y, p.z, speed, extrusion_mm3_per_mm, feature, update_extrusion_offset);
}

void GCodeExport::checkExtrusionRate(double extrusion_mm3_per_mm)
{
    if (std::isinf(extrusion_mm3_per_mm))
    {
        logError("Extrusion rate is infinite!");
        LAMIRA_ASSERT(false && "Infinite extrusion move!");
    }
    if (std::isnan(extrusion_mm3_per_mm))
    {
        logError("Extrusion rate is not a number!");
        LAMIRA_ASSERT(false && "NaN extrusion move!");
    }
}

void GCodeExport::writeExtrusion(const int x, const int y, const int z, const Velocity& speed,
                                 const double extrusion_mm3_per_mm, const PrintFeatureType& feature,
                                 const bool update_extrusion_offset)
{
    if (current_position == Point3(x, y, z))
    {
        return;
    }
    // Checked before anything is written, so an infinite or not-a-number rate cannot reach the E
    // value. A negative rate only gives a warning and the move is still written.
    checkExtrusionRate(extrusion_mm3_per_mm);
    if (extrusion_mm3_per_mm < 0.0)
    {
        logWarning("Warning! Negative extrusion move!\n");
    }

    // For a rate of 0.08 mm^3 per mm and 1.75 mm filament this is about 0.0333 mm of E per mm, so
    // a 10 mm line adds about 0.333.
    const double extrusion_per_mm = mm3ToE(extrusion_mm3_per_mm);
    if (z_hop_height > 0)
    {
        writeZhopEnd();
    }
    // Taken after the hop has ended, so that the length counts from the height the nozzle then
    // has.
    const Point3 diff = Point3(x, y, z) - current_position;
    writeUnretractionAndPrime();

    const double dx = diff.x / 1000.0;
    const double dy = diff.y / 1000.0;
    const double dz = diff.z / 1000.0;
    const double length_mm = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The offset grows with the flow in mm^3/s up to a cap. At 0.08 mm^3 per mm and 50 mm/s the
    // flow is 4; a factor of 0.1 gives 0.4, which a maximum of 0.3 limits to 0.3.
    const double extrusion_offset =
        length_mm == 0.0 ? 0.0 : std::min(max_extrusion_offset, extrusion_mm3_per_mm * speed * extrusion_offset_factor);
    // When updating is off, the previous offset stays in force and writeFXYZE keeps adding it.
    if (update_extrusion_offset && extrusion_offset != current_e_offset)
    {
        current_e_offset = extrusion_offset;
        *output_stream << ";FLOW_RATE_COMPENSATED_OFFSET = " << current_e_offset << new_line;
    }

    // Reads current_e_value only now, after the unretraction, so that any change made there is
    // included.
    writeFXYZE("G1", speed, x, y, z, current_e_value + extrusion_per_mm * length_mm, feature);
}

void GCodeExport::writeFXYZE(const char (&command)[3], const Velocity& speed, const int x, const int y, const int z,
                             const double e, const PrintFeatureType& feature)
{
    // The whole line is put together here and written at once: the command, at most two decimals
    // (F and E), three coordinates and the line end.
    char line[4 * max_decimal_length];
    char* end = appendText(line, command);
    if (current_speed != speed)
    {
        end = appendText(end, " F");
        // F is in mm per minute: 50 mm/s is written as F3000.
        end = formatTrimmedDecimal(end, speed * 60, 1);
        current_speed = speed;
    }

    const Point gcode_pos = getGcodePos(x, y, current_extruder);
    // The box collects the coordinates as written, with the nozzle offset applied, unlike
    // current_position.
    total_bounding_box.include(Point3(gcode_pos.X, gcode_pos.Y, z));
    end = appendText(end, " X");
    end = formatMillimetres(end, static_cast<int32_t>(gcode_pos.X));
    end = appendText(end, " Y");
    end = formatMillimetres(end, static_cast<int32_t>(gcode_pos.Y));
    if (z != current_position.z)
    {
        end = appendText(end, " Z");
        end = formatMillimetres(end, z);
    }

    // The offset is added to the written value only; current_e_value stays without it, so offsets
    // do not pile up from line to line.
    const double target = e + current_e_offset;
    if (relative_extrusion)
    {
        // The E axis already holds the offset of the previous line: write only what changed.
        const double increment = target - (current_e_value + written_e_offset);
        if (increment != 0)
        {
            *end++ = ' ';
            *end++ = extruder_states[current_extruder].axis_letter;
            // With current_e_value 5 and a written offset of 0.1, a move to e 5.5 under an offset
            // of 0.3 writes 5.8 - 5.1 = 0.7.
            end = formatTrimmedDecimal(end, increment, 5);
            written_e_offset = current_e_offset;
        }
    }
    else if (target != current_e_value)
    {
        *end++ = ' ';
        *end++ = extruder_states[current_extruder].axis_letter;
        end = formatTrimmedDecimal(end, target, 5);
    }
    end = std::copy(new_line.begin(), new_line.end(), end);
    output_stream->write(line, end - line);

    // Updated only after the line is built, because the Z and E comparisons above need the old
    // values.
    current_position = Point3(x, y, z);
    current_e_value = e;
    planCurrentPosition(e, speed, feature);
}

void GCodeExport::writeLine(const char* line)
{
    *output_stream << line << new_line;
}

void GCodeExport::writeCode(const char* str)
{
    *output_stream << str << new_line;
}

std::vector<Duration> GCodeExport::getTotalPrintTimePerFeature()
{
    return total_print_times;
}

double GCodeExport::getSumTotalPrintTimes()
{
    double sum = 0.0;
    for (const Duration& time : total_print_times)
    {
        sum += time;
    }
    return sum;
}

// Clears the times, the material totals and the temperature state of every extruder, and restarts
// E at 0. Position, speed and the E offsets stay as they are, and no G-code line is written here.
void GCodeExport::resetTotalPrintTimeAndFilament()
{
    LAMIRA_ASSERT(!deferred && "the totals are reset only while written directly");
    for (Duration& time : total_print_times)
    {
        time = 0.0;
    }
    for (ExtruderWriteState& state : extruder_states)
    {
        state.total_material = 0;
        state.current_temperature = 0;
        state.waited_for_temperature = false;
    }
    current_e_value = 0.0;
    estimator.reset();
}

} // namespace lamira
