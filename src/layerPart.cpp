/*
 * Turns the raw outlines of each slice into the connected parts that later stages work on.
 * createLayerParts runs createLayerWithParts on the layers in parallel; a call changes one slice
 * and the storage layer of the same number, so the threads need no lock. Content is moved out of
 * the slicer, which can therefore be converted once. The highest filled layer is looked up after
 * the threads have joined.
 */
#include "layerPart.h"

#include <cstdint>
#include <utility>

#include "parallelWork.h"
#include "settings/Settings.h"
#include "sliceDataStorage.h"
#include "slicer.h"
#include "utils/AABB.h"
#include "utils/assertion.h"

namespace lamira
{

void createLayerWithParts(const Settings& settings, SliceLayer& storage_layer, SlicerLayer* layer)
{
    storage_layer.open_polylines = std::move(layer->open_polylines);

    const bool union_all_remove_holes = settings.get<bool>("meshfix_union_all_remove_holes");
    if (union_all_remove_holes)
    {
        // All clockwise: under the non-zero rule every area inside any outline is then filled.
        for (ClipperLib::Path& outline : layer->polygons)
        {
            // Orientation is true for a counterclockwise path. Once reversed, an outline and its
            // hole both wind -1, so inside the hole the sum is -2 instead of 0 and the hole is
            // filled.
            if (ClipperLib::Orientation(outline))
            {
                ClipperLib::ReversePath(outline);
            }
        }
    }

    const bool union_layers = settings.get<bool>("meshfix_union_all");
    std::vector<PolygonsPart> parts = layer->polygons.splitIntoParts(union_layers || union_all_remove_holes);
    // The slice's outlines are not needed once split: the parts of all layers and the outlines
    // together would be the peak of the slicing.
    layer->polygons = Polygons();
    storage_layer.parts.reserve(storage_layer.parts.size() + parts.size());
    for (PolygonsPart& part : parts)
    {
        storage_layer.parts.emplace_back();
        SliceLayerPart& new_part = storage_layer.parts.back();
        new_part.outline = std::move(part);
        new_part.boundary_box.calculate(new_part.outline);
    }
}

void createLayerParts(SliceMeshStorage& mesh, Slicer* slicer)
{
    const uint64_t total_layers = slicer->layers.size();
    LAMIRA_ASSERT(mesh.layers.size() == total_layers);

    const Settings& settings = mesh.settings;
    uint64_t work = 0;
    for (const SlicerLayer& layer : slicer->layers)
    {
        // The points have to be counted before the parallel loop, which empties the polygons.
        work += ParallelWork::work_per_layer + layer.polygons.pointCount();
    }
    const int thread_count = ParallelWork::threadCount(work);
#pragma omp parallel num_threads(thread_count)
    {
#pragma omp for schedule(dynamic, 1) nowait
        for (uint64_t layer_nr = 0; layer_nr < total_layers; ++layer_nr)
        {
            createLayerWithParts(settings, mesh.layers[layer_nr], &slicer->layers[layer_nr]);
        }
    }

    const bool open_polylines_count = settings.get<ESurfaceMode>("magic_mesh_surface_mode") != ESurfaceMode::Normal;
    // The signed index lets the loop end below 0; with no layers it starts at -1 and does not run.
    // If no layer has content, top_filled_layer_nr keeps its earlier value.
    for (int64_t layer_nr = static_cast<int64_t>(total_layers) - 1; layer_nr >= 0; --layer_nr)
    {
        const SliceLayer& layer = mesh.layers[layer_nr];
        if (!layer.parts.empty() || (open_polylines_count && !layer.open_polylines.empty()))
        {
            mesh.top_filled_layer_nr = static_cast<int32_t>(layer_nr);
            return;
        }
    }
}

} // namespace lamira
