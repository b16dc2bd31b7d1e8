// The support areas of one mesh: grown down from its overhangs, kept at distance from the model.
#include <algorithm>
#include <cmath>
#include <optional>

#include <omp.h>

#include "MeshGroup.h"
#include "currentScene.h"
#include "machineBorder.h"
#include "parallelWork.h"
#include "settings/EnumSettings.h"
#include "settings/types/AngleRadians.h"
#include "settings/types/Ratio.h"
#include "sliceDataStorage.h"
#include "support.h"
#include "supportDistances.h"
#include "supportLayerOutlines.h"
#include "supportMachineBorder.h"
#include "supportWalkProgress.h"

namespace lamira
{

namespace
{

/// What one mesh's support computation reads from its settings, read once.
struct MeshSupportSettings
{
    bool is_support_mesh;
    bool drop_down;                   //!< a support mesh whose areas are supported further down
    coord_t layer_height;             //!< of the mesh group
    coord_t z_distance_top;           //!< the roof's when the mesh has roofs
    coord_t z_distance_bottom;        //!< the bottom's when the mesh has bottoms
    unsigned layer_z_distance_top;    //!< layers from the support's top to the overhang it carries
    unsigned layer_z_distance_bottom; //!< empty layers between the model and support standing on it
    unsigned bottom_stair_step_layer_count;
    coord_t bottom_stair_step_width;
    coord_t xy_distance;
    coord_t xy_distance_overhang;
    bool use_xy_distance_overhang; //!< the z distance decides next to overhangs
    double tan_angle;              //!< tan(support angle) - 0.01
    coord_t extension_offset;
    bool use_towers;
    coord_t max_tower_supported_diameter;
    coord_t max_line_width;             //!< the widest support line: how far join cuts corners
    coord_t first_layer_max_line_width; //!< the widest support line on layer 0
    ESupportType support_type;

    MeshSupportSettings(const Settings& mesh, const Settings& infill, const Settings& roof, const Settings& bottom)
    {
        const Settings& group = meshGroupSettings();
        is_support_mesh = mesh.get<bool>("support_mesh");
        drop_down = is_support_mesh && mesh.get<bool>("support_mesh_drop_down");
        const bool roof_enabled = mesh.get<bool>("support_roof_enable");
        const bool bottom_enabled = mesh.get<bool>("support_bottom_enable");
        support_type = group.get<ESupportType>("support_type");
        layer_height = group.get<coord_t>("layer_height");
        z_distance_top = (roof_enabled ? roof : infill).getLengthNegativeAsZero("support_top_distance");
        layer_z_distance_top = layersRoundedUp(z_distance_top, layer_height) + 1;
        xy_distance = infill.getNonNegativeLength("support_xy_distance");
        xy_distance_overhang = infill.getNonNegativeLength("support_xy_distance_overhang");
        use_xy_distance_overhang =
            infill.get<SupportDistPriority>("support_xy_overrides_z") == SupportDistPriority::ZOverridesXy;
        const AngleRadians angle = (roof_enabled ? roof : infill).getAngleWithin("support_angle", 0, 90);
        tan_angle = std::tan(static_cast<double>(angle)) - 0.01;
        bottom_stair_step_width = mesh.getLengthNegativeAsZero("support_bottom_stair_step_width");
        extension_offset = infill.getLengthWithin("support_offset", -max_model_coordinate, max_model_coordinate);
        max_tower_supported_diameter = infill.getLengthNegativeAsZero("support_minimal_diameter");
        use_towers = infill.get<bool>("support_use_towers") && max_tower_supported_diameter > 0;
        max_line_width = maxLineWidth(group, roof_enabled, bottom_enabled);
        first_layer_max_line_width = firstLayerLineWidth(group, max_line_width);
        z_distance_bottom = (bottom_enabled ? bottom : infill).getNonNegativeLength("support_bottom_distance");
        layer_z_distance_bottom = layersRoundedUp(z_distance_bottom, layer_height);
        const uint32_t stair_height =
            static_cast<uint32_t>(mesh.getLengthNegativeAsZero("support_bottom_stair_step_height"));
        bottom_stair_step_layer_count = stair_height / static_cast<uint32_t>(layer_height) + 1;
    }

    static coord_t maxLineWidth(const Settings& group, bool roof_enabled, bool bottom_enabled)
    {
        coord_t width =
            group.get<ExtruderTrain&>("support_infill_extruder_nr").settings.getPositiveLength("support_line_width");
        if (roof_enabled)
        {
            width = std::max(width, group.get<ExtruderTrain&>("support_roof_extruder_nr")
                                        .settings.getPositiveLength("support_roof_line_width"));
        }
        if (bottom_enabled)
        {
            width = std::max(width, group.get<ExtruderTrain&>("support_bottom_extruder_nr")
                                        .settings.getPositiveLength("support_bottom_line_width"));
        }
        return width;
    }

    /// A support line's width on layer 0, where it is widened by the first-layer factor unless the
    /// model stands on a raft.
    static coord_t firstLayerLineWidth(const Settings& group, coord_t width)
    {
        if (group.get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::Raft)
        {
            return width;
        }
        const Ratio factor = group.get<ExtruderTrain&>("support_infill_extruder_nr")
                                 .settings.get<Ratio>("initial_layer_line_width_factor");
        return static_cast<coord_t>(static_cast<double>(width) * factor);
    }
};

/// The entry of a per-layer list, or an empty area past its end.
const Polygons& layerEntry(const std::vector<Polygons>& per_layer, size_t layer_idx)
{
    static const Polygons empty;
    return layer_idx < per_layer.size() ? per_layer[layer_idx] : empty;
}

/// Where support may not be on one layer because the model is too close horizontally.
Polygons xyDisallowedArea(const SupportLayerOutlines& layer_outlines, const SliceMeshStorage& mesh,
                          const MeshSupportSettings& config, int layer_idx)
{
    const Polygons& outlines = layer_outlines[layer_idx];
    if (layer_idx == 0 || config.is_support_mesh || !config.use_xy_distance_overhang)
    {
        return outlines.offset(supportOffset(static_cast<double>(config.xy_distance)));
    }
    // Next to overhangs only the smaller overhang distance applies; the z distance keeps support
    // off the overhang itself.
    const Polygons& overhang = layerEntry(mesh.overhang_areas, layer_idx);
    const Polygons below_overhang =
        overhang.offset(supportOffset(static_cast<double>(config.z_distance_top) * config.tan_angle));
    const int xy_distance = supportOffset(static_cast<double>(config.xy_distance));
    const Polygons away_from_overhang = outlines.difference(overhang.offset(xy_distance)).offset(xy_distance);
    const Polygons near_overhang = outlines.offset(supportOffset(static_cast<double>(config.xy_distance_overhang)));
    return below_overhang.unionPolygons(away_from_overhang).unionPolygons(near_overhang);
}

std::vector<Polygons> xyDisallowedAreas(const SupportLayerOutlines& layer_outlines, const SliceMeshStorage& mesh,
                                        const MeshSupportSettings& config, unsigned int layer_count,
                                        int thread_count)
{
    std::vector<Polygons> disallowed(layer_count);
    const int last_layer = static_cast<int>(layer_count);
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int layer_idx = 0; layer_idx < last_layer; layer_idx++)
    {
        disallowed[layer_idx] = xyDisallowedArea(layer_outlines, mesh, config, layer_idx);
    }
    return disallowed;
}

/// What each layer's support grows from, before it is joined with the layer above: the full
/// overhang layer_z_distance_top layers higher, expanded by the support offset, with wall struts.
/// Needs nothing of the other layers, so all layers are computed in parallel.
std::vector<Polygons> newSupportPerLayer(const SliceMeshStorage& mesh, const MeshSupportSettings& config,
                                         const std::optional<AreaSupport::TowerSettings>& tower_settings,
                                         int top_support_layer, int thread_count)
{
    std::vector<Polygons> new_support(static_cast<size_t>(std::max(0, top_support_layer + 1)));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int layer_idx = 0; layer_idx <= top_support_layer; layer_idx++)
    {
        Polygons layer_this = layerEntry(mesh.full_overhang_areas, layer_idx + config.layer_z_distance_top);
        if (config.extension_offset != 0 && !config.is_support_mesh)
        {
            layer_this = layer_this.offset(supportOffset(static_cast<double>(config.extension_offset)));
        }
        if (tower_settings)
        {
            AreaSupport::handleWallStruts(*tower_settings, layer_this);
        }
        new_support[layer_idx] = std::move(layer_this);
    }
    return new_support;
}

/// The second pass over the support of layers 0 to top_support_layer: off the model horizontally
/// (the xy-disallowed areas), then vertically (the bottom distance and the stair steps).
void keepSupportOffTheModel(const SupportLayerOutlines& outlines, const MeshSupportSettings& config,
                            const std::vector<Polygons>& xy_disallowed, int top_support_layer, int thread_count,
                            std::vector<Polygons>& support_areas)
{
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int layer_idx = 0; layer_idx <= top_support_layer; layer_idx++)
    {
        if (!support_areas[layer_idx].empty())
        {
            support_areas[layer_idx] = support_areas[layer_idx].difference(xy_disallowed[layer_idx]);
        }
    }
    AreaSupport::moveUpFromModel(outlines, support_areas, static_cast<int>(config.layer_z_distance_bottom),
                                 config.bottom_stair_step_layer_count, config.bottom_stair_step_width);
}

/// Keeps, from layer 1 up, only the support that stands on the kept support of the layer below
/// (grown by the conical step with conical support).
void keepSupportOnBuildPlate(const SliceDataStorage& storage, const Settings& infill_settings, coord_t layer_height,
                             std::vector<Polygons>& support_areas)
{
    const AngleRadians conical_angle = infill_settings.getAngleWithin("support_conical_angle", -90, 90);
    const bool conical = infill_settings.get<bool>("support_conical_enabled") && conical_angle != 0;
    const int conical_growth =
        supportOffset(std::fabs(static_cast<double>(conicalOffset(conical_angle, layer_height))) + 10);
    Polygons touching = support_areas[0];
    const size_t layer_end = std::min(support_areas.size(), storage.support.supportLayers.size());
    for (size_t layer_idx = 1; layer_idx < layer_end; layer_idx++)
    {
        if (conical)
        {
            touching = touching.offset(conical_growth, ClipperLib::jtMiter, 10.0);
        }
        touching = support_areas[layer_idx].intersection(touching);
        support_areas[layer_idx] = touching;
    }
}

/// Removes the model of the layer just below the carried overhang from each layer's support.
void removeModelBelowOverhangs(const SliceDataStorage& storage, const SupportLayerOutlines& outlines,
                               unsigned int layer_z_distance_top, unsigned int layer_count, int thread_count,
                               std::vector<Polygons>& support_areas)
{
    const int64_t end = std::min<int64_t>(int64_t(layer_count) - layer_z_distance_top + 1,
                                          static_cast<int64_t>(storage.support.supportLayers.size()));
    const int layer_end = static_cast<int>(std::max<int64_t>(0, end));
    const int offset = static_cast<int>(layer_z_distance_top) - 1;
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int layer_idx = 0; layer_idx < layer_end; layer_idx++)
    {
        support_areas[layer_idx] = support_areas[layer_idx].difference(outlines[layer_idx + offset]);
    }
}

/// Cuts the support at the plate's edge, less half its widest line, so that every support line lies
/// wholly on the plate. The skirt and brim drop their own lines that would leave the plate.
void cutSupportAtThePlatesEdge(const SliceDataStorage& storage, const MeshSupportSettings& config, int thread_count,
                           std::vector<Polygons>& support_areas)
{
    const Polygons border = supportLineBorder(storage, config.max_line_width);
    const Polygons first_layer_border = supportLineBorder(storage, config.first_layer_max_line_width);
    const int layer_end = static_cast<int>(support_areas.size());
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int layer_idx = 0; layer_idx < layer_end; layer_idx++)
    {
        clipToBorder(support_areas[layer_idx], layer_idx == 0 ? first_layer_border : border);
    }
}

/// Raises the storage's highest support layer to the highest non-empty layer of support_areas.
void raiseMaxFilledLayer(SupportStorage& support, const std::vector<Polygons>& support_areas)
{
    const int64_t known = std::max(-1, support.max_filled_layer_nr);
    for (int64_t layer_idx = static_cast<int64_t>(support_areas.size()) - 1; layer_idx > known; layer_idx--)
    {
        if (!support_areas[layer_idx].empty())
        {
            support.max_filled_layer_nr = static_cast<int32_t>(layer_idx);
            return;
        }
    }
}

/// One mesh's area support between its three steps: made with its new support per layer by
/// prepareMeshSupport, walked down by walkDown, finished by finishMeshSupport.
struct MeshSupportWork
{
    unsigned int mesh_idx;
    SliceMeshStorage* mesh;
    const Settings* infill_settings;
    MeshSupportSettings config;
    std::optional<AreaSupport::TowerSettings> tower_settings; //!< with wall struts and towers
    AreaSupport::JoinSettings join_settings;
    int thread_count;      //!< for the mesh's loops over layers
    int top_support_layer; //!< the highest layer that can hold support of the mesh
    std::vector<Polygons> new_support;
};

/// The work of a mesh that gets area support, with its new support per layer computed; nothing for
/// a mesh without.
std::optional<MeshSupportWork> prepareMeshSupport(SliceDataStorage& storage,
                                                  const AreaSupport::MeshSupportRequest& request,
                                                  unsigned int layer_count)
{
    SliceMeshStorage& mesh = storage.meshes[request.mesh_idx];
    if (!AreaSupport::hasAreaSupport(mesh.settings))
    {
        return std::nullopt;
    }
    MeshSupportSettings config(mesh.settings, *request.infill_settings, *request.roof_settings,
                               *request.bottom_settings);
    if ((config.support_type == ESupportType::None && !config.is_support_mesh) ||
        layer_count < config.layer_z_distance_top + 1)
    {
        return std::nullopt;
    }
    if (config.use_towers && mesh.overhang_points.size() < layer_count)
    {
        mesh.overhang_points.resize(layer_count);
    }
    const bool struts_and_towers = !config.is_support_mesh && config.use_towers;
    const int thread_count = ParallelWork::threadCount(ParallelWork::outlineWork(storage));
    const int top_support_layer = static_cast<int>(layer_count - config.layer_z_distance_top) - 1;
    std::optional<AreaSupport::TowerSettings> tower_settings;
    if (struts_and_towers)
    {
        tower_settings.emplace(*request.infill_settings);
    }
    std::vector<Polygons> new_support =
        newSupportPerLayer(mesh, config, tower_settings, top_support_layer, thread_count);
    return MeshSupportWork{request.mesh_idx,
                           &mesh,
                           request.infill_settings,
                           std::move(config),
                           std::move(tower_settings),
                           AreaSupport::JoinSettings(storage),
                           thread_count,
                           top_support_layer,
                           std::move(new_support)};
}

/// Walking down, each layer's support is joined with the support of the layer above: only this and
/// the towers, which grow from layer to layer, are done in order. report_layer is called after
/// each layer.
template<typename ReportLayer>
void walkDown(const SliceDataStorage& storage, MeshSupportWork& work, unsigned int layer_count,
              std::vector<Polygons>& support_areas, const ReportLayer& report_layer)
{
    const MeshSupportSettings& config = work.config;
    const std::vector<SupportLayer>& support_layers = storage.support.supportLayers;
    std::vector<Polygons> tower_roofs;
    const Polygons nothing_above;
    for (int layer_idx = work.top_support_layer; layer_idx >= 0; layer_idx--)
    {
        Polygons layer_this = std::move(work.new_support[layer_idx]);
        if (work.tower_settings)
        {
            AreaSupport::handleTowers(*work.tower_settings, layer_this, tower_roofs, work.mesh->overhang_points,
                                      layer_idx, layer_count);
        }
        if (static_cast<unsigned int>(layer_idx) + 1 < layer_count)
        {
            const Polygons* layer_above = &support_areas[layer_idx + 1];
            if (config.is_support_mesh && !config.drop_down)
            {
                // A support mesh without drop-down is support on its own layers only.
                layer_this = layer_this.unionPolygons(support_layers[layer_idx].support_mesh);
                layer_above = &nothing_above;
            }
            layer_this = AreaSupport::join(work.join_settings, *layer_above, layer_this, config.max_line_width);
        }
        if (config.use_towers)
        {
            AreaSupport::detectTowerRoofs(storage, layer_this, support_areas, config.max_tower_supported_diameter,
                                          layer_idx, static_cast<int>(config.layer_z_distance_bottom), layer_count,
                                          tower_roofs);
        }
        if (config.drop_down && !support_layers[layer_idx].support_mesh_drop_down.empty())
        {
            layer_this = layer_this.unionPolygons(support_layers[layer_idx].support_mesh_drop_down);
        }
        support_areas[layer_idx] = std::move(layer_this);
        report_layer();
    }
    work.new_support = std::vector<Polygons>();
}

/// The steps after the walk down: the support kept off the model (and, for support only on the build
/// plate, on it), cut at the plate's edge, and the storage's highest support layer raised to it.
void finishMeshSupport(SliceDataStorage& storage, const SupportLayerOutlines& outlines, const MeshSupportWork& work,
                       unsigned int layer_count, std::vector<Polygons>& support_areas)
{
    const MeshSupportSettings& config = work.config;
    const std::vector<Polygons> xy_disallowed =
        xyDisallowedAreas(outlines, *work.mesh, config, layer_count, work.thread_count);
    keepSupportOffTheModel(outlines, config, xy_disallowed, work.top_support_layer, work.thread_count,
                           support_areas);
    if (config.support_type == ESupportType::PlatformOnly)
    {
        keepSupportOnBuildPlate(storage, *work.infill_settings, config.layer_height, support_areas);
    }
    if (config.layer_z_distance_top > 1)
    {
        removeModelBelowOverhangs(storage, outlines, config.layer_z_distance_top, layer_count, work.thread_count,
                                  support_areas);
    }
    cutSupportAtThePlatesEdge(storage, config, work.thread_count, support_areas);
    raiseMaxFilledLayer(storage.support, support_areas);
    storage.support.generated = true;
}

} // namespace

bool AreaSupport::hasAreaSupport(const Settings& mesh_settings)
{
    // A mesh with tree support is held up by its branches alone: area support under it as well would
    // print two overlapping supports.
    return mesh_settings.get<bool>("support_mesh") ||
           (mesh_settings.get<bool>("support_enable") && !mesh_settings.get<bool>("support_tree_enable"));
}

void AreaSupport::generateSupportAreasForMesh(SliceDataStorage& storage, const Settings& infill_settings,
                                              const Settings& roof_settings, const Settings& bottom_settings,
                                              unsigned int mesh_idx, unsigned int layer_count,
                                              std::vector<Polygons>& support_areas)
{
    const SupportLayerOutlines outlines(storage);
    generateSupportAreasForMesh(storage, outlines, infill_settings, roof_settings, bottom_settings, mesh_idx,
                                layer_count, support_areas);
}

void AreaSupport::generateSupportAreasForMesh(SliceDataStorage& storage, const SupportLayerOutlines& outlines,
                                              const Settings& infill_settings, const Settings& roof_settings,
                                              const Settings& bottom_settings, unsigned int mesh_idx,
                                              unsigned int layer_count, std::vector<Polygons>& support_areas)
{
    const std::vector<MeshSupportRequest> requests{{mesh_idx, &infill_settings, &roof_settings, &bottom_settings}};
    support_areas = std::move(generateSupportAreasForMeshes(storage, outlines, requests, layer_count).front());
}

std::vector<std::vector<Polygons>>
AreaSupport::generateSupportAreasForMeshes(SliceDataStorage& storage, const SupportLayerOutlines& outlines,
                                           const std::vector<MeshSupportRequest>& requests, unsigned int layer_count)
{
    std::vector<std::vector<Polygons>> support_areas(requests.size(), std::vector<Polygons>(layer_count));
    std::vector<MeshSupportWork> works;
    std::vector<std::vector<Polygons>*> work_areas;
    for (size_t request_idx = 0; request_idx < requests.size(); request_idx++)
    {
        std::optional<MeshSupportWork> work = prepareMeshSupport(storage, requests[request_idx], layer_count);
        if (work)
        {
            works.push_back(std::move(*work));
            work_areas.push_back(&support_areas[request_idx]);
        }
    }
    // Each mesh's walk down goes layer by layer, but the walks of different meshes need nothing of
    // each other, so they run at the same time.
    const int work_count = static_cast<int>(works.size());
    const int walk_threads = std::max(1, std::min(work_count, omp_get_max_threads()));
    std::vector<SupportWalkProgress::Walk> walks;
    for (const MeshSupportWork& work : works)
    {
        walks.push_back({work.mesh_idx, work.top_support_layer});
    }
    SupportWalkProgress progress(std::move(walks), layer_count, storage.meshes.size());
#pragma omp parallel num_threads(walk_threads)
    {
        // The thread numbered 0, the main thread, reports the progress: between the layers of the
        // walks it takes itself, then until the other threads' walks have ended.
        const bool reports = omp_get_thread_num() == 0;
#pragma omp for schedule(dynamic, 1) nowait
        for (int work_idx = 0; work_idx < work_count; work_idx++)
        {
            walkDown(storage, works[work_idx], layer_count, *work_areas[work_idx],
                     [&progress, work_idx, reports]()
                     {
                         progress.layerWalked(static_cast<size_t>(work_idx));
                         if (reports)
                         {
                             progress.reportWalked();
                         }
                     });
        }
        if (reports)
        {
            progress.reportUntilAllWalked();
        }
    }
    for (int work_idx = 0; work_idx < work_count; work_idx++)
    {
        finishMeshSupport(storage, outlines, works[work_idx], layer_count, *work_areas[work_idx]);
    }
    return support_areas;
}

} // namespace lamira
