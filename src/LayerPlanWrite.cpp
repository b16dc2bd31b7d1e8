// Writing a finished layer plan through the G-code exporter.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "Application.h"
#include "LayerPlan.h"
#include "Slice.h"
#include "communication/Communication.h"
#include "currentScene.h"
#include "gcodeExport.h"
#include "raft.h"
#include "sliceDataStorage.h"
#include "utils/assertion.h"
#include "utils/segmentLengthMm.h"

namespace lamira
{

namespace
{

/// How far the head is lifted for the minimal-layer-time wait (um).
constexpr coord_t lift_head_height = 3000;
/// How far the head moves towards the middle of the machine for that wait (um).
constexpr coord_t lift_head_move_distance = 20000;
/// Paths whose coasting walk covers less than this (um) are written without coasting.
constexpr coord_t min_coasting_walk = 100;

void sendLineTo(const PrintFeatureType& type, const Point& to, coord_t width, coord_t thickness, const Velocity& speed)
{
    // Without a receiver for the layer view, nothing is sent.
    Communication* communication = Application::getInstance().communication;
    if (communication)
    {
        communication->sendLineTo(type, to, width, thickness, speed);
    }
}

/// The settings of the current extruder train that writing an extruder plan reads.
struct TrainWriteSettings
{
    // Written to the output only when above zero.
    Velocity max_feedrate_z_override;
    bool retract_at_layer_change;
    Velocity speed_travel;
    bool coasting_enable;
    bool cool_lift_head;
    bool end_pos_abs;

    explicit TrainWriteSettings(const Settings& settings)
        : max_feedrate_z_override(settings.getFiniteNumber("max_feedrate_z_override")),
          retract_at_layer_change(settings.get<bool>("retract_at_layer_change")),
          speed_travel(settings.get<Velocity>("speed_travel")), coasting_enable(settings.get<bool>("coasting_enable")),
          cool_lift_head(settings.get<bool>("cool_lift_head")),
          end_pos_abs(settings.get<bool>("machine_extruder_end_pos_abs"))
    {
    }
};

/// One writing of a layer plan: the plan, the exporter and what was last written on the layer.
class LayerPlanWriter
{
  public:
    // Keeps references to both, so the plan and the exporter must outlive the writer.
    LayerPlanWriter(LayerPlan& plan, GCodeExport& gcode) : plan(plan), gcode(gcode) {}

    void write();

  private:
    LayerPlan& plan;
    GCodeExport& gcode;
    // The extruder the exporter is on; read when writing starts and changed by switchExtruder.
    size_t extruder_nr = 0;
    const GCodePathConfig* last_config = nullptr; //!< of the last feature comment
    // Starting from this value, a first path with the same mesh id gets no mesh comment.
    std::string last_mesh = "NONMESH";
    bool extruder_switched = false; //!< no extrusion yet since the last extruder switch
    bool acceleration_enabled = false;
    bool jerk_enabled = false;

    void writeBacklashCompensation();
    void writeSecondLayerSettings();
    void writeExtruderPlan(size_t extruder_plan_idx);
    void switchExtruder(size_t extruder_plan_idx);
    void writeInsertsUpTo(ExtruderPlan& extruder_plan, size_t path_idx);
    /// Writes path path_idx (and the paths a spiral run takes along); returns the last path written.
    size_t writePath(size_t extruder_plan_idx, size_t path_idx, const TrainWriteSettings& train);
    bool isTravelToCurrentPosition(const GCodePath& path) const;
    void writeFeatureComment(const GCodePathConfig& config);
    void writeExtrusionPath(const GCodePath& path, const Velocity& speed, bool update_extrusion_offset);
    /// Writes the spiralized paths from path_idx on with rising Z; returns the last one written.
    size_t writeSpiralRun(ExtruderPlan& extruder_plan, size_t path_idx, const Velocity& speed,
                          bool update_extrusion_offset);
    void writeMinimalLayerTimeWait(size_t extruder_plan_idx, const TrainWriteSettings& train);
};

// Writes the layer's header commands, then its extruder plans in order. The layer number and
// height must be set before the plans, as the moves depend on them.
void LayerPlanWriter::write()
{
    Communication* communication = Application::getInstance().communication;
    if (communication)
    {
        communication->setLayerForSend(plan.layer_nr);
        communication->sendCurrentPosition(gcode.getPositionXY());
    }
    gcode.setLayerNr(static_cast<unsigned int>(static_cast<int32_t>(plan.layer_nr)));
    gcode.writeLayerComment(plan.layer_nr);
    writeBacklashCompensation();

    const Settings& group = currentScene().current_mesh_group->settings;
    gcode.setFlowRateExtrusionSettings(group.get<double>("flow_rate_max_extrusion_offset"),
                                       group.get<Ratio>("flow_rate_extrusion_offset_factor"));
    // The second printed layer is 1 without a raft; with 5 extra raft layers it is 1 - 5 = -4.
    if (plan.layer_nr == 1 - static_cast<int32_t>(Raft::getTotalExtraLayers()))
    {
        writeSecondLayerSettings();
    }

    gcode.setZ(plan.z);
    // The exporter may still be on the extruder that ended the previous layer, and the first plan
    // is compared with that one to detect a switch.
    extruder_nr = static_cast<size_t>(gcode.getExtruderNr());
    acceleration_enabled = group.get<bool>("acceleration_enabled");
    jerk_enabled = group.get<bool>("jerk_enabled");
    for (size_t extruder_plan_idx = 0; extruder_plan_idx < plan.extruder_plans.size(); extruder_plan_idx++)
    {
        writeExtruderPlan(extruder_plan_idx);
    }
    gcode.updateTotalPrintTime();
}

// Writes a compensation factor that fades linearly with height, from full on layer 0 down to none
// at the fading distance.
void LayerPlanWriter::writeBacklashCompensation()
{
    const Settings& group = currentScene().current_mesh_group->settings;
    // Read as a whole number first: below 1 mm the compensation is off.
    if (group.get<unsigned int>("backlash_fading_distance") == 0)
    {
        return;
    }
    const coord_t fading_distance = group.get<coord_t>("backlash_fading_distance");
    // Keeps the division below from meeting zero.
    if (fading_distance <= 0)
    {
        return;
    }
    std::ostringstream factor;
    if (plan.layer_nr == 0)
    {
        factor << "1.0";
    }
    else if (fading_distance < plan.z)
    {
        factor << "0.0";
    }
    else
    {
        // With a fading distance of 3000 and a height of 600, this gives 1 - 600 / 3000 = 0.8.
        factor << 1.0 - static_cast<double>(plan.z) / static_cast<double>(fading_distance);
    }
    gcode.writeLine(("M425 F" + factor.str()).c_str());
}

void LayerPlanWriter::writeSecondLayerSettings()
{
    const Scene& scene = currentScene();
    const Settings& group = scene.current_mesh_group->settings;
    const Temperature bed_temperature = group.get<Temperature>("material_bed_temperature");
    // Nothing is written for a bed temperature of zero, so such a setting does not switch the bed
    // off here.
    if (group.get<bool>("machine_heated_bed") && bed_temperature != 0)
    {
        gcode.writeBedTemperatureCommand(bed_temperature, false);
    }
    // Each extruder in the scene gets its flow percentage, whether or not this layer uses it.
    for (const ExtruderTrain& train : scene.extruders)
    {
        const std::string line =
            "M221 S" + train.settings.get<std::string>("material_flow") + " T" + std::to_string(train.extruder_nr);
        gcode.writeLine(line.c_str());
    }
}

// Writes one plan from the extruder switch down to the temperature commands due after its last
// path. The inserts are used up on the way, so a plan cannot be written twice with the same
// result.
void LayerPlanWriter::writeExtruderPlan(size_t extruder_plan_idx)
{
    ExtruderPlan& extruder_plan = plan.extruder_plans[extruder_plan_idx];
    if (extruder_plan.extruder_nr != extruder_nr)
    {
        switchExtruder(extruder_plan_idx);
    }
    else
    {
        // A plan without any extrusion can leave the flag set from an earlier switch; no switch
        // happens here, so it is cleared.
        extruder_switched = false;
    }
    // Read after the switch, so that the values belong to the extruder that prints this plan.
    const TrainWriteSettings train(extruderSettings(extruder_nr));
    const RetractionConfig& retraction = plan.storage.retraction_configs[extruder_plan.extruder_nr];
    // Retracts between layers only when the extruder stays the same, as a switch brings its own
    // retraction. Layer 0 has no layer before it, and spiralized printing must not be interrupted.
    if (!extruder_switched && extruder_plan_idx == 0 && plan.layer_nr != 0 && train.retract_at_layer_change &&
        !currentScene().current_mesh_group->settings.get<bool>("magic_spiralize"))
    {
        gcode.writeRetraction(retraction);
    }
    gcode.writeFanCommand(extruder_plan.fan_speed);
    // writeInsertsUpTo looks only at the front of the list, so the order must hold before the
    // first path. The list sort is stable, and inserts for the same path keep their order.
    extruder_plan.inserts.sort([](const NozzleTempInsert& a, const NozzleTempInsert& b)
                               { return a.path_idx < b.path_idx; });
    if (train.max_feedrate_z_override > 0)
    {
        gcode.writeMaxZFeedrate(train.max_feedrate_z_override);
    }

    for (size_t path_idx = 0; path_idx < extruder_plan.paths.size(); path_idx++)
    {
        // A spiral run writes several paths at once and returns the last one, from which the loop
        // goes on.
        path_idx = writePath(extruder_plan_idx, path_idx, train);
    }

    if (train.cool_lift_head && extruder_plan.extra_time > 0)
    {
        writeMinimalLayerTimeWait(extruder_plan_idx, train);
    }
    for (const NozzleTempInsert& insert : extruder_plan.inserts)
    {
        LAMIRA_ASSERT(insert.path_idx == extruder_plan.paths.size() &&
                      "the inserts left over are due after the last path");
        insert.write(gcode);
    }
    extruder_plan.inserts.clear();
}

// Changes the exporter to the plan's extruder, sets the temperatures of both extruders and updates
// the writer's own state. The plan's first point is handed to the exporter as the place where the
// new extruder starts, hence the assertion.
void LayerPlanWriter::switchExtruder(size_t extruder_plan_idx)
{
    const ExtruderPlan& extruder_plan = plan.extruder_plans[extruder_plan_idx];
    LAMIRA_ASSERT(!extruder_plan.paths.empty() && !extruder_plan.paths[0].points.empty() &&
                  "an extruder plan that is switched to starts with a path with a point");
    const size_t previous_extruder = extruder_nr;
    const SliceDataStorage& storage = plan.storage;
    // The retraction is that of the extruder being left, while the hop height is that of the one
    // being picked up.
    gcode.switchExtruder(extruder_plan.extruder_nr, storage.switch_retraction_configs[previous_extruder],
                         extruder_plan.paths[0].points[0], storage.retraction_configs[extruder_plan.extruder_nr].z_hop);
    const Velocity max_feedrate_z =
        extruderSettings(extruder_plan.extruder_nr).getFiniteNumber("max_feedrate_z_override");
    if (max_feedrate_z > 0)
    {
        gcode.writeMaxZFeedrate(max_feedrate_z);
    }
    gcode.writeTemperatureCommand(extruder_plan.extruder_nr, extruder_plan.required_start_temperature, true);
    if (extruder_plan.prev_extruder_standby_temp)
    {
        // The previous extruder is switched off when it has printed its last layer.
        const int32_t layer_nr = plan.layer_nr;
        // On layer 10, a switch at the start means the previous extruder last printed on layer 9;
        // a later switch means it printed on layer 10 itself.
        const int32_t previous_layer_of_switch = extruder_plan_idx == 0 ? layer_nr - 1 : layer_nr;
        LAMIRA_ASSERT(previous_extruder < storage.max_print_height_per_extruder.size());
        const bool previous_is_done =
            storage.max_print_height_per_extruder[previous_extruder] == previous_layer_of_switch;
        // An extruder that has reached its last layer is set to 0 instead of its standby
        // temperature.
        gcode.writeTemperatureCommand(previous_extruder,
                                      previous_is_done ? 0 : *extruder_plan.prev_extruder_standby_temp, false);
    }
    extruder_nr = extruder_plan.extruder_nr;
    // Until the next extrusion, writePath leaves the Z hop as the switch left it, and
    // writeExtrusionPath ends the hop just before extruding.
    extruder_switched = true;
}

void LayerPlanWriter::writeInsertsUpTo(ExtruderPlan& extruder_plan, size_t path_idx)
{
    // Using "at most" also picks up inserts for paths that a spiral run has passed over.
    while (!extruder_plan.inserts.empty() && extruder_plan.inserts.front().path_idx <= path_idx)
    {
        extruder_plan.inserts.front().write(gcode);
        extruder_plan.inserts.pop_front();
    }
}

// The height is compared too, so a travel to the same XY at another height is still written.
bool LayerPlanWriter::isTravelToCurrentPosition(const GCodePath& path) const
{
    return path.isTravelPath() && !path.retract && path.points.size() == 1 && path.points[0] == gcode.getPositionXY() &&
           plan.z == gcode.getPositionZ();
}

void LayerPlanWriter::writeFeatureComment(const GCodePathConfig& config)
{
    gcode.writeTypeComment(config.type);
    if (config.isBridgePath())
    {
        gcode.writeComment("BRIDGE");
    }
    // Configs are told apart by address: one with equal contents at another address gets a new
    // comment. The config must stay in place while the layer is written.
    last_config = &config;
}

// Temperature inserts and priming come first, so they are written even if the path itself is then
// skipped as a travel to the current position. Acceleration and jerk precede the retraction, and
// the moves come last.
size_t LayerPlanWriter::writePath(size_t extruder_plan_idx, size_t path_idx, const TrainWriteSettings& train)
{
    ExtruderPlan& extruder_plan = plan.extruder_plans[extruder_plan_idx];
    writeInsertsUpTo(extruder_plan, path_idx);
    const GCodePath& path = extruder_plan.paths[path_idx];
    const GCodePathConfig& config = *path.config;
    const RetractionConfig& retraction = plan.storage.retraction_configs[extruder_plan.extruder_nr];
    if (path.perform_prime)
    {
        gcode.writePrimeTrain(train.speed_travel);
        // Priming leaves the filament pushed forward, so it is pulled back before the head moves
        // on.
        gcode.writeRetraction(retraction);
    }
    if (isTravelToCurrentPosition(path))
    {
        return path_idx;
    }
    if (acceleration_enabled)
    {
        if (path.isTravelPath())
        {
            gcode.writeTravelAcceleration(config.getAcceleration());
        }
        else
        {
            gcode.writePrintAcceleration(config.getAcceleration());
        }
    }
    if (jerk_enabled)
    {
        gcode.writeJerk(config.getJerk());
    }
    if (path.retract)
    {
        gcode.writeRetraction(retraction);
        // Filament is pulled back before the nozzle lifts. Right after an extruder switch the hop
        // is left alone, as its end belongs to the first extrusion.
        if (!extruder_switched)
        {
            if (path.perform_z_hop)
            {
                gcode.writeZhopStart(retraction.z_hop);
            }
            else
            {
                gcode.writeZhopEnd();
            }
        }
    }
    bool update_extrusion_offset = false;
    // Travels do not touch last_config, so two stretches of the same feature with a travel between
    // them share one comment.
    if (!path.isTravelPath() && last_config != &config)
    {
        writeFeatureComment(config);
        update_extrusion_offset = true;
    }
    double speed = config.getSpeed() * path.speed_factor;
    // Slowing the layer down affects only extrusion: a config speed of 60 with path factor 0.5 and
    // plan factor 0.8 gives 24, while a travel stays at 30.
    if (!path.isTravelPath())
    {
        speed *= extruder_plan.extrude_speed_factor;
    }
    if (path.meshId() != last_mesh)
    {
        last_mesh = path.meshId();
        gcode.writeComment("MESH:" + path.meshId());
    }

    if (path.isTravelPath())
    {
        for (const Point& point : path.points)
        {
            gcode.writeTravel(point, speed);
        }
        return path_idx;
    }
    // Spiralized paths branch off before the fan and coasting steps, so neither applies to them.
    if (path.spiralize)
    {
        return writeSpiralRun(extruder_plan, path_idx, speed, update_extrusion_offset);
    }
    double fan_speed = path.getFanSpeed();
    // A value outside 0 to 100 means the path has no fan speed of its own, and the plan's is used.
    if (fan_speed < 0 || fan_speed > 100)
    {
        fan_speed = extruder_plan.fan_speed;
    }
    gcode.writeFanCommand(fan_speed);
    // A false result means that coasting has written nothing yet, so the path can be written in
    // full below without doubling any move.
    if (train.coasting_enable && plan.writePathWithCoasting(gcode, extruder_plan_idx, path_idx, plan.layer_thickness))
    {
        return path_idx;
    }
    writeExtrusionPath(path, speed, update_extrusion_offset);
    return path_idx;
}

void LayerPlanWriter::writeExtrusionPath(const GCodePath& path, const Velocity& speed, bool update_extrusion_offset)
{
    const GCodePathConfig& config = *path.config;
    for (const Point& point : path.points)
    {
        sendLineTo(config.type, point, path.getLineWidthForLayerView(), config.getLayerThickness(), speed);
        // Only the first point after a switch lowers the head, as late as possible before material
        // flows.
        if (extruder_switched)
        {
            gcode.writeZhopEnd();
        }
        gcode.writeExtrusion(point, speed, path.getExtrusionMM3perMM(), config.type, update_extrusion_offset);
        extruder_switched = false;
    }
    extruder_switched = false;
}

// Raises the height evenly along the run, from the layer's own height towards one layer thickness
// above it. The lengths are measured first, because each point's height depends on its share of
// the total.
size_t LayerPlanWriter::writeSpiralRun(ExtruderPlan& extruder_plan, size_t path_idx, const Velocity& speed,
                                       bool update_extrusion_offset)
{
    const std::vector<GCodePath>& paths = extruder_plan.paths;
    const GCodePathConfig& run_config = *paths[path_idx].config;

    float total_length = 0.0f;
    // Both passes start at the current head position, so the way to the first point counts towards
    // the rise.
    Point previous = gcode.getPositionXY();
    for (size_t idx = path_idx; idx < paths.size() && !paths[idx].isTravelPath(); idx++)
    {
        for (const Point& point : paths[idx].points)
        {
            total_length += static_cast<float>(segmentLengthMm(previous, point));
            previous = point;
        }
    }

    float length = 0.0f;
    previous = gcode.getPositionXY();
    size_t idx = path_idx;
    for (; idx < paths.size() && paths[idx].spiralize; idx++)
    {
        const GCodePath& path = paths[idx];
        for (const Point& point : path.points)
        {
            length += static_cast<float>(segmentLengthMm(previous, point));
            previous = point;
            // A run of no length stays at the layer height.
            const float rise =
                total_length > 0.0f ? static_cast<float>(plan.layer_thickness) * length / total_length : 0.0f;
            // With a layer height of 1000 and a thickness of 200, a point halfway along is written
            // at 1100. The value is cut to whole um.
            gcode.setZ(static_cast<int>(static_cast<float>(plan.z) + rise));
            sendLineTo(run_config.type, point, path.getLineWidthForLayerView(), run_config.getLayerThickness(), speed);
            gcode.writeExtrusion(point, speed, path.getExtrusionMM3perMM(), run_config.type, update_extrusion_offset);
        }
        if (!path.points.empty())
        {
            // Closes the loop in the layer view only.
            sendLineTo(run_config.type, path.points[0], path.getLineWidthForLayerView(), run_config.getLayerThickness(),
                       speed);
        }
    }
    // The caller enters only on a spiralized path, so at least one was written and the subtraction
    // cannot wrap.
    return idx - 1;
}

// Retracts, lifts and moves aside if allowed, then waits out the extra time, so that the nozzle
// does not rest on the fresh print.
void LayerPlanWriter::writeMinimalLayerTimeWait(size_t extruder_plan_idx, const TrainWriteSettings& train)
{
    const ExtruderPlan& extruder_plan = plan.extruder_plans[extruder_plan_idx];
    gcode.writeComment("Small layer, adding delay");
    const size_t current_extruder = static_cast<size_t>(gcode.getExtruderNr());
    gcode.writeRetraction(plan.storage.retraction_configs[current_extruder]);
    const bool is_last_extruder_plan = extruder_plan_idx + 1 == plan.extruder_plans.size();
    // When another plan follows and the extruder ends at an absolute position, the head waits
    // where it is.
    if (is_last_extruder_plan || !train.end_pos_abs)
    {
        const Velocity travel_speed = plan.configs_storage.travel_config_per_extruder[current_extruder].getSpeed();
        gcode.setZ(gcode.getPositionZ() + lift_head_height);
        // Goes straight up at the same XY first, so the sideways move happens clear of the print.
        gcode.writeTravel(gcode.getPositionXY(), travel_speed);
        const Point position = gcode.getPositionXY();
        const Point machine_middle = plan.storage.machine_box.flatten().getMiddle();
        // From x = 50000 with the middle at x = 100000, the offset is -20000, and subtracting it
        // moves the head to 70000.
        gcode.writeTravel(position - withLength(position - machine_middle, lift_head_move_distance), travel_speed);
    }
    gcode.writeDelay(std::max(extruder_plan.extra_time, 0.0));
    // After the last plan the height stays lifted until the next layer's write() sets its own.
    if (!is_last_extruder_plan)
    {
        // The extruder plans that follow print at the layer's height, not at the lifted one.
        gcode.setZ(plan.z);
    }
}

} // namespace

// Each layer gets a new writer, so the remembered config, mesh and switch state do not carry over
// to the next one.
void LayerPlan::writeGCode(GCodeExport& gcode)
{
    LayerPlanWriter(*this, gcode).write();
}

// Replaces the end of an extrusion with a move that extrudes nothing, letting the pressure left in
// the nozzle fill the line. It applies only to a path of two or more points directly followed by a
// travel in the same plan. Each false return comes before the first write, which the caller relies
// on.
bool LayerPlan::writePathWithCoasting(GCodeExport& gcode, const size_t extruder_plan_idx, const size_t path_idx,
                                      const coord_t layer_thickness)
{
    ExtruderPlan& extruder_plan = extruder_plans[extruder_plan_idx];
    const Settings& train = extruderSettings(extruder_plan.extruder_nr);
    const double coasting_volume = train.get<double>("coasting_volume");
    const std::vector<GCodePath>& paths = extruder_plan.paths;
    if (coasting_volume <= 0 || path_idx + 1 >= paths.size())
    {
        return false;
    }
    const GCodePath& path = paths[path_idx];
    if (path.isTravelPath() || !paths[path_idx + 1].isTravelPath() || path.points.size() < 2)
    {
        return false;
    }
    const GCodePathConfig& config = *path.config;
    const Velocity extrude_speed = config.getSpeed() * extruder_plan.extrude_speed_factor;

    // Volume (mm^3) over width and thickness gives a length; in 64-bit integer arithmetic.
    const auto coastingDistance = [&](double volume)
    { return static_cast<coord_t>(std::llround(volume * 1000000.0)) / layer_thickness * 1000 / config.getLineWidth(); };
    // For 0.064 mm^3 at thickness 200 and line width 400 this is 64000 / 200 * 1000 / 400 = 800
    // um. Each division truncates, so the order of the steps affects the result, and neither
    // thickness nor width may be zero.
    const coord_t coasting_dist = coastingDistance(coasting_volume);
    // The minimum is added to the coasted volume: 0.8 and 0.064 mm^3 give 10800 um that a path
    // must have for full coasting.
    const coord_t coasting_min_dist = coastingDistance(train.get<double>("coasting_min_volume") + coasting_volume);

    // Accumulated lengths from the end, per point walked back: entry k belongs to point n - 1 - k.
    const std::vector<Point>& points = path.points;
    const size_t point_count = points.size();
    // The first entry is the last point itself, at distance 0.
    std::vector<coord_t> accumulated_dist_per_point{0};
    coord_t accumulated_dist = 0;
    bool shorter_than_min_dist = true;
    size_t split_idx = 0; // 0: not found yet
    for (size_t back_idx = 1; back_idx < point_count; back_idx++)
    {
        const size_t point_idx = point_count - 1 - back_idx;
        accumulated_dist += length(points[point_idx + 1] - points[point_idx]);
        accumulated_dist_per_point.push_back(accumulated_dist);
        // Keeps the first point walked back to that is at least the coasting distance from the
        // end; the walk goes on only to check the minimum length.
        if (split_idx == 0 && accumulated_dist >= coasting_dist)
        {
            split_idx = back_idx;
        }
        // The path is known to be long enough, so the points further back need no measuring.
        if (accumulated_dist >= coasting_min_dist)
        {
            shorter_than_min_dist = false;
            break;
        }
    }
    if (accumulated_dist < min_coasting_walk)
    {
        return false;
    }

    coord_t actual_coasting_dist = coasting_dist;
    if (shorter_than_min_dist)
    {
        // The whole path is shorter than the minimum: coast the same share of it.
        actual_coasting_dist = accumulated_dist * coasting_dist / coasting_min_dist;
        split_idx = 1;
        // The split was found for the full distance, so it is searched again for the shorter one.
        // The bound keeps it on the last entry at most.
        while (split_idx + 1 < accumulated_dist_per_point.size() &&
               accumulated_dist_per_point[split_idx] <= actual_coasting_dist)
        {
            split_idx++;
        }
    }
    LAMIRA_ASSERT(split_idx > 0 && split_idx < accumulated_dist_per_point.size() &&
                  "acc_dist_idx_gt_coast_dist < accumulated_dist_per_point.size()");

    // Turns the count from the end into a normal index: with 5 points and a split of 2, coasting
    // starts between points 2 and 3.
    const size_t point_idx_before_start = point_count - 1 - split_idx;
    const Point& before = points[point_idx_before_start];
    const Point& after = points[point_idx_before_start + 1];
    // The part of the coasting distance that falls in this segment, measured back from its later
    // end. With segments of 300 and a distance of 800, the split is 3 and 800 - 600 = 200 is left.
    const coord_t residual_dist = actual_coasting_dist - accumulated_dist_per_point[split_idx - 1];
    const coord_t segment_length = length(before - after);
    // Two equal points give a segment of no length, for which the division is avoided.
    const Point start = segment_length == 0 ? after : after + (before - after) * residual_dist / segment_length;

    const double mm3_per_mm = path.getExtrusionMM3perMM();
    const coord_t view_width = path.getLineWidthForLayerView();
    // Whole segments are extruded up to the point before the split, and one last partial line then
    // leads to the start of coasting.
    for (size_t point_idx = 0; point_idx <= point_idx_before_start; point_idx++)
    {
        sendLineTo(config.type, points[point_idx], view_width, config.getLayerThickness(), extrude_speed);
        gcode.writeExtrusion(points[point_idx], extrude_speed, mm3_per_mm, config.type, false);
    }
    sendLineTo(config.type, start, view_width, config.getLayerThickness(), extrude_speed);
    gcode.writeExtrusion(start, extrude_speed, mm3_per_mm, config.type, false);

    const Velocity coasting_speed =
        train.get<Ratio>("coasting_speed") * config.getSpeed() * extruder_plan.extrude_speed_factor;
    for (size_t point_idx = point_idx_before_start + 1; point_idx < point_count; point_idx++)
    {
        // The rest of the outline is still followed, but as travel moves at the coasting speed.
        gcode.writeTravel(points[point_idx], coasting_speed);
    }
    // The volume left out is reported to the exporter as prime still owed. It follows from the
    // distance actually coasted: 800 um at 0.08 mm^3 per mm is 0.064 mm^3.
    gcode.addPendingPrimeVolume(actual_coasting_dist / 1000.0 * mm3_per_mm);
    return true;
}

} // namespace lamira
