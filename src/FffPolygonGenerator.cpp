#include "FffPolygonGenerator.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "Application.h"
#include "ConicalOverhang.h"
#include "Mold.h"
#include "Slice.h"
#include "currentScene.h"
#include "layerPart.h"
#include "machineBorder.h"
#include "machineFit.h"
#include "multiVolumes.h"
#include "progress/Progress.h"
#include "raft.h"
#include "settings/AdaptiveLayerHeights.h"
#include "sliceDataStorage.h"
#include "slicer.h"
#include "support.h"
#include "supportMachineBorder.h"
#include "utils/gettime.h"
#include "utils/logoutput.h"

namespace lamira
{

bool FffPolygonGenerator::generateAreas(SliceDataStorage& storage, MeshGroup* mesh_group, TimeKeeper& time_keeper)
{
    if (!sliceModel(mesh_group, time_keeper, storage))
    {
        return false;
    }
    refuseJobBeyondMachine(storage);
    slices2polygons(storage, time_keeper);
    return true;
}

/// Number of layers of fixed height below the model's top: (top - first layer) / height + 2,
/// 0 when the model is too low for a single layer.
static unsigned int fixedSliceLayerCount(coord_t model_top, coord_t layer_height_0, coord_t layer_height)
{
    const int64_t count = (model_top - layer_height_0) / layer_height + 2;
    return count <= 0 ? 0 : static_cast<uint32_t>(count);
}

/// Layers of fixed height up to two past the last whose top lies at or under the ceiling: enough to
/// see a model that does not fit the machine, and no more however high a mesh reaches.
static unsigned int fixedLayerCountUnder(coord_t ceiling, coord_t layer_height_0, coord_t layer_height)
{
    const int64_t under = ceiling < layer_height_0 ? 0 : (ceiling - layer_height_0) / layer_height + 1;
    return static_cast<uint32_t>(std::min<int64_t>(under, UINT32_MAX - 2) + 2);
}

/// Layers above the model's top that the roofs of the group's molds take: the thickest roof, in layers.
static unsigned int moldRoofLayerCount(const MeshGroup& mesh_group, coord_t layer_height)
{
    coord_t roof_layer_count = 0;
    for (const Mesh& mesh : mesh_group.meshes)
    {
        if (mesh.settings.get<bool>("mold_enabled"))
        {
            roof_layer_count = std::max(roof_layer_count, Mold::roofHeight(mesh.settings) / layer_height);
        }
    }
    return static_cast<uint32_t>(roof_layer_count);
}

namespace
{

/// The heights of the layers of the print, with the raft's raise when there is one.
struct LayerHeights
{
    coord_t layer_height_0;
    coord_t layer_height;
    const std::vector<AdaptiveLayer>* adaptive_layers; //!< null for fixed heights
    coord_t raft_raise;                                //!< raise of every layer but the first
    coord_t layer_0_z_overlap;                         //!< added again to the first layer with a raft

    /// Where layer layer_nr is printed.
    coord_t printZ(size_t layer_nr) const
    {
        const coord_t top = adaptive_layers ? static_cast<coord_t>((*adaptive_layers)[layer_nr].z_top)
                                            : layer_height_0 + static_cast<coord_t>(layer_nr) * layer_height;
        return top + raft_raise + (layer_nr == 0 ? layer_0_z_overlap : 0);
    }

    void apply(SliceMeshStorage& mesh) const
    {
        for (size_t layer_nr = 0; layer_nr < mesh.layers.size(); layer_nr++)
        {
            SliceLayer& layer = mesh.layers[layer_nr];
            layer.print_z = printZ(layer_nr);
            if (adaptive_layers)
            {
                layer.thickness = (*adaptive_layers)[layer_nr].height;
            }
            else
            {
                layer.thickness = layer_nr == 0 ? layer_height_0 : layer_height;
            }
        }
    }
};

} // namespace

/// Print heights as the group settings give them, of fixed layers; a raft raises every layer by its
/// thickness and air gap, all but the first minus "layer_0_z_overlap".
static LayerHeights readLayerHeights(const Settings& settings)
{
    LayerHeights heights{settings.get<coord_t>("layer_height_0"), settings.get<coord_t>("layer_height"), nullptr,
                         0, 0};
    if (settings.get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::Raft)
    {
        const Settings& adhesion_settings = settings.get<ExtruderTrain&>("adhesion_extruder_nr").settings;
        // The layers above the first are lowered by the overlap, but not below the plate.
        const coord_t raft_top = Raft::getTotalThickness() + adhesion_settings.getLengthNegativeAsZero("raft_airgap");
        heights.layer_0_z_overlap = adhesion_settings.getLengthWithin("layer_0_z_overlap", 0, raft_top);
        heights.raft_raise = raft_top - heights.layer_0_z_overlap;
    }
    return heights;
}

/// Layers of fixed height for the group's printed meshes and the roofs of its molds, at most as many
/// as the machine's height holds below the ceiling (model coordinates): a model that reaches past
/// them is refused.
static unsigned int fixedLayerCount(const MeshGroup& mesh_group, coord_t model_top, const LayerHeights& heights,
                                    coord_t ceiling)
{
    unsigned int layer_count = fixedSliceLayerCount(model_top, heights.layer_height_0, heights.layer_height);
    if (layer_count > 0)
    {
        // A mold's roof lies above its model, where the model alone gives no layers.
        layer_count += moldRoofLayerCount(mesh_group, heights.layer_height);
    }
    const unsigned int machine_layer_count =
        fixedLayerCountUnder(ceiling, heights.layer_height_0, heights.layer_height);
    if (layer_count <= machine_layer_count)
    {
        return layer_count;
    }
    // The lowest plane of the first layer that is not sliced.
    const coord_t beyond =
        heights.layer_height_0 + static_cast<coord_t>(machine_layer_count - 1) * heights.layer_height;
    refuseModelReaching(mesh_group, beyond, heights.raft_raise, false);
    return machine_layer_count;
}

/// Whether the mesh is printed as a model (and so counts for the layer count).
static bool countsForLayerCount(const Settings& mesh_settings)
{
    return !mesh_settings.get<bool>("anti_overhang_mesh") && !mesh_settings.get<bool>("infill_mesh") &&
           !mesh_settings.get<bool>("cutting_mesh");
}

/// Cuts the slices of a support mesh that lie above the machine's height, less the Z hop that the
/// nozzle may make over them, with a warning naming it.
static void cutSupportAboveMachine(Slicer& slicer, const LayerHeights& heights, coord_t machine_height, coord_t hop,
                                   const std::string& mesh_name)
{
    bool cut = false;
    for (size_t layer_nr = 0; layer_nr < slicer.layers.size(); layer_nr++)
    {
        Polygons& polygons = slicer.layers[layer_nr].polygons;
        if (!polygons.empty() && heights.printZ(layer_nr) + hop > machine_height)
        {
            polygons.clear();
            cut = true;
        }
    }
    if (!cut)
    {
        return;
    }
    if (hop > 0)
    {
        logWarning("Support mesh %s reaches above the machine's height; its support is cut %g mm below it, by the "
                   "largest Z hop.\n",
                   mesh_name.c_str(), static_cast<double>(hop) / 1000.0);
        return;
    }
    logWarning("Support mesh %s reaches above the machine's height; its support is cut there.\n", mesh_name.c_str());
}

/// Mold, conical overhang and cutting meshes on the fresh slices.
static void applyModifiers(std::vector<Slicer*>& slicers, MeshGroup& mesh_group)
{
    Mold::process(slicers);
    for (size_t mesh_idx = 0; mesh_idx < slicers.size(); mesh_idx++)
    {
        const Mesh& mesh = mesh_group.meshes[mesh_idx];
        if (mesh.settings.get<bool>("conical_overhang_enabled") && !mesh.settings.get<bool>("anti_overhang_mesh"))
        {
            ConicalOverhang::apply(slicers[mesh_idx], mesh);
        }
    }
    MultiVolumes::carveCuttingMeshes(slicers, mesh_group.meshes);
}

bool FffPolygonGenerator::sliceModel(MeshGroup* mesh_group, TimeKeeper& time_keeper, SliceDataStorage& storage)
{
    Progress::messageProgressStage(Progress::Stage::SLICING, &time_keeper);

    storage.model_min = mesh_group->min();
    storage.model_max = mesh_group->max();
    // Without a printed mesh the group's extent is empty (min above max), and the difference of
    // its sentinels does not fit: the size is then zero.
    const bool has_printed_mesh = storage.model_min.z <= storage.model_max.z;
    storage.model_size = has_printed_mesh ? storage.model_max - storage.model_min : Point3(0, 0, 0);
    log("Slicing model...\n");

    const Settings& settings = meshGroupSettings();
    const coord_t layer_height_0 = settings.get<coord_t>("layer_height_0");
    if (layer_height_0 <= 0)
    {
        logError("Initial layer height %i is disallowed.\n", static_cast<int>(layer_height_0));
        return false;
    }
    const coord_t layer_height = settings.get<coord_t>("layer_height");
    if (layer_height <= 0)
    {
        logError("Layer height %i is disallowed.\n", static_cast<int>(layer_height));
        return false;
    }

    // Layers are sliced up to the machine's height (and two more, to see what does not fit it), however
    // high a mesh reaches; a model that reaches past them does not fit.
    LayerHeights heights = readLayerHeights(settings);
    const coord_t machine_height = machineSize(settings, "machine_height");
    const coord_t ceiling = machine_height - heights.raft_raise; // the highest model Z printed under it
    const coord_t support_mesh_hop = largestPossibleHop();       // over the support that meshes add
    const bool use_adaptive = settings.get<bool>("adaptive_layer_height_enabled");
    std::unique_ptr<AdaptiveLayerHeights> adaptive_heights;
    std::vector<AdaptiveLayer>* adaptive_layers = nullptr;
    unsigned int slice_layer_count;
    if (use_adaptive)
    {
        adaptive_heights = std::make_unique<AdaptiveLayerHeights>(
            layer_height, settings.get<coord_t>("adaptive_layer_height_variation"),
            settings.get<coord_t>("adaptive_layer_height_variation_step"),
            static_cast<double>(settings.get<AngleDegrees>("adaptive_layer_height_threshold")), ceiling);
        adaptive_layers = adaptive_heights->getLayers();
        heights.adaptive_layers = adaptive_layers;
        slice_layer_count = static_cast<unsigned int>(adaptive_heights->getLayerCount());
        if (adaptive_heights->cut_at_ceiling)
        {
            refuseModelReaching(*mesh_group, adaptive_layers->back().z_top, heights.raft_raise, false);
        }
    }
    else
    {
        slice_layer_count = fixedLayerCount(*mesh_group, storage.model_max.z, heights, ceiling);
    }
    if (slice_layer_count == 0)
    {
        return true;
    }

    std::vector<Slicer*> slicers;
    slicers.reserve(mesh_group->meshes.size());
    for (Mesh& mesh : mesh_group->meshes)
    {
        slicers.push_back(new Slicer(&mesh, layer_height, slice_layer_count, use_adaptive, adaptive_layers));
        Progress::messageProgress(Progress::Stage::SLICING, static_cast<int>(slicers.size()),
                                  static_cast<int>(mesh_group->meshes.size()));
    }
    mesh_group->clear();
    applyModifiers(slicers, *mesh_group);

    Progress::messageProgressStage(Progress::Stage::PARTS, &time_keeper);
    if (settings.get<bool>("carve_multiple_volumes"))
    {
        carveMultipleVolumes(slicers);
    }
    generateMultipleVolumesOverlap(slicers);

    storage.layer_count = 0;
    for (size_t mesh_idx = 0; mesh_idx < slicers.size(); mesh_idx++)
    {
        if (countsForLayerCount(mesh_group->meshes[mesh_idx].settings))
        {
            storage.layer_count =
                std::max(storage.layer_count, static_cast<uint32_t>(slicers[mesh_idx]->layers.size()));
        }
    }
    storage.support.supportLayers.resize(storage.layer_count);

    storage.meshes.reserve(slicers.size());
    for (size_t mesh_idx = 0; mesh_idx < slicers.size(); mesh_idx++)
    {
        Mesh& mesh = mesh_group->meshes[mesh_idx];
        storage.meshes.emplace_back(&mesh, static_cast<unsigned int>(slicers[mesh_idx]->layers.size()));
        SliceMeshStorage& mesh_storage = storage.meshes.back();
        if (mesh.settings.get<bool>("support_mesh"))
        {
            cutSupportAboveMachine(*slicers[mesh_idx], heights, machine_height, support_mesh_hop, mesh.mesh_name);
        }
        if (!AreaSupport::handleSupportModifierMesh(storage, mesh.settings, slicers[mesh_idx]))
        {
            createLayerParts(mesh_storage, slicers[mesh_idx]);
        }
        else if (mesh.settings.get<bool>("support_mesh"))
        {
            warnOfSupportMeshPastBorder(storage, mesh.mesh_name, *slicers[mesh_idx]);
        }
        heights.apply(mesh_storage);
        delete slicers[mesh_idx];
        slicers[mesh_idx] = nullptr;
        Progress::messageProgress(Progress::Stage::PARTS, static_cast<int>(mesh_idx + 1),
                                  static_cast<int>(slicers.size()));
    }
    return true;
}

} // namespace lamira
