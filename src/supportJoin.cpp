// Merging a layer's support with the layer above, and keeping support off the model below it.
#include <cmath>

#include "currentScene.h"
#include "settings/EnumSettings.h"
#include "settings/types/AngleDegrees.h"
#include "settings/types/AngleRadians.h"
#include "settings/types/Ratio.h"
#include "sliceDataStorage.h"
#include "support.h"
#include "supportDistances.h"
#include "supportMachineBorder.h"

namespace lamira
{

namespace
{

/// Extra width by which the narrow parts of the upper layer are found (um).
constexpr int small_part_margin = 20;
/// Corners sharper than this (degrees) are cut outward after joining.
constexpr double smoothing_angle = 135;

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

void AreaSupport::moveUpFromModel(const SliceDataStorage& storage, Polygons& stair_removal, Polygons& support_areas,
                                  int layer_idx, int bottom_empty_layer_count,
                                  unsigned int bottom_stair_step_layer_count, coord_t bottom_stair_step_width)
{
    if (layer_idx < bottom_empty_layer_count || (bottom_empty_layer_count == 0 && bottom_stair_step_layer_count <= 1))
    {
        return;
    }
    const int bottom_layer_nr = layer_idx - bottom_empty_layer_count;
    const Polygons bottom_outline = storage.getLayerOutlines(bottom_layer_nr, false, false);
    if (bottom_stair_step_layer_count < 2)
    {
        support_areas = support_areas.difference(bottom_outline);
        return;
    }
    const Polygons to_be_removed = stair_removal.unionPolygons(bottom_outline);
    if (static_cast<unsigned int>(layer_idx) % bottom_stair_step_layer_count == 0)
    {
        const int64_t step_bottom_layer_nr = int64_t(bottom_layer_nr) - bottom_stair_step_layer_count + 1;
        const Polygons step_bottom_outline =
            step_bottom_layer_nr < 0 ? Polygons()
                                     : storage.getLayerOutlines(static_cast<int>(step_bottom_layer_nr), false, false);
        stair_removal = stairStep(support_areas, storage.getLayerOutlines(bottom_layer_nr - 1, false, false),
                                  step_bottom_layer_nr < 0 ? nullptr : &step_bottom_outline, bottom_stair_step_width);
    }
    support_areas = support_areas.difference(to_be_removed);
}

Polygons AreaSupport::stairStep(const Polygons& support_area, const Polygons& model_below, const Polygons* step_bottom,
                                coord_t bottom_stair_step_width)
{
    // From the next (lower) layer on, support stays off the model that lies under this layer's
    // support, widened by the step width.
    const Polygons step =
        support_area.intersection(model_below).offset(supportOffset(static_cast<double>(bottom_stair_step_width)));
    return step_bottom ? step_bottom->intersection(step) : step;
}

} // namespace lamira
