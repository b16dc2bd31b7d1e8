// Layer processing: the plan of one layer, the start extruder, the extruder order of every layer and
// the mesh order of every extruder.
#include <algorithm>
#include <limits>

#include "Application.h"
#include "FffGcodeWriter.h"
#include "LayerPlan.h"
#include "Slice.h"
#include "communication/Communication.h"
#include "currentScene.h"
#include "raft.h"
#include "sliceDataStorage.h"
#include "utils/OrderOptimizer.h"
#include "utils/assertion.h"
#include "utils/logoutput.h"

namespace lamira
{

namespace
{

/// Height and thickness of a layer, and whether its skirt, brim, shields, support and prime tower
/// are planned with it.
struct LayerHeight
{
    // For a filler layer this is the height of its top above the build plate; for a model layer it
    // is the print_z of a mesh.
    coord_t z;
    coord_t thickness;
    bool include_helper_parts;
};

} // namespace

/// Support, anti-overhang, cutting and infill meshes do not give a layer its height.
static bool givesLayerHeight(const SliceMeshStorage& mesh)
{
    // All four flags must be off. Only layerHeight asks this, so it decides whose height counts,
    // not which meshes are printed.
    const Settings& settings = mesh.settings;
    return !settings.get<bool>("support_mesh") && !settings.get<bool>("anti_overhang_mesh") &&
           !settings.get<bool>("cutting_mesh") && !settings.get<bool>("infill_mesh");
}

// Works in three steps: negative layers are computed from the raft, other layers start from
// fallback values, and the first mesh that may give a height then overrides those.
static LayerHeight layerHeight(const SliceDataStorage& storage, LayerIndex layer_nr)
{
    if (layer_nr < 0)
    {
        const coord_t thickness = Raft::getFillerLayerHeight();
        // With 2 filler layers, layer -2 gets the total thickness plus 1 filler height and layer
        // -1 gets it plus 2 filler heights.
        const coord_t z =
            Raft::getTotalThickness() + (static_cast<coord_t>(Raft::getFillerLayerCount()) + layer_nr + 1) * thickness;
        return {z, thickness, true};
    }
    // These values stay if no mesh reaches this layer: z is 0 and the thickness is the general
    // layer height.
    LayerHeight height{0, meshGroupSettings().get<coord_t>("layer_height"), true};
    if (!storage.meshes.empty() && static_cast<size_t>(layer_nr) < storage.meshes.front().layers.size())
    {
        // A fallback for z alone: the first mesh counts here even if it is a support or infill
        // mesh, while the thickness stays at layer_height.
        height.z = storage.meshes.front().layers[layer_nr].print_z;
    }
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        // The cast of layer_nr holds only because negative layers have returned above. The size
        // test must come before the layer is indexed below.
        if (mesh.layers.size() > static_cast<size_t>(layer_nr) && givesLayerHeight(mesh))
        {
            // Both values come from the same mesh, so z and thickness belong together even if
            // meshes differ. The first match wins and ends the search.
            height.z = mesh.layers[layer_nr].print_z;
            height.thickness = mesh.layers[layer_nr].thickness;
            break;
        }
    }
    return height;
}

// Builds one layer in a fixed order: skirt and shields, then support and meshes extruder by
// extruder, then the prime tower, then path optimisation. It reads the extruder orders and mesh
// orders, so both must be complete before the first call. The plan is allocated here and ownership
// passes to the caller.
LayerPlan* FffGcodeWriter::processLayer(const SliceDataStorage& storage, LayerIndex layer_nr, size_t total_layers) const
{
    logDebug("GcodeWriter processing layer %i of %i\n", static_cast<int>(layer_nr), static_cast<int>(total_layers));
    const Settings& settings = meshGroupSettings();
    LayerHeight height = layerHeight(storage, layer_nr);
    // On a raft, layer 0 alone goes without skirt, shields, support and prime tower. The filler
    // layers below it and the layers above it keep them.
    if (layer_nr == 0 && settings.get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::Raft)
    {
        height.include_helper_parts = false;
    }

#pragma omp critical
    // Unnamed critical sections share one lock, so this report also excludes the one in
    // startRaftLayer while it runs.
    Application::getInstance().communication->sendLayerComplete(layer_nr, height.z, height.thickness);

    const std::vector<unsigned int>& extruder_order = extruderOrderOfLayer(layer_nr);
    // The order is never empty, because it is built with the extruder that ended the previous
    // layer as its first entry. Starting the plan with it avoids a switch at the layer change.
    const unsigned int first_extruder = extruder_order.front();
    const coord_t first_outer_wall_width = currentScene().extruders[first_extruder].settings.get<coord_t>("wall_line_width_0");

    LayerPlan* gcode_layer = new LayerPlan(
        storage, layer_nr, height.z, height.thickness, first_extruder, fan_speed_layer_time_settings_per_extruder,
        2 * largestInnermostWallWidth(storage, layer_nr), first_outer_wall_width, largestTravelAvoidDistance(storage));

    if (height.include_helper_parts)
    {
        const unsigned int current_extruder = gcode_layer->extruder_plans.back().extruder_nr;
        // The skirt or brim belongs to layer 0 alone. With a raft the enclosing test is already
        // false there, so none is planned.
        if (layer_nr == 0 && !storage.skirt_brim[current_extruder].empty())
        {
            processSkirtBrim(storage, *gcode_layer, current_extruder);
        }
        processOozeShield(storage, *gcode_layer);
        processDraftShield(storage, *gcode_layer);
    }

    const unsigned int support_roof_extruder = extruderNumberOf(settings, "support_roof_extruder_nr");
    const unsigned int support_bottom_extruder = extruderNumberOf(settings, "support_bottom_extruder_nr");
    // The filler layers count as initial layers here: layer -1 and layer 0 both take
    // support_extruder_nr_layer_0, and layer 1 is the first to take support_infill_extruder_nr.
    const unsigned int support_infill_extruder =
        extruderNumberOf(settings, layer_nr <= 0 ? "support_extruder_nr_layer_0" : "support_infill_extruder_nr");

    bool disable_path_optimisation = false;
    for (const unsigned int extruder_nr : extruder_order)
    {
        // One extruder may fill several support roles, but the joined test calls the support code
        // just once for it. Its support is planned before its meshes.
        if (height.include_helper_parts &&
            (extruder_nr == support_roof_extruder || extruder_nr == support_bottom_extruder ||
             extruder_nr == support_infill_extruder))
        {
            addSupportToGCode(storage, *gcode_layer, extruder_nr);
        }
        // Meshes have no layers below 0, and the code that adds them indexes mesh.layers with the
        // layer number, so filler layers must not get there.
        if (layer_nr >= 0 && addMeshesOfExtruder(storage, extruder_nr, *gcode_layer))
        {
            // One mesh with gyroid infill turns the optimisation off for the whole layer,
            // including the paths of the other extruders. The flag is never reset within the
            // layer.
            disable_path_optimisation = true;
        }
        // This also runs for an extruder that added no support and no mesh. The layer therefore
        // ends with the last extruder of its order, which is the one the next layer's order begins
        // with.
        setExtruder_addPrime(storage, *gcode_layer, extruder_nr);
    }
    if (height.include_helper_parts)
    {
        // The tower comes after the loop and is given the extruder the plan ended with.
        addPrimeTower(storage, *gcode_layer, static_cast<int>(gcode_layer->extruder_plans.back().extruder_nr));
    }
    if (!disable_path_optimisation)
    {
        optimizeLayerPaths(*gcode_layer);
    }
    gcode_layer->fitPathLists();
    return gcode_layer;
}

void FffGcodeWriter::optimizeLayerPaths(LayerPlan& gcode_layer) const
{
    // Merging infill lines starts from the position after the last consumed layer, not from the
    // exporter's, which the consumer writes meanwhile.
    gcode_layer.optimizePaths(getLastConsumedPositionXY());
}

// Adds the extruder's meshes in their precomputed order and returns whether one of them has gyroid
// infill. The answer depends on the setting alone, so a mesh that prints nothing on this layer
// still counts.
bool FffGcodeWriter::addMeshesOfExtruder(const SliceDataStorage& storage, const unsigned int extruder_nr,
                                         LayerPlan& gcode_layer) const
{
    LAMIRA_ASSERT(extruder_nr < mesh_order_per_extruder.size());
    bool has_gyroid_infill = false;
    for (const unsigned int mesh_idx : mesh_order_per_extruder[extruder_nr])
    {
        // The same index selects the mesh and its path configurations, so the two lists must keep
        // the same order and length.
        const SliceMeshStorage& mesh = storage.meshes[mesh_idx];
        addMeshToLayer(storage, mesh, extruder_nr, gcode_layer.configs_storage.mesh_configs[mesh_idx], gcode_layer);
        has_gyroid_infill =
            has_gyroid_infill || mesh.settings.get<EFillMethod>("infill_pattern") == EFillMethod::Gyroid;
    }
    return has_gyroid_infill;
}

void FffGcodeWriter::addMeshToLayer(const SliceDataStorage& storage, const SliceMeshStorage& mesh,
                                    const unsigned int extruder_nr,
                                    const PathConfigStorage::MeshPathConfigs& mesh_config, LayerPlan& gcode_layer) const
{
    // Only pure surface mode takes the branch below. The other modes print normal parts, and
    // addMeshLayerToGCode adds the open polylines itself where the mode is not Normal.
    if (mesh.settings.get<ESurfaceMode>("magic_mesh_surface_mode") != ESurfaceMode::Surface)
    {
        addMeshLayerToGCode(storage, mesh, extruder_nr, mesh_config, gcode_layer);
        return;
    }
    // The surface function gets no extruder number and reads the outer wall extruder from the
    // mesh. A different extruder here would make the plan switch away from the one being
    // processed.
    LAMIRA_ASSERT(extruder_nr == mesh.settings.get<ExtruderTrain&>("wall_0_extruder_nr").extruder_nr &&
                  "mesh surface mode should always only be printed with the outer wall extruder!");
    addMeshLayerToGCode_meshSurfaceMode(storage, mesh, mesh_config, gcode_layer);
}

const std::vector<unsigned int>& FffGcodeWriter::extruderOrderOfLayer(LayerIndex layer_nr) const
{
    if (layer_nr < 0)
    {
        // Negative layers are stored from the lowest up. With 5 entries, layer -5 is at position 0
        // and layer -1 at position 4.
        const LayerIndex position = static_cast<LayerIndex>(extruder_order_per_layer_negative_layers.size()) + layer_nr;
        LAMIRA_ASSERT(position >= 0 && "Layer numbers shouldn't get more negative than there are raft/filler layers");
        return extruder_order_per_layer_negative_layers[position];
    }
    LAMIRA_ASSERT(static_cast<size_t>(layer_nr) < extruder_order_per_layer.size() &&
                  "every layer has an extruder order");
    return extruder_order_per_layer[layer_nr];
}

// Takes the maximum over the used extruders that avoid other parts, so one distance suits the
// whole layer. The result is 0 if no such extruder exists.
coord_t FffGcodeWriter::largestTravelAvoidDistance(const SliceDataStorage& storage) const
{
    coord_t distance = 0;
    const std::vector<bool> extruder_is_used = storage.getExtrudersUsed();
    for (size_t extruder_nr = 0; extruder_nr < extruder_is_used.size(); extruder_nr++)
    {
        const Settings& settings = currentScene().extruders[extruder_nr].settings;
        if (extruder_is_used[extruder_nr] && settings.get<bool>("travel_avoid_other_parts"))
        {
            distance = std::max(distance, settings.get<coord_t>("travel_avoid_distance"));
        }
    }
    return distance;
}

// Takes the maximum over all meshes of the group, whether or not they print on this layer. Without
// meshes the result is 0.
coord_t FffGcodeWriter::largestInnermostWallWidth(const SliceDataStorage& storage, LayerIndex layer_nr) const
{
    coord_t largest = 0;
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        const Settings& settings = mesh.settings;
        // With one wall or none, the outer wall is also the innermost, so its width and its
        // extruder are used.
        const bool single_wall = settings.get<unsigned int>("wall_line_count") <= 1;
        coord_t width = settings.get<coord_t>(single_wall ? "wall_line_width_0" : "wall_line_width_x");
        // Only layer 0 is scaled, not the filler layers: a width of 400 with a factor of 1.5
        // becomes 600. The cast drops any fraction.
        if (layer_nr == 0)
        {
            const ExtruderTrain& train =
                settings.get<ExtruderTrain&>(single_wall ? "wall_0_extruder_nr" : "wall_x_extruder_nr");
            width = static_cast<coord_t>(static_cast<double>(width) *
                                         train.settings.get<Ratio>("initial_layer_line_width_factor"));
        }
        largest = std::max(largest, width);
    }
    return largest;
}

unsigned int FffGcodeWriter::getStartExtruder(const SliceDataStorage& storage) const
{
    const Scene& current_scene = currentScene();
    const Settings& settings = current_scene.current_mesh_group->settings;
    unsigned int start_extruder_nr = extruderNumberOf(settings, "adhesion_extruder_nr");
    if (settings.get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::None)
    {
        // The lowest used extruder; a group that uses none keeps the adhesion extruder.
        const std::vector<bool> extruder_is_used = storage.getExtrudersUsed();
        const auto first_used = std::find(extruder_is_used.begin(), extruder_is_used.end(), true);
        if (first_used != extruder_is_used.end())
        {
            start_extruder_nr = static_cast<unsigned int>(first_used - extruder_is_used.begin());
        }
    }
    LAMIRA_ASSERT(start_extruder_nr < current_scene.extruders.size() && "start_extruder_nr must be a valid extruder");
    return start_extruder_nr;
}

// Chains the layers: each order begins with the extruder that ended the layer below. If extruders
// 0 and 1 are used everywhere and 0 starts, the orders are {0, 1}, {1, 0}, {0, 1}. The orders are
// later found by position, so both lists must be empty on entry.
void FffGcodeWriter::calculateExtruderOrderPerLayer(const SliceDataStorage& storage)
{
    const Scene& current_scene = currentScene();
    const bool first_group =
        !current_scene.mesh_groups.empty() && current_scene.current_mesh_group == &current_scene.mesh_groups.front();
    // A later mesh group goes on with the extruder the exporter currently has, so it begins
    // without a switch.
    unsigned int active_extruder =
        first_group ? getStartExtruder(storage) : static_cast<unsigned int>(gcode.getExtruderNr());
    for (int32_t& prime_layer_nr : extruder_prime_layer_nr)
    {
        // The maximum marks an extruder that is not primed yet and must survive this loop. An old
        // entry such as 3 would otherwise read as layer 3 of this group.
        if (prime_layer_nr != std::numeric_limits<int32_t>::max())
        {
            prime_layer_nr = std::numeric_limits<int32_t>::min(); // primed in an earlier mesh group
        }
    }
    const LayerIndex first_layer = -static_cast<LayerIndex>(Raft::getTotalExtraLayers());
    // The layers must be visited upwards, since each needs the last extruder of the one before and
    // each order is appended at the next position.
    for (LayerIndex layer_nr = first_layer; layer_nr < static_cast<LayerIndex>(storage.layer_count); layer_nr++)
    {
        std::vector<unsigned int> order =
            getUsedExtrudersOnLayerExcludingStartingExtruder(storage, active_extruder, layer_nr);
        // The order is read here and on the next line, before std::move below takes its contents.
        recordFirstLayerOfExtruders(order, layer_nr);
        active_extruder = order.back();
        if (layer_nr < 0)
        {
            extruder_order_per_layer_negative_layers.push_back(std::move(order));
        }
        else
        {
            extruder_order_per_layer.push_back(std::move(order));
        }
    }
}

void FffGcodeWriter::recordFirstLayerOfExtruders(const std::vector<unsigned int>& extruder_order, LayerIndex layer_nr)
{
    // The extruder that begins the group is primed already (by the start code or the previous group);
    // every other extruder is primed on the first layer it is switched to.
    const bool first_layer = layer_nr == -static_cast<LayerIndex>(Raft::getTotalExtraLayers());
    for (size_t order_idx = 0; order_idx < extruder_order.size(); order_idx++)
    {
        int32_t& prime_layer_nr = extruder_prime_layer_nr[extruder_order[order_idx]];
        // A value other than the maximum means the priming layer is settled, so later uses of the
        // extruder do not change it.
        if (prime_layer_nr != std::numeric_limits<int32_t>::max())
        {
            continue;
        }
        const bool begins_the_group = first_layer && order_idx == 0;
        // If the first layer is -5 with order {0, 1}, extruder 0 gets the minimum and extruder 1
        // gets -5.
        prime_layer_nr = begins_the_group ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(layer_nr);
    }
}

// Despite the name, the start extruder is in the result, in first place, even if the layer does
// not use it. The other used extruders follow by ascending number, each once. The result is
// therefore never empty, and callers rely on that.
std::vector<unsigned int> FffGcodeWriter::getUsedExtrudersOnLayerExcludingStartingExtruder(
    const SliceDataStorage& storage, const size_t start_extruder, const LayerIndex& layer_nr) const
{
    const Settings& settings = meshGroupSettings();
    const size_t extruder_count = currentScene().extruders.size();
    LAMIRA_ASSERT(static_cast<int>(extruder_count) > 0);
    std::vector<unsigned int> order{static_cast<unsigned int>(start_extruder)};
    std::vector<bool> extruder_is_used = storage.getExtrudersUsed(layer_nr);
    // Gives the list one entry per extruder, so the indexing below stays in range if storage
    // returned fewer.
    extruder_is_used.resize(extruder_count, false);

    if (settings.get<bool>("prime_tower_enable") && layer_nr <= storage.second_max_print_height &&
        !storage.prime_tower.extruder_order.empty())
    {
        // Up to this height the tower's first extruder joins every layer, even one where it prints
        // nothing else.
        extruder_is_used[storage.prime_tower.extruder_order.front()] = true;
    }
    const bool raft = settings.get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::Raft;
    const LayerIndex first_printed_layer = raft ? -static_cast<LayerIndex>(Raft::getTotalExtraLayers()) : 0;
    // For this flavor, the extruders that need a prime blob are added to the first printed layer,
    // which is the lowest raft layer if there is a raft.
    if (layer_nr == first_printed_layer && gcode.getFlavor() == EGCodeFlavor::Kestrin)
    {
        for (size_t extruder_nr = 0; extruder_nr < extruder_count; extruder_nr++)
        {
            if (getExtruderNeedPrimeBlobDuringFirstLayer(storage, extruder_nr))
            {
                extruder_is_used[extruder_nr] = true;
            }
        }
    }
    for (size_t extruder_nr = 0; extruder_nr < extruder_count; extruder_nr++)
    {
        if (extruder_nr != start_extruder && extruder_is_used[extruder_nr])
        {
            order.push_back(static_cast<unsigned int>(extruder_nr));
        }
    }
    LAMIRA_ASSERT(order.size() <= extruder_count &&
                  "Not more extruders may be planned in a layer than there are extruders!");
    return order;
}

bool FffGcodeWriter::getExtruderNeedPrimeBlobDuringFirstLayer(const SliceDataStorage& storage,
                                                              const size_t extruder_nr) const
{
    if (gcode.getFlavor() != EGCodeFlavor::Kestrin)
    {
        return false;
    }
    // This asks about the whole print, not one layer: an extruder first needed on layer 50 still
    // gets its blob on the first layer.
    const std::vector<bool> extruder_is_used = storage.getExtrudersUsed();
    return extruder_nr < extruder_is_used.size() && extruder_is_used[extruder_nr] &&
           storage.getExtruderPrimeBlobEnabled(static_cast<unsigned int>(extruder_nr));
}

// Returns the indices into storage.meshes of the meshes this extruder prints, ordered from the
// extruder's layer start position. The result is empty if it prints none.
std::vector<unsigned int> FffGcodeWriter::calculateMeshOrder(const SliceDataStorage& storage,
                                                             const size_t extruder_nr) const
{
    const std::vector<Mesh>& meshes = currentScene().current_mesh_group->meshes;
    OrderOptimizer<unsigned int> mesh_order;
    for (unsigned int mesh_idx = 0; mesh_idx < storage.meshes.size(); mesh_idx++)
    {
        if (!storage.meshes[mesh_idx].getExtruderIsUsed(static_cast<unsigned int>(extruder_nr)))
        {
            continue;
        }
        LAMIRA_ASSERT(mesh_idx < meshes.size() && "every stored mesh has its mesh in the group");
        const AABB3D box = meshes[mesh_idx].getAABB();
        // Each mesh is represented by the centre of its bounding box: x from 0 to 100 gives 50.
        // The mesh index travels along as the item's second value.
        mesh_order.addItem(Point((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2), mesh_idx);
    }
    const Settings& extruder_settings = currentScene().extruders[extruder_nr].settings;
    const Point start(extruder_settings.get<coord_t>("layer_start_x"), extruder_settings.get<coord_t>("layer_start_y"));
    std::vector<unsigned int> result;
    for (const size_t item_idx : mesh_order.optimize(start))
    {
        // The optimizer returns positions in its own item list, not mesh indices. If only meshes 0
        // and 2 were added, position 1 stands for mesh 2.
        result.push_back(mesh_order.items[item_idx].second);
    }
    return result;
}

} // namespace lamira
