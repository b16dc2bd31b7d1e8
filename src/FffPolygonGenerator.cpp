#include "FffPolygonGenerator.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "Application.h"
#include "ConicalOverhang.h"
#include "Mold.h"
#include "Slice.h"
#include "currentScene.h"
#include "layerPart.h"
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

    void apply(SliceMeshStorage& mesh) const
    {
        for (size_t layer_nr = 0; layer_nr < mesh.layers.size(); layer_nr++)
        {
            SliceLayer& layer = mesh.layers[layer_nr];
            if (adaptive_layers)
            {
                layer.print_z = static_cast<coord_t>((*adaptive_layers)[layer_nr].z_top);
                layer.thickness = (*adaptive_layers)[layer_nr].height;
            }
            else
            {
                layer.print_z = layer_height_0 + static_cast<coord_t>(layer_nr) * layer_height;
                layer.thickness = layer_nr == 0 ? layer_height_0 : layer_height;
            }
            layer.print_z += raft_raise + (layer_nr == 0 ? layer_0_z_overlap : 0);
        }
    }
};

} // namespace

/// Print heights as the group settings give them; a raft raises every layer by its thickness
/// and air gap, all but the first minus "layer_0_z_overlap".
static LayerHeights readLayerHeights(const Settings& settings, const std::vector<AdaptiveLayer>* adaptive_layers)
{
    LayerHeights heights{settings.get<coord_t>("layer_height_0"), settings.get<coord_t>("layer_height"),
                         adaptive_layers, 0, 0};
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

/// Whether the mesh is printed as a model (and so counts for the layer count).
static bool countsForLayerCount(const Settings& mesh_settings)
{
    return !mesh_settings.get<bool>("anti_overhang_mesh") && !mesh_settings.get<bool>("infill_mesh") &&
           !mesh_settings.get<bool>("cutting_mesh");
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

    const bool use_adaptive = settings.get<bool>("adaptive_layer_height_enabled");
    std::unique_ptr<AdaptiveLayerHeights> adaptive_heights;
    std::vector<AdaptiveLayer>* adaptive_layers = nullptr;
    unsigned int slice_layer_count;
    if (use_adaptive)
    {
        adaptive_heights = std::make_unique<AdaptiveLayerHeights>(
            layer_height, settings.get<coord_t>("adaptive_layer_height_variation"),
            settings.get<coord_t>("adaptive_layer_height_variation_step"),
            static_cast<double>(settings.get<AngleDegrees>("adaptive_layer_height_threshold")));
        adaptive_layers = adaptive_heights->getLayers();
        slice_layer_count = static_cast<unsigned int>(adaptive_heights->getLayerCount());
    }
    else
    {
        slice_layer_count = fixedSliceLayerCount(storage.model_max.z, layer_height_0, layer_height);
        if (slice_layer_count > 0)
        {
            // A mold's roof lies above its model, where the model alone gives no layers.
            slice_layer_count += moldRoofLayerCount(*mesh_group, layer_height);
        }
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

    const LayerHeights heights = readLayerHeights(settings, adaptive_layers);
    storage.meshes.reserve(slicers.size());
    for (size_t mesh_idx = 0; mesh_idx < slicers.size(); mesh_idx++)
    {
        Mesh& mesh = mesh_group->meshes[mesh_idx];
        storage.meshes.emplace_back(&mesh, static_cast<unsigned int>(slicers[mesh_idx]->layers.size()));
        SliceMeshStorage& mesh_storage = storage.meshes.back();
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
