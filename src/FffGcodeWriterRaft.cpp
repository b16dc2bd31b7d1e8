// The raft's own layers: one base layer, one interface layer and the surface layers, planned one
// after the other on the writer's thread before the model's layers are produced.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "Application.h"
#include "FffGcodeWriter.h"
#include "LayerPlan.h"
#include "Slice.h"
#include "communication/Communication.h"
#include "currentScene.h"
#include "infill.h"
#include "raft.h"
#include "sliceDataStorage.h"

namespace lamira
{

namespace
{

/// The settings of one kind of raft layer (base, interface or surface).
struct RaftLayerSettings
{
    coord_t thickness;
    coord_t line_spacing; //!< distance between the lines of the layer's pattern
    coord_t line_width;
    Ratio fan_speed;
};

/// The settings of a raft layer from the keys raft_<layer>_thickness, _line_spacing, _line_width, _fan_speed.
RaftLayerSettings raftLayerSettings(const Settings& settings, const std::string& layer)
{
    const std::string prefix = "raft_" + layer;
    const coord_t line_width = settings.getPositiveLength(prefix + "_line_width");
    return {settings.getPositiveLength(prefix + "_thickness"),
            settings.getLineDistance(prefix + "_line_spacing", line_width), line_width,
            settings.get<Ratio>(prefix + "_fan_speed")};
}

/// The raft outline shrunk by half the layer's line width, simplified; polygons that simplification
/// reduces to fewer than three points are gone.
Polygons raftOutlinePath(const SliceDataStorage& storage, coord_t line_width, int smallest_segment_squared)
{
    Polygons outline = storage.raftOutline.offset(static_cast<int>(-(line_width / 2)), ClipperLib::jtMiter, 1.2);
    outline.simplify(smallest_segment_squared, 25);
    return outline;
}

/// The lines of a raft pattern over the outline path, planned as separate lines.
void planRaftLines(LayerPlan& plan, const GCodePathConfig& config, Infill& pattern)
{
    Polygons polygons;
    Polygons lines;
    pattern.generate(polygons, lines, nullptr, nullptr);
    plan.addLinesByOptimizer(lines, config, SpaceFillType::Lines, false, 0, 1.0, optional<Point>(), -1);
}

/// A raft pattern of line_spacing over outline: lines without joined ends for the base, zig-zags
/// with joined ends for interface and surface. Only the base passes a line width.
Infill raftPattern(EFillMethod pattern, bool join_polygons, const Polygons& outline, coord_t line_width,
                   coord_t line_spacing, double angle, coord_t z, coord_t maximum_resolution)
{
    const bool zig_zaggify = pattern == EFillMethod::Zigzag;
    return Infill(pattern, zig_zaggify, join_polygons, outline, 0, line_width, line_spacing, 0, 1, angle, z, 0, 0,
                  Point(0, 0), nullptr, false, true, false, 0, 0, maximum_resolution);
}

} // namespace

LayerPlan& FffGcodeWriter::startRaftLayer(const SliceDataStorage& storage, LayerIndex layer_nr, coord_t z,
                                          coord_t thickness, coord_t line_spacing, coord_t line_width, Ratio fan_speed,
                                          size_t extruder_nr) const
{
    std::vector<FanSpeedLayerTimeSettings> fan_settings = fan_speed_layer_time_settings_per_extruder;
    for (FanSpeedLayerTimeSettings& extruder_fan : fan_settings)
    {
        extruder_fan.cool_fan_speed_0 = fan_speed * 100.0;
        extruder_fan.cool_fan_speed_min = fan_speed * 100.0;
    }
    const coord_t travel_avoid_distance =
        currentScene().extruders[extruder_nr].settings.get<coord_t>("travel_avoid_distance");
    LayerPlan* plan = new LayerPlan(storage, layer_nr, z, thickness, static_cast<unsigned int>(extruder_nr),
                                    fan_settings, line_spacing, line_width, travel_avoid_distance);
    plan->setIsInside(true);
    plan->setExtruder(extruder_nr);
#pragma omp critical
    Application::getInstance().communication->sendLayerComplete(layer_nr, z, thickness);
    return *plan;
}

void FffGcodeWriter::processRaft(const SliceDataStorage& storage)
{
    const size_t extruder_nr = extruderNumberOf(meshGroupSettings(), "adhesion_extruder_nr");
    const Settings& settings = currentScene().extruders[extruder_nr].settings;
    const coord_t maximum_resolution = settings.get<coord_t>("meshfix_maximum_resolution");
    const size_t surface_layer_count = settings.getCountUpTo("raft_surface_layers", max_raft_surface_layers);
    LayerIndex layer_nr = -static_cast<LayerIndex>(Raft::getTotalExtraLayers());
    coord_t z = 0;

    const RaftLayerSettings base = raftLayerSettings(settings, "base");
    z += base.thickness;
    {
        LayerPlan& plan = startRaftLayer(storage, layer_nr, z, base.thickness, base.line_spacing, base.line_width,
                                         base.fan_speed, extruder_nr);
        const GCodePathConfig& config = plan.configs_storage.raft_base_config;
        const Polygons outline = raftOutlinePath(storage, config.getLineWidth(), 100);
        plan.addPolygonsByOptimizer(outline, config, nullptr, ZSeamConfig(), 0, false, 1.0, false, false);
        Infill pattern = raftPattern(EFillMethod::Lines, true, outline, config.getLineWidth(), base.line_spacing, 0, z,
                                     maximum_resolution);
        planRaftLines(plan, config, pattern);
        for (const unsigned int other_extruder :
             getUsedExtrudersOnLayerExcludingStartingExtruder(storage, extruder_nr, layer_nr))
        {
            setExtruder_addPrime(storage, plan, other_extruder);
        }
        layer_plan_buffer.handle(plan, gcode);
    }
    layer_nr++;

    const RaftLayerSettings interface = raftLayerSettings(settings, "interface");
    z += interface.thickness;
    {
        LayerPlan& plan = startRaftLayer(storage, layer_nr, z, interface.thickness, interface.line_spacing,
                                         interface.line_width, interface.fan_speed, extruder_nr);
        const GCodePathConfig& config = plan.configs_storage.raft_interface_config;
        const Polygons outline = raftOutlinePath(storage, config.getLineWidth(), 100);
        const double angle = surface_layer_count > 0 ? 45 : 90;
        Infill pattern =
            raftPattern(EFillMethod::Zigzag, true, outline, 0, interface.line_spacing, angle, z, maximum_resolution);
        planRaftLines(plan, config, pattern);
        layer_plan_buffer.handle(plan, gcode);
    }
    layer_nr++;

    const RaftLayerSettings surface = raftLayerSettings(settings, "surface");
    // The square of the resolution is handed on as a 32-bit length.
    const int surface_segment_squared =
        static_cast<int>(std::min<int64_t>(int64_t(maximum_resolution) * maximum_resolution, INT_MAX));
    for (size_t surface_nr = 1; surface_nr <= surface_layer_count; surface_nr++)
    {
        z += surface.thickness;
        LayerPlan& plan = startRaftLayer(storage, layer_nr, z, surface.thickness, surface.line_spacing,
                                         surface.line_width, surface.fan_speed, extruder_nr);
        const GCodePathConfig& config = plan.configs_storage.raft_surface_config;
        const Polygons outline = raftOutlinePath(storage, config.getLineWidth(), surface_segment_squared);
        const double angle = static_cast<double>((90 * surface_nr) % 360);
        Infill pattern =
            raftPattern(EFillMethod::Zigzag, false, outline, 0, surface.line_spacing, angle, z, maximum_resolution);
        planRaftLines(plan, config, pattern);
        layer_plan_buffer.handle(plan, gcode);
        layer_nr++;
    }
}

} // namespace lamira
