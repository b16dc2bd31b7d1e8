// The layer-area sequence of the layer-area stage: every step after slicing, in its fixed order.
#include <algorithm>
#include <map>
#include <omp.h>

#include "Application.h"
#include "FffPolygonGenerator.h"
#include "PrimeTower.h"
#include "ProgressEstimatorLinear.h"
#include "ProgressStageEstimator.h"
#include "SkirtBrim.h"
#include "Slice.h"
#include "TreeSupport.h"
#include "WallOffsetCache.h"
#include "WallsComputation.h"
#include "currentScene.h"
#include "parallelWork.h"
#include "progress/Progress.h"
#include "raft.h"
#include "skin.h"
#include "sliceDataStorage.h"
#include "support.h"
#include "utils/logoutput.h"
#include "utils/memoryUse.h"

namespace lamira
{

/// Mesh indices by ascending "infill_mesh_order"; equal orders keep ascending index.
static std::vector<unsigned int> meshOrder(const SliceDataStorage& storage)
{
    // A multimap sorts by key and keeps entries of equal key in the order of insertion. Orders 2,
    // 0, 2 for the meshes 0, 1, 2 give the sequence 1, 0, 2.
    std::multimap<int, unsigned int> by_order;
    for (unsigned int mesh_idx = 0; mesh_idx < storage.meshes.size(); mesh_idx++)
    {
        const int order = static_cast<int>(storage.meshes[mesh_idx].settings.get<unsigned int>("infill_mesh_order"));
        by_order.emplace(order, mesh_idx);
    }
    std::vector<unsigned int> mesh_order;
    mesh_order.reserve(by_order.size());
    for (const auto& entry : by_order)
    {
        mesh_order.push_back(entry.second);
    }
    return mesh_order;
}

void FffPolygonGenerator::slices2polygons(SliceDataStorage& storage, TimeKeeper& time_keeper)
{
    // One stage of equal weight per mesh. processBasicWallsSkinInfill enters one stage per call,
    // so the number of weights has to match the number of passes through the loop below.
    std::vector<double> mesh_weights(storage.meshes.size(), 1.0);
    ProgressStageEstimator inset_skin_progress_estimate(mesh_weights);
    returnFreedMemory(); // the slices
    Progress::messageProgressStage(Progress::Stage::INSET_SKIN, &time_keeper);

    const std::vector<unsigned int> mesh_order = meshOrder(storage);
    // The meshes go one after the other, with the threads working inside a mesh: an infill mesh
    // cuts its parts out of the infill of the meshes before it, which has to be complete by then.
    for (unsigned int mesh_order_idx = 0; mesh_order_idx < mesh_order.size(); mesh_order_idx++)
    {
        processBasicWallsSkinInfill(storage, mesh_order_idx, mesh_order, inset_skin_progress_estimate);
        Progress::messageProgress(Progress::Stage::INSET_SKIN, static_cast<int>(mesh_order_idx + 1),
                                  static_cast<int>(storage.meshes.size()));
    }

    // Handles an empty layer 0 directly below a filled layer 1, whatever remove_empty_first_layers
    // says. When both are empty nothing is removed here, and the setting decides after the support
    // steps.
    if (isEmptyLayer(storage, 0) && !isEmptyLayer(storage, 1))
    {
        removeEmptyFirstLayers(storage, storage.layer_count);
    }
    log("Layer count: %i\n", static_cast<int>(storage.layer_count));

    returnFreedMemory(); // what the walls, skins and infill needed on the way
    Progress::messageProgressStage(Progress::Stage::SUPPORT, &time_keeper);
    AreaSupport::generateOverhangAreas(storage);
    AreaSupport::generateSupportAreas(storage);
    {
        // The block ends the generator's life here, so what it holds itself is released before the
        // remaining steps.
        TreeSupport tree_support_generator(storage);
        tree_support_generator.generateSupportAreas(storage);
    }

    const Settings& settings = meshGroupSettings();
    if (settings.get<bool>("remove_empty_first_layers"))
    {
        removeEmptyFirstLayers(storage, storage.layer_count);
    }
    // Tested after both removals, since these can change the layer count. The early return leaves
    // out everything below: tower, shields, adhesion, gaps and the derived infill.
    if (storage.layer_count == 0)
    {
        log("Stopping process because there are no non-empty layers.\n");
        return;
    }

    computePrintHeightStatistics(storage);

    storage.prime_tower.generateGroundpoly();
    storage.prime_tower.generatePaths(storage);
    storage.prime_tower.subtractFromSupport(storage);

    logDebug("Processing ooze shield\n");
    processOozeShield(storage);
    logDebug("Processing draft shield\n");
    processDraftShield(storage);

    // With an empty layer 0 and no prime tower there is nothing on the plate for a skirt, brim or
    // raft to go with, so adhesion is left out.
    if (!isEmptyLayer(storage, 0) || storage.prime_tower.enabled)
    {
        log("Processing platform adhesion\n");
        processPlatformAdhesion(storage);
    }

    logDebug("Processing gaps\n");
    processOutlineGaps(storage);
    processPerimeterGaps(storage);

    logDebug("Meshes post-processing\n");
    // A separate loop, because a later infill mesh can still take infill away from an earlier mesh
    // during the first loop. Infill derived there for one mesh at a time could rest on areas that
    // change afterwards.
    for (SliceMeshStorage& mesh : storage.meshes)
    {
        processDerivedWallsSkinInfill(mesh);
    }

    logDebug("Processing gradual support\n");
    AreaSupport::generateSupportInfillFeatures(storage);
}

namespace
{

/*
 * Progress of one parallel loop over the layers of a mesh: a shared count of finished layers,
 * reported by the thread numbered 0 only.
 */
class LayerLoopProgress
{
  public:
    explicit LayerLoopProgress(ProgressStageEstimator& estimate) : estimate(estimate), processed_layer_count(0) {}

    /// Called by every thread after each finished layer.
    void layerDone()
    {
        // Reporting from one thread keeps messages and calls to the estimator from running
        // concurrently. Reports come only when this thread finishes a layer, so the steps between
        // them can be uneven.
        if (omp_get_thread_num() == 0)
        {
            // The count is copied with an atomic read because other threads may be raising it. The
            // layer just finished is not in it yet: in a loop over 10 layers the highest value
            // reported is 9.
            int processed;
#pragma omp atomic read
            processed = processed_layer_count;
            Progress::messageProgress(Progress::Stage::INSET_SKIN, static_cast<int>(estimate.progress(processed) * 100),
                                      100);
        }
#pragma omp atomic
        // Without the atomic update, two threads finishing together could both write the same
        // value and lose a layer.
        processed_layer_count++;
    }

  private:
    ProgressStageEstimator& estimate;
    int processed_layer_count;
};

} // namespace

/// Whether a later mesh of mesh_order is an infill mesh whose box overlaps that of mesh_idx,
/// so that it may take over infill areas of this mesh.
static bool laterInfillMeshOverlaps(const std::vector<unsigned int>& mesh_order, unsigned int mesh_order_idx)
{
    // The same index is used for the scene's meshes here and for storage.meshes elsewhere, so both
    // lists have to be in the same order.
    const MeshGroup& mesh_group = *Application::getInstance().current_slice->scene.current_mesh_group;
    const Mesh& mesh = mesh_group.meshes[mesh_order[mesh_order_idx]];
    for (unsigned int later_idx = mesh_order_idx + 1; later_idx < mesh_order.size(); later_idx++)
    {
        const Mesh& other = mesh_group.meshes[mesh_order[later_idx]];
        // Boxes can overlap where the outlines do not. Such a false hit costs an infill
        // computation that nobody claims from, while a missed one would leave the later mesh
        // without infill to take.
        if (other.settings.get<bool>("infill_mesh") && mesh.getAABB().hit(other.getAABB()))
        {
            return true;
        }
    }
    return false;
}

/// The walls of every layer of mesh, in parallel; the loop ends without a barrier.
static void wallsOfEveryLayer(FffPolygonGenerator& generator, SliceMeshStorage& mesh,
                              const SkinLayerSettings& skin_settings, ProgressStageEstimator& estimate)
{
    const int mesh_layer_count = static_cast<int>(mesh.layers.size());
    // Read once ahead of the loop and shared by the threads, which only read it, instead of
    // looking the settings up again for each layer.
    const InsetSettings inset_settings(mesh.settings);
    LayerLoopProgress progress(estimate);
    const auto walls_of_layer = [&](int layer_number)
    {
        logDebug("Processing insets for layer %i of %i\n", layer_number, mesh_layer_count);
        generator.processInsets(mesh, layer_number, inset_settings, skin_settings.surface_mode);
        progress.layerDone();
    };
    const int thread_count = ParallelWork::threadCount(ParallelWork::outlineWork(mesh));
#pragma omp parallel num_threads(thread_count)
    {
#pragma omp for schedule(dynamic, 1) nowait
        // Layers are handed out one at a time because their cost varies. Although nowait drops the
        // loop's own barrier, the end of the parallel region still waits for all threads, so the
        // walls are complete on return, before the skins start.
        for (int layer_number = 0; layer_number < mesh_layer_count; layer_number++)
        {
            walls_of_layer(layer_number);
        }
    }
}

/// Skins, infill areas and top surfaces of every layer of mesh, in parallel; with spiralize only
/// on the bottom layers.
static void skinsOfEveryLayer(FffPolygonGenerator& generator, SliceMeshStorage& mesh, bool process_infill,
                              const SkinLayerSettings& skin_settings, ProgressStageEstimator& estimate)
{
    const int mesh_layer_count = static_cast<int>(mesh.layers.size());
    const bool spiralize = meshGroupSettings().get<bool>("magic_spiralize");
    const int mesh_max_bottom_layer_count =
        spiralize ? static_cast<int>(mesh.settings.get<unsigned int>("bottom_layers")) : 0;
    // With spiralize, 200 layers and bottom_layers at 4, layers 0 to 3 get skins and infill. The
    // minimum covers a mesh with fewer layers than that. The loop still visits the rest, so that
    // the progress count reaches the layer count the estimator was given.
    const int skin_layer_count = spiralize ? std::min(mesh_layer_count, mesh_max_bottom_layer_count) : mesh_layer_count;
    LayerLoopProgress progress(estimate);
    // One cache serves all threads of this pass and is dropped with it. It is created after the
    // walls are done, so it cannot carry offsets of older walls.
    WallOffsetCache wall_offsets(mesh.layers.size());
    const auto skins_of_layer = [&](int layer_number)
    {
        logDebug("Processing skins and infill layer %i of %i\n", layer_number, mesh_layer_count);
        if (layer_number < skin_layer_count)
        {
            generator.processSkinsAndInfill(mesh, layer_number, process_infill, skin_settings, &wall_offsets);
        }
        progress.layerDone();
    };
    const int thread_count = ParallelWork::threadCount(ParallelWork::outlineWork(mesh));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int layer_number = 0; layer_number < mesh_layer_count; layer_number++)
    {
        skins_of_layer(layer_number);
    }
}

void FffPolygonGenerator::processBasicWallsSkinInfill(SliceDataStorage& storage, unsigned int mesh_order_idx,
                                                      const std::vector<unsigned int>& mesh_order,
                                                      ProgressStageEstimator& inset_skin_progress_estimate)
{
    SliceMeshStorage& mesh = storage.meshes[mesh_order[mesh_order_idx]];
    const unsigned int mesh_layer_count = static_cast<unsigned int>(mesh.layers.size());
    // Has to come before the walls: it exchanges the parts of the mesh, and walls made earlier
    // would belong to the outlines it discards.
    if (mesh.settings.get<bool>("infill_mesh"))
    {
        processInfillMesh(storage, mesh_order_idx, mesh_order);
    }

    std::vector<double> mesh_weights = {22.953, 48.858}; // walls, skins and infill
    // The pointer is kept because the skin stage is entered through it further down, after it was
    // handed to the outer estimator. Each stage has to be entered before its loop starts
    // reporting. By the weights, walls make up about 32 percent of the sum and skins about 68.
    auto* mesh_inset_skin_estimator = new ProgressStageEstimator(mesh_weights);
    inset_skin_progress_estimate.nextStage(mesh_inset_skin_estimator);
    mesh_inset_skin_estimator->nextStage(new ProgressEstimatorLinear(mesh_layer_count));
    const SkinLayerSettings skin_settings(mesh.settings);
    wallsOfEveryLayer(*this, mesh, skin_settings, inset_skin_progress_estimate);

    mesh_inset_skin_estimator->nextStage(new ProgressEstimatorLinear(mesh_layer_count));
    // Even with a line distance of 0 the infill areas are needed when a later infill mesh may
    // claim them; without them it would find nothing to take.
    const bool process_infill =
        mesh.settings.get<coord_t>("infill_line_distance") > 0 || laterInfillMeshOverlaps(mesh_order, mesh_order_idx);
    skinsOfEveryLayer(*this, mesh, process_infill, skin_settings, inset_skin_progress_estimate);
}

void FffPolygonGenerator::processInsets(SliceMeshStorage& mesh, unsigned int layer_nr)
{
    const bool surface_mode = mesh.settings.get<ESurfaceMode>("magic_mesh_surface_mode") == ESurfaceMode::Surface;
    processInsets(mesh, layer_nr, InsetSettings(mesh.settings), surface_mode);
}

void FffPolygonGenerator::processInsets(SliceMeshStorage& mesh, unsigned int layer_nr,
                                        const InsetSettings& inset_settings, bool surface_mode)
{
    SliceLayer& layer = mesh.layers[layer_nr];
    // True for the mode Surface alone; a mesh in any other mode, Normal or not, gets regular
    // walls.
    if (!surface_mode)
    {
        WallsComputation(inset_settings, layer_nr).generateInsets(&layer);
        return;
    }
    for (SliceLayerPart& part : layer.parts)
    {
        // The outline itself serves as the wall, without an offset. It is appended, so a second
        // call for the same layer would add it again.
        part.insets.push_back(part.outline);
        part.printTheOutline();
    }
}

SkinLayerSettings::SkinLayerSettings(const Settings& mesh_settings)
    : surface_mode(mesh_settings.get<ESurfaceMode>("magic_mesh_surface_mode") == ESurfaceMode::Surface),
      ironing_enabled(mesh_settings.get<bool>("ironing_enabled")),
      ironing_only_highest_layer(mesh_settings.get<bool>("ironing_only_highest_layer"))
{
}

// Variant for a single layer: it reads the settings on each call and passes no wall offset cache,
// whereas the loop over the layers shares both.
void FffPolygonGenerator::processSkinsAndInfill(SliceMeshStorage& mesh, LayerIndex layer_nr, bool process_infill)
{
    processSkinsAndInfill(mesh, layer_nr, process_infill, SkinLayerSettings(mesh.settings));
}

void FffPolygonGenerator::processSkinsAndInfill(SliceMeshStorage& mesh, LayerIndex layer_nr, bool process_infill,
                                                const SkinLayerSettings& skin_settings, WallOffsetCache* wall_offsets)
{
    if (skin_settings.surface_mode)
    {
        return;
    }
    SkinInfillAreaComputation(layer_nr, mesh, process_infill, wall_offsets).generateSkinsAndInfill();
    // The highest layer is the one recorded from the slices, or by processInfillMesh for an infill
    // mesh. If that left -1, no layer matches and the restricted setting irons nothing.
    if (skin_settings.ironing_enabled &&
        (!skin_settings.ironing_only_highest_layer || layer_nr == mesh.top_filled_layer_nr))
    {
        mesh.layers[layer_nr].top_surface.setAreasFromMeshAndLayerNumber(mesh, layer_nr);
    }
}

void FffPolygonGenerator::processPlatformAdhesion(SliceDataStorage& storage)
{
    const Settings& settings = meshGroupSettings();
    const Settings& train_settings = settings.get<ExtruderTrain&>("adhesion_extruder_nr").settings;
    // The type comes from the mesh group, but line counts and gap come from the extruder that
    // prints the adhesion. A brim is generated like a skirt with a gap of 0, so that it touches
    // the model.
    switch (settings.get<EPlatformAdhesion>("adhesion_type"))
    {
    case EPlatformAdhesion::Brim:
        SkirtBrim::generate(storage, 0, train_settings.get<unsigned int>("brim_line_count"));
        break;
    case EPlatformAdhesion::Raft:
        Raft::generate(storage);
        break;
    case EPlatformAdhesion::None:
        break;
    case EPlatformAdhesion::Skirt:
        SkirtBrim::generate(storage, static_cast<int>(train_settings.get<coord_t>("skirt_gap")),
                            train_settings.get<unsigned int>("skirt_line_count"));
        break;
    }
}

} // namespace lamira
