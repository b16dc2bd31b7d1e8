// Mesh layer emission: which meshes a layer prints, the order of their parts and the order of the
// features within one part; surface-mode outlines and open polylines.
#include "Application.h"
#include "FffGcodeWriter.h"
#include "LayerPlan.h"
#include "Slice.h"
#include "currentScene.h"
#include "pathOrderOptimizer.h"
#include "sliceDataStorage.h"

namespace lamira
{

/// Anti-overhang and support meshes, and layers above the mesh's top, print nothing here.
static bool meshPrintsLayer(const SliceMeshStorage& mesh, LayerIndex layer_nr)
{
    // This test comes first and also keeps callers from indexing a layer above the mesh's top, so
    // they must call this function before they read mesh.layers.
    if (layer_nr > mesh.top_filled_layer_nr)
    {
        return false;
    }
    return !mesh.settings.get<bool>("anti_overhang_mesh") && !mesh.settings.get<bool>("support_mesh");
}

static ZSeamConfig meshSeamConfig(const SliceMeshStorage& mesh)
{
    return ZSeamConfig(mesh.settings.get<EZSeamType>("z_seam_type"), mesh.getZSeamHint(),
                       mesh.settings.get<EZSeamCornerPrefType>("z_seam_corner"));
}

// Orders the parts of the layer, emits them one by one, then adds ironing and, in mixed surface
// mode, the open polylines. It may run once per extruder for the same mesh, so the features
// receive extruder_nr.
void FffGcodeWriter::addMeshLayerToGCode(const SliceDataStorage& storage, const SliceMeshStorage& mesh,
                                         const size_t extruder_nr,
                                         const PathConfigStorage::MeshPathConfigs& mesh_config,
                                         LayerPlan& gcode_layer) const
{
    const LayerIndex layer_nr = gcode_layer.getLayerNr();
    if (!meshPrintsLayer(mesh, layer_nr))
    {
        return;
    }
    const SliceLayer& layer = mesh.layers[layer_nr];
    // Returning before setMesh leaves the plan's mesh name untouched, so the name set below is
    // always reset at the end.
    if (layer.parts.empty())
    {
        return;
    }
    gcode_layer.setMesh(mesh.mesh_name);

    const Settings& extruder_settings = Application::getInstance().current_slice->scene.extruders[extruder_nr].settings;
    const Point layer_start(extruder_settings.get<coord_t>("layer_start_x"),
                            extruder_settings.get<coord_t>("layer_start_y"));
    PathOrderOptimizer part_order(layer_start, meshSeamConfig(mesh));
    for (const SliceLayerPart& part : layer.parts)
    {
        // One polygon stands for each part: the first of its outermost inset, or of its outline if
        // it has no insets. Exactly one is added per part, so the indices in poly_order match
        // layer.parts.
        const Polygons& outline = part.insets.empty() ? part.outline : part.insets[0];
        part_order.addPolygon(outline[0]);
    }
    part_order.optimize();
    for (const int part_idx : part_order.poly_order)
    {
        addMeshPartToGCode(storage, mesh, extruder_nr, mesh_config, layer.parts[part_idx], gcode_layer);
    }

    // Ironing follows the loop, so it comes after all parts that this extruder planned for the
    // mesh.
    processIroning(mesh, layer, mesh_config.ironing_config, gcode_layer);
    // The check for the outer wall extruder keeps the polylines from being added again when
    // another extruder handles the same mesh.
    if (mesh.settings.get<ESurfaceMode>("magic_mesh_surface_mode") != ESurfaceMode::Normal &&
        extruder_nr == mesh.settings.get<ExtruderTrain&>("wall_0_extruder_nr").extruder_nr)
    {
        addMeshOpenPolyLinesToGCode(mesh, mesh_config, gcode_layer);
    }
    gcode_layer.setMesh("NONMESH");
}

// Emits one part: infill before or after the walls as set, gaps in the outline after the walls,
// and skin last. It then moves the nozzle inward if something was printed.
void FffGcodeWriter::addMeshPartToGCode(const SliceDataStorage& storage, const SliceMeshStorage& mesh,
                                        const size_t extruder_nr, const PathConfigStorage::MeshPathConfigs& mesh_config,
                                        const SliceLayerPart& part, LayerPlan& gcode_layer) const
{
    const Settings& settings = mesh.settings;
    const bool infill_before_walls = settings.get<bool>("infill_before_walls");
    bool added_something = false;
    if (infill_before_walls)
    {
        // The |= operator does not short-circuit, so each step runs even when an earlier one has
        // already added something.
        added_something |= processInfill(storage, gcode_layer, mesh, extruder_nr, mesh_config, part);
    }
    added_something |= processInsets(storage, gcode_layer, mesh, extruder_nr, mesh_config, part);
    processOutlineGaps(storage, gcode_layer, mesh, extruder_nr, mesh_config, part, added_something);
    if (!infill_before_walls)
    {
        added_something |= processInfill(storage, gcode_layer, mesh, extruder_nr, mesh_config, part);
    }
    added_something |= processSkinAndPerimeterGaps(storage, gcode_layer, mesh, extruder_nr, mesh_config, part);

    const LayerIndex layer_nr = gcode_layer.getLayerNr();
    // With 4 bottom layers, layers 0 to 3 are printed normally and layer 4 is the first spiralized
    // one.
    const bool spiralized_layer = meshGroupSettings().get<bool>("magic_spiralize") &&
                                  layer_nr >= static_cast<LayerIndex>(settings.get<unsigned int>("bottom_layers"));
    // Spiralized layers skip the inward move, since it would interrupt the continuous outline. A
    // part that added nothing needs no move either.
    if (added_something && !spiralized_layer)
    {
        const bool single_wall = settings.get<unsigned int>("wall_line_count") <= 1;
        coord_t innermost_wall_width = settings.get<coord_t>(single_wall ? "wall_line_width_0" : "wall_line_width_x");
        if (layer_nr == 0)
        {
            // Only layer 0 scales the width, so that the distance matches its lines: 400 with a
            // factor of 1.5 gives 600.
            innermost_wall_width = static_cast<coord_t>(static_cast<double>(innermost_wall_width) *
                                                        settings.get<Ratio>("initial_layer_line_width_factor"));
        }
        gcode_layer.moveInsideCombBoundary(innermost_wall_width);
    }
    // This runs for every part, printed or not, so the inside state does not carry over to the
    // next part.
    gcode_layer.setIsInside(false);
}

void FffGcodeWriter::addMeshLayerToGCode_meshSurfaceMode(const SliceDataStorage& storage, const SliceMeshStorage& mesh,
                                                         const PathConfigStorage::MeshPathConfigs& mesh_config,
                                                         LayerPlan& gcode_layer) const
{
    const LayerIndex layer_nr = gcode_layer.getLayerNr();
    if (!meshPrintsLayer(mesh, layer_nr))
    {
        return;
    }
    // The switch must come before the outlines are added, because processLayer makes its own call
    // only after the extruder's meshes.
    setExtruder_addPrime(storage, gcode_layer, mesh.settings.get<ExtruderTrain&>("wall_0_extruder_nr").extruder_nr);

    // The outlines of all parts are gathered first, so the optimizer orders them together rather
    // than part by part.
    Polygons outlines;
    for (const SliceLayerPart& part : mesh.layers[layer_nr].parts)
    {
        outlines.add(part.outline);
    }
    // The part outlines themselves are traced with the outer wall configuration; no insets, infill
    // or skin are planned in this mode.
    gcode_layer.addPolygonsByOptimizer(outlines, mesh_config.inset0_config, nullptr, meshSeamConfig(mesh),
                                       mesh.settings.get<coord_t>("wall_0_wipe_dist"),
                                       meshGroupSettings().get<bool>("magic_spiralize"), 1.0, false, false);
    addMeshOpenPolyLinesToGCode(mesh, mesh_config, gcode_layer);
}

// Serves both mesh paths. It indexes the layer without a check, so callers must have passed
// meshPrintsLayer first.
void FffGcodeWriter::addMeshOpenPolyLinesToGCode(const SliceMeshStorage& mesh,
                                                 const PathConfigStorage::MeshPathConfigs& mesh_config,
                                                 LayerPlan& gcode_layer) const
{
    const SliceLayer& layer = mesh.layers[gcode_layer.getLayerNr()];
    Polygons lines;
    for (ConstPolygonRef polyline : layer.open_polylines)
    {
        // Cuts each polyline into segments of two points: 4 points give 3 segments, while a
        // polyline of one point or none adds nothing. The last point is never joined to the first.
        for (size_t point_idx = 1; point_idx < polyline.size(); point_idx++)
        {
            Polygon segment;
            segment.add(polyline[point_idx - 1]);
            segment.add(polyline[point_idx]);
            lines.add(segment);
        }
    }
    gcode_layer.addLinesByOptimizer(lines, mesh_config.inset0_config, SpaceFillType::Polylines, false, 0, 1.0,
                                    optional<Point>(), -1);
}

} // namespace lamira
