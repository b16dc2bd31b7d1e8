// The area-support pipeline: overhangs, the support of every mesh united per layer, roofs and
// bottoms cut out of it, and the split into support infill parts.
#include "support.h"

#include "currentScene.h"
#include "parallelWork.h"
#include "sliceDataStorage.h"
#include "supportLayerOutlines.h"

namespace lamira
{

namespace
{

/// Infill and anti-overhang meshes get no support of their own and carry none.
bool takesPartInSupport(const Settings& settings)
{
    // A support mesh passes this test, because it takes part through the area it supplies;
    // addSupportOfEveryMesh then treats it separately.
    return !settings.get<bool>("infill_mesh") && !settings.get<bool>("anti_overhang_mesh");
}

/// Records the highest layer that a support mesh fills in max_filled_layer_nr (-1 for none) and
/// unites the modifier areas of every layer below it.
void uniteModifierAreas(SupportStorage& support)
{
    support.max_filled_layer_nr = -1;
    // The test compares before it decrements, so 3 layers are visited as 2, 1, 0, and an empty
    // list is left at once without the unsigned index wrapping.
    for (size_t layer_idx = support.supportLayers.size(); layer_idx-- > 0;)
    {
        const SupportLayer& layer = support.supportLayers[layer_idx];
        if (!layer.support_mesh_drop_down.empty() || !layer.support_mesh.empty())
        {
            support.max_filled_layer_nr = static_cast<int32_t>(layer_idx);
            break;
        }
    }
    // The index is signed to match the -1 marker: with no filled layer, 0 < -1 fails and nothing
    // is united.
    for (int32_t layer_idx = 0; layer_idx < support.max_filled_layer_nr; layer_idx++)
    {
        SupportLayer& layer = support.supportLayers[layer_idx];
        layer.anti_overhang = layer.anti_overhang.unionPolygons();
        layer.support_mesh_drop_down = layer.support_mesh_drop_down.unionPolygons();
        layer.support_mesh = layer.support_mesh.unionPolygons();
    }
}

/// Adds the support of every mesh to the group support areas. All support meshes of one kind
/// (with or without drop-down) are handled by the first of them, with the support extruders'
/// settings.
void addSupportOfEveryMesh(SliceDataStorage& storage, unsigned int layer_count,
                           std::vector<Polygons>& global_support_areas)
{
    const Settings& group = meshGroupSettings();
    bool drop_down_support_mesh_done = false;
    bool placed_support_mesh_done = false;
    std::vector<AreaSupport::MeshSupportRequest> requests;
    for (unsigned int mesh_idx = 0; mesh_idx < storage.meshes.size(); mesh_idx++)
    {
        const Settings& settings = storage.meshes[mesh_idx].settings;
        if (!takesPartInSupport(settings))
        {
            continue;
        }
        // The request stores pointers into storage.meshes, so that vector must not be resized
        // until the support areas have been computed.
        AreaSupport::MeshSupportRequest request{mesh_idx, &settings, &settings, &settings};
        if (settings.get<bool>("support_mesh"))
        {
            // A reference picks the flag for this mesh's kind. With meshes A (drop-down), B
            // (placed) and C (drop-down), A and B go on to a request and C is skipped, so no area
            // is supported twice.
            bool& done =
                settings.get<bool>("support_mesh_drop_down") ? drop_down_support_mesh_done : placed_support_mesh_done;
            if (done)
            {
                continue;
            }
            done = true;
            request.infill_settings = &group.get<ExtruderTrain&>("support_infill_extruder_nr").settings;
            request.roof_settings = &group.get<ExtruderTrain&>("support_roof_extruder_nr").settings;
            request.bottom_settings = &group.get<ExtruderTrain&>("support_bottom_extruder_nr").settings;
        }
        if (AreaSupport::hasAreaSupport(settings))
        {
            requests.push_back(request);
        }
    }
    // Leaving here saves computing the model outlines; the group areas simply stay empty.
    if (requests.empty())
    {
        return;
    }
    const SupportLayerOutlines outlines(storage);
    std::vector<std::vector<Polygons>> mesh_support_areas =
        AreaSupport::generateSupportAreasForMeshes(storage, outlines, requests, layer_count);
    for (std::vector<Polygons>& mesh_areas : mesh_support_areas)
    {
        for (unsigned int layer_idx = 0; layer_idx < layer_count; layer_idx++)
        {
            // This only appends, so the areas of different meshes may overlap until
            // generateSupportAreas unites each layer.
            global_support_areas[layer_idx].add(mesh_areas[layer_idx]);
        }
        // Assigning a fresh vector releases this mesh's polygons right after they are merged,
        // which keeps peak memory down.
        mesh_areas = std::vector<Polygons>();
    }
}

} // namespace

void AreaSupport::generateOverhangAreas(SliceDataStorage& storage)
{
    for (SliceMeshStorage& mesh : storage.meshes)
    {
        if (takesPartInSupport(mesh.settings))
        {
            generateOverhangAreasForMesh(storage, mesh);
        }
    }
}

void AreaSupport::generateSupportAreas(SliceDataStorage& storage)
{
    const unsigned int layer_count = storage.layer_count;
    std::vector<Polygons> global_support_areas(layer_count);
    uniteModifierAreas(storage.support);
    if (storage.support.supportLayers.size() < layer_count)
    {
        // The list only ever grows here, so layers already filled by modifier meshes keep their
        // content.
        storage.support.supportLayers.resize(layer_count);
    }

    addSupportOfEveryMesh(storage, layer_count, global_support_areas);
    const int layer_end = static_cast<int>(layer_count);
    const int thread_count = ParallelWork::threadCount(ParallelWork::areaWork(global_support_areas));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    // Each iteration reads and writes only its own layer, so no locking is needed. Layers differ
    // in polygon count, hence the dynamic schedule.
    for (int layer_idx = 0; layer_idx < layer_end; layer_idx++)
    {
        global_support_areas[layer_idx] = global_support_areas[layer_idx].unionPolygons();
    }

    // These calls run one after another because they all cut from the same group areas: a later
    // mesh sees only what earlier ones left, and within a mesh the roof takes its share before the
    // bottom.
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        if (!takesPartInSupport(mesh.settings))
        {
            continue;
        }
        if (mesh.settings.get<bool>("support_roof_enable"))
        {
            generateSupportRoof(storage, mesh, global_support_areas);
        }
        if (mesh.settings.get<bool>("support_bottom_enable"))
        {
            generateSupportBottom(storage, mesh, global_support_areas);
        }
    }

    // This has to follow the roofs and bottoms, so that the infill parts are built only from the
    // support that remains.
    splitGlobalSupportAreasIntoSupportInfillParts(storage, global_support_areas, layer_count);
    precomputeCrossInfillTree(storage);
}

void AreaSupport::generateSupportInfillFeatures(SliceDataStorage& storage)
{
    // The order matters: the density steps divide the infill areas made here, combining layers
    // works on those steps, and cleanup comes last because only then is it known which parts have
    // nothing left to print.
    prepareInsetsAndInfillAreasForForSupportInfillParts(storage);
    generateGradualSupport(storage);
    combineSupportInfillLayers(storage);
    cleanup(storage);
}

} // namespace lamira
