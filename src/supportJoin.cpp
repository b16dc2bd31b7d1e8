// Merging a layer's support with the layer above, and keeping support off the model below it.
#include <cmath>
#include <cstdint>
#include <vector>

#include "currentScene.h"
#include "parallelWork.h"
#include "settings/EnumSettings.h"
#include "settings/types/AngleDegrees.h"
#include "settings/types/AngleRadians.h"
#include "settings/types/Ratio.h"
#include "sliceDataStorage.h"
#include "support.h"
#include "supportDistances.h"
#include "supportLayerOutlines.h"
#include "supportMachineBorder.h"

namespace lamira
{

namespace
{

/// Extra width by which the narrow parts of the upper layer are found (um).
constexpr int small_part_margin = 20;
/// Corners sharper than this (degrees) are cut outward after joining.
constexpr double smoothing_angle = 135;

/// The stair removal that a new stair step starts on a layer, in force on the layers below it down to
/// the next step: the support over model_below (the model one layer below the bottom distance),
/// widened by the step width, and within step_bottom (the model of the step's lowest layer; none
/// when that is below layer 0).
Polygons stairStep(const Polygons& support_area, const Polygons& model_below, const Polygons* step_bottom,
                   coord_t bottom_stair_step_width)
{
    const Polygons step =
        support_area.intersection(model_below).offset(supportOffset(static_cast<double>(bottom_stair_step_width)));
    return step_bottom ? step_bottom->intersection(step) : step;
}

/// stairs[s]: the stair removal that layer s x step_layers starts (none below the bottom distance
/// and without stair steps). Each depends only on the support of its own layer: all are computed in
/// parallel.
std::vector<Polygons> stairSteps(const SupportLayerOutlines& outlines, const std::vector<Polygons>& support_areas,
                                 int bottom_empty, int step_layers, coord_t step_width, int thread_count)
{
    const int layer_count = static_cast<int>(support_areas.size());
    const int step_count = step_layers < 2 || layer_count == 0 ? 0 : (layer_count - 1) / step_layers + 1;
    std::vector<Polygons> stairs(static_cast<size_t>(step_count));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int step = 0; step < step_count; step++)
    {
        const int layer_idx = step * step_layers;
        if (layer_idx < bottom_empty || support_areas[layer_idx].empty())
        {
            continue;
        }
        const int64_t bottom_layer_nr = layer_idx - bottom_empty;
        const int64_t step_bottom_layer_nr = bottom_layer_nr - step_layers + 1;
        stairs[step] = stairStep(support_areas[layer_idx], outlines[bottom_layer_nr - 1],
                                 step_bottom_layer_nr < 0 ? nullptr : &outlines[step_bottom_layer_nr], step_width);
    }
    return stairs;
}

/// The parts of layer narrower than min_width.
Polygons narrowParts(const Polygons& layer, coord_t min_width)
{
    const int half_width = static_cast<int>(min_width / 2);
    return layer.difference(layer.offset(-half_width).offset(half_width + small_part_margin));
}

} // namespace

AreaSupport::JoinSettings::JoinSettings(const SliceDataStorage& storage)
    : conical(false), conical_offset(0), conical_min_width(0), join_distance(0)
{
    const Settings& support_settings = meshGroupSettings().get<ExtruderTrain&>("support_infill_extruder_nr").settings;
    const AngleRadians conical_angle = support_settings.getAngleWithin("support_conical_angle", -90, 90);
    conical = support_settings.get<bool>("support_conical_enabled") && conical_angle != 0;
    if (conical)
    {
        conical_offset = conicalOffset(conical_angle, support_settings.get<coord_t>("layer_height"));
        border = supportBorder(storage);
        conical_min_width = support_settings.getNonNegativeLength("support_conical_min_width");
    }
    join_distance = support_settings.getLengthNegativeAsZero("support_join_distance");
}

Polygons AreaSupport::join(const SliceDataStorage& storage, const Polygons& supportLayer_up,
                           Polygons& supportLayer_this, coord_t smoothing_distance)
{
    return join(JoinSettings(storage), supportLayer_up, supportLayer_this, smoothing_distance);
}

Polygons AreaSupport::join(const JoinSettings& settings, const Polygons& supportLayer_up, Polygons& supportLayer_this,
                           coord_t smoothing_distance)
{
    Polygons joined;
    if (settings.conical)
    {
        const Polygons small_parts = narrowParts(supportLayer_up, settings.conical_min_width);
        joined = supportLayer_this.unionPolygons(supportLayer_up.offset(settings.conical_offset))
                     .unionPolygons(small_parts)
                     .intersection(settings.border);
    }
    else
    {
        joined = supportLayer_this.unionPolygons(supportLayer_up);
    }

    if (settings.join_distance > 0)
    {
        const int distance = supportOffset(static_cast<double>(settings.join_distance));
        // joined and the grown area come out of the clipping library united already.
        joined = joined.offsetOfUnited(distance).offsetOfUnited(-distance);
    }
    // Inward corners sharper than the smoothing angle are cut off over at most smoothing_distance.
    return joined.smooth_outward(AngleDegrees(smoothing_angle), static_cast<int>(smoothing_distance));
}

void AreaSupport::moveUpFromModel(const SupportLayerOutlines& outlines, std::vector<Polygons>& support_areas,
                                  int bottom_empty_layer_count, unsigned int bottom_stair_step_layer_count,
                                  coord_t bottom_stair_step_width)
{
    const int bottom_empty = bottom_empty_layer_count;
    const int step_layers = static_cast<int>(bottom_stair_step_layer_count);
    if (bottom_empty == 0 && step_layers <= 1)
    {
        return;
    }
    const int thread_count = ParallelWork::threadCount(ParallelWork::areaWork(support_areas));
    const std::vector<Polygons> stairs =
        stairSteps(outlines, support_areas, bottom_empty, step_layers, bottom_stair_step_width, thread_count);
    const Polygons no_stair;
    const int layer_end = static_cast<int>(support_areas.size());
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int layer_idx = bottom_empty; layer_idx < layer_end; layer_idx++)
    {
        Polygons& layer = support_areas[layer_idx];
        if (layer.empty())
        {
            continue;
        }
        const Polygons& bottom_outline = outlines[layer_idx - bottom_empty];
        if (step_layers < 2)
        {
            layer = layer.difference(bottom_outline);
            continue;
        }
        // The stair step started by the nearest step layer above this one.
        const size_t step_above = static_cast<size_t>(layer_idx / step_layers + 1);
        const Polygons& stair = step_above < stairs.size() ? stairs[step_above] : no_stair;
        layer = layer.difference(stair.unionPolygons(bottom_outline));
    }
}

} // namespace lamira
