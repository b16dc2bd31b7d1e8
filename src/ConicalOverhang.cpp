#include "ConicalOverhang.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "mesh.h"
#include "settings/types/AngleRadians.h"
#include "slicer.h"

namespace lamira
{

namespace
{

/// Below this widening per layer (um) the layer above is added through a difference with a margin,
/// then smoothed and simplified, instead of through an offset.
constexpr coord_t smallest_offset_step = 4;
/// The margin (um) of that difference and the smoothing length.
constexpr int small_step_margin = 20;
/// Simplification after a small step: smallest segment 20 um and deviation 100 um, squared.
constexpr int small_step_smallest_segment2 = 20 * 20;
constexpr int small_step_allowed_deviation2 = 100 * 100;

/// How far (um) the overhang angle lets an outline reach out over one layer, limited to what an offset
/// distance can hold (an angle of 90 degrees then allows any overhang).
coord_t widthPerLayer(const AngleRadians& angle, coord_t layer_thickness)
{
    const double width = static_cast<double>(layer_thickness) * std::tan(static_cast<double>(angle));
    const double largest = static_cast<double>(std::numeric_limits<int32_t>::max());
    if (!(std::abs(width) < largest))
    {
        return width < 0 ? -std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::max();
    }
    return static_cast<coord_t>(width);
}

/// The layer united with the part of the layer above that it does not already cover (within the
/// margin), smoothed and simplified; outlines left with fewer than 3 points are dropped.
Polygons addSmallStep(const Polygons& layer, const Polygons& above)
{
    const Polygons uncovered = above.difference(layer.offset(-small_step_margin));
    Polygons result = layer.unionPolygons(uncovered).smooth(small_step_margin);
    for (unsigned int poly_idx = 0; poly_idx < result.size(); poly_idx++)
    {
        PolygonRef outline = result[poly_idx];
        outline.simplify(small_step_smallest_segment2, small_step_allowed_deviation2);
        if (outline.size() < 3)
        {
            // The last outline takes this place and is simplified next.
            result.remove(poly_idx);
            poly_idx--;
        }
    }
    return result;
}

} // namespace

void ConicalOverhang::apply(Slicer* slicer, const Mesh& mesh)
{
    const AngleRadians angle = mesh.settings.getAngleWithin("conical_overhang_angle", 0, 90);
    const coord_t layer_thickness = mesh.settings.get<coord_t>("layer_height");
    const coord_t width_per_layer = widthPerLayer(angle, layer_thickness);
    std::vector<SlicerLayer>& layers = slicer->layers;
    if (layers.size() < 2)
    {
        return;
    }
    // From the top down, so that each layer's widening carries on into the layers below it.
    for (size_t layer_nr = layers.size() - 1; layer_nr-- > 0;)
    {
        Polygons& layer = layers[layer_nr].polygons;
        const Polygons& above = layers[layer_nr + 1].polygons;
        if (std::abs(width_per_layer) > smallest_offset_step)
        {
            layer = layer.unionPolygons(above.offset(static_cast<int>(-width_per_layer)));
        }
        else
        {
            layer = addSmallStep(layer, above);
        }
    }
}

} // namespace lamira
