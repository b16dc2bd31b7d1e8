/*
 * Drives the G-code stage from a filled storage to finished output. For each mesh group,
 * writeGCode sets up the per-extruder records and print orders, then lets several threads make
 * layer plans while one consumer passes them in layer order to the plan buffer, which writes
 * through the shared exporter. The expected order of calls is setTargetFile when a file is wanted,
 * writeGCode per mesh group, finalize, then closeOutput. What the threads share is kept small:
 * producers read the storage and the last noted position, while the consumer frees mesh layers
 * they have passed.
 */
#include "FffGcodeWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>

#include "Application.h"
#include "GcodeLayerThreader.h"
#include "LayerPlan.h"
#include "Slice.h"
#include "communication/Communication.h"
#include "currentScene.h"
#include "parallelWork.h"
#include "progress/Progress.h"
#include "raft.h"
#include "sliceDataStorage.h"
#include "utils/assertion.h"
#include "utils/gettime.h"
#include "utils/logoutput.h"
#include "utils/memoryUse.h"

namespace lamira
{

/// The most layer plans in production or produced and not yet written to the buffer.
static constexpr int MAX_LAYERS_IN_FLIGHT = 30;
/// The same while the layers are written behind: the writing thread holds plans of its own, and the
/// producers need not run as far ahead of the faster writing; keeps the peak memory of direct writing.
static constexpr int MAX_LAYERS_IN_FLIGHT_WRITING_BEHIND = 16;

/// How many layers below its own a layer plan reads the meshes' layers: the bridge skin of the third
/// bridge layer looks at the layer three below, the walls over air at the one below.
static constexpr int MESH_LAYERS_READ_BELOW = 3;

/// Infill, cutting and anti-overhang meshes only change other meshes.
static bool isPrinted(const SliceMeshStorage& mesh)
{
    return !mesh.settings.get<bool>("infill_mesh") && !mesh.settings.get<bool>("cutting_mesh") &&
           !mesh.settings.get<bool>("anti_overhang_mesh");
}

// The tallest printed mesh decides, so a modifier mesh reaching above the model adds no layers;
// the result is 0 when no mesh is printed.
static size_t countLayersToPrint(const SliceDataStorage& storage)
{
    size_t total_layers = 0;
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        if (isPrinted(mesh))
        {
            total_layers = std::max(total_layers, mesh.layers.size());
        }
    }
    return total_layers;
}

FffGcodeWriter::FffGcodeWriter() : max_object_height(0), layer_plan_buffer(gcode), last_consumed_position(0, 0)
{
    // Filled here and not again in writeGCode, so an extruder primed in an earlier mesh group
    // still counts as primed in the later ones.
    std::fill(std::begin(extruder_prime_layer_nr), std::end(extruder_prime_layer_nr),
              std::numeric_limits<int32_t>::max());
}

bool FffGcodeWriter::setTargetFile(const char* filename, std::string& error)
{
    // No header is passed for the earlier file, because final_header is made only by finalize.
    if (output_file.isOpen() && !output_file.commit(nullptr, error))
    {
        return false;
    }
    if (!output_file.open(filename, error))
    {
        return false;
    }
    gcode.setOutputStream(&output_file.stream());
    return true;
}

bool FffGcodeWriter::closeOutput(std::string& error)
{
    if (output_file.isOpen())
    {
        // The header at the start was written before the totals were known. Its position and
        // length tell the output file which text final_header takes the place of, so finalize must
        // have run by now.
        output_file.markHeader(gcode.provisionalHeaderBegin(), gcode.provisionalHeaderLength());
        return output_file.commit(&final_header, error);
    }
    // Clearing errno keeps a leftover value from an unrelated call out of the message; if the
    // failure sets none, EIO is reported.
    errno = 0;
    std::cout.flush();
    // The C++ stream and the C stream keep separate error states. The ferror test also catches an
    // earlier failed write that a successful flush would not reveal.
    if (!std::cout.good() || std::fflush(stdout) != 0 || std::ferror(stdout))
    {
        error = std::string("could not write standard output: ") + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

void FffGcodeWriter::writeGCode(SliceDataStorage& storage, TimeKeeper& time_keeper)
{
    Scene& scene = currentScene();
    const Settings& group_settings = scene.current_mesh_group->settings;
    returnFreedMemory(); // what the support, the adhesion and the gaps needed on the way
    gcode.preSetup();
    // Totals and starting temperatures belong to the whole job; resetting them for a later mesh
    // group would lose what the earlier ones have added up.
    if (isFirstMeshGroup())
    {
        gcode.resetTotalPrintTimeAndFilament();
        gcode.setInitialTemps(getStartExtruder(storage));
    }
    Application::getInstance().communication->beginGCode();

    setConfigFanSpeedLayerTime();
    setConfigRetraction(storage);

    if (isFirstMeshGroup())
    {
        processStartingCode(storage, getStartExtruder(storage));
    }
    else
    {
        processNextMeshGroupCode(storage);
    }

    const size_t total_layers = countLayersToPrint(storage);
    for (SliceMeshStorage& mesh : storage.meshes)
    {
        setInfillAndSkinAngles(mesh);
    }
    gcode.writeLayerCountComment(total_layers);

    mesh_order_per_extruder.clear();
    for (size_t extruder_nr = 0; extruder_nr < scene.extruders.size(); extruder_nr++)
    {
        // The position in this list is the extruder number, so an entry is added for every
        // extruder, even if it prints no mesh.
        mesh_order_per_extruder.push_back(calculateMeshOrder(storage, extruder_nr));
    }
    // Both lists are looked up by layer number, so entries left from the previous mesh group would
    // shift every layer.
    extruder_order_per_layer_negative_layers.clear();
    extruder_order_per_layer.clear();
    calculateExtruderOrderPerLayer(storage);

    if (group_settings.get<bool>("magic_spiralize"))
    {
        findLayerSeamsForSpiralize(storage, total_layers);
    }

    // This call also plans the raft and hands it to the buffer. It therefore comes after the
    // extruder orders are known and before the writing thread and the layer producers start.
    const LayerIndex first_layer = firstLayerToProduce(storage);
    const int thread_count = ParallelWork::threadCount(ParallelWork::outlineWork(storage));
    // With threads to spare, the layers are written on a thread of their own behind the one that
    // prepares them, and the print-time estimate and the output of the text behind that one (only
    // for a front end that reads the G-code at the end).
    const bool write_behind = thread_count > 1 && Application::getInstance().communication->isSequential();
    if (write_behind)
    {
        // The estimate is started before the thread that feeds it, and ended after it further
        // down.
        gcode.startDeferredEstimate();
        layer_plan_buffer.startWritingBehind([this]() { noteConsumedPosition(); });
    }
    {
        // Runs on several threads at once, which works because processLayer is const and takes the
        // storage as const.
        const auto produce = [this, &storage, total_layers](int layer_nr)
        { return processLayer(storage, layer_nr, total_layers); };
        const auto consume = [this, &storage, total_layers](LayerPlan* layer_plan)
        {
            // The number is read first because consumeLayer hands the plan on, after which it is
            // not touched here.
            const LayerIndex layer_nr = layer_plan->getLayerNr();
            consumeLayer(layer_plan, total_layers);
            releaseMeshLayersBehind(storage, layer_nr);
        };
        GcodeLayerThreader<LayerPlan> threader(first_layer, static_cast<int>(total_layers), produce, consume,
                                               write_behind ? MAX_LAYERS_IN_FLIGHT_WRITING_BEHIND
                                                            : MAX_LAYERS_IN_FLIGHT);
        threader.run(thread_count);
    }
    if (write_behind)
    {
        // The order matters: the writing thread ends first, then flush writes the plans still held
        // in the buffer, and only then is the estimate finished, so that it covers their text too.
        layer_plan_buffer.finishWritingBehind();
    }
    layer_plan_buffer.flush();
    if (write_behind)
    {
        gcode.finishDeferredEstimate();
    }
    Progress::messageProgressStage(Progress::Stage::FINISH, &time_keeper);
    max_object_height = std::max(max_object_height, storage.model_max.z);
    // Read only now, when all layers are written, because the exporter's extruder changes with
    // them. The closing retraction uses that extruder's ordinary record, not the one for switches.
    const size_t current_extruder = static_cast<size_t>(gcode.getExtruderNr());
    LAMIRA_ASSERT(current_extruder < storage.retraction_configs.size());
    gcode.writeRetraction(storage.retraction_configs[current_extruder], true, false);
}

// Besides choosing the number, this plans the raft as a side effect, so it must be called once per
// mesh group. With five filler layers that use an extruder the result is -5; without such use the
// model's layer 0 comes first.
LayerIndex FffGcodeWriter::firstLayerToProduce(SliceDataStorage& storage)
{
    const Settings& group_settings = currentScene().current_mesh_group->settings;
    if (group_settings.get<EPlatformAdhesion>("adhesion_type") != EPlatformAdhesion::Raft)
    {
        return 0;
    }
    processRaft(storage);
    if (!fillerLayersUseAnExtruder(storage))
    {
        return 0;
    }
    return -static_cast<int32_t>(Raft::getFillerLayerCount());
}

void FffGcodeWriter::consumeLayer(LayerPlan* layer_plan, size_t total_layers)
{
    const int layer_nr = layer_plan->getLayerNr();
    // Layer 0 reports 1, and the filler layers below it are also held at 1, so progress never
    // starts at zero or below.
    Progress::messageProgress(Progress::Stage::EXPORT, std::max(layer_nr + 1, 1), static_cast<int>(total_layers));
    layer_plan_buffer.handle(*layer_plan, gcode);
    // While the layers are written behind, the exporter is in use on the writing thread, which
    // notes the position itself through the callback given to startWritingBehind.
    if (!layer_plan_buffer.isWritingBehind())
    {
        noteConsumedPosition();
    }
}

// Frees one layer number per call, so it depends on being called for consecutive layers. Consuming
// layer 10 releases layer 7; consuming layer 2 gives -1 and releases nothing. The top three layers
// are not released here.
void FffGcodeWriter::releaseMeshLayersBehind(SliceDataStorage& storage, LayerIndex consumed_layer_nr)
{
    // Every plan up to the consumed one is made, and the consumer has extended the travels of the
    // one before it, whose comb reads its own layer. The plans still to come read no lower than
    // MESH_LAYERS_READ_BELOW under their own layers.
    const LayerIndex released_layer_nr = consumed_layer_nr - MESH_LAYERS_READ_BELOW;
    if (released_layer_nr < 0)
    {
        return;
    }
    for (SliceMeshStorage& mesh : storage.meshes)
    {
        // Meshes differ in height, so a short one may have no layer of this number.
        if (static_cast<size_t>(released_layer_nr) < mesh.layers.size())
        {
            mesh.layers[released_layer_nr].releaseAreas();
        }
    }
}

void FffGcodeWriter::noteConsumedPosition()
{
    // The exporter is read outside the lock because only the calling thread writes with it at this
    // time; the mutex guards just the copied point.
    const Point position = gcode.getPositionXY();
    std::lock_guard<std::mutex> guard(last_consumed_position_mutex);
    last_consumed_position = position;
}

// A producer gets whichever position was noted last, which can be several layers behind the one it
// plans, and (0, 0) before anything has been noted.
Point FffGcodeWriter::getLastConsumedPositionXY() const
{
    std::lock_guard<std::mutex> guard(last_consumed_position_mutex);
    return last_consumed_position;
}

void FffGcodeWriter::finalize()
{
    Scene& scene = currentScene();
    // These are the settings of the mesh group current at the end, so the last group decides the
    // values used here.
    const Settings& settings = scene.current_mesh_group->settings;
    if (settings.get<bool>("machine_heated_bed"))
    {
        gcode.writeBedTemperatureCommand(0, false);
    }

    const Duration print_time = gcode.getSumTotalPrintTimes();
    std::vector<double> filament_used;
    std::vector<std::string> material_ids;
    std::vector<bool> extruder_is_used;
    // The three lists are filled in the same pass, so one index means the same extruder in each of
    // them.
    for (const ExtruderTrain& train : scene.extruders)
    {
        filament_used.push_back(gcode.getTotalFilamentUsed(train.extruder_nr));
        material_ids.push_back(train.settings.get<std::string>("material_guid"));
        extruder_is_used.push_back(gcode.getExtruderIsUsed(train.extruder_nr));
    }
    const std::string prefix = gcode.getFileHeader(extruder_is_used, &print_time, filament_used, material_ids);
    final_header = prefix;
    Communication* communication = Application::getInstance().communication;
    if (communication->isSequential())
    {
        log("Gcode header after slicing:\n");
        log("%s", prefix.c_str());
        log("End of gcode header.\n");
    }
    else
    {
        communication->sendGCodePrefix(prefix);
    }

    // Layers may leave other limits active, so the machine's own values are set again before the
    // end code runs.
    if (settings.get<bool>("acceleration_enabled"))
    {
        gcode.writePrintAcceleration(settings.get<Velocity>("machine_acceleration"));
        gcode.writeTravelAcceleration(settings.get<Velocity>("machine_acceleration"));
    }
    if (settings.get<bool>("jerk_enabled"))
    {
        gcode.writeJerk(settings.get<Velocity>("machine_max_jerk_xy"));
    }
    if (gcode.getCurrentMaxZFeedrate() > 0)
    {
        gcode.writeMaxZFeedrate(settings.get<Velocity>("machine_max_feedrate_z"));
    }

    const std::string end_gcode = settings.get<std::string>("machine_end_gcode");
    // The end code is run in absolute extrusion mode; the switch is needed only when the print was
    // relative and there is end code to run.
    if (!end_gcode.empty() && settings.get<bool>("relative_extrusion"))
    {
        gcode.writeExtrusionMode(false);
    }
    gcode.finalize(end_gcode.c_str());
    gcode.writeExtrusionMode(gcode.getFlavor() == EGCodeFlavor::RepRap);
    // The nozzles are turned off after the end code, so extruder moves in it come before the
    // cooling. Every extruder is included, used or not.
    for (const ExtruderTrain& train : scene.extruders)
    {
        gcode.writeTemperatureCommand(train.extruder_nr, 0, false);
    }
    gcode.writeComment("End of Gcode");
}

// Overwrites records that must already exist, one per extruder; the assertion stops a storage
// sized for fewer.
void FffGcodeWriter::setConfigRetraction(SliceDataStorage& storage)
{
    for (const ExtruderTrain& train : currentScene().extruders)
    {
        const Settings& settings = train.settings;
        const size_t extruder_nr = train.extruder_nr;
        LAMIRA_ASSERT(extruder_nr < storage.retraction_configs.size() &&
                      extruder_nr < storage.switch_retraction_configs.size());

        RetractionConfig& retraction = storage.retraction_configs[extruder_nr];
        // Disabled retraction is expressed as a distance of 0, while the other fields are still
        // filled in.
        retraction.distance = settings.get<bool>("retraction_enable") ? settings.get<double>("retraction_amount") : 0;
        retraction.prime_volume = settings.get<double>("retraction_extra_prime_amount");
        retraction.speed = settings.getMovingSpeed("retraction_retract_speed");
        retraction.prime_speed = settings.getMovingSpeed("retraction_prime_speed");
        retraction.z_hop = settings.get<coord_t>("retraction_hop");
        retraction.retraction_min_travel_distance = settings.get<coord_t>("retraction_min_travel");
        retraction.retraction_extrusion_window = settings.get<double>("retraction_extrusion_window");
        retraction.retraction_count_max = settings.get<unsigned int>("retraction_count_max");

        RetractionConfig& switch_retraction = storage.switch_retraction_configs[extruder_nr];
        // A switch retraction keeps its own distance even when ordinary retraction is disabled.
        switch_retraction.distance = settings.get<double>("switch_extruder_retraction_amount");
        switch_retraction.prime_volume = 0.0;
        switch_retraction.speed = settings.getMovingSpeed("switch_extruder_retraction_speed");
        switch_retraction.prime_speed = settings.getMovingSpeed("switch_extruder_prime_speed");
        // Copied from the record filled just above, so that one has to be completed first.
        switch_retraction.z_hop = retraction.z_hop;
        // No minimal travel and a very high count limit keep the ordinary restrictions from
        // binding on an extruder switch.
        switch_retraction.retraction_min_travel_distance = 0;
        switch_retraction.retraction_extrusion_window = 99999.9;
        switch_retraction.retraction_count_max = 9999999;
    }
}

void FffGcodeWriter::setConfigFanSpeedLayerTime()
{
    fan_speed_layer_time_settings_per_extruder.clear();
    for (const ExtruderTrain& train : currentScene().extruders)
    {
        const Settings& settings = train.settings;
        FanSpeedLayerTimeSettings fan_speed_layer_time_settings;
        fan_speed_layer_time_settings.cool_min_layer_time = settings.get<Duration>("cool_min_layer_time");
        fan_speed_layer_time_settings.cool_min_layer_time_fan_speed_max =
            settings.get<Duration>("cool_min_layer_time_fan_speed_max");
        // Ratios become percent here: 0.35 is stored as 35.
        fan_speed_layer_time_settings.cool_fan_speed_0 = settings.get<Ratio>("cool_fan_speed_0") * 100.0;
        fan_speed_layer_time_settings.cool_fan_speed_min = settings.get<Ratio>("cool_fan_speed_min") * 100.0;
        fan_speed_layer_time_settings.cool_fan_speed_max = settings.get<Ratio>("cool_fan_speed_max") * 100.0;
        fan_speed_layer_time_settings.cool_min_speed = settings.getFiniteNumber("cool_min_speed");
        fan_speed_layer_time_settings.cool_fan_full_layer = settings.get<LayerIndex>("cool_fan_full_layer");
        // With all three speeds at 0, each branch of the fan rule and the first-layer ramp give 0,
        // while the minimal layer time stays in force.
        if (!settings.get<bool>("cool_fan_enabled"))
        {
            fan_speed_layer_time_settings.cool_fan_speed_0 = 0;
            fan_speed_layer_time_settings.cool_fan_speed_min = 0;
            fan_speed_layer_time_settings.cool_fan_speed_max = 0;
        }
        fan_speed_layer_time_settings_per_extruder.push_back(fan_speed_layer_time_settings);
    }
}

bool FffGcodeWriter::fillerLayersUseAnExtruder(const SliceDataStorage& storage) const
{
    // Layer -1 is asked on behalf of all filler layers; when it uses no extruder, none of them is
    // produced.
    const std::vector<bool> used = storage.getExtrudersUsed(-1);
    return std::find(used.begin(), used.end(), true) != used.end();
}

} // namespace lamira
