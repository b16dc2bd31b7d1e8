// Infill emission: the sparse infill of a part per density step and combined-layer count, and ironing.
#include "FffGcodeWriter.h"

#include <cmath>

#include "LayerPlan.h"
#include "infill.h"
#include "infill/SpaghettiInfillPathGenerator.h"
#include "sliceDataStorage.h"

namespace lamira
{

namespace
{

/// Single-layer infill pieces smaller than this (mm2) are not filled.
constexpr double min_single_layer_infill_area = 0.32000000000000006;

/// What every infill generator of one part on one layer shares, read once per emitter.
struct InfillRequest
{
    EFillMethod pattern;
    // Also true for the zigzag pattern when the zig_zaggify_infill setting is off.
    bool zig_zaggify;
    bool connect_polygons;
    coord_t line_distance; //!< infill_line_distance: of the sparsest step
    coord_t overlap;
    size_t multiplier;
    double angle; //!< degrees
    Point origin;
    coord_t pocket_size;
    coord_t maximum_resolution;
    bool halve_every_step; //!< the cross patterns are printed at half the distance on every step
};

InfillRequest infillRequest(const SliceMeshStorage& mesh, LayerIndex layer_nr)
{
    const Settings& settings = mesh.settings;
    InfillRequest request;
    request.pattern = settings.get<EFillMethod>("infill_pattern");
    request.zig_zaggify = settings.get<bool>("zig_zaggify_infill") || request.pattern == EFillMethod::Zigzag;
    request.connect_polygons = settings.get<bool>("connect_infill_polygons");
    request.line_distance = settings.get<coord_t>("infill_line_distance");
    request.overlap = settings.get<coord_t>("infill_overlap_mm");
    request.multiplier = settings.get<size_t>("infill_multiplier");
    // The angle depends on the layer, so a request is valid only for the layer it was made for.
    request.angle = mesh.getInfillAngle(layer_nr);
    request.origin = mesh.getInfillOrigin();
    request.pocket_size = settings.getLengthNegativeAsZero("cross_infill_pocket_size");
    request.maximum_resolution = settings.get<coord_t>("meshfix_maximum_resolution");
    request.halve_every_step = request.pattern == EFillMethod::Cross || request.pattern == EFillMethod::Cross3D;
    return request;
}

/// The generator's line distance of density step d of step_count: twice the distance per step; the
/// last (sparsest area's) step and the cross patterns at half of it.
coord_t stepLineDistance(const InfillRequest& request, coord_t step_distance, size_t density_idx, size_t step_count)
{
    // With one density step the distance comes out as configured: a setting of 400 is doubled to
    // 800 by the caller and halved again here. With three steps the callers pass 800, 1600 and
    // 3200, which become 800, 1600 and 1600, or 400, 800 and 1600 for the cross patterns.
    if (density_idx == step_count - 1 || request.halve_every_step)
    {
        return step_distance >> 1;
    }
    return step_distance;
}

/// Polygons of the area smaller than min_single_layer_infill_area removed; the last polygon takes the
/// place of a removed one and is examined next.
Polygons withoutSmallPieces(const Polygons& area)
{
    Polygons result = area;
    for (size_t poly_idx = 0; poly_idx < result.size();)
    {
        // The divisions turn square microns into mm2: a piece of 500 by 600 is 0.3 and goes, one
        // of 600 by 600 is 0.36 and stays. The absolute value matters because holes have negative
        // area; a hole is judged by its size too, and dropping a small one lets the infill run
        // across it.
        if (std::abs(result[poly_idx].area()) / 1000.0 / 1000.0 < min_single_layer_infill_area)
        {
            result.remove(static_cast<unsigned int>(poly_idx));
            continue;
        }
        ++poly_idx;
    }
    return result;
}

/// Whether the part's infill areas have the shape area generation gives them.
bool hasInfillAreas(const SliceLayerPart& part)
{
    // Looks at density step 0 only; the other steps may hold fewer combine entries, which the
    // loops of both emitters check for themselves.
    return !part.infill_area_per_combine_per_density.empty() && !part.infill_area_per_combine_per_density[0].empty();
}

} // namespace

// Only the infill extruder gets past the first test. Spaghetti infill replaces both regular
// emitters; otherwise infill combined over several layers is planned before the single-layer
// infill.
bool FffGcodeWriter::processInfill(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                   const SliceMeshStorage& mesh, const size_t extruder_nr,
                                   const PathConfigStorage::MeshPathConfigs& mesh_config,
                                   const SliceLayerPart& part) const
{
    if (extruder_nr != mesh.settings.get<ExtruderTrain&>("infill_extruder_nr").extruder_nr)
    {
        return false;
    }
    if (mesh.settings.get<bool>("spaghetti_infill_enabled"))
    {
        return SpaghettiInfillPathGenerator::processSpaghettiInfill(storage, *this, gcode_layer, mesh, extruder_nr,
                                                                    mesh_config, part);
    }
    const bool added_multi_layer = processMultiLayerInfill(storage, gcode_layer, mesh, extruder_nr, mesh_config, part);
    const bool added_single_layer =
        processSingleLayerInfill(storage, gcode_layer, mesh, extruder_nr, mesh_config, part);
    // Both results are stored first, because joining the calls directly with || would skip the
    // single-layer infill whenever the first call had added something.
    return added_multi_layer || added_single_layer;
}

// Handles combine index 1 and up; index 0 belongs to processSingleLayerInfill. Each index is
// planned on its own because it has its own path config.
bool FffGcodeWriter::processMultiLayerInfill(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                             const SliceMeshStorage& mesh, const size_t extruder_nr,
                                             const PathConfigStorage::MeshPathConfigs& mesh_config,
                                             const SliceLayerPart& part) const
{
    if (extruder_nr != mesh.settings.get<ExtruderTrain&>("infill_extruder_nr").extruder_nr || !hasInfillAreas(part))
    {
        return false;
    }
    const InfillRequest request = infillRequest(mesh, gcode_layer.getLayerNr());
    if (request.line_distance <= 0)
    {
        return false;
    }
    const std::vector<std::vector<Polygons>>& areas = part.infill_area_per_combine_per_density;
    const size_t step_count = areas.size();
    const size_t combine_count = areas[0].size();
    bool added_something = false;
    // Limited by the number of configs as well, so areas combined over more layers than there are
    // configs for are not planned here.
    for (size_t combine_idx = 1; combine_idx < combine_count && combine_idx < mesh_config.infill_config.size();
         ++combine_idx)
    {
        const GCodePathConfig& config = mesh_config.infill_config[combine_idx];
        Polygons infill_polygons;
        Polygons infill_lines;
        // Runs from the last density step down to 0. The test compares before it decrements, so
        // the unsigned index visits 2, 1, 0 for three steps and the body never sees a wrapped
        // value. The results of all steps gather in the same two containers and are planned
        // together.
        for (size_t density_idx = step_count; density_idx-- > 0;)
        {
            if (combine_idx >= areas[density_idx].size())
            {
                continue;
            }
            // Doubles with each step: a line distance of 400 gives 800 for step 0, 1600 for step 1
            // and 3200 for step 2.
            const coord_t step_distance = request.line_distance * (coord_t(2) << density_idx);
            Infill infill_comp(request.pattern, request.zig_zaggify, request.connect_polygons,
                               areas[density_idx][combine_idx], 0, config.getLineWidth(),
                               stepLineDistance(request, step_distance, density_idx, step_count), request.overlap,
                               request.multiplier, request.angle, gcode_layer.z, step_distance >> 1, 0, request.origin,
                               nullptr, false, true, false, 0, request.pocket_size, request.maximum_resolution);
            infill_comp.generate(infill_polygons, infill_lines, mesh.cross_fill_provider, &mesh);
        }
        // Leaves before startInsideWithPolygons, which is handed the extruder, so an index that
        // generated nothing adds nothing to the plan.
        if (infill_polygons.empty() && infill_lines.empty())
        {
            continue;
        }
        startInsideWithPolygons(storage, gcode_layer, extruder_nr, infill_polygons, config);
        // Zigzag-connected infill is planned as polylines, so that connected segments are kept as
        // runs instead of being ordered as separate lines.
        const SpaceFillType space_fill_type = request.zig_zaggify ? SpaceFillType::Polylines : SpaceFillType::Lines;
        gcode_layer.addLinesByOptimizer(infill_lines, config, space_fill_type,
                                        mesh.settings.get<bool>("infill_enable_travel_optimization"), 0, 1.0,
                                        optional<Point>(), -1);
        added_something = true;
    }
    return added_something;
}

// Follows the same density steps as processMultiLayerInfill for combine index 0, with two
// differences: small pieces are filtered out first, and the generator receives the configured
// number of infill walls where the other passes 0.
bool FffGcodeWriter::processSingleLayerInfill(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                              const SliceMeshStorage& mesh, const size_t extruder_nr,
                                              const PathConfigStorage::MeshPathConfigs& mesh_config,
                                              const SliceLayerPart& part) const
{
    if (extruder_nr != mesh.settings.get<ExtruderTrain&>("infill_extruder_nr").extruder_nr || !hasInfillAreas(part) ||
        mesh_config.infill_config.empty())
    {
        return false;
    }
    const InfillRequest request = infillRequest(mesh, gcode_layer.getLayerNr());
    // A line distance of zero means no infill; without this return the generator would be asked
    // for lines with no spacing.
    if (request.line_distance == 0)
    {
        return false;
    }
    const GCodePathConfig& config = mesh_config.infill_config[0];
    const std::vector<std::vector<Polygons>>& areas = part.infill_area_per_combine_per_density;
    const size_t step_count = areas.size();
    const size_t wall_line_count = mesh.settings.get<size_t>("infill_wall_line_count");
    Polygons infill_polygons;
    Polygons infill_lines;
    for (size_t density_idx = step_count; density_idx-- > 0;)
    {
        // A density step may have no entry for index 0, and reading it would go past the end of
        // the vector.
        if (areas[density_idx].empty())
        {
            continue;
        }
        const int32_t step_distance = static_cast<int32_t>(request.line_distance * (coord_t(2) << density_idx));
        // The filter works on a copy, so the part's stored areas stay as they are for other users.
        const Polygons area = withoutSmallPieces(areas[density_idx][0]);
        Infill infill_comp(request.pattern, request.zig_zaggify, request.connect_polygons, area, 0,
                           config.getLineWidth(), stepLineDistance(request, step_distance, density_idx, step_count),
                           request.overlap, request.multiplier, request.angle, gcode_layer.z, step_distance / 2,
                           wall_line_count, request.origin, nullptr, false, false, false, 0, request.pocket_size,
                           request.maximum_resolution);
        infill_comp.generate(infill_polygons, infill_lines, mesh.cross_fill_provider, &mesh);
    }
    // False tells processInfill that this emitter planned nothing; the plan is untouched up to
    // this point.
    if (infill_polygons.empty() && infill_lines.empty())
    {
        return false;
    }
    startInsideWithPolygons(storage, gcode_layer, extruder_nr, infill_polygons, config);
    // Straight-line patterns print separate lines with wipes; the others their own way, without wipes.
    SpaceFillType space_fill_type = SpaceFillType::Lines;
    int wipe_dist = 0;
    // Relies on the order in which EFillMethod is declared: whatever stands at or before Triangles
    // counts as a straight-line pattern and gets the wipe distance. Moving or inserting
    // enumerators changes which patterns wipe. A pattern that matches neither branch keeps Lines
    // with a wipe of 0.
    if (static_cast<int>(request.pattern) <= static_cast<int>(EFillMethod::Triangles))
    {
        wipe_dist = static_cast<int>(mesh.settings.get<coord_t>("infill_wipe_dist"));
    }
    else if (request.pattern == EFillMethod::Zigzag || request.pattern == EFillMethod::Troct)
    {
        space_fill_type = SpaceFillType::Polylines;
    }
    gcode_layer.addLinesByOptimizer(infill_lines, config, space_fill_type,
                                    mesh.settings.get<bool>("infill_enable_travel_optimization"), wipe_dist, 1.0,
                                    optional<Point>(), -1);
    return true;
}

// Works from the layer's top surface rather than from a part, so it is called per layer and mesh.
// With ironing_only_highest_layer set, just the layer equal to the mesh's top_filled_layer_nr
// passes; without it each layer goes on to its own top surface, whose result is returned
// unchanged.
bool FffGcodeWriter::processIroning(const SliceMeshStorage& mesh, const SliceLayer& layer,
                                    const GCodePathConfig& line_config, LayerPlan& gcode_layer) const
{
    const bool ironing_enabled = mesh.settings.get<bool>("ironing_enabled");
    const bool ironing_only_highest_layer = mesh.settings.get<bool>("ironing_only_highest_layer");
    if (!ironing_enabled || (ironing_only_highest_layer && gcode_layer.getLayerNr() != mesh.top_filled_layer_nr))
    {
        return false;
    }
    return layer.top_surface.ironing(mesh, line_config, gcode_layer);
}

} // namespace lamira
