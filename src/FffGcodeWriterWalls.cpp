// Wall emission: the bridge and overhang masks of a part, the optimised or plain wall order,
// spiralized outer walls and the seam of every spiral layer.
#include <cmath>
#include <memory>

#include "Application.h"
#include "FffGcodeWriter.h"
#include "InsetOrderOptimizer.h"
#include "LayerPlan.h"
#include "Slice.h"
#include "currentScene.h"
#include "sliceDataStorage.h"
#include "utils/linearAlg2D.h"
#include "utils/logoutput.h"
#include "utils/polygonUtils.h"
#include "wallOverlap.h"

namespace lamira
{

/// Margin of the overhang mask beyond the ground (um).
static constexpr int overhang_mask_margin = 10;

/// What lies below the part on the layer beneath: the printed meshes' parts and, with support, the
/// support layer that carries the model, with strips narrower than one outer wall line removed.
static Polygons groundBelow(const SliceDataStorage& storage, const SliceLayerPart& part, LayerIndex layer_nr,
                            coord_t layer_thickness, int half_line_width)
{
    // The masks are built by subtracting this area from the part's outline, so whatever is missing
    // here later counts as unsupported. Every printed mesh contributes, not just the mesh that
    // owns the part, so a part resting on a neighbouring mesh is not taken for a bridge.
    Polygons ground;
    const AABB part_box(part.outline);
    for (const SliceMeshStorage& other_mesh : storage.meshes)
    {
        // The layer beneath has index layer_nr - 1, so a mesh needs at least layer_nr layers: for
        // layer 5, a mesh with exactly five layers still offers index 4 and must not be skipped.
        // The index also relies on layer_nr being at least 1, which setWallMasks ensures before it
        // calls.
        if (!other_mesh.isPrinted() || other_mesh.layers.size() < static_cast<size_t>(layer_nr))
        {
            continue;
        }
        for (const SliceLayerPart& below : other_mesh.layers[layer_nr - 1].parts)
        {
            // The box test is only a coarse filter and may let in a part whose outline misses this
            // one. That does no harm, because ground is subtracted from the part and surplus area
            // outside it cannot enter a mask.
            if (part_box.hit(below.boundary_box))
            {
                ground.add(below.outline);
            }
        }
    }
    const Settings& settings = meshGroupSettings();
    // The thickness is a divisor below, hence the test for more than zero.
    if ((settings.get<bool>("support_enable") || settings.get<bool>("support_tree_enable")) && layer_thickness > 0)
    {
        // Signed arithmetic: a support distance of several layers must not wrap past layer 0.
        const uint32_t support_distance =
            static_cast<uint32_t>(settings.getLengthNegativeAsZero("support_top_distance"));
        const uint32_t thickness = static_cast<uint32_t>(layer_thickness);
        // The distance is rounded up to whole layers and one more is taken off. With a distance of
        // 300 and a thickness of 200, (300 + 199) / 200 gives 2, so layer 10 looks at support
        // layer 10 - 3 = 7.
        const int64_t support_layer_nr =
            static_cast<int64_t>(layer_nr) - (static_cast<int64_t>((support_distance + thickness - 1) / thickness) + 1);
        // The sign is tested before the cast to size_t; a negative number cast first would turn
        // into a huge index.
        if (support_layer_nr > 0 && static_cast<size_t>(support_layer_nr) < storage.support.supportLayers.size())
        {
            const SupportLayer& support_layer = storage.support.supportLayers[support_layer_nr];
            // Roof and infill are alternatives for the whole support layer: as soon as it has any
            // roof, its infill parts are not consulted, even if the roof misses this part.
            if (support_layer.support_roof.empty())
            {
                for (const SupportInfillPart& support_part : support_layer.support_infill_parts)
                {
                    const Polygons& area =
                        support_part.inset_count_to_generate != 0 ? support_part.infill_area : support_part.outline;
                    if (AABB(area).hit(part_box))
                    {
                        ground.add(area);
                    }
                }
            }
            else if (AABB(support_layer.support_roof).hit(part_box))
            {
                ground.add(support_layer.support_roof);
            }
        }
    }
    // Shrinking and growing by the same amount drops narrow pieces and restores the size of the
    // rest. With a half width of 200, a strip 300 wide vanishes, while one 500 wide shrinks to 100
    // and returns to 500.
    return ground.offset(-half_line_width).offset(half_line_width);
}

/// Sets the plan's bridge and overhang masks for the part on flat layer layer_nr (empty on layer 0).
static void setWallMasks(const SliceDataStorage& storage, LayerPlan& gcode_layer, const SliceMeshStorage& mesh,
                         const PathConfigStorage::MeshPathConfigs& mesh_config, const SliceLayerPart& part)
{
    const LayerIndex layer_nr = gcode_layer.getLayerNr();
    // Both masks are cleared before the early returns, so a part that needs none cannot inherit
    // those of the part planned before it.
    gcode_layer.bridge_wall_mask = Polygons();
    gcode_layer.overhang_mask = Polygons();
    if (layer_nr <= 0)
    {
        return;
    }
    const Settings& settings = mesh.settings;
    const bool bridge_settings_enabled = settings.get<bool>("bridge_settings_enabled");
    const AngleDegrees overhang_angle = settings.get<AngleDegrees>("wall_overhang_angle");
    // An angle of 90 or more switches the overhang mask off. It must not reach the tangent below,
    // which grows without bound towards 90 degrees and is negative just past it. With bridging off
    // too, the costly ground area is not computed.
    if (!bridge_settings_enabled && overhang_angle >= 90)
    {
        return;
    }
    const coord_t layer_thickness = mesh_config.inset0_config.getLayerThickness();
    const int half_line_width = static_cast<int>(mesh_config.inset0_config.getLineWidth() / 2);
    const Polygons ground = groundBelow(storage, part, layer_nr, layer_thickness, half_line_width);
    if (bridge_settings_enabled)
    {
        // The shrink removes unsupported gaps narrower than a line; the growth undoes it and adds
        // another half line, because wall lines run half a line width inside the outline. With a
        // half width of 200, a gap of 300 disappears, while one of 1000 shrinks to 600 and grows
        // to 1400, 200 past the gap on either side.
        gcode_layer.bridge_wall_mask =
            part.outline.difference(ground).offset(-half_line_width).offset(2 * half_line_width);
    }
    if (overhang_angle < 90)
    {
        const double degrees_per_radian = 180.0 / M_PI;
        // This is how far a layer may step out over the one beneath at the limiting angle: a
        // thickness of 200 at 60 degrees gives 200 * 1.732, cut to 346.
        const coord_t overhang_width = static_cast<coord_t>(
            static_cast<double>(layer_thickness) * std::tan(static_cast<double>(overhang_angle) / degrees_per_radian));
        // The outline is inset to where the outer wall's centre runs, and the ground is grown by
        // the allowed step less that same inset. With a step of 346 and a half width of 200, the
        // ground grows by 156. A straight edge 350 beyond the ground then leaves nothing, while
        // one 400 beyond leaves a strip of 44. The last offset widens that to 64, so the wall line
        // lies inside the mask and not on its border.
        gcode_layer.overhang_mask =
            part.outline.offset(-half_line_width)
                .difference(ground.offset(static_cast<int>(overhang_width - half_line_width + overhang_mask_margin)))
                .offset(overhang_mask_margin);
    }
}

/// Overlap compensation over a copy of the walls; the computation inserts points into the copy where its
/// links end, and the copy is what gets printed.
static std::unique_ptr<WallOverlapComputation> overlapComputation(bool enabled, Polygons& walls_copy,
                                                                  coord_t line_width)
{
    if (!enabled)
    {
        return nullptr;
    }
    return std::unique_ptr<WallOverlapComputation>(new WallOverlapComputation(walls_copy, line_width));
}

// Plans the walls of one part that the given extruder prints and returns whether anything was
// planned. Masks come first, then the spiral case, then either the optimised order or the plain
// loop over the wall levels. When inner and outer walls use different extruders, one call covers
// only its own extruder's share.
bool FffGcodeWriter::processInsets(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                   const SliceMeshStorage& mesh, const size_t extruder_nr,
                                   const PathConfigStorage::MeshPathConfigs& mesh_config,
                                   const SliceLayerPart& part) const
{
    const Settings& settings = mesh.settings;
    const LayerIndex layer_nr = gcode_layer.getLayerNr();
    const LayerIndex bottom_layers = static_cast<LayerIndex>(settings.get<unsigned int>("bottom_layers"));
    const bool spiralize = meshGroupSettings().get<bool>("magic_spiralize");
    // With three bottom layers, layers 0 to 2 are flat, layer 3 is the transition that gets both
    // flat outer walls and the start of the spiral, and the layers from 4 on have the spiral alone
    // for their first part.
    const bool spiral_layer = spiralize && layer_nr >= bottom_layers;
    // Every part gets its own masks, also when it prints no walls here: the skin walls that follow
    // read them, and the masks of another part would be wrong for them.
    if (spiral_layer)
    {
        gcode_layer.bridge_wall_mask = Polygons();
        gcode_layer.overhang_mask = Polygons();
    }
    else
    {
        setWallMasks(storage, gcode_layer, mesh, mesh_config, part);
    }

    const size_t outer_wall_extruder = settings.get<ExtruderTrain&>("wall_0_extruder_nr").extruder_nr;
    const size_t inner_wall_extruder = settings.get<ExtruderTrain&>("wall_x_extruder_nr").extruder_nr;
    if (extruder_nr != outer_wall_extruder && extruder_nr != inner_wall_extruder)
    {
        return false;
    }
    const bool compensate_outer_walls = settings.get<bool>("travel_compensate_overlapping_walls_0_enabled");
    const bool compensate_inner_walls = settings.get<bool>("travel_compensate_overlapping_walls_x_enabled");
    const bool retract_before_outer_wall = settings.get<bool>("travel_retract_before_outer_wall");
    // The test for empty insets also protects the access to insets[0] in the spiral branch.
    if (settings.get<unsigned int>("wall_line_count") == 0 || (spiralize && part.insets.empty()))
    {
        return false;
    }
    bool added_something = false;
    if (spiral_layer)
    {
        if (layer_nr == bottom_layers && extruder_nr == outer_wall_extruder)
        {
            // The transition layer: the outer walls flat, then the spiral starts on them.
            setExtruder_addPrime(storage, gcode_layer, extruder_nr);
            gcode_layer.setIsInside(true);
            gcode_layer.addPolygonsByOptimizer(part.insets[0], mesh_config.inset0_config, nullptr, ZSeamConfig(), 0,
                                               false, 1.0, false, false);
            added_something = true;
        }
        // Only the first part of a layer is spiralized, and it is recognised by address. The
        // caller must therefore pass a reference into mesh.layers; a copy of the part would never
        // match. The return below applies to the inner wall extruder as well, so the first part
        // gets no inner walls on spiral layers.
        if (&part == &mesh.layers[layer_nr].parts.front())
        {
            if (extruder_nr == outer_wall_extruder)
            {
                setExtruder_addPrime(storage, gcode_layer, extruder_nr);
                gcode_layer.setIsInside(true);
                processSpiralizedWall(storage, gcode_layer, mesh_config, part);
                added_something = true;
            }
            return added_something;
        }
    }

    if (InsetOrderOptimizer::optimizingInsetsIsWorthwhile(mesh, part))
    {
        // In the return below, the call has to stay on the left of the "or": with the operands
        // swapped, a true added_something would short-circuit it and the ordered walls would not
        // be planned.
        InsetOrderOptimizer inset_order(*this, storage, gcode_layer, mesh, extruder_nr, mesh_config, part, layer_nr);
        // The flat outer walls of a spiral transition layer count as planned as well.
        return inset_order.processInsetsWithOptimizedOrdering() || added_something;
    }

    bool outer_wall_first = settings.get<bool>("outer_inset_first");
    // A brim forces the outer wall first on layer 0 only; higher layers and other adhesion types
    // keep the setting.
    if (!outer_wall_first && layer_nr == 0)
    {
        outer_wall_first = settings.get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::Brim;
    }
    const ZSeamConfig z_seam_config(settings.get<EZSeamType>("z_seam_type"), mesh.getZSeamHint(),
                                    settings.get<EZSeamCornerPrefType>("z_seam_corner"));
    const size_t level_count = part.insets.size();
    // The unsigned counter is tested before it is decremented, so the body never sees a wrapped
    // value and zero levels run no pass. With three levels k takes 2, 1, 0, which visits levels 2,
    // 1, 0, or 0, 1, 2 when the outer wall goes first.
    for (size_t k = level_count; k-- > 0;)
    {
        const size_t level = outer_wall_first ? level_count - 1 - k : k;
        const Polygons& walls = part.insets[level];
        if (walls.empty())
        {
            continue;
        }
        const bool outer = level == 0;
        if (extruder_nr != (outer ? outer_wall_extruder : inner_wall_extruder))
        {
            continue;
        }
        // The extruder is requested only after the checks above, so a level with nothing to print
        // here causes no switch or prime.
        setExtruder_addPrime(storage, gcode_layer, extruder_nr);
        gcode_layer.setIsInside(true);
        const GCodePathConfig& config = outer ? mesh_config.inset0_config : mesh_config.insetX_config;
        const GCodePathConfig& bridge_config =
            outer ? mesh_config.bridge_inset0_config : mesh_config.bridge_insetX_config;
        Polygons walls_copy = walls;
        std::unique_ptr<WallOverlapComputation> overlap = overlapComputation(
            outer ? compensate_outer_walls : compensate_inner_walls, walls_copy, config.getLineWidth());
        gcode_layer.addWalls(walls_copy, mesh, config, bridge_config, overlap.get(), z_seam_config,
                             outer ? settings.get<coord_t>("wall_0_wipe_dist") : 0, 1.0,
                             outer && retract_before_outer_wall);
        added_something = true;
    }
    return added_something;
}

// Plans one turn of the spiral from the first polygon of the outer wall; further polygons of that
// inset are left out. It reads the seam indices and outlines that findLayerSeamsForSpiralize
// stores, so that must have run for this layer and the one below.
void FffGcodeWriter::processSpiralizedWall(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                           const PathConfigStorage::MeshPathConfigs& mesh_config,
                                           const SliceLayerPart& part) const
{
    if (part.insets.empty() || part.insets[0].empty())
    {
        return;
    }
    const LayerIndex layer_nr = gcode_layer.getLayerNr();
    ConstPolygonRef wall = part.insets[0][0];
    const int seam_vertex_idx = storage.spiralize_seam_vertex_indices[layer_nr];
    // The outline is null when the layer below had no wall, and layer 0 has no layer below. In
    // both cases the wall itself is passed as its own predecessor, with -1 in place of a seam
    // index.
    const Polygons* last_wall_outline = layer_nr > 0 ? storage.spiralize_wall_outlines[layer_nr - 1] : nullptr;
    if (last_wall_outline == nullptr)
    {
        gcode_layer.spiralizeWallSlice(mesh_config.inset0_config, wall, wall, seam_vertex_idx, -1);
        return;
    }
    gcode_layer.spiralizeWallSlice(mesh_config.inset0_config, wall, (*last_wall_outline)[0], seam_vertex_idx,
                                   storage.spiralize_seam_vertex_indices[layer_nr - 1]);
}

// Fills the seam index and outline of every layer from the bottom up, since each seam is aligned
// with one found earlier. The extruder and mesh orders must already be set. The stored outlines
// point into the layer parts of storage.meshes, so those must not be moved or rebuilt while the
// outlines are in use.
void FffGcodeWriter::findLayerSeamsForSpiralize(SliceDataStorage& storage, size_t total_layers)
{
    storage.spiralize_seam_vertex_indices.assign(total_layers, 0);
    storage.spiralize_wall_outlines.assign(total_layers, nullptr);
    int last_layer_nr = -1;
    for (size_t layer_nr = 0; layer_nr < total_layers && layer_nr < extruder_order_per_layer.size(); layer_nr++)
    {
        const SliceMeshStorage* seam_mesh = nullptr;
        for (const unsigned int extruder_nr : extruder_order_per_layer[layer_nr])
        {
            for (const unsigned int mesh_idx : mesh_order_per_extruder[extruder_nr])
            {
                const SliceMeshStorage& mesh = storage.meshes[mesh_idx];
                // The order of the tests matters: each one makes the index used in the next valid.
                if (mesh.layers.size() > layer_nr && !mesh.layers[layer_nr].parts.empty() &&
                    !mesh.layers[layer_nr].parts[0].insets.empty() && !mesh.layers[layer_nr].parts[0].insets[0].empty())
                {
                    seam_mesh = &mesh;
                    break;
                }
            }
            if (seam_mesh)
            {
                break;
            }
        }
        if (!seam_mesh)
        {
            continue;
        }
        // seam_mesh points into storage.meshes, so the pointer difference is the mesh's index,
        // which gives access to the part through the non-const storage.
        SliceLayerPart& first_part = storage.meshes[seam_mesh - storage.meshes.data()].layers[layer_nr].parts[0];
        storage.spiralize_seam_vertex_indices[layer_nr] =
            findSpiralizedLayerSeamVertexIndex(storage, *seam_mesh, static_cast<int>(layer_nr), last_layer_nr);
        storage.spiralize_wall_outlines[layer_nr] = &first_part.insets[0];
        // Updated last, so that the search above compares with an earlier layer and not with this
        // one. Layers without a wall leave it unchanged: if layer 6 is empty, layer 7 is aligned
        // with layer 5.
        last_layer_nr = static_cast<int>(layer_nr);
    }
}

int FffGcodeWriter::findSpiralizedLayerSeamVertexIndex(const SliceDataStorage& storage, const SliceMeshStorage& mesh,
                                                       const int layer_nr, const int last_layer_nr)
{
    ConstPolygonRef wall = mesh.layers[layer_nr].parts[0].insets[0][0];
    if (wall.empty())
    {
        return 0;
    }
    // No earlier layer has a seam to follow, so the seam starts near the user's position, or near
    // the origin for the other seam types.
    if (last_layer_nr < 0)
    {
        Point seam_hint(0, 0);
        if (mesh.settings.get<EZSeamType>("z_seam_type") == EZSeamType::UserSpecified)
        {
            seam_hint = mesh.getZSeamHint();
        }
        return static_cast<int>(PolygonUtils::findClosest(seam_hint, wall).point_idx);
    }
    ConstPolygonRef last_wall = (*storage.spiralize_wall_outlines[last_layer_nr])[0];
    const int last_seam_vertex_idx = storage.spiralize_seam_vertex_indices[last_layer_nr];
    const Point last_seam = last_wall[last_seam_vertex_idx];
    const int n_points = static_cast<int>(wall.size());

    int seam_vertex_idx = static_cast<int>(PolygonUtils::findClosest(last_seam, wall).point_idx);
    const int first_seam_vertex_idx = seam_vertex_idx;
    // Move forward until the next vertex lies left of the previous seam's inward normal, so that the
    // spiral never runs backwards.
    const Point inward = last_seam + PolygonUtils::getVertexInwardNormal(last_wall, last_seam_vertex_idx);
    // The angle is taken to the vertex after the candidate, because that is where the spiral heads
    // from the seam. The modulo closes the polygon: after vertex 3 of four comes vertex 0.
    float angle = LinearAlg2D::getAngleLeft(inward, last_seam, wall[(seam_vertex_idx + 1) % n_points]);
    while (static_cast<double>(angle) <= 0 || static_cast<double>(angle) >= M_PI)
    {
        seam_vertex_idx = (seam_vertex_idx + 1) % n_points;
        angle = LinearAlg2D::getAngleLeft(inward, last_seam, wall[(seam_vertex_idx + 1) % n_points]);
        // Back at the start, every vertex has been tried and failed. Without this exit the loop
        // would never end; with it, the vertex found first near the previous seam is returned as a
        // fallback. The angle is recomputed before this test, but for the starting vertex it is
        // the same failing value.
        if (seam_vertex_idx == first_seam_vertex_idx)
        {
            logWarning("WARNING: findLayerSeamsForSpiralize() failed to find a suitable seam vertex on layer %d\n",
                       layer_nr);
            break;
        }
    }
    return seam_vertex_idx;
}

} // namespace lamira
