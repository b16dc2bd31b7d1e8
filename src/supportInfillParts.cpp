// Splitting the support into support infill parts and giving each part its walls.
#include "WorkLimits.h"
#include "currentScene.h"
#include "parallelWork.h"
#include "settings/EnumSettings.h"
#include "settings/types/Ratio.h"
#include "sliceDataStorage.h"
#include "support.h"
#include "supportLayerLoop.h"
#include "utils/assertion.h"

namespace lamira
{

// Turns each layer's support areas into separate parts, then has each part make its walls and
// infill area. The split fills the part lists in the storage and fixes each part's line width and
// wall count. The later pass reads those lists, so it must follow the split and precede the
// density and combining steps, which use the parts' infill areas. Walls are found by shrinking an
// outline inwards, each from the one before.
void AreaSupport::generateOutlineInsets(std::vector<Polygons>& insets, Polygons& outline, unsigned int inset_count,
                                        coord_t wall_line_width)
{
    for (unsigned int inset_idx = 0; inset_idx < inset_count; inset_idx++)
    {
        const Polygons& inside_of = inset_idx == 0 ? outline : insets.back();
        // An inset is the centre line of its wall, so the first lies half a width inside the
        // outline and later ones a full width further: with a width of 400, at 200, 600 and 1000.
        const int distance = static_cast<int>(inset_idx == 0 ? -wall_line_width / 2 : -wall_line_width);
        Polygons inset = inside_of.offset(distance);
        inset.simplify(100, 25);
        // A narrow area can yield fewer insets than inset_count, and an empty one is not stored.
        if (inset.empty())
        {
            return;
        }
        insets.push_back(std::move(inset));
    }
}

void AreaSupport::splitGlobalSupportAreasIntoSupportInfillParts(
    SliceDataStorage& storage, const std::vector<Polygons>& global_support_areas_per_layer,
    unsigned int total_layer_count)
{
    if (total_layer_count == 0)
    {
        return;
    }
    const Settings& group = meshGroupSettings();
    const Settings& support_settings = group.get<ExtruderTrain&>("support_infill_extruder_nr").settings;
    const EFillMethod support_pattern = support_settings.get<EFillMethod>("support_pattern");
    const coord_t support_line_width = support_settings.getPositiveLength("support_line_width");
    const int wall_count = static_cast<int>(support_settings.getCountUpTo("support_wall_count", max_wall_count));
    const bool first_layer_widened = group.get<EPlatformAdhesion>("adhesion_type") != EPlatformAdhesion::Raft;
    const coord_t first_layer_line_width = static_cast<coord_t>(
        static_cast<double>(support_line_width) * support_settings.get<Ratio>("initial_layer_line_width_factor"));
    const bool line_pattern = support_pattern == EFillMethod::Lines || support_pattern == EFillMethod::Zigzag;

    // The topmost layer gets no parts: with 10 layers, only layers 0 to 8 are filled.
    const int layer_end = static_cast<int>(total_layer_count) - 1;
    const int thread_count = ParallelWork::threadCount(ParallelWork::areaWork(global_support_areas_per_layer));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    // An iteration writes only its own layer's part list, so the layers need no locking.
    for (int layer_nr = 0; layer_nr < layer_end; layer_nr++)
    {
        // The lines and zig-zag patterns are printed as grid on the first layer, held by one more wall.
        const int wall_count_here = wall_count + (layer_nr == 0 && line_pattern ? 1 : 0);
        std::vector<SupportInfillPart>& parts = storage.support.supportLayers[layer_nr].support_infill_parts;
        LAMIRA_ASSERT(parts.empty() && "support infill part list is supposed to be uninitialized");
        const Polygons& support_area = global_support_areas_per_layer[layer_nr];
        if (support_area.empty())
        {
            continue;
        }
        const coord_t line_width = layer_nr == 0 && first_layer_widened ? first_layer_line_width : support_line_width;
        for (const PolygonsPart& part : support_area.splitIntoParts(false))
        {
            parts.emplace_back(part, line_width, wall_count_here);
        }
    }
}

void AreaSupport::prepareInsetsAndInfillAreasForForSupportInfillParts(SliceDataStorage& storage)
{
    forEachSupportLayerInParallel(storage.support, [](int64_t, std::vector<SupportInfillPart>& parts)
    {
        // The index advances only past a kept part, because erasing moves the next part into the
        // same place: if B of A, B, C is dropped, C is examined at index 1.
        for (size_t part_idx = 0; part_idx < parts.size();)
        {
            if (!parts[part_idx].generateInsetsAndInfillAreas())
            {
                parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(part_idx));
                continue;
            }
            part_idx++;
        }
    });
}

} // namespace lamira
