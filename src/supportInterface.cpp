// Support roofs and bottoms: the support right under and right over a mesh.
#include <algorithm>
#include <cmath>

#include "currentScene.h"
#include "parallelWork.h"
#include "sliceDataStorage.h"
#include "support.h"
#include "supportDistances.h"

namespace lamira
{

namespace
{

/// Interface pieces smaller than this (mm2) stay ordinary support.
constexpr double min_interface_area = 1.0;

/// The layer counts of one kind of interface (roof or bottom) of one mesh.
struct InterfaceLayers
{
    unsigned int layer_count;    //!< layers of interface
    unsigned int distance_count; //!< layers between the interface and the model
    float z_skip;                //!< step between the sampled model layers, at least 1
    coord_t line_width;          //!< the interface line width: the widening of the interface

    /// height_key names the mesh's interface height (below half a layer, a negative one too: no
    /// interface), distance its distance to the model, extruder_key and width_key the interface
    /// extruder and its line width.
    InterfaceLayers(const Settings& mesh_settings, const char* height_key, coord_t distance, const char* extruder_key,
                    const char* width_key)
    {
        const Settings& group = meshGroupSettings();
        const coord_t layer_height = group.get<coord_t>("layer_height");
        layer_count = layersRounded(mesh_settings.getLengthNegativeAsZero(height_key), layer_height);
        // Rounding up keeps the gap from becoming thinner than the requested distance: 250 um at
        // 100 um layers gives 3 layers.
        distance_count = layersRoundedUp(distance, layer_height);
        const unsigned int skip_layer_count = std::max(
            1u, layersRounded(mesh_settings.getNonNegativeLength("support_interface_skip_height"), layer_height));
        // Both counts are unsigned, so a layer_count of 0 must not reach the subtraction, where it
        // would wrap to a huge number.
        const unsigned int steps = layer_count == 0 ? 0 : layer_count - 1;
        // The inner division is whole, which stretches the step so that the samples hit both ends
        // of the interface. With 10 layers and a skip of 4, steps is 9, 9 / 4 gives 2 intervals
        // and z_skip is 4.5. When the skip exceeds steps, one interval remains and just the two
        // end layers are sampled.
        z_skip = std::max(1.0f, static_cast<float>(steps) / static_cast<float>(std::max(1u, steps / skip_layer_count)));
        line_width = group.get<ExtruderTrain&>(extruder_key).settings.getPositiveLength(width_key);
    }
};

/// The mesh's own outlines of layer roundf(z), or nothing beyond its layers.
void addMeshOutlines(const SliceMeshStorage& mesh, float z, Polygons& outlines)
{
    const long layer_nr = std::lround(z);
    // The sign is tested before the cast, as a negative number would become a huge index. The
    // upper test matters because callers count in support layers, which may outnumber this mesh's
    // layers.
    if (layer_nr >= 0 && static_cast<size_t>(layer_nr) < mesh.layers.size())
    {
        mesh.layers[layer_nr].getOutlines(outlines, false);
    }
}

} // namespace

// Splits support_areas in two: the part near the model moves to interface_polygons and the rest
// stays, so no area is in both.
void AreaSupport::generateSupportInterfaceLayer(Polygons& support_areas, Polygons mesh_outlines, coord_t safety_offset,
                                                Polygons& interface_polygons)
{
    const Polygons model = mesh_outlines.unionPolygons();
    interface_polygons = support_areas.intersection(model);
    // Widening by safety_offset lets the interface reach past the model's edge; the second
    // intersection keeps it within the existing support, so no new support area arises.
    interface_polygons =
        interface_polygons.offset(supportOffset(static_cast<double>(safety_offset))).intersection(support_areas);
    // This must come before the subtraction below: a dropped piece is then not taken out of
    // support_areas and is still printed as ordinary support.
    interface_polygons.removeSmallAreas(min_interface_area);
    support_areas = support_areas.difference(interface_polygons);
}

// Changes both arguments: roofs are added to storage and cut out of the global areas. A later
// generateSupportBottom on the same areas therefore finds just what the roofs left over.
void AreaSupport::generateSupportRoof(SliceDataStorage& storage, const SliceMeshStorage& mesh,
                                      std::vector<Polygons>& global_support_areas_per_layer)
{
    const InterfaceLayers roof(mesh.settings, "support_roof_height",
                               mesh.settings.getLengthNegativeAsZero("support_top_distance"),
                               "support_roof_extruder_nr", "support_roof_line_width");
    if (roof.layer_count == 0)
    {
        return;
    }
    std::vector<SupportLayer>& support_layers = storage.support.supportLayers;
    // The subtraction is signed, so a distance larger than the whole support gives a negative end
    // and the loop does not run.
    const int64_t layer_end = std::min(static_cast<int64_t>(support_layers.size()) - roof.distance_count,
                                       static_cast<int64_t>(global_support_areas_per_layer.size()));
    const int thread_count = ParallelWork::threadCount(ParallelWork::outlineWork(mesh));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    // Iterations can run in parallel because each one writes only to the entries of its own
    // layer_idx and merely reads the mesh.
    for (int64_t layer_idx = 0; layer_idx < layer_end; layer_idx++)
    {
        const float top = static_cast<float>(
            std::min<int64_t>(layer_idx + roof.layer_count + roof.distance_count, int64_t(support_layers.size()) - 1));
        const float bottom = static_cast<float>(layer_idx + roof.distance_count);
        Polygons mesh_outlines;
        // Samples from the far end down to the layer just past the gap. For layer 20 with 10 roof
        // layers, a distance of 2 and a z_skip of 4.5, top is 32 and bottom 22: z takes 32, 27.5
        // and 23, which reads model layers 32, 28 and 23.
        for (float z = top; z > bottom; z -= roof.z_skip)
        {
            addMeshOutlines(mesh, z, mesh_outlines);
        }
        Polygons roofs;
        generateSupportInterfaceLayer(global_support_areas_per_layer[layer_idx], mesh_outlines, roof.line_width, roofs);
        support_layers[layer_idx].support_roof.add(roofs);
    }
}

// Mirrors generateSupportRoof, looking at the model below each support layer instead of above it.
void AreaSupport::generateSupportBottom(SliceDataStorage& storage, const SliceMeshStorage& mesh,
                                        std::vector<Polygons>& global_support_areas_per_layer)
{
    const InterfaceLayers bottom(mesh.settings, "support_bottom_height",
                                 mesh.settings.getNonNegativeLength("support_bottom_distance"),
                                 "support_bottom_extruder_nr", "support_bottom_line_width");
    std::vector<SupportLayer>& support_layers = storage.support.supportLayers;
    // Support layers below distance_count have no model layer far enough beneath them, so with too
    // few layers there is nothing to do.
    if (bottom.layer_count == 0 || bottom.distance_count >= support_layers.size())
    {
        return;
    }
    const int64_t layer_end = static_cast<int64_t>(std::min(support_layers.size(), global_support_areas_per_layer.size()));
    const int thread_count = ParallelWork::threadCount(ParallelWork::outlineWork(mesh));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int64_t layer_idx = bottom.distance_count; layer_idx < layer_end; layer_idx++)
    {
        const int64_t model_top = layer_idx - bottom.distance_count;
        const float top = static_cast<float>(model_top);
        // Near the build plate the range would start below layer 0, so it is cut there. At
        // model_top 0 the range is empty and the layer gets no bottom.
        const float start = static_cast<float>(std::max<int64_t>(0, model_top - bottom.layer_count));
        Polygons mesh_outlines;
        // The rounded z is compared because addMeshOutlines rounds too; a z of 17.6 must not read
        // layer 18 when top is 18. For layer 20 with 10 bottom layers, a distance of 2 and a
        // z_skip of 4.5, z takes 8, 12.5 and 17, which reads layers 8, 13 and 17.
        for (float z = start; std::round(z) < top; z += bottom.z_skip)
        {
            addMeshOutlines(mesh, z, mesh_outlines);
        }
        Polygons bottoms;
        generateSupportInterfaceLayer(global_support_areas_per_layer[layer_idx], mesh_outlines, bottom.line_width,
                                      bottoms);
        support_layers[layer_idx].support_bottom.add(bottoms);
    }
}

} // namespace lamira
