// The infill steps of the support infill parts: density steps (gradual support), support infill
// printed once for several layers, removal of parts with nothing to print, and the cross fractal.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ExtruderTrain.h"
#include "MeshGroup.h"
#include "WorkLimits.h"
#include "currentScene.h"
#include "infill/SierpinskiFillProvider.h"
#include "parallelWork.h"
#include "settings/EnumSettings.h"
#include "sliceDataStorage.h"
#include "support.h"
#include "supportLayerLoop.h"
#include "utils/assertion.h"

namespace lamira
{

namespace
{

/// The settings of the extruder train that prints the support infill.
const Settings& supportInfillSettings()
{
    return meshGroupSettings().get<ExtruderTrain&>("support_infill_extruder_nr").settings;
}

/// The number of layers whose parts have support infill: the model's layers that have support layers.
size_t supportLayerCount(const SliceDataStorage& storage)
{
    return std::min<size_t>(storage.layer_count, storage.support.supportLayers.size());
}

/// Where the layers above a part are sampled for its density steps.
struct GradualSampling
{
    uint32_t step_layer_count; //!< layers per density step
    float layer_skip_count;    //!< layers between two samples
    uint32_t max_density_steps;
};

/// The outlines of the parts of a layer whose boxes touch or overlap box.
Polygons outlinesNear(const std::vector<SupportInfillPart>& parts, const AABB& box)
{
    Polygons result;
    for (const SupportInfillPart& other : parts)
    {
        if (other.outline_boundary_box.hit(box))
        {
            result.add(other.outline);
        }
    }
    return result;
}

/// The density steps of one part of layer layer_nr: the areas not carried by support through more and
/// more step heights above, then the whole infill area.
void addDensitySteps(const SliceDataStorage& storage, size_t layer_count, const GradualSampling& sampling,
                     size_t layer_nr, SupportInfillPart& part)
{
    const Polygons& area = part.getInfillArea();
    Polygons less_dense = area;
    const uint32_t skip = static_cast<uint32_t>(sampling.layer_skip_count);
    for (uint32_t density_step = 1; density_step <= sampling.max_density_steps; ++density_step)
    {
        const size_t actual_min_layer = layer_nr + skip + (density_step - 1) * sampling.step_layer_count;
        const size_t actual_max_layer = layer_nr + density_step * sampling.step_layer_count;
        for (float upper_layer = static_cast<float>(actual_min_layer);
             upper_layer <= static_cast<float>(actual_max_layer); upper_layer += sampling.layer_skip_count)
        {
            const uint32_t upper = static_cast<uint32_t>(upper_layer);
            if (upper >= layer_count)
            {
                less_dense.clear();
                break;
            }
            const Polygons relevant =
                outlinesNear(storage.support.supportLayers[upper].support_infill_parts, part.outline_boundary_box);
            less_dense = less_dense.intersection(relevant);
        }
        if (less_dense.empty())
        {
            break;
        }
        part.infill_area_per_combine_per_density.push_back({area.difference(less_dense)});
    }
    part.infill_area_per_combine_per_density.push_back({area});
}

/// Whether the combining of the part's areas skips the lower part: walled parts combine only with
/// lower parts that have walls.
bool skipsLowerPart(const SupportInfillPart& part, const SupportInfillPart& lower_part)
{
    return (part.inset_count_to_generate > 0 && lower_part.insets.empty()) ||
           !part.outline_boundary_box.hit(lower_part.outline_boundary_box);
}

/// The overlaps of a part's density step area with the lower parts it combines with, by lower part
/// index. Slivers narrower than 400 um are not combined; empty overlaps are left out.
using LowerOverlaps = std::vector<std::pair<size_t, Polygons>>;

LowerOverlaps overlapsWithLowerParts(const SupportInfillPart& part, const Polygons& area,
                                     const std::vector<SupportInfillPart>& lower_parts)
{
    LowerOverlaps result;
    for (size_t lower_idx = 0; lower_idx < lower_parts.size(); lower_idx++)
    {
        const SupportInfillPart& lower_part = lower_parts[lower_idx];
        if (skipsLowerPart(part, lower_part))
        {
            continue;
        }
        Polygons overlap = area.intersection(lower_part.getInfillArea()).offset(-200).offset(200);
        if (!overlap.empty())
        {
            result.emplace_back(lower_idx, std::move(overlap));
        }
    }
    return result;
}

/// Moves the overlaps of the part's density step with the parts of the layer combine_count layers
/// below into the part's entry for combine_count layers, and out of the lower parts' own layers.
void combineDensityStep(SupportInfillPart& part, size_t density_idx, size_t combine_count,
                        std::vector<SupportInfillPart>& lower_parts, const LowerOverlaps& overlaps)
{
    std::vector<Polygons>& entries = part.infill_area_per_combine_per_density[density_idx];
    Polygons result;
    for (const auto& [lower_idx, intersection] : overlaps)
    {
        result.add(intersection);
        entries[combine_count - 1] = entries[combine_count - 1].difference(intersection);
        std::vector<std::vector<Polygons>>& lower_areas = lower_parts[lower_idx].infill_area_per_combine_per_density;
        const size_t last_density_idx = part.infill_area_per_combine_per_density.size() - 1;
        const size_t max_lower_density =
            density_idx == last_density_idx && !lower_areas.empty() ? lower_areas.size() - 1 : density_idx;
        for (size_t lower_density_idx = density_idx;
             lower_density_idx <= max_lower_density && lower_density_idx < lower_areas.size(); ++lower_density_idx)
        {
            Polygons& lower_area = lower_areas[lower_density_idx][0];
            lower_area = lower_area.difference(intersection);
        }
    }
    entries.push_back(std::move(result));
}

/// Combines every density step of the parts of one layer with the parts combine_count layers below.
/// The overlaps depend only on the parts' own areas and the lower parts' infill areas, which combining
/// leaves as they are: they are found first, as tasks of the team (a layer may hold one large part
/// over many small ones), then moved in the order of the parts.
void combineLayer(std::vector<SupportInfillPart>& parts, size_t combine_count,
                  std::vector<SupportInfillPart>& lower_parts)
{
    std::vector<std::pair<size_t, size_t>> steps; // (part index, density index)
    for (size_t part_idx = 0; part_idx < parts.size(); part_idx++)
    {
        const SupportInfillPart& part = parts[part_idx];
        if (part.inset_count_to_generate > 0 && part.insets.empty())
        {
            continue;
        }
        for (size_t density_idx = 0; density_idx < part.infill_area_per_combine_per_density.size(); ++density_idx)
        {
            steps.emplace_back(part_idx, density_idx);
        }
    }
    std::vector<LowerOverlaps> overlaps(steps.size());
#pragma omp taskloop grainsize(1) shared(steps, overlaps, parts, lower_parts)
    for (size_t step_idx = 0; step_idx < steps.size(); step_idx++)
    {
        const SupportInfillPart& part = parts[steps[step_idx].first];
        const Polygons& area = part.infill_area_per_combine_per_density[steps[step_idx].second][combine_count - 1];
        overlaps[step_idx] = overlapsWithLowerParts(part, area, lower_parts);
    }
    for (size_t step_idx = 0; step_idx < steps.size(); step_idx++)
    {
        combineDensityStep(parts[steps[step_idx].first], steps[step_idx].second, combine_count, lower_parts,
                           overlaps[step_idx]);
    }
}

/// Whether a support infill part still prints anything: walls, or an infill area larger than min_area.
bool printsSomething(const SupportInfillPart& part, double min_area)
{
    if (part.inset_count_to_generate > 0)
    {
        return !part.insets.empty() && !part.insets[0].empty();
    }
    for (const std::vector<Polygons>& per_combine : part.infill_area_per_combine_per_density)
    {
        for (const Polygons& area : per_combine)
        {
            if (!area.empty() && area.area() > min_area)
            {
                return true;
            }
        }
    }
    return false;
}

} // namespace

void AreaSupport::generateGradualSupport(SliceDataStorage& storage)
{
    const Settings& train = supportInfillSettings();
    const uint32_t step_height =
        static_cast<uint32_t>(train.getNonNegativeLength("gradual_support_infill_step_height"));
    const uint32_t layer_height = static_cast<uint32_t>(meshGroupSettings().get<coord_t>("layer_height"));
    GradualSampling sampling;
    sampling.step_layer_count = (layer_height / 2 + step_height) / layer_height;
    sampling.max_density_steps =
        static_cast<uint32_t>(train.getCountUpTo("gradual_support_infill_steps", max_gradual_support_steps));
    // A step below half a layer is no step: the sampling would not advance.
    if (sampling.step_layer_count == 0)
    {
        sampling.max_density_steps = 0;
    }
    sampling.layer_skip_count = static_cast<float>(sampling.step_layer_count);
    const float n_skip_steps = std::ceil(static_cast<float>(sampling.step_layer_count) * 0.125f);
    if (n_skip_steps > 1)
    {
        sampling.layer_skip_count = static_cast<float>(sampling.step_layer_count) / n_skip_steps;
    }

    // Each layer's parts get their steps from the outlines of the layers above, which stay as they are.
    const size_t layer_count = supportLayerCount(storage);
    const int64_t layer_end = static_cast<int64_t>(layer_count) - 1;
    const int thread_count = ParallelWork::threadCount(ParallelWork::supportWork(storage.support));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int64_t layer_nr = 0; layer_nr < layer_end; layer_nr++)
    {
        for (SupportInfillPart& part : storage.support.supportLayers[layer_nr].support_infill_parts)
        {
            if (part.getInfillArea().empty())
            {
                continue;
            }
            addDensitySteps(storage, layer_count, sampling, static_cast<size_t>(layer_nr), part);
            LAMIRA_ASSERT(part.infill_area_per_combine_per_density.size() != 0 &&
                          "support_infill_part.infill_area_per_combine_per_density should now be initialized");
        }
    }
}

void AreaSupport::combineSupportInfillLayers(SliceDataStorage& storage)
{
    const coord_t layer_height = meshGroupSettings().get<coord_t>("layer_height");
    const uint32_t thickness =
        static_cast<uint32_t>(supportInfillSettings().getLengthNegativeAsZero("support_infill_sparse_thickness"));
    const uint32_t divisor = layer_height > 0 ? static_cast<uint32_t>(layer_height) : 1;
    const uint32_t combine_layers_amount = (thickness + divisor / 2) / divisor;
    std::vector<SupportLayer>& layers = storage.support.supportLayers;
    const size_t layer_count = supportLayerCount(storage);
    if (combine_layers_amount <= 1 || layer_count == 0)
    {
        return;
    }
    // Combining layer k * amount touches only the layers down to (k - 1) * amount + 1: the groups
    // are combined in parallel.
    const int64_t group_count = static_cast<int64_t>((layer_count - 1) / combine_layers_amount) + 1;
    const int thread_count = ParallelWork::threadCount(ParallelWork::supportWork(storage.support));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int64_t group = 0; group < group_count; group++)
    {
        const size_t layer_idx = static_cast<size_t>(group) * combine_layers_amount;
        for (size_t combine_count = 1; combine_count < combine_layers_amount && combine_count <= layer_idx;
             ++combine_count)
        {
            combineLayer(layers[layer_idx].support_infill_parts, combine_count,
                         layers[layer_idx - combine_count].support_infill_parts);
        }
    }
}

void AreaSupport::cleanup(SliceDataStorage& storage)
{
    const coord_t line_width = meshGroupSettings().getPositiveLength("support_line_width");
    const double min_area = static_cast<double>(line_width * line_width);
    forEachSupportLayerInParallel(storage.support, [min_area](int64_t, std::vector<SupportInfillPart>& parts)
    {
        for (size_t part_idx = 0; part_idx < parts.size();)
        {
            if (printsSomething(parts[part_idx], min_area))
            {
                ++part_idx;
                continue;
            }
            // The last part takes the removed one's place and is examined next.
            if (part_idx + 1 < parts.size())
            {
                parts[part_idx] = std::move(parts.back());
            }
            parts.pop_back();
        }
    });
}

void AreaSupport::precomputeCrossInfillTree(SliceDataStorage& storage)
{
    const Settings& train = supportInfillSettings();
    const EFillMethod pattern = train.get<EFillMethod>("support_pattern");
    if (pattern != EFillMethod::Cross && pattern != EFillMethod::Cross3D)
    {
        return;
    }
    const coord_t line_width = train.getPositiveLength("support_line_width");
    // Without a line distance (no support density) there is no fractal to fill.
    const coord_t line_distance = train.getLineDistanceNegativeAsZero("support_line_distance", line_width);
    if (line_distance <= 0)
    {
        return;
    }
    AABB3D box;
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        if (mesh.settings.get<bool>("infill_mesh") || mesh.settings.get<bool>("anti_overhang_mesh"))
        {
            continue;
        }
        const Settings& settings = mesh.settings.get<bool>("support_mesh") ? train : mesh.settings;
        AABB3D mesh_box = mesh.bounding_box;
        mesh_box.expandXY(static_cast<int>(
            std::abs(settings.getLengthWithin("support_offset", -max_model_coordinate, max_model_coordinate))));
        box.include(mesh_box);
    }
    delete storage.support.cross_fill_provider;
    storage.support.cross_fill_provider =
        SierpinskiFillProvider::create(box, line_distance, line_width,
                                       train.get<std::string>("cross_support_density_image"));
}

} // namespace lamira
