// Overhang detection: what of a mesh's layer the layer below does not carry.
#include <algorithm>
#include <cmath>

#include "currentScene.h"
#include "parallelWork.h"
#include "settings/types/AngleRadians.h"
#include "sliceDataStorage.h"
#include "support.h"
#include "supportDistances.h"
#include "utils/AABB.h"

namespace lamira
{

/// Extra width of the full overhang beyond the support angle's reach (um).
static constexpr int full_overhang_margin = 100;

void AreaSupport::generateOverhangAreasForMesh(SliceDataStorage& storage, SliceMeshStorage& mesh)
{
    const Settings& settings = mesh.settings;
    const bool is_support_mesh = settings.get<bool>("support_mesh");
    if (!settings.get<bool>("support_enable") && !settings.get<bool>("support_tree_enable") && !is_support_mesh)
    {
        return;
    }
    const unsigned int layer_count = storage.layer_count;
    mesh.full_overhang_areas.resize(layer_count);
    mesh.overhang_areas.resize(layer_count);
    if (is_support_mesh)
    {
        return;
    }
    const coord_t layer_height = meshGroupSettings().get<coord_t>("layer_height");
    if (layer_count < layersRoundedUp(settings.getLengthNegativeAsZero("support_top_distance"), layer_height) + 2)
    {
        return;
    }
    if (settings.getLengthNegativeAsZero("support_minimal_diameter") > 0 && settings.get<bool>("support_use_towers"))
    {
        detectOverhangPoints(storage, mesh);
    }
    const int last_layer = static_cast<int>(layer_count);
    const int thread_count = ParallelWork::threadCount(ParallelWork::outlineWork(storage));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int layer_idx = 1; layer_idx < last_layer; layer_idx++)
    {
        std::pair<Polygons, Polygons> overhang = computeBasicAndFullOverhang(storage, mesh, layer_idx);
        mesh.overhang_areas[layer_idx] = std::move(overhang.first);
        mesh.full_overhang_areas[layer_idx] = std::move(overhang.second);
    }
}

std::pair<Polygons, Polygons> AreaSupport::computeBasicAndFullOverhang(const SliceDataStorage& storage,
                                                                       const SliceMeshStorage& mesh,
                                                                       unsigned int layer_idx)
{
    const Polygons outlines = mesh.layers[layer_idx].getOutlines(false);
    const Polygons below = storage.getLayerOutlines(static_cast<int>(layer_idx) - 1, false, false);
    const double layer_height = static_cast<double>(mesh.settings.get<coord_t>("layer_height"));
    const double tan_angle = std::tan(static_cast<double>(mesh.settings.getAngleWithin("support_angle", 0, 90))) - 0.01;
    const int max_dist = supportOffset(tan_angle * layer_height);

    Polygons basic = outlines.difference(below.offset(max_dist));
    const Polygons& anti_overhang = storage.support.supportLayers[layer_idx].anti_overhang;
    if (!anti_overhang.empty())
    {
        basic = basic.difference(anti_overhang.unionPolygons());
    }
    const Polygons full =
        basic.offset(supportOffset(static_cast<double>(max_dist) + full_overhang_margin)).intersection(outlines);
    return {basic, full};
}

/// The area of a tiny part that may need a tower: its outer wall, or without walls its outline half
/// a support line inside.
static Polygons overhangPointArea(const SliceLayerPart& part, coord_t support_line_width)
{
    if (!part.insets.empty())
    {
        return part.insets[0];
    }
    return part.outline.offset(static_cast<int>(-support_line_width / 2));
}

/// Whether the part overlaps any of the parts below (the parts of one layer do not overlap), testing
/// only the parts whose boxes hit the part's.
static bool carriedFromBelow(const SliceLayerPart& part, const std::vector<SliceLayerPart>& parts_below,
                             const std::vector<AABB>& boxes_below)
{
    for (size_t below_idx = 0; below_idx < parts_below.size(); below_idx++)
    {
        if (boxes_below[below_idx].hit(part.boundary_box) &&
            !parts_below[below_idx].printOutline().intersection(part.outline).empty())
        {
            return true;
        }
    }
    return false;
}

/// The boxes of the printed outlines of the parts of a layer.
static std::vector<AABB> printedBoxes(const SliceLayer& layer)
{
    std::vector<AABB> boxes;
    boxes.reserve(layer.parts.size());
    for (const SliceLayerPart& part : layer.parts)
    {
        boxes.emplace_back(part.printOutline());
    }
    return boxes;
}

void AreaSupport::detectOverhangPoints(const SliceDataStorage& storage, SliceMeshStorage& mesh)
{
    const ExtruderTrain& support_train = mesh.settings.get<ExtruderTrain&>("support_infill_extruder_nr");
    const coord_t support_line_width = support_train.settings.getPositiveLength("support_line_width");
    const coord_t diameter = mesh.settings.getLengthNegativeAsZero("support_minimal_diameter");
    const double max_area = static_cast<double>(diameter * diameter);
    const unsigned int layer_count = storage.layer_count;
    mesh.overhang_points.resize(layer_count);
    const int layer_end = static_cast<int>(std::min<size_t>(layer_count, mesh.layers.size()));
    const int thread_count = ParallelWork::threadCount(ParallelWork::outlineWork(mesh));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int layer_idx = 1; layer_idx < layer_end; layer_idx++)
    {
        const SliceLayer& layer_below = mesh.layers[layer_idx - 1];
        const std::vector<AABB> boxes_below = printedBoxes(layer_below);
        const Polygons& anti_overhang = storage.support.supportLayers[layer_idx].anti_overhang;
        for (const SliceLayerPart& part : mesh.layers[layer_idx].parts)
        {
            if (part.outline[0].area() >= max_area || carriedFromBelow(part, layer_below.parts, boxes_below))
            {
                continue;
            }
            const Polygons area = overhangPointArea(part, support_line_width);
            if (area.empty())
            {
                continue;
            }
            const Polygons unblocked = area.difference(anti_overhang);
            if (!unblocked.empty())
            {
                mesh.overhang_points[layer_idx].push_back(unblocked);
            }
        }
    }
}

} // namespace lamira
