/*
 * Prepares, for one layer, the line width, thickness, flow and speeds of the lines printed on it,
 * grouped per extruder, per mesh and for support and raft. Small helpers turn setting keys into
 * configs; the constructor picks the extruders, finds a width factor for each and builds the
 * configs from them. On the first model layers it ends by adjusting many of the speeds with the
 * first-layer settings. Lists kept per extruder are indexed by extruder number and those per mesh
 * by the mesh's position in the slice data, so they must be filled in that order.
 */
#include "settings/PathConfigStorage.h"

#include <algorithm>
#include <string>

#include "Application.h"
#include "ExtruderTrain.h"
#include "Slice.h"
#include "currentScene.h"
#include "sliceDataStorage.h"

namespace lamira
{

namespace
{

/// material_flow_layer_0 on layer 0, else material_flow.
Ratio layerFlow(const Settings& settings, const LayerIndex& layer_nr)
{
    // Layer 0 alone takes the first-layer flow: raft layers have negative numbers and so get
    // material_flow, although the factors of getLineWidthFactorPerExtruder cover them as well.
    return settings.getFlow(layer_nr == 0 ? "material_flow_layer_0" : "material_flow");
}

GCodePathConfig::SpeedDerivatives readSpeeds(const Settings& settings, const std::string& speed_key,
                                             const std::string& acceleration_key, const std::string& jerk_key)
{
    return GCodePathConfig::SpeedDerivatives{
        settings.getMovingSpeed(speed_key), settings.get<Velocity>(acceleration_key), settings.get<Velocity>(jerk_key)};
}

/// The width times the factor, in double precision, truncated toward zero.
coord_t scaleWidth(const coord_t width, const Ratio factor)
{
    // The cast drops the fraction: 350 times 1.25 is 437.5 and gives 437.
    return static_cast<coord_t>(static_cast<double>(width) * static_cast<double>(factor));
}

/// A mesh feature's width scaled by the factor of the extruder that prints it.
coord_t scaledMeshWidth(const Settings& mesh_settings, const std::string& width_key, const std::string& extruder_key,
                        const std::vector<Ratio>& line_width_factor_per_extruder)
{
    // A feature may be printed by another extruder than the rest of the mesh, so the factor is
    // looked up through the feature's own extruder setting. The number must index an entry of the
    // factor list.
    const size_t extruder_nr = extruderNumberOf(mesh_settings, extruder_key);
    return scaleWidth(mesh_settings.get<coord_t>(width_key), line_width_factor_per_extruder[extruder_nr]);
}

/// A raft layer's configuration from the keys <raft_layer>_line_width, _thickness, _speed, _acceleration, _jerk.
GCodePathConfig raftConfig(const ExtruderTrain& train, const std::string& raft_layer, const PrintFeatureType type,
                           const LayerIndex& layer_nr)
{
    const Settings& settings = train.settings;
    // Width and thickness come straight from the raft settings of this extruder: neither the layer
    // thickness given to the constructor nor the first-layer width factor is applied.
    return GCodePathConfig(
        type, settings.getPositiveLength(raft_layer + "_line_width"),
        settings.getPositiveLength(raft_layer + "_thickness"), layerFlow(settings, layer_nr),
        readSpeeds(settings, raft_layer + "_speed", raft_layer + "_acceleration", raft_layer + "_jerk"));
}

/// The support roof or bottom configuration (interface is "roof" or "bottom").
GCodePathConfig supportInterfaceConfig(const ExtruderTrain& train, const std::string& interface, const Ratio factor,
                                       const coord_t layer_thickness, const LayerIndex& layer_nr)
{
    const Settings& settings = train.settings;
    // The keys are put together from the part's name, so "roof" reads support_roof_line_width,
    // speed_support_roof and so on; the settings must keep this naming for both parts. The width
    // is scaled by the factor passed in, which the caller takes from the extruder that prints the
    // part.
    const std::string width_key = "support_" + interface + "_line_width";
    return GCodePathConfig(PrintFeatureType::SupportInterface,
                           scaleWidth(settings.getPositiveLength(width_key), factor), layer_thickness,
                           layerFlow(settings, layer_nr),
                           readSpeeds(settings, "speed_support_" + interface, "acceleration_support_" + interface,
                                      "jerk_support_" + interface));
}

/// A bridge configuration: the bridge flow and speed keys, fan at 100 x the fan key.
GCodePathConfig bridgeConfig(const Settings& settings, const PrintFeatureType type, const coord_t line_width,
                             const coord_t layer_thickness, const std::string& flow_key, const std::string& speed_key,
                             const std::string& acceleration_key, const std::string& jerk_key,
                             const std::string& fan_key)
{
    // The flow comes from the bridge key on layer 0 as well, so layerFlow is bypassed.
    // Acceleration and jerk are read from the keys the caller names, which are those of the
    // ordinary wall or skin. A fan setting of 0.75 becomes 75.
    return GCodePathConfig(type, line_width, layer_thickness, settings.getFlow(flow_key),
                           readSpeeds(settings, speed_key, acceleration_key, jerk_key), true,
                           100.0 * settings.get<Ratio>(fan_key));
}

GCodePathConfig::SpeedDerivatives firstLayerSpeeds(const Settings& settings)
{
    return readSpeeds(settings, "speed_print_layer_0", "acceleration_print_layer_0", "jerk_print_layer_0");
}

} // namespace

// The line is half as wide as the outer wall's setting, e.g. 200 for 400, and is not scaled by the
// first-layer width factor. Speed, acceleration and jerk start from the top and bottom skin's
// settings.
GCodePathConfig createPerimeterGapConfig(const SliceMeshStorage& mesh, int32_t layer_thickness,
                                         const LayerIndex& layer_nr)
{
    const Settings& settings = mesh.settings;
    const coord_t perimeter_gaps_line_width = settings.get<coord_t>("wall_line_width_0") / 2;
    double perimeter_gaps_speed = settings.get<Velocity>("speed_topbottom");
    // A gap narrower than 2 um has width 0: there is no flow to equalise.
    if (settings.get<bool>("speed_equalize_flow_enabled") && perimeter_gaps_line_width > 0)
    {
        const coord_t skin_line_width = settings.get<coord_t>("skin_line_width");
        perimeter_gaps_speed *= static_cast<double>(skin_line_width / perimeter_gaps_line_width);
    }
    const GCodePathConfig::SpeedDerivatives speeds{perimeter_gaps_speed,
                                                   settings.get<Velocity>("acceleration_topbottom"),
                                                   settings.get<Velocity>("jerk_topbottom")};
    return GCodePathConfig(PrintFeatureType::Skin, perimeter_gaps_line_width, layer_thickness,
                           layerFlow(settings, layer_nr), speeds);
}

// Members are initialised in the order the class declares them, not in the order written here. The
// three bridge skin configs read skin_config's width, so skin_config must be declared before them.
// Taking the width from there gives them the extruder factor that is already in it; the widths of
// roofing, ironing and the perimeter gaps are used unscaled.
PathConfigStorage::MeshPathConfigs::MeshPathConfigs(const SliceMeshStorage& mesh, const coord_t layer_thickness,
                                                    const LayerIndex& layer_nr,
                                                    const std::vector<Ratio>& line_width_factor_per_extruder)
    : inset0_config(
          PrintFeatureType::OuterWall,
          scaledMeshWidth(mesh.settings, "wall_line_width_0", "wall_0_extruder_nr", line_width_factor_per_extruder),
          layer_thickness, layerFlow(mesh.settings, layer_nr),
          readSpeeds(mesh.settings, "speed_wall_0", "acceleration_wall_0", "jerk_wall_0")),
      insetX_config(
          PrintFeatureType::InnerWall,
          scaledMeshWidth(mesh.settings, "wall_line_width_x", "wall_x_extruder_nr", line_width_factor_per_extruder),
          layer_thickness, layerFlow(mesh.settings, layer_nr),
          readSpeeds(mesh.settings, "speed_wall_x", "acceleration_wall_x", "jerk_wall_x")),
      bridge_inset0_config(bridgeConfig(
          mesh.settings, PrintFeatureType::OuterWall,
          scaledMeshWidth(mesh.settings, "wall_line_width_0", "wall_0_extruder_nr", line_width_factor_per_extruder),
          layer_thickness, "bridge_wall_material_flow", "bridge_wall_speed", "acceleration_wall_0", "jerk_wall_0",
          "bridge_fan_speed")),
      bridge_insetX_config(bridgeConfig(
          mesh.settings, PrintFeatureType::InnerWall,
          scaledMeshWidth(mesh.settings, "wall_line_width_x", "wall_x_extruder_nr", line_width_factor_per_extruder),
          layer_thickness, "bridge_wall_material_flow", "bridge_wall_speed", "acceleration_wall_x", "jerk_wall_x",
          "bridge_fan_speed")),
      skin_config(
          PrintFeatureType::Skin,
          scaledMeshWidth(mesh.settings, "skin_line_width", "top_bottom_extruder_nr", line_width_factor_per_extruder),
          layer_thickness, layerFlow(mesh.settings, layer_nr),
          readSpeeds(mesh.settings, "speed_topbottom", "acceleration_topbottom", "jerk_topbottom")),
      bridge_skin_config(bridgeConfig(mesh.settings, PrintFeatureType::Skin, skin_config.getLineWidth(),
                                      layer_thickness, "bridge_skin_material_flow", "bridge_skin_speed",
                                      "acceleration_topbottom", "jerk_topbottom", "bridge_fan_speed")),
      bridge_skin_config2(bridgeConfig(mesh.settings, PrintFeatureType::Skin, skin_config.getLineWidth(),
                                       layer_thickness, "bridge_skin_material_flow_2", "bridge_skin_speed_2",
                                       "acceleration_topbottom", "jerk_topbottom", "bridge_fan_speed_2")),
      bridge_skin_config3(bridgeConfig(mesh.settings, PrintFeatureType::Skin, skin_config.getLineWidth(),
                                       layer_thickness, "bridge_skin_material_flow_3", "bridge_skin_speed_3",
                                       "acceleration_topbottom", "jerk_topbottom", "bridge_fan_speed_3")),
      roofing_config(PrintFeatureType::Skin, mesh.settings.get<coord_t>("roofing_line_width"), layer_thickness,
                     layerFlow(mesh.settings, layer_nr),
                     readSpeeds(mesh.settings, "speed_roofing", "acceleration_roofing", "jerk_roofing")),
      ironing_config(PrintFeatureType::Skin, mesh.settings.get<coord_t>("skin_line_width"), layer_thickness,
                     layerFlow(mesh.settings, layer_nr),
                     readSpeeds(mesh.settings, "speed_ironing", "acceleration_ironing", "jerk_ironing")),
      perimeter_gap_config(createPerimeterGapConfig(mesh, static_cast<int32_t>(layer_thickness), layer_nr))
{
    const Settings& settings = mesh.settings;
    // The mesh's own flow wins over that of its infill extruder.
    const std::string flow_key = layer_nr == 0 ? "material_flow_layer_0" : "material_flow";
    // The infill extruder supplies the width factor and, if the mesh has no flow of its own, the
    // flow; width and speeds are the mesh's.
    const ExtruderTrain& infill_train = settings.get<ExtruderTrain&>("infill_extruder_nr");
    const Ratio infill_flow =
        settings.has(flow_key) ? settings.getFlow(flow_key) : infill_train.settings.getFlow(flow_key);
    const coord_t infill_line_width = settings.get<coord_t>("infill_line_width");
    const Ratio factor = line_width_factor_per_extruder[infill_train.extruder_nr];
    const GCodePathConfig::SpeedDerivatives speeds =
        readSpeeds(settings, "speed_infill", "acceleration_infill", "jerk_infill");
    infill_config.reserve(MAX_INFILL_COMBINE);
    for (size_t combine_count = 1; combine_count <= MAX_INFILL_COMBINE; ++combine_count)
    {
        // Thickness stays that of one layer, so combined layers are expressed as a wider line:
        // with a width of 350 and a factor of 1.25, three layers give 1050 * 1.25 = 1312.
        // Multiplying before scaling truncates once; scaling first would give 3 * 437 = 1311. The
        // config for n combined layers ends up at index n - 1.
        const coord_t width = scaleWidth(infill_line_width * static_cast<coord_t>(combine_count), factor);
        infill_config.emplace_back(PrintFeatureType::Infill, width, layer_thickness, infill_flow, speeds);
    }
}

// The bridge configs are left alone and keep their own speeds on the first layers, and roofing is
// handled by handleInitialLayerSpeedup. A config added to the struct has to be added here or
// there, or it runs at its normal speed from layer 0.
void PathConfigStorage::MeshPathConfigs::smoothAllSpeeds(GCodePathConfig::SpeedDerivatives first_layer_config,
                                                         const LayerIndex& layer_nr, const LayerIndex& max_speed_layer)
{
    inset0_config.smoothSpeed(first_layer_config, layer_nr, max_speed_layer);
    insetX_config.smoothSpeed(first_layer_config, layer_nr, max_speed_layer);
    skin_config.smoothSpeed(first_layer_config, layer_nr, max_speed_layer);
    ironing_config.smoothSpeed(first_layer_config, layer_nr, max_speed_layer);
    perimeter_gap_config.smoothSpeed(first_layer_config, layer_nr, max_speed_layer);
    for (GCodePathConfig& config : infill_config)
    {
        config.smoothSpeed(first_layer_config, layer_nr, max_speed_layer);
    }
}

// The factors follow the order of the scene's extruder list, but callers index them by extruder
// number, so the two must agree.
std::vector<Ratio> PathConfigStorage::getLineWidthFactorPerExtruder(const LayerIndex& layer_nr)
{
    std::vector<Ratio> result;
    for (const ExtruderTrain& train : currentScene().extruders)
    {
        // Layers above 0 print at the set width. Layer 0 and the negative layers below it get the
        // extruder's factor, with which a width of 400 becomes 500 at 1.25.
        result.push_back(layer_nr > 0 ? Ratio(1.0) : train.settings.get<Ratio>("initial_layer_line_width_factor"));
    }
    return result;
}

// The initialisers depend on each other: extruder numbers pick the trains and the factors, and
// these feed the roof and bottom configs. C++ runs them in the order of declaration in the class,
// so a member must be declared after the ones it reads. The support trains are kept as pointers
// into the scene's extruder list, which must not be resized while they are in use.
PathConfigStorage::PathConfigStorage(const SliceDataStorage& storage, const LayerIndex& layer_nr,
                                     const coord_t layer_thickness)
    : support_infill_extruder_nr(extruderNumberOf(meshGroupSettings(), "support_infill_extruder_nr")),
      support_roof_extruder_nr(extruderNumberOf(meshGroupSettings(), "support_roof_extruder_nr")),
      support_bottom_extruder_nr(extruderNumberOf(meshGroupSettings(), "support_bottom_extruder_nr")),
      adhesion_extruder_train(&meshGroupSettings().get<ExtruderTrain&>("adhesion_extruder_nr")),
      support_infill_train(&currentScene().extruders[support_infill_extruder_nr]),
      support_roof_train(&currentScene().extruders[support_roof_extruder_nr]),
      support_bottom_train(&currentScene().extruders[support_bottom_extruder_nr]),
      line_width_factor_per_extruder(getLineWidthFactorPerExtruder(layer_nr)),
      raft_base_config(raftConfig(*adhesion_extruder_train, "raft_base", PrintFeatureType::SupportInterface, layer_nr)),
      raft_interface_config(
          raftConfig(*adhesion_extruder_train, "raft_interface", PrintFeatureType::Support, layer_nr)),
      raft_surface_config(
          raftConfig(*adhesion_extruder_train, "raft_surface", PrintFeatureType::SupportInterface, layer_nr)),
      support_roof_config(supportInterfaceConfig(*support_roof_train, "roof",
                                                 line_width_factor_per_extruder[support_roof_extruder_nr],
                                                 layer_thickness, layer_nr)),
      support_bottom_config(supportInterfaceConfig(*support_bottom_train, "bottom",
                                                   line_width_factor_per_extruder[support_bottom_extruder_nr],
                                                   layer_thickness, layer_nr))
{
    const Scene& scene = currentScene();
    const bool is_raft = meshGroupSettings().get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::Raft;

    travel_config_per_extruder.reserve(scene.extruders.size());
    skirt_brim_config_per_extruder.reserve(scene.extruders.size());
    prime_tower_config_per_extruder.reserve(scene.extruders.size());
    for (const ExtruderTrain& train : scene.extruders)
    {
        const Settings& settings = train.settings;
        // On a raft the skirt/brim and the prime tower keep their widths on the first layer.
        const Ratio factor = is_raft ? Ratio(1.0) : line_width_factor_per_extruder[train.extruder_nr];
        // Travel extrudes nothing, hence a width, thickness and flow of 0; just the speeds matter.
        travel_config_per_extruder.emplace_back(
            PrintFeatureType::MoveCombing, 0, 0, Ratio(0.0),
            readSpeeds(settings, "speed_travel", "acceleration_travel", "jerk_travel"));
        skirt_brim_config_per_extruder.emplace_back(
            PrintFeatureType::SkirtBrim, scaleWidth(settings.get<coord_t>("skirt_brim_line_width"), factor),
            layer_thickness, layerFlow(settings, layer_nr),
            readSpeeds(settings, "skirt_brim_speed", "acceleration_skirt_brim", "jerk_skirt_brim"));
        // The prime tower has its own flow key, used on layer 0 as well, and its lines carry the
        // support infill type.
        prime_tower_config_per_extruder.emplace_back(
            PrintFeatureType::SupportInfill, scaleWidth(settings.get<coord_t>("prime_tower_line_width"), factor),
            layer_thickness, settings.getFlow("prime_tower_flow"),
            readSpeeds(settings, "speed_prime_tower", "acceleration_prime_tower", "jerk_prime_tower"));
    }

    mesh_configs.reserve(storage.meshes.size());
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        // Keeps the order of storage.meshes, on which handleInitialLayerSpeedup relies when it
        // pairs a mesh with its configs by index.
        mesh_configs.emplace_back(mesh, layer_thickness, layer_nr, line_width_factor_per_extruder);
    }

    const Settings& support_settings = support_infill_train->settings;
    // Single precision, as the support infill width has always been computed.
    const float support_factor =
        is_raft ? 1.0f : static_cast<float>(line_width_factor_per_extruder[support_infill_extruder_nr]);
    const coord_t support_line_width = support_settings.getPositiveLength("support_line_width");
    const Ratio support_flow = layerFlow(support_settings, layer_nr);
    const GCodePathConfig::SpeedDerivatives support_speeds =
        readSpeeds(support_settings, "speed_support_infill", "acceleration_support_infill", "jerk_support_infill");
    support_infill_config.reserve(MAX_INFILL_COMBINE);
    for (size_t combine_count = 1; combine_count <= MAX_INFILL_COMBINE; ++combine_count)
    {
        // The product is formed in whole micrometres and then turned into a float, which holds
        // integers exactly up to 16777216. Using scaleWidth here could truncate to a different
        // width, because it multiplies in double precision. As with mesh infill, n combined layers
        // sit at index n - 1.
        const float width = static_cast<float>(support_line_width * static_cast<coord_t>(combine_count));
        support_infill_config.emplace_back(PrintFeatureType::Support, static_cast<coord_t>(width * support_factor),
                                           layer_thickness, support_flow, support_speeds);
    }

    const size_t initial_speedup_layer_count = meshGroupSettings().get<unsigned int>("speed_slowdown_layers");
    // With 3 slowdown layers, layers 0, 1 and 2 are smoothed and layer 3 runs at its normal speed;
    // raft layers are left out, and a count of 0 smooths nothing. This must stay at the end, as it
    // changes configs built above.
    if (layer_nr >= 0 && static_cast<size_t>(layer_nr) < initial_speedup_layer_count)
    {
        handleInitialLayerSpeedup(storage, layer_nr, initial_speedup_layer_count);
    }
}

// Passes configs through smoothSpeed with the first-layer speeds of the extruder or mesh they
// belong to. Skirt, brim and raft configs are not touched and keep the speeds of their own
// settings.
void PathConfigStorage::handleInitialLayerSpeedup(const SliceDataStorage& storage, const LayerIndex& layer_nr,
                                                  const size_t initial_speedup_layer_count)
{
    const Scene& scene = currentScene();
    const Settings& mesh_group_settings = meshGroupSettings();
    const LayerIndex speedup_layers = static_cast<int32_t>(initial_speedup_layer_count);
    const LayerIndex layer = std::max(0, static_cast<int32_t>(layer_nr));

    std::vector<GCodePathConfig::SpeedDerivatives> first_layer_per_extruder;
    first_layer_per_extruder.reserve(scene.extruders.size());
    for (const ExtruderTrain& train : scene.extruders)
    {
        first_layer_per_extruder.push_back(firstLayerSpeeds(train.settings));
    }

    // On layer 0 the first-layer speeds come from the extruder set for support on that layer,
    // afterwards from the support infill extruder. Width and flow are not affected: the
    // constructor took them from the support infill extruder.
    const size_t first_support_extruder_nr = layer_nr <= 0
                                                 ? extruderNumberOf(mesh_group_settings, "support_extruder_nr_layer_0")
                                                 : support_infill_extruder_nr;
    for (GCodePathConfig& config : support_infill_config)
    {
        config.smoothSpeed(first_layer_per_extruder[first_support_extruder_nr], layer, speedup_layers);
    }
    support_roof_config.smoothSpeed(
        first_layer_per_extruder[extruderNumberOf(mesh_group_settings, "support_roof_extruder_nr")], layer,
        speedup_layers);
    support_bottom_config.smoothSpeed(
        first_layer_per_extruder[extruderNumberOf(mesh_group_settings, "support_bottom_extruder_nr")], layer,
        speedup_layers);

    for (size_t extruder_nr = 0; extruder_nr < scene.extruders.size(); ++extruder_nr)
    {
        const Settings& settings = scene.extruders[extruder_nr].settings;
        // Travel has first-layer keys of its own; with the print speeds of layer 0 it would be
        // tied to the pace of extrusion.
        travel_config_per_extruder[extruder_nr].smoothSpeed(
            readSpeeds(settings, "speed_travel_layer_0", "acceleration_travel_layer_0", "jerk_travel_layer_0"), layer,
            speedup_layers);
        prime_tower_config_per_extruder[extruder_nr].smoothSpeed(first_layer_per_extruder[extruder_nr], layer,
                                                                 speedup_layers);
    }

    for (size_t mesh_idx = 0; mesh_idx < storage.meshes.size(); ++mesh_idx)
    {
        // Read from the mesh and not from an extruder, so that first-layer speeds set for one mesh
        // apply to that mesh.
        const GCodePathConfig::SpeedDerivatives first_layer = firstLayerSpeeds(storage.meshes[mesh_idx].settings);
        mesh_configs[mesh_idx].smoothAllSpeeds(first_layer, layer_nr, speedup_layers);
        // smoothAllSpeeds leaves roofing out, so without this line roofing would start at its
        // normal speed.
        mesh_configs[mesh_idx].roofing_config.smoothSpeed(first_layer, layer_nr, speedup_layers);
    }
}

} // namespace lamira
