/*
 * Finds where a layer lies open to above and plans the ironing of those areas.
 * setAreasFromMeshAndLayerNumber has to fill areas first, since ironing does nothing while it is
 * empty. ironing then turns the mesh's settings and the layer's skin direction into polygons and
 * lines, and appends them to the layer plan as travels and extrusions. The order of those calls
 * matters, because each one continues from the position the plan has reached.
 */
#include "TopSurface.h"

#include "LayerPlan.h"
#include "infill.h"
#include "settings/types/AngleDegrees.h"
#include "sliceDataStorage.h"
#include "utils/assertion.h"
#include "utils/surfaceEnds.h"

namespace lamira
{

namespace
{
/// Ironing lines are generated this far below the layer's height (um).
constexpr coord_t ironing_z_below_layer = 10;
/// Zig-zag connector pieces shorter than this are merged (um).
constexpr coord_t ironing_connector_resolution = 5;
} // namespace

void TopSurface::setAreasFromMeshAndLayerNumber(SliceMeshStorage& mesh, unsigned int layer_nr)
{
    // Stays empty on the top layer, so the difference below keeps that layer's whole outline.
    Polygons above;
    if (layer_nr + 1 < mesh.layers.size())
    {
        above = mesh.layers[layer_nr + 1].getOutlines(false);
    }
    areas = mesh.layers[layer_nr].getOutlines(false).difference(above);
}

bool TopSurface::ironing(const SliceMeshStorage& mesh, const GCodePathConfig& line_config, LayerPlan& layer_plan) const
{
    if (areas.empty())
    {
        return false;
    }
    const Settings& settings = mesh.settings;
    const EFillMethod pattern = settings.get<EFillMethod>("ironing_pattern");
    const coord_t line_spacing = settings.get<coord_t>("ironing_line_spacing");
    // Negative because a positive inset has to shrink the areas: 200 becomes an offset of -200.
    const coord_t outline_offset = -settings.get<coord_t>("ironing_inset");
    const coord_t line_width = line_config.getLineWidth();

    const std::vector<AngleDegrees>& top_most_skin_angles =
        settings.get<size_t>("roofing_layer_count") > 0 ? mesh.roofing_angles : mesh.skin_angles;
    LAMIRA_ASSERT(top_most_skin_angles.size() > 0);
    // The angles repeat over the layers: with two of them, layer 5 takes index 1. The cast keeps
    // the index in range for negative layer numbers too, where a signed remainder could be
    // negative.
    const size_t angle_idx = static_cast<uint32_t>(layer_plan.getLayerNr()) % top_most_skin_angles.size();
    const AngleDegrees direction = top_most_skin_angles[angle_idx] + 90.0; // across the topmost skin lines

    Polygons ironing_polygons;
    Polygons ironing_lines;
    Infill infill_comp(pattern, pattern == EFillMethod::Zigzag, false, areas, outline_offset, line_width, line_spacing,
                       0, 1, direction, layer_plan.z - ironing_z_below_layer, 0, 0, Point(0, 0), nullptr, false, false,
                       false, 0, 0, ironing_connector_resolution);
    infill_comp.generate(ironing_polygons, ironing_lines);

    // With a skin angle of 45, direction is 135 and the angle passed here is -45. When no end is
    // found, no travel is added and the lines are ordered from the current position.
    if (pattern == EFillMethod::Lines || pattern == EFillMethod::Zigzag)
    {
        // Start at the end of the surface nearer to the nozzle.
        const optional<Point> start =
            nearestSurfaceEnd(areas, 90.0 - direction, layer_plan.getLastPlannedOrStartPosition());
        if (start)
        {
            layer_plan.addTravel(*start, false, false);
        }
    }

    const Ratio flow = settings.getFlow("ironing_flow");
    bool added = false;
    if (!ironing_polygons.empty())
    {
        layer_plan.addTravel(ironing_polygons[0][0]);
        layer_plan.addPolygonsByOptimizer(ironing_polygons, line_config, nullptr, ZSeamConfig(), 0, false, flow);
        added = true;
    }
    if (!ironing_lines.empty())
    {
        layer_plan.addLinesByOptimizer(ironing_lines, line_config, SpaceFillType::Polylines, false, 0,
                                       static_cast<float>(flow), optional<Point>(), -1.0);
        added = true;
    }
    // Stays false when the areas are too small for the inset and the generator yields no paths.
    return added;
}

} // namespace lamira
