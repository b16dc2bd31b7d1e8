// Empty first layers and print-height statistics of the layer-area stage.
#include <algorithm>

#include "Application.h"
#include "FffPolygonGenerator.h"
#include "Slice.h"
#include "order.h"
#include "sliceDataStorage.h"
#include "utils/assertion.h"
#include "utils/logoutput.h"

namespace lamira
{

// Support counts only once generated, and an index past the end of supportLayers means nothing is
// printed there. Infill, bottom or roof alone is enough.
static bool supportPrintsOn(const SupportStorage& support, unsigned int layer_idx)
{
    if (!support.generated || layer_idx >= support.supportLayers.size())
    {
        return false;
    }
    const SupportLayer& layer = support.supportLayers[layer_idx];
    return !layer.support_infill_parts.empty() || !layer.support_bottom.empty() || !layer.support_roof.empty();
}

static bool meshPrintsOn(const SliceMeshStorage& mesh, unsigned int layer_idx)
{
    if (layer_idx >= mesh.layers.size())
    {
        return false;
    }
    const SliceLayer& layer = mesh.layers[layer_idx];
    // Open polylines count only in a surface mode other than Normal; in Normal mode a layer with
    // nothing else is treated as empty.
    if (mesh.settings.get<ESurfaceMode>("magic_mesh_surface_mode") != ESurfaceMode::Normal &&
        !layer.open_polylines.empty())
    {
        return true;
    }
    // A layer may have parts and still print nothing, when the print outline of each is empty.
    return std::any_of(layer.parts.begin(), layer.parts.end(),
                       [](const SliceLayerPart& part) { return !part.printOutline().empty(); });
}

static bool printsOn(const SliceDataStorage& storage, unsigned int layer_idx)
{
    return supportPrintsOn(storage.support, layer_idx) ||
           std::any_of(storage.meshes.begin(), storage.meshes.end(),
                       [layer_idx](const SliceMeshStorage& mesh) { return meshPrintsOn(mesh, layer_idx); });
}

bool FffPolygonGenerator::isEmptyLayer(SliceDataStorage& storage, unsigned int layer_idx)
{
    return !printsOn(storage, layer_idx);
}

bool FffPolygonGenerator::hasPrintedLayer(const SliceDataStorage& storage)
{
    for (unsigned int layer_idx = 0; layer_idx < storage.layer_count; layer_idx++)
    {
        if (printsOn(storage, layer_idx))
        {
            return true;
        }
    }
    return false;
}

// Renumbers the layers so that the first printing one becomes layer 0. It has to run before
// computePrintHeightStatistics, which stores layer numbers and asserts that they were not filled
// in earlier.
void FffPolygonGenerator::removeEmptyFirstLayers(SliceDataStorage& storage, unsigned int& total_layers)
{
    unsigned int empty_count = 0;
    // Counting ends before anything is erased, because isEmptyLayer looks layers up by their old
    // numbers. With layers 0 to 2 empty it stops at 3; if all are empty, at total_layers.
    while (empty_count < total_layers && isEmptyLayer(storage, empty_count))
    {
        empty_count++;
    }
    if (empty_count == 0)
    {
        return;
    }
    log("Removing %d layers because they are empty\n", static_cast<int>(empty_count));

    const Settings& group_settings = Application::getInstance().current_slice->scene.current_mesh_group->settings;
    // Each removed layer counts as one layer_height: 3 layers at 200 lower the remaining print_z
    // values by 600.
    const coord_t height_removed = static_cast<coord_t>(empty_count) * group_settings.get<coord_t>("layer_height");
    for (SliceMeshStorage& mesh : storage.meshes)
    {
        // A mesh with 2 layers loses just those 2 when 3 are to go; erasing past end() would be
        // undefined.
        const size_t erased = std::min<size_t>(empty_count, mesh.layers.size());
        mesh.layers.erase(mesh.layers.begin(), mesh.layers.begin() + erased);
        for (SliceLayer& layer : mesh.layers)
        {
            layer.print_z -= height_removed;
        }
        mesh.top_filled_layer_nr -= static_cast<int32_t>(empty_count);
    }
    total_layers -= empty_count;

    SupportStorage& support = storage.support;
    // Has to follow the shortened supportLayers, since computePrintHeightStatistics reads it as a
    // layer number. A value below -1 raises no height there.
    support.max_filled_layer_nr -= static_cast<int32_t>(empty_count);
    const size_t erased = std::min<size_t>(empty_count, support.supportLayers.size());
    support.supportLayers.erase(support.supportLayers.begin(), support.supportLayers.begin() + erased);
}

/// Raises the height of extruder_nr to at least height.
static void raiseHeight(std::vector<int32_t>& heights, unsigned int extruder_nr, int32_t height)
{
    heights[extruder_nr] = std::max(heights[extruder_nr], height);
}

/// The highest layer of mesh that extruder_nr prints, when above the height known so far.
static void raiseByMesh(std::vector<int32_t>& heights, unsigned int extruder_nr, const SliceMeshStorage& mesh)
{
    // Scans from the top down to just above the known height, as lower layers cannot raise it: at
    // height 40, a mesh of 100 layers is checked from 99 to 41. An empty mesh starts at -1 and
    // skips the loop.
    for (int32_t layer_nr = static_cast<int32_t>(mesh.layers.size()) - 1; layer_nr > heights[extruder_nr]; layer_nr--)
    {
        if (mesh.getExtruderIsUsed(extruder_nr, layer_nr))
        {
            heights[extruder_nr] = layer_nr;
            return;
        }
    }
}

void FffPolygonGenerator::computePrintHeightStatistics(SliceDataStorage& storage)
{
    const Scene& scene = Application::getInstance().current_slice->scene;
    const unsigned int extruder_count = static_cast<unsigned int>(scene.extruders.size());
    std::vector<int32_t>& heights = storage.max_print_height_per_extruder;
    LAMIRA_ASSERT(heights.empty() && "storage.max_print_height_per_extruder shouldn't have been initialized yet!");
    // -1 marks an extruder that prints nothing, which keeps it distinct from one that prints only
    // layer 0.
    heights.assign(extruder_count, -1);

    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        if (mesh.settings.get<bool>("anti_overhang_mesh") || mesh.settings.get<bool>("support_mesh"))
        {
            continue;
        }
        for (unsigned int extruder_nr = 0; extruder_nr < extruder_count; extruder_nr++)
        {
            raiseByMesh(heights, extruder_nr, mesh);
        }
    }

    const Settings& group_settings = scene.current_mesh_group->settings;
    const int32_t support_height = storage.support.max_filled_layer_nr;
    // One support height serves the infill, roof and bottom extruders alike, whichever of them
    // prints the topmost support layer.
    raiseHeight(heights, group_settings.get<ExtruderTrain&>("support_infill_extruder_nr").extruder_nr, support_height);
    raiseHeight(heights, group_settings.get<ExtruderTrain&>("support_roof_extruder_nr").extruder_nr, support_height);
    raiseHeight(heights, group_settings.get<ExtruderTrain&>("support_bottom_extruder_nr").extruder_nr, support_height);
    if (group_settings.get<EPlatformAdhesion>("adhesion_type") != EPlatformAdhesion::None)
    {
        raiseHeight(heights, group_settings.get<ExtruderTrain&>("adhesion_extruder_nr").extruder_nr, 0);
    }

    // The line below takes the next to last entry as the second highest, so it relies on order()
    // listing extruders from lowest to highest: heights 5, 9, 7 give 0, 2, 1 and the result 7.
    storage.extruders_by_print_height = order(heights);
    storage.second_max_print_height =
        extruder_count >= 2 ? heights[storage.extruders_by_print_height[extruder_count - 2]] : -1;
}

} // namespace lamira
