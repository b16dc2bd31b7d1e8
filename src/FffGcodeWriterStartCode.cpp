// The preamble of the G-code file, the move to the next one-at-a-time mesh group, the first-layer
// temperatures and the default infill and skin angles of the meshes.
#include <algorithm>
#include <iterator>
#include <limits>
#include <string>

#include "Application.h"
#include "FffGcodeWriter.h"
#include "Slice.h"
#include "communication/Communication.h"
#include "currentScene.h"
#include "sliceDataStorage.h"

namespace lamira
{

/// How far above everything printed so far the next mesh group starts (um).
static constexpr coord_t next_mesh_group_clearance = 5000;
/// BFB auto-retraction: the retraction amount in um times this, over 1000.
static constexpr coord_t bfb_retraction_scale = 2560;

/// The extruder's first-layer print temperature; its normal one when the first-layer value is 0.
static Temperature initialLayerTemperature(const Settings& extruder_settings)
{
    const Temperature initial = extruder_settings.get<Temperature>("material_print_temperature_layer_0");
    if (initial != 0)
    {
        return initial;
    }
    return extruder_settings.get<Temperature>("material_print_temperature");
}

// Writes in a fixed order: header, first temperatures, the machine's start code, flow rates, and
// last what the flavor needs to begin printing. start_extruder_nr must be a valid index of both
// the scene's extruders and the retraction configs.
void FffGcodeWriter::processStartingCode(const SliceDataStorage& storage, const size_t start_extruder_nr)
{
    const Settings& settings = meshGroupSettings();
    const EGCodeFlavor flavor = gcode.getFlavor();
    // A new job: no extruder is primed yet (the writer outlives jobs on the socket front end).
    std::fill(std::begin(extruder_prime_layer_nr), std::end(extruder_prime_layer_nr),
              std::numeric_limits<int32_t>::max());
    if (Application::getInstance().communication->isSequential())
    {
        // Provisional: the totals are known only after the last layer (finalize makes the final one).
        gcode.writeProvisionalHeader(storage.getExtrudersUsed());
    }
    gcode.writeComment("Generated with Lamira_Forgeline 3.6.18");

    // On Kestrin the temperature waits until the extruder has been started further down; other
    // flavors get theirs before the machine's start code.
    if (flavor == EGCodeFlavor::Kestrin)
    {
        gcode.writeCode("T0");
    }
    else
    {
        processInitialLayerTemperature(storage, start_extruder_nr);
    }
    // The start code and the flavor's own steps run with absolute extrusion; relative mode, if
    // wanted, is switched on only after them.
    gcode.writeExtrusionMode(false);
    gcode.writeCode(settings.get<std::string>("machine_start_gcode").c_str());

    // Written for all extruders of the scene, used or not; a flow of 95 on extruder 1 gives M221
    // S95 T1.
    for (const ExtruderTrain& train : currentScene().extruders)
    {
        const std::string flow_line = "M221 S" + train.settings.get<std::string>("material_flow_layer_0") + " T" +
                                      std::to_string(train.extruder_nr);
        gcode.writeLine(flow_line.c_str());
    }

    const Settings& start_extruder_settings = currentScene().extruders[start_extruder_nr].settings;
    const RetractionConfig& start_retraction = storage.retraction_configs[start_extruder_nr];
    if (flavor == EGCodeFlavor::BFB)
    {
        gcode.writeComment("enable auto-retraction");
        // Multiplying before the integer division keeps the precision: 6500 um gives 6500 * 2560 /
        // 1000 = 16640, written as M227 S16640 P16640.
        const coord_t amount = settings.get<coord_t>("retraction_amount") * bfb_retraction_scale / 1000;
        const std::string auto_retraction = "M227 S" + std::to_string(amount) + " P" + std::to_string(amount);
        gcode.writeLine(auto_retraction.c_str());
    }
    else if (flavor == EGCodeFlavor::Kestrin)
    {
        Application::getInstance().communication->sendCurrentPosition(gcode.getPositionXY());
        // The order matters: the extruder is started, then heated with waiting, and only then
        // primed, as priming pushes out material that must be melted.
        gcode.startExtruder(start_extruder_nr);
        processInitialLayerTemperature(storage, start_extruder_nr);
        gcode.writePrimeTrain(start_extruder_settings.get<Velocity>("speed_travel"));
        // The smallest number lies before any layer and so marks this extruder as primed; the
        // largest, set at the top, marks those that are not.
        extruder_prime_layer_nr[start_extruder_nr] = std::numeric_limits<int32_t>::min();
        gcode.writeRetraction(start_retraction, false, false);
    }

    if (settings.get<bool>("relative_extrusion"))
    {
        gcode.writeExtrusionMode(true);
    }
    // Kestrin has already retracted after priming, so a second retraction here would pull the
    // material back twice.
    if (flavor != EGCodeFlavor::Kestrin && settings.get<bool>("retraction_enable"))
    {
        gcode.resetExtrusionValue();
        gcode.writeRetraction(start_retraction, false, false);
    }
    gcode.setExtruderFanNumber(static_cast<int>(start_extruder_nr));
}

void FffGcodeWriter::processNextMeshGroupCode(const SliceDataStorage& storage)
{
    gcode.writeFanCommand(0);
    // With 20 mm printed so far the nozzle goes to 25 mm.
    gcode.setZ(static_cast<int>(max_object_height + next_mesh_group_clearance));
    Application::getInstance().communication->sendCurrentPosition(gcode.getPositionXY());

    const Velocity travel_speed =
        currentScene().extruders[gcode.getExtruderNr()].settings.get<Velocity>("speed_travel");
    // The first travel keeps X and Y and so only rises to the new height; the second crosses over.
    // Joined into one slanted move they could hit a printed object.
    gcode.writeTravel(gcode.getPositionXY(), travel_speed);
    gcode.writeTravel(Point(storage.model_min.x, storage.model_min.y), travel_speed);

    const Settings& settings = meshGroupSettings();
    const Temperature bed_temperature = settings.get<Temperature>("material_bed_temperature_layer_0");
    if (settings.get<bool>("machine_heated_bed") && bed_temperature != 0)
    {
        // Waits for the bed; a temperature of 0 leaves the bed as it is.
        gcode.writeBedTemperatureCommand(bed_temperature, true);
    }
    processInitialLayerTemperature(storage, static_cast<size_t>(gcode.getExtruderNr()));
}

// Also used for the next mesh group, where the extruder in use counts as the start extruder.
// Kestrin heats this one extruder and waits; TarvGCode gets nothing.
void FffGcodeWriter::processInitialLayerTemperature(const SliceDataStorage& storage, const size_t start_extruder_nr)
{
    const EGCodeFlavor flavor = gcode.getFlavor();
    const Settings& start_extruder_settings = currentScene().extruders[start_extruder_nr].settings;
    if (flavor == EGCodeFlavor::Kestrin)
    {
        gcode.writeTemperatureCommand(start_extruder_nr, initialLayerTemperature(start_extruder_settings), true);
        return;
    }
    if (flavor == EGCodeFlavor::TarvGCode)
    {
        return;
    }

    const Settings& settings = meshGroupSettings();
    // RepRap gets the tool line even with a single extruder, other flavors only when there are
    // several.
    if (currentScene().extruders.size() > 1 || flavor == EGCodeFlavor::RepRap)
    {
        gcode.writeLine(("T" + std::to_string(start_extruder_nr)).c_str());
    }
    const Temperature bed_temperature = settings.get<Temperature>("material_bed_temperature_layer_0");
    if (settings.get<bool>("material_bed_temp_prepend") && settings.get<bool>("machine_heated_bed") &&
        bed_temperature != 0)
    {
        gcode.writeBedTemperatureCommand(bed_temperature, settings.get<bool>("material_bed_temp_wait"));
    }
    if (!settings.get<bool>("material_print_temp_prepend"))
    {
        return;
    }
    const std::vector<bool> extruder_is_used = storage.getExtrudersUsed();
    const bool wait_for_temperatures = settings.get<bool>("material_print_temp_wait");
    // The first pass sets all temperatures without waiting, so that the extruders heat at the same
    // time; the second repeats the commands and waits. With start extruder 0 at 210 and extruder 1
    // on standby at 150, the order is 210, 150, wait for 210, wait for 150.
    for (const bool wait : {false, true})
    {
        if (wait && !wait_for_temperatures)
        {
            break;
        }
        for (size_t extruder_nr = 0; extruder_nr < extruder_is_used.size(); extruder_nr++)
        {
            if (!extruder_is_used[extruder_nr])
            {
                continue;
            }
            const Settings& extruder_settings = currentScene().extruders[extruder_nr].settings;
            const Temperature temperature = extruder_nr == start_extruder_nr
                                                ? initialLayerTemperature(extruder_settings)
                                                : extruder_settings.get<Temperature>("material_standby_temperature");
            gcode.writeTemperatureCommand(extruder_nr, temperature, wait);
        }
    }
}

/// The mesh's own list for key, else the default.
static void fillAngles(std::vector<AngleDegrees>& angles, const Settings& settings, const std::string& key,
                       const std::vector<AngleDegrees>& defaults)
{
    // Angles already on the mesh win over the setting, and the setting over the defaults.
    if (!angles.empty())
    {
        return;
    }
    angles = settings.get<std::vector<AngleDegrees>>(key);
    if (angles.empty())
    {
        angles = defaults;
    }
}

void FffGcodeWriter::setInfillAndSkinAngles(SliceMeshStorage& mesh)
{
    const Settings& settings = mesh.settings;
    std::vector<AngleDegrees> infill_defaults{45};
    switch (settings.get<EFillMethod>("infill_pattern"))
    {
    case EFillMethod::Cross:
    case EFillMethod::Cross3D:
        infill_defaults = {22};
        break;
    case EFillMethod::Lines:
    case EFillMethod::Zigzag:
        // Joins the 45 already in the list, giving two crossing directions; patterns not named
        // here keep 45 alone.
        infill_defaults.push_back(135);
        break;
    default:
        break;
    }
    fillAngles(mesh.infill_angles, settings, "infill_angles", infill_defaults);
    // Both lists have entries from here on, and the skin code takes them in turn: with these
    // defaults 45 on even layers and 135 on odd ones.
    fillAngles(mesh.roofing_angles, settings, "roofing_angles", {45, 135});
    fillAngles(mesh.skin_angles, settings, "skin_angles", {45, 135});
}

} // namespace lamira
