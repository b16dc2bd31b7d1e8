// Retraction, Z hop, priming and extruder switches of GCodeExport.
#include <cmath>

#include "Application.h"
#include "Slice.h"
#include "communication/Communication.h"
#include "currentScene.h"
#include "gcodeExport.h"
#include "machineBorder.h"
#include "settings/PathConfigs.h"
#include "utils/assertion.h"

namespace lamira
{

/// Extruded material (mm^3) after which an unretraction resets the E axis.
static constexpr double E_RESET_VOLUME = 10000.0;

/// Speed (mm/s) at which the estimator counts firmware retractions.
static constexpr double FIRMWARE_RETRACT_SPEED = 25.0;

bool GCodeExport::firmwareRetracts() const
{
    return extruderSettings(current_extruder).get<bool>("machine_firmware_retract");
}

// Gives the mm^3 extruded since the last E reset, as if nothing were retracted. Retractions lower
// current_e_value, so they are added back: at E 10 a retraction of 2 leaves 8, and 8 - 0 + 2 is 10
// again. Subtracting what was already retracted at the reset makes the count start at 0. Firmware
// retractions leave current_e_value alone and need no correction.
double GCodeExport::getCurrentExtrudedVolume() const
{
    const ExtruderWriteState& state = extruder_states[current_extruder];
    double extrusion_amount = current_e_value;
    if (!firmwareRetracts())
    {
        extrusion_amount = extrusion_amount - state.retracted_amount_at_e_reset + state.retracted_amount;
    }
    return is_volumetric ? extrusion_amount : extrusion_amount * state.filament_area;
}

// Starts E at 0 again without losing count: the volume so far moves into total_material and the
// retraction history is shifted. Relative mode needs no G92 line, but the bookkeeping runs in both
// modes.
void GCodeExport::resetExtrusionValue()
{
    ExtruderWriteState& state = extruder_states[current_extruder];
    if (!relative_extrusion)
    {
        *output_stream << "G92 " << state.axis_letter << "0" << new_line;
    }
    const double current_extruded_volume = getCurrentExtrudedVolume();
    state.total_material += current_extruded_volume;
    for (double& volume : state.retraction_volumes)
    {
        // Keeps distances intact: a retraction recorded at 95 with 100 extruded becomes -5, still
        // 5 mm^3 behind the new zero.
        volume -= current_extruded_volume;
    }
    current_e_value = 0.0;
    state.retracted_amount_at_e_reset = state.retracted_amount;
}

void GCodeExport::planCurrentPosition(double e, const Velocity& speed, PrintFeatureType feature)
{
    estimate({EstimatorCall::Kind::Plan, feature, speed,
              TimeEstimateCalculator::Position(current_position.x / 1000.0, current_position.y / 1000.0,
                                               current_position.z / 1000.0, eToMm(e))});
}

// Writes the line and nothing else: the caller picks a relative or absolute value to suit
// relative_extrusion and updates current_speed and current_e_value. Speed goes from mm/s to
// mm/min, so 25 becomes 1500.
void GCodeExport::writeEMove(const Velocity& speed, double value)
{
    *output_stream << "G1 F";
    writeTrimmedDecimal(*output_stream, speed * 60, 1);
    *output_stream << ' ' << extruder_states[current_extruder].axis_letter;
    writeTrimmedDecimal(*output_stream, value, 5);
    *output_stream << new_line;
}

// Brings the current extruder to the retraction config asks for, in either direction. Without
// force, the move is skipped when the history shows too many retractions on the same stretch of
// filament; a forced one bypasses that check but is still recorded.
void GCodeExport::writeRetraction(const RetractionConfig& config, bool force, bool extruder_switch)
{
    ExtruderWriteState& state = extruder_states[current_extruder];
    if (flavor == EGCodeFlavor::BFB)
    {
        // Only an extruder switch acts in this dialect, and the 1.0 marks the extruder as off
        // rather than giving a length.
        if (extruder_switch)
        {
            if (state.retracted_amount == 0)
            {
                *output_stream << "M103" << new_line;
            }
            state.retracted_amount = 1.0;
        }
        return;
    }

    const double target = config.distance * (is_volumetric ? state.filament_area : 1.0);
    // Negative means pull back further, positive means push forward: with 0 retracted and a target
    // of 6.5, diff is -6.5.
    const double diff = state.retracted_amount - target;
    if (std::abs(diff) < 1e-6)
    {
        return;
    }
    const double current_extruded_volume = getCurrentExtrudedVolume();
    std::deque<double>& volumes = state.retraction_volumes;
    // The front is the newest entry. The list can be longer than this config allows if an earlier
    // config had a higher maximum.
    while (!volumes.empty() && volumes.size() > config.retraction_count_max)
    {
        volumes.pop_back();
    }
    if (!force)
    {
        if (config.retraction_count_max == 0)
        {
            return;
        }
        // The back is the oldest of the last retraction_count_max retractions. If it was at 100
        // mm^3, with a window of 1 mm and an area of 2.405 mm^2, the next one has to wait until
        // 102.405.
        if (volumes.size() == config.retraction_count_max &&
            current_extruded_volume < volumes.back() + config.retraction_extrusion_window * state.filament_area)
        {
            return;
        }
    }
    volumes.push_front(current_extruded_volume);
    // With a maximum of 0, a forced retraction is pushed and popped at once, leaving the history
    // empty.
    if (volumes.size() == config.retraction_count_max + 1)
    {
        volumes.pop_back();
    }

    if (firmwareRetracts())
    {
        if (extruder_switch)
        {
            if (state.retracted_amount != 0)
            {
                return;
            }
            *output_stream << "G10 S1" << new_line;
        }
        else
        {
            *output_stream << "G10" << new_line;
        }
        // The estimator sees the E change, yet current_e_value stays put because the firmware
        // moves the filament without an E word.
        planCurrentPosition(current_e_value + diff, FIRMWARE_RETRACT_SPEED, PrintFeatureType::MoveRetraction);
    }
    else
    {
        // A forward move uses the prime speed of an earlier retraction, so last_prime_speed is
        // replaced only afterwards.
        const Velocity speed = diff < 0 ? config.speed : state.last_prime_speed;
        current_e_value += diff;
        writeEMove(speed, relative_extrusion ? diff : current_e_value);
        current_speed = speed;
        planCurrentPosition(current_e_value, current_speed, PrintFeatureType::MoveRetraction);
        state.last_prime_speed = config.prime_speed;
    }
    state.retracted_amount = target;
    state.pending_prime_volume += config.prime_volume;
}

// Undoes the retraction and extrudes the pending prime volume, in a single move unless the
// firmware does the unretracting. With nothing retracted and nothing pending it writes no line.
void GCodeExport::writeUnretractionAndPrime()
{
    ExtruderWriteState& state = extruder_states[current_extruder];
    if (flavor == EGCodeFlavor::BFB)
    {
        // No E words in this dialect: retracted_amount is the extruder's on/off state, which only
        // the move writer changes (it switches the extruder on before the next extrusion).
        state.pending_prime_volume = 0;
        return;
    }
    const double prime_e = mm3ToE(state.pending_prime_volume);
    current_e_value += prime_e;
    if (state.retracted_amount == 0)
    {
        if (state.pending_prime_volume != 0)
        {
            writeEMove(state.last_prime_speed, relative_extrusion ? prime_e : current_e_value);
            current_speed = state.last_prime_speed;
            planCurrentPosition(current_e_value, current_speed, PrintFeatureType::NoneType);
        }
        state.pending_prime_volume = 0;
        return;
    }

    if (firmwareRetracts())
    {
        *output_stream << "G11" << new_line;
        if (state.pending_prime_volume != 0)
        {
            writeEMove(state.last_prime_speed, relative_extrusion ? prime_e : current_e_value);
            current_speed = state.last_prime_speed;
        }
        planCurrentPosition(current_e_value, FIRMWARE_RETRACT_SPEED, PrintFeatureType::MoveRetraction);
    }
    else
    {
        current_e_value += state.retracted_amount;
        // With E at 95, 5 retracted and a prime of 0.2, this writes 5.2 in relative mode and 100.2
        // in absolute mode.
        writeEMove(state.last_prime_speed, relative_extrusion ? state.retracted_amount + prime_e : current_e_value);
        current_speed = state.last_prime_speed;
        planCurrentPosition(current_e_value, current_speed, PrintFeatureType::MoveRetraction);
    }
    if (getCurrentExtrudedVolume() > E_RESET_VOLUME && flavor != EGCodeFlavor::Makerbot && flavor != EGCodeFlavor::BFB)
    {
        resetExtrusionValue();
    }
    state.retracted_amount = 0;
    state.pending_prime_volume = 0;
}

void GCodeExport::addPendingPrimeVolume(double volume)
{
    extruder_states[current_extruder].pending_prime_volume += volume;
}

void GCodeExport::writeZhopLine(coord_t z)
{
    *output_stream << "G1 F";
    writeTrimmedDecimal(*output_stream, current_max_z_feedrate * 60, 1);
    *output_stream << " Z";
    writeMillimetres(*output_stream, static_cast<int32_t>(z));
    *output_stream << new_line;
    LAMIRA_ASSERT(current_max_z_feedrate > 0 && "Z feedrate should be positive");
}

// The hop is measured from current_layer_z, so a second start does not add to the first.
// current_position.z keeps its value; a nonzero z_hop_height tells writeZhopEnd that a hop is
// open.
void GCodeExport::writeZhopStart(const coord_t hop_height)
{
    if (hop_height < 1)
    {
        return;
    }
    z_hop_height = hop_height;
    current_speed = current_max_z_feedrate;
    total_bounding_box.includeZ(current_layer_z + hop_height);
    writeZhopLine(current_layer_z + hop_height);
}

void GCodeExport::writeZhopEnd()
{
    // A second end, or one without a start, writes nothing.
    if (z_hop_height == 0)
    {
        return;
    }
    z_hop_height = 0;
    current_position.z = current_layer_z;
    current_speed = current_max_z_feedrate;
    writeZhopLine(current_layer_z);
}

void GCodeExport::writeUserCode(const std::string& code)
{
    if (code.empty())
    {
        return;
    }
    // Custom code runs in absolute extrusion mode; relative mode is left for its duration and
    // restored after it.
    if (relative_extrusion)
    {
        writeExtrusionMode(false);
    }
    writeLine(code.c_str());
    if (relative_extrusion)
    {
        writeExtrusionMode(true);
    }
}

void GCodeExport::startExtruder(const size_t new_extruder)
{
    extruder_states[new_extruder].is_used = true;
    if (static_cast<int>(new_extruder) != current_extruder)
    {
        *output_stream << (flavor == EGCodeFlavor::Makerbot ? "M135 T" : "T") << new_extruder << new_line;
    }
    current_extruder = static_cast<int>(new_extruder);
    // Holds after switchExtruder because E is reset there once the old extruder has retracted. An
    // extruder left with 16 retracted also has 16 stored from its reset, so on its return 0 - 16 +
    // 16 is 0.
    LAMIRA_ASSERT(getCurrentExtrudedVolume() == 0.0 &&
                  "Just after an extruder switch we haven't extruded anything yet!");
    resetExtrusionValue();

    const ExtruderTrain& train = Application::getInstance().current_slice->scene.extruders[new_extruder];
    writeUserCode(train.settings.get<std::string>("machine_extruder_start_code"));
    Communication* communication = Application::getInstance().communication;
    if (communication)
    {
        communication->setExtruderForSend(train);
        communication->sendCurrentPosition(getPositionXY());
    }
    // No move is written: the tracked height is put 1 um off, so it no longer equals the former
    // one. The start code above may have moved the head.
    current_position.z += 1;
    setExtruderFanNumber(static_cast<int>(new_extruder));
}

// Does everything for the old extruder first, while current_extruder still names it: forced
// retraction, hop, E reset, end code and travel. startExtruder then changes over. If the extruder
// is already current nothing happens, so its start code is not written either.
void GCodeExport::switchExtruder(size_t new_extruder, const RetractionConfig& retraction_config_old_extruder,
                                 const Point& position, coord_t perform_z_hop)
{
    if (current_extruder == static_cast<int>(new_extruder))
    {
        return;
    }
    const Settings& old_settings = extruderSettings(current_extruder);
    writeRetraction(retraction_config_old_extruder, true, true);
    if (perform_z_hop > 0)
    {
        writeZhopStart(perform_z_hop);
    }
    // Has to follow the retraction, so that retracted_amount_at_e_reset includes it; the assertion
    // in startExtruder relies on that.
    resetExtrusionValue();

    writeUserCode(old_settings.get<std::string>("machine_extruder_end_code"));

    const Settings& global = Application::getInstance().current_slice->scene.settings;
    const Velocity travel_speed = old_settings.get<Velocity>("speed_travel");
    if (global.get<bool>("prime_tower_enable"))
    {
        const Point tower(global.get<coord_t>("prime_tower_position_x"), global.get<coord_t>("prime_tower_position_y"));
        // The tower position is kept within the machine border, and the position argument plays no
        // part in this case.
        writeTravel(keptInside(tower, machineBorder(global)), travel_speed);
    }
    else
    {
        const Settings& new_settings = extruderSettings(new_extruder);
        const Point offset_old(old_settings.get<coord_t>("machine_nozzle_offset_x"),
                               old_settings.get<coord_t>("machine_nozzle_offset_y"));
        const Point offset_new(new_settings.get<coord_t>("machine_nozzle_offset_x"),
                               new_settings.get<coord_t>("machine_nozzle_offset_y"));
        // Places the head so that the new nozzle ends up over position. With x offsets of 0 and
        // 18000 um and a position of 100000, the old nozzle travels to 82000.
        writeTravel(position + offset_old - offset_new, travel_speed);
    }
    startExtruder(new_extruder);
}

void GCodeExport::writePrimeTrain(const Velocity& travel_speed)
{
    ExtruderWriteState& state = extruder_states[current_extruder];
    // Each extruder is primed once; the flag is set below for every flavor, even where no G280 is
    // written.
    if (state.is_primed)
    {
        return;
    }
    const Settings& settings = extruderSettings(current_extruder);
    const bool prime_blob = settings.get<bool>("prime_blob_enable");
    if (prime_blob)
    {
        Point3 prime_pos(settings.get<coord_t>("extruder_prime_pos_x"), settings.get<coord_t>("extruder_prime_pos_y"),
                         settings.get<coord_t>("extruder_prime_pos_z"));
        if (!settings.get<bool>("extruder_prime_pos_abs"))
        {
            prime_pos += current_position;
            prime_pos.z -= z_hop_height;
        }
        writeTravel(prime_pos, travel_speed);
    }
    if (flavor == EGCodeFlavor::Kestrin)
    {
        *output_stream << "G280" << (prime_blob ? "" : " S1") << new_line;
        // Sends the tracked height again, so the nozzle returns to it whatever G280 S1 did.
        if (!prime_blob)
        {
            *output_stream << "G0 Z";
            writeMillimetres(*output_stream, static_cast<int32_t>(current_position.z));
            *output_stream << new_line;
        }
    }
    state.is_primed = true;
}

} // namespace lamira
