// Infill meshes and the walls, skin and infill derived from the finished areas of a mesh.
#include "FffPolygonGenerator.h"

#include <string>

#include "infill/SierpinskiFillProvider.h"
#include "infill/SpaghettiInfill.h"
#include "infill/SubDivCube.h"
#include "settings/EnumSettings.h"
#include "skin.h"
#include "sliceDataStorage.h"
#include "utils/logoutput.h"

namespace lamira
{

/// Adds to new_parts the share of the own infill of other_layer's parts that the parts of layer
/// cover, and takes it away from them. Each claim sees the own infill as earlier claims left it.
static void takeInfillOfLayer(const SliceLayer& layer, SliceLayer& other_layer, std::vector<PolygonsPart>& new_parts)
{
    // The order of the parts decides who gets contested infill: where two parts of layer overlap,
    // the first claim has already shrunk the other part's own infill, and the second gets what is
    // left.
    for (const SliceLayerPart& part : layer.parts)
    {
        for (SliceLayerPart& other_part : other_layer.parts)
        {
            // The box test is a cheap filter ahead of the clipping. Boxes that hit can still give
            // an empty intersection, which adds no part.
            if (!part.boundary_box.hit(other_part.boundary_box))
            {
                continue;
            }
            const Polygons own = other_part.getOwnInfillArea();
            const Polygons new_outline = part.outline.intersection(own);
            // A single outline has no hole and is one part as it stands. Two or more may be
            // separate islands or an island with its hole, so they have to be grouped first.
            if (new_outline.size() == 1)
            {
                new_parts.emplace_back();
                new_parts.back().add(new_outline[0]);
            }
            else if (new_outline.size() > 1)
            {
                for (PolygonsPart& piece : new_outline.splitIntoParts(false))
                {
                    new_parts.push_back(std::move(piece));
                }
            }
            other_part.infill_area_own = own.difference(part.outline);
        }
    }
}

// Replaces the outlines of an infill mesh by what it claims from the infill of the meshes before
// it in mesh_order: at position 2 it claims from position 0, then from position 1. Those meshes
// need their infill areas by then, and this mesh's walls and skins have to be computed after the
// replacement.
void FffPolygonGenerator::processInfillMesh(SliceDataStorage& storage, unsigned int mesh_order_idx,
                                            const std::vector<unsigned int>& mesh_order)
{
    SliceMeshStorage& mesh = storage.meshes[mesh_order[mesh_order_idx]];
    // The value from slicing no longer holds, as layers can lose their parts here. It stays -1
    // when no layer has content; otherwise the upward loop leaves the last layer that has some.
    mesh.top_filled_layer_nr = -1;
    const bool surface_mode = mesh.settings.get<ESurfaceMode>("magic_mesh_surface_mode") != ESurfaceMode::Normal;
    for (unsigned int layer_idx = 0; layer_idx < mesh.layers.size(); layer_idx++)
    {
        SliceLayer& layer = mesh.layers[layer_idx];
        std::vector<PolygonsPart> new_parts;
        for (unsigned int earlier_idx = 0; earlier_idx < mesh_order_idx; earlier_idx++)
        {
            SliceMeshStorage& earlier_mesh = storage.meshes[mesh_order[earlier_idx]];
            if (layer_idx < earlier_mesh.layers.size())
            {
                takeInfillOfLayer(layer, earlier_mesh.layers[layer_idx], new_parts);
            }
        }

        // New parts are kept as they came, not merged.
        layer.parts.clear();
        for (PolygonsPart& new_part : new_parts)
        {
            SliceLayerPart& part = layer.parts.emplace_back();
            // The box is taken before the move, after which new_part may no longer hold the
            // outline.
            part.boundary_box.calculate(new_part);
            part.outline = std::move(new_part);
        }
        if (!layer.parts.empty() || (surface_mode && !layer.open_polylines.empty()))
        {
            mesh.top_filled_layer_nr = static_cast<int32_t>(layer_idx);
        }
    }
}

void FffPolygonGenerator::processDerivedWallsSkinInfill(SliceMeshStorage& mesh)
{
    if (mesh.settings.get<bool>("spaghetti_infill_enabled"))
    {
        // Pillars of gathered infill volume instead of sparse infill areas.
        SpaghettiInfill::generateSpaghettiInfill(mesh);
    }
    else
    {
        if (mesh.settings.get<bool>("infill_support_enabled"))
        {
            SkinInfillAreaComputation::generateInfillSupport(mesh);
        }
        SkinInfillAreaComputation::generateGradualInfill(mesh);

        const coord_t infill_line_distance = mesh.settings.get<coord_t>("infill_line_distance");
        const EFillMethod infill_pattern = mesh.settings.get<EFillMethod>("infill_pattern");
        if (infill_line_distance > 0 && infill_pattern == EFillMethod::CubicSubdiv)
        {
            SubDivCube::precomputeOctree(mesh);
        }
        if (infill_line_distance > 0 &&
            (infill_pattern == EFillMethod::Cross || infill_pattern == EFillMethod::Cross3D))
        {
            mesh.cross_fill_provider = SierpinskiFillProvider::create(
                mesh.bounding_box, infill_line_distance, mesh.settings.get<coord_t>("infill_line_width"),
                mesh.settings.get<std::string>("cross_infill_density_image"));
        }
        SkinInfillAreaComputation::combineInfillLayers(mesh);
    }
    // Runs last and after either branch, so the infill steps above still see the walls as they
    // were before this step.
    if (mesh.settings.get<bool>("magic_fuzzy_skin_enabled"))
    {
        processFuzzyWalls(mesh);
    }
}

} // namespace lamira
