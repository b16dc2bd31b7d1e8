// The read-side queries of the sliced data, and the cut of areas out of support infill parts.
#include "sliceDataStorage.h"

#include <algorithm>
#include <limits>

#include "Application.h"
#include "Slice.h"
#include "currentScene.h"
#include "raft.h"

namespace lamira
{

namespace
{

// Returns a reference into the scene, not a copy. The size of this list is the length of the
// per-extruder results below.
const std::deque<ExtruderTrain>& extruderTrains()
{
    return Application::getInstance().current_slice->scene.extruders;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. A layer
// without parts gives false.
bool anyPart(const SliceLayer& layer, bool (*holds)(const SliceLayerPart&))
{
    return std::any_of(layer.parts.begin(), layer.parts.end(), holds);
}

// Stops at the first skin part that matches. A layer without parts, or parts without skin, gives
// false.
bool anySkinPart(const SliceLayer& layer, bool (*holds)(const SkinPart&))
{
    return std::any_of(layer.parts.begin(), layer.parts.end(),
                       [holds](const SliceLayerPart& part)
                       { return std::any_of(part.skin_parts.begin(), part.skin_parts.end(), holds); });
}

/// The mesh settings the per-layer extruder rules read, each read once per query.
struct WallSettings
{
    unsigned int wall_line_count;
    unsigned int skin_outline_count;
    bool alternate_extra_perimeter;
    unsigned int wall_0_extruder;
    unsigned int wall_x_extruder;

    explicit WallSettings(const Settings& settings)
        : wall_line_count(settings.get<unsigned int>("wall_line_count")),
          skin_outline_count(settings.get<unsigned int>("skin_outline_count")),
          alternate_extra_perimeter(settings.get<bool>("alternate_extra_perimeter")),
          wall_0_extruder(extruderNumberOf(settings, "wall_0_extruder_nr")),
          wall_x_extruder(extruderNumberOf(settings, "wall_x_extruder_nr"))
    {
    }
};

} // namespace

// ---- SliceLayer ----

void SliceLayer::getOutlines(Polygons& result, bool external_polys_only) const
{
    for (const SliceLayerPart& part : parts)
    {
        if (external_polys_only)
        {
            result.add(part.outline[0]);
            continue;
        }
        result.add(part.printOutline());
    }
}

Polygons SliceLayer::getOutlines(bool external_polys_only) const
{
    Polygons result;
    getOutlines(result, external_polys_only);
    return result;
}

/// The area inside a part's first wall, with the strips of the outline too narrow for that wall.
static Polygons insideFirstWall(const SliceLayerPart& part, int half_outer_width)
{
    // Without walls nothing separates the outline from its inside, so the full outline counts.
    if (part.insets.empty())
    {
        return part.outline;
    }
    const Polygons& first_wall = part.insets[0];
    // An equal polygon count is taken as the sign that the wall follows the whole outline, which
    // saves the offsets below. A wall that broke up or vanished in a narrow place usually changes
    // the count.
    if (first_wall.size() == part.outline.size())
    {
        return first_wall;
    }
    // Shrinking and growing again loses the strips that are too narrow, and the difference
    // recovers them. With a half width of 200 the outline shrinks by 205, so strips up to 410 wide
    // vanish. It then grows by 210, 5 more than it shrank, so that the edges of wide areas are
    // covered and do not show up as thin slivers.
    const Polygons thin =
        part.outline.difference(part.outline.offset(-(half_outer_width + 5)).offset(half_outer_width + 10));
    // The wall area and the strips are joined while both are grown by half a line, so that
    // neighbours overlap and merge. The last offset takes that growth away again.
    return first_wall.offset(half_outer_width).unionPolygons(thin.offset(half_outer_width)).offset(-half_outer_width);
}

/// The area inside a part's second wall, with the strips of inner too narrow for it.
static Polygons insideSecondWall(const SliceLayerPart& part, const Polygons& inner, int half_outer_width,
                                 int half_inner_width)
{
    const int both = half_outer_width + half_inner_width;
    // The same test for narrow strips, now for the room of both half widths. With 200 and 175 the
    // shrink is 380, so strips of inner up to 760 wide count as thin.
    const Polygons thin = inner.difference(inner.offset(-both - 5).offset(both + 10));
    const Polygons& second_wall = part.insets[1];
    if (thin.empty())
    {
        return second_wall;
    }
    // Shrinking by the smaller half width keeps the second wall's area from ending up smaller than
    // it was. With halves of 200 and 175 the wall grows and shrinks by 175, while the strips grow
    // by 215 and keep a margin of 40.
    return second_wall.offset(half_inner_width)
        .unionPolygons(thin.offset(half_outer_width + 15))
        .offset(-std::min(half_outer_width, half_inner_width));
}

const Polygons& SliceLayer::getInnermostWalls(unsigned int max_inset, const SliceMeshStorage& mesh) const
{
    // The key is max_inset alone, so callers asking about one layer have to pass the mesh that
    // layer belongs to. The line widths of the first call decide what later calls get.
    const auto cached = innermost_walls_cache.find(max_inset);
    if (cached != innermost_walls_cache.end())
    {
        return cached->second;
    }
    // Adding other entries to a std::map does not move this one, so the returned reference stays
    // valid until releaseAreas() clears the cache.
    return innermost_walls_cache[max_inset] = computeInnermostWalls(max_inset, mesh);
}

Polygons SliceLayer::computeInnermostWalls(unsigned int max_inset, const SliceMeshStorage& mesh) const
{
    Polygons result;
    // Integer division rounds down, so a line width of 405 gives a half width of 202.
    const int half_outer_width = static_cast<int>(mesh.settings.get<coord_t>("wall_line_width_0") / 2);
    const int half_inner_width = static_cast<int>(mesh.settings.get<coord_t>("wall_line_width_x") / 2);
    for (const SliceLayerPart& part : parts)
    {
        const Polygons inner = insideFirstWall(part, half_outer_width);
        // Values of 0 and 1 both stop at the first wall, and so does a part that has fewer than
        // two walls. Values above 2 give the same area as 2.
        if (max_inset < 2 || part.insets.size() < 2)
        {
            result.add(inner);
            continue;
        }
        result.add(insideSecondWall(part, inner, half_outer_width, half_inner_width));
    }
    return result;
}

// ---- SliceMeshStorage ----

bool SliceMeshStorage::isPrinted() const
{
    return !settings.get<bool>("infill_mesh") && !settings.get<bool>("cutting_mesh") &&
           !settings.get<bool>("anti_overhang_mesh");
}

Point SliceMeshStorage::getZSeamHint() const
{
    Point hint(settings.get<coord_t>("z_seam_x"), settings.get<coord_t>("z_seam_y"));
    if (settings.get<bool>("z_seam_relative"))
    {
        // The seam hint is a 2D point, so the height of the middle is dropped.
        const Point3 middle = bounding_box.getMiddle();
        hint += Point(middle.x, middle.y);
    }
    return hint;
}

double SliceMeshStorage::getInfillAngle(LayerIndex layer_nr) const
{
    if (infill_angles.empty())
    {
        return 45;
    }
    const coord_t layer_height_setting = settings.get<coord_t>("layer_height");
    // A layer height of zero or less becomes 1, because it is the divisor below.
    const uint32_t layer_height = layer_height_setting <= 0 ? 1 : static_cast<uint32_t>(layer_height_setting);
    const uint32_t sparse_thickness = static_cast<uint32_t>(settings.get<coord_t>("infill_sparse_thickness"));
    // Rounds to the nearest number of layers. With a layer height of 200, a sparse thickness of
    // 300 gives (300 + 100) / 200 = 2 and one of 250 gives 350 / 200 = 1.
    uint32_t combined_layers = (sparse_thickness + layer_height / 2) / layer_height;
    // A sparse thickness below half a layer rounds to zero, which would then be a divisor.
    if (combined_layers == 0)
    {
        combined_layers = 1;
    }
    // With two angles and two combined layers, layers 0 and 1 take the first angle, 2 and 3 the
    // second, and 4 and 5 the first again. The cast to unsigned means that layer_nr must not be
    // negative.
    return infill_angles[(static_cast<uint32_t>(layer_nr) / combined_layers) % infill_angles.size()];
}

Point SliceMeshStorage::getInfillOrigin() const
{
    const Point3 middle = bounding_box.getMiddle();
    return Point(middle.x + settings.get<coord_t>("infill_offset_x"),
                 middle.y + settings.get<coord_t>("infill_offset_y"));
}

// Goes by the settings alone and looks at no sliced area, so it can answer before the layers are
// filled. It may name an extruder for which the mesh turns out to have no area.
bool SliceMeshStorage::getExtruderIsUsed(unsigned int extruder_nr) const
{
    // A spiralized mesh is answered from its outer wall extruder, and the infill, skin and inner
    // wall settings are not consulted.
    if (settings.get<bool>("magic_spiralize"))
    {
        return extruderNumberOf(settings, "wall_0_extruder_nr") == extruder_nr;
    }
    const unsigned int wall_line_count = settings.get<unsigned int>("wall_line_count");
    if (wall_line_count > 0 && extruderNumberOf(settings, "wall_0_extruder_nr") == extruder_nr)
    {
        return true;
    }
    // "fill_perimeter_gaps" is read as a bool here: its enumeration texts count as false.
    if ((wall_line_count > 1 || settings.get<bool>("alternate_extra_perimeter") ||
         settings.get<bool>("fill_perimeter_gaps")) &&
        extruderNumberOf(settings, "wall_x_extruder_nr") == extruder_nr)
    {
        return true;
    }
    // A line distance of zero stands for no infill, whatever extruder is set for it.
    if (settings.get<coord_t>("infill_line_distance") > 0 &&
        extruderNumberOf(settings, "infill_extruder_nr") == extruder_nr)
    {
        return true;
    }
    const bool has_skin =
        settings.get<unsigned int>("top_layers") > 0 || settings.get<unsigned int>("bottom_layers") > 0;
    if (has_skin && extruderNumberOf(settings, "top_bottom_extruder_nr") == extruder_nr)
    {
        return true;
    }
    // Roofing is a part of the top skin, so roofing layers count only when the mesh has top or
    // bottom layers at all.
    return has_skin && settings.get<unsigned int>("roofing_layer_count") > 0 &&
           extruderNumberOf(settings, "roofing_extruder_nr") == extruder_nr;
}

bool SliceMeshStorage::getExtruderIsUsed(unsigned int extruder_nr, const LayerIndex& layer_nr) const
{
    // Checked before the layer is indexed, since raft and filler layers have negative numbers and
    // a mesh can be lower than the print.
    if (layer_nr < 0 || static_cast<size_t>(layer_nr) >= layers.size())
    {
        return false;
    }
    if (settings.get<bool>("anti_overhang_mesh") || settings.get<bool>("support_mesh"))
    {
        return false;
    }
    const SliceLayer& layer = layers[layer_nr];
    const WallSettings walls(settings);
    // Skin perimeters are credited to the outer wall extruder too. A mesh with no walls but one
    // skin outline therefore still has to pass this test.
    const bool has_walls = walls.wall_line_count > 0 || walls.skin_outline_count > 0;
    if (walls.wall_0_extruder == extruder_nr && has_walls)
    {
        if (anyPart(layer,
                    [](const SliceLayerPart& part) { return !part.insets.empty() && !part.insets[0].empty(); }) ||
            anySkinPart(layer, [](const SkinPart& skin) { return !skin.insets.empty(); }))
        {
            return true;
        }
    }
    if (settings.get<FillPerimeterGapMode>("fill_perimeter_gaps") != FillPerimeterGapMode::Nowhere && has_walls &&
        walls.wall_0_extruder == extruder_nr)
    {
        if (anyPart(layer, [](const SliceLayerPart& part) { return !part.perimeter_gaps.empty(); }) ||
            anySkinPart(layer, [](const SkinPart& skin) { return !skin.perimeter_gaps.empty(); }))
        {
            return true;
        }
    }
    if (settings.get<bool>("fill_outline_gaps") && walls.wall_line_count > 0 && walls.wall_0_extruder == extruder_nr &&
        anyPart(layer, [](const SliceLayerPart& part) { return !part.outline_gaps.empty(); }))
    {
        return true;
    }
    // The inner wall extruder counts from the second inset on. The alternating extra wall can
    // create that inset even when wall_line_count is 1.
    if ((walls.wall_line_count > 1 || walls.alternate_extra_perimeter) && walls.wall_x_extruder == extruder_nr &&
        anyPart(layer, [](const SliceLayerPart& part) { return part.insets.size() >= 2 && !part.insets[1].empty(); }))
    {
        return true;
    }
    // Asks for what infill meshes left over. A part whose infill was claimed completely does not
    // make this mesh use its infill extruder.
    if (settings.get<coord_t>("infill_line_distance") > 0 &&
        extruderNumberOf(settings, "infill_extruder_nr") == extruder_nr &&
        anyPart(layer, [](const SliceLayerPart& part) { return !part.getOwnInfillArea().empty(); }))
    {
        return true;
    }
    // No layer count setting is checked here, because the stored skin areas already show whether
    // there is anything to print.
    if (extruderNumberOf(settings, "top_bottom_extruder_nr") == extruder_nr &&
        anySkinPart(layer, [](const SkinPart& skin) { return !skin.inner_infill.empty(); }))
    {
        return true;
    }
    return extruderNumberOf(settings, "roofing_extruder_nr") == extruder_nr &&
           anySkinPart(layer, [](const SkinPart& skin) { return !skin.roofing_fill.empty(); });
}

// ---- SupportLayer ----

void SupportLayer::excludeAreasFromSupportInfillAreas(const Polygons& exclude_polygons,
                                                      const AABB& exclude_polygons_boundary_box)
{
    // Indices are collected in ascending order and removed after the loop, since removing at once
    // would move parts the loop has yet to visit.
    std::vector<size_t> to_remove;
    // The count is taken before anything is appended, so the new pieces, which are already cut,
    // are not visited again.
    const size_t original_count = support_infill_parts.size();
    for (size_t part_idx = 0; part_idx < original_count; ++part_idx)
    {
        SupportInfillPart& part = support_infill_parts[part_idx];
        // A cheap box test that spares distant parts the polygon difference.
        if (!part.outline_boundary_box.hit(exclude_polygons_boundary_box))
        {
            continue;
        }
        const Polygons remainder = part.outline.difference(exclude_polygons);
        const std::vector<PolygonsPart> pieces =
            remainder.empty() ? std::vector<PolygonsPart>() : remainder.splitIntoParts();
        if (pieces.empty())
        {
            to_remove.push_back(part_idx);
            continue;
        }
        // The first piece stays in this slot, so a part that was not split keeps its place in the
        // list.
        part.outline = pieces[0];
        // Appending may move the parts: take what the new parts copy first.
        const coord_t support_line_width = part.support_line_width;
        const int inset_count_to_generate = part.inset_count_to_generate;
        for (size_t piece_idx = 1; piece_idx < pieces.size(); ++piece_idx)
        {
            support_infill_parts.emplace_back(pieces[piece_idx], support_line_width, inset_count_to_generate);
        }
    }
    // Going from the highest index down means that the last part, which is moved into the gap, is
    // not itself waiting for removal. With parts 0 to 4 and removals 1 and 4, part 4 is popped
    // first, then part 3 moves into slot 1, leaving 0, 3, 2.
    for (auto removed = to_remove.rbegin(); removed != to_remove.rend(); ++removed)
    {
        // The last part has nothing to replace it, and this check avoids moving it onto itself.
        if (*removed != support_infill_parts.size() - 1)
        {
            support_infill_parts[*removed] = std::move(support_infill_parts.back());
        }
        support_infill_parts.pop_back();
    }
}

// ---- SliceDataStorage ----

/// Marks the adhesion extruder and every extruder with skirt or brim, unless adhesion is "none".
static void markAdhesionExtruders(const SliceDataStorage& storage, std::vector<bool>& used)
{
    const Settings& settings = meshGroupSettings();
    // With adhesion off, areas stored in skirt_brim are not looked at either.
    if (settings.get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::None)
    {
        return;
    }
    // The index is not checked by the vector, so the setting must name an existing extruder train.
    // The same holds for the support extruders below.
    used[extruderNumberOf(settings, "adhesion_extruder_nr")] = true;
    // Bounded twice, because skirt_brim has a fixed number of slots while used has one entry per
    // extruder train.
    for (size_t extruder_nr = 0; extruder_nr < used.size() && extruder_nr < storage.skirt_brim.size(); ++extruder_nr)
    {
        if (!storage.skirt_brim[extruder_nr].empty())
        {
            used[extruder_nr] = true;
        }
    }
}

/// Marks the extruders that print the support areas of one support layer; infill_extruder_key names
/// the extruder of its infill parts.
static void markSupportLayerExtruders(const SupportLayer& support_layer, const char* infill_extruder_key,
                                      std::vector<bool>& used)
{
    // Support extruders come from the mesh group's settings, not from those of a mesh, as the
    // support areas are shared by the group.
    const Settings& settings = meshGroupSettings();
    if (!support_layer.support_infill_parts.empty())
    {
        used[extruderNumberOf(settings, infill_extruder_key)] = true;
    }
    if (!support_layer.support_bottom.empty())
    {
        used[extruderNumberOf(settings, "support_bottom_extruder_nr")] = true;
    }
    if (!support_layer.support_roof.empty())
    {
        used[extruderNumberOf(settings, "support_roof_extruder_nr")] = true;
    }
}

/// Marks every extruder not yet marked for which is_used(mesh, extruder) holds for some mesh.
template <typename MeshQuery>
static void markMeshExtruders(const SliceDataStorage& storage, std::vector<bool>& used, MeshQuery is_used)
{
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        for (unsigned int extruder_nr = 0; extruder_nr < used.size(); ++extruder_nr)
        {
            // Testing the mark first skips the more costly query for extruders already known to
            // print.
            if (!used[extruder_nr] && is_used(mesh, extruder_nr))
            {
                used[extruder_nr] = true;
            }
        }
    }
}

std::vector<bool> SliceDataStorage::getExtrudersUsed() const
{
    std::vector<bool> used(extruderTrains().size(), false);
    markAdhesionExtruders(*this, used);

    const Settings& settings = meshGroupSettings();
    for (const SliceMeshStorage& mesh : meshes)
    {
        // Each mesh decides by its own settings whether it calls for support, while the extruders
        // marked for it come from the group. One such mesh is enough to mark them, even if no
        // support area results.
        if (!mesh.settings.get<bool>("support_enable") && !mesh.settings.get<bool>("support_tree_enable") &&
            !mesh.settings.get<bool>("support_mesh"))
        {
            continue;
        }
        used[extruderNumberOf(settings, "support_extruder_nr_layer_0")] = true;
        used[extruderNumberOf(settings, "support_infill_extruder_nr")] = true;
        if (settings.get<bool>("support_roof_enable"))
        {
            used[extruderNumberOf(settings, "support_roof_extruder_nr")] = true;
        }
        if (settings.get<bool>("support_bottom_enable"))
        {
            used[extruderNumberOf(settings, "support_bottom_extruder_nr")] = true;
        }
    }
    markMeshExtruders(*this, used,
                      [](const SliceMeshStorage& mesh, unsigned int extruder_nr)
                      { return mesh.getExtruderIsUsed(extruder_nr); });
    return used;
}

std::vector<bool> SliceDataStorage::getExtrudersUsed(LayerIndex layer_nr) const
{
    std::vector<bool> used(extruderTrains().size(), false);
    const int filler_layer_count = static_cast<int>(Raft::getFillerLayerCount());
    // With two filler layers, layers -1 and -2 are filler and layers from -3 down belong to the
    // raft.
    if (layer_nr < -filler_layer_count)
    {
        markAdhesionExtruders(*this, used);
        return used;
    }
    if (layer_nr < 0)
    {
        // Filler layers between raft and model print what support layer 0 holds.
        if (!support.supportLayers.empty())
        {
            markSupportLayerExtruders(support.supportLayers[0], "support_extruder_nr_layer_0", used);
        }
        return used;
    }
    if (layer_nr == 0)
    {
        // A raft is printed on the negative layers handled above, so its extruder is not counted
        // again for layer 0. Skirt and brim do lie on layer 0.
        if (meshGroupSettings().get<EPlatformAdhesion>("adhesion_type") != EPlatformAdhesion::Raft)
        {
            markAdhesionExtruders(*this, used);
        }
        if (!support.supportLayers.empty())
        {
            markSupportLayerExtruders(support.supportLayers[0], "support_extruder_nr_layer_0", used);
        }
    }
    else if (static_cast<size_t>(layer_nr) < support.supportLayers.size())
    {
        markSupportLayerExtruders(support.supportLayers[layer_nr], "support_infill_extruder_nr", used);
    }
    // Meshes come last, so extruders already marked for adhesion or support need no look at the
    // areas.
    markMeshExtruders(*this, used,
                      [layer_nr](const SliceMeshStorage& mesh, unsigned int extruder_nr)
                      { return mesh.getExtruderIsUsed(extruder_nr, layer_nr); });
    return used;
}

bool SliceDataStorage::getExtruderPrimeBlobEnabled(unsigned int extruder_nr) const
{
    const std::deque<ExtruderTrain>& trains = extruderTrains();
    if (extruder_nr >= trains.size())
    {
        return false;
    }
    return trains[extruder_nr].settings.get<bool>("prime_blob_enable");
}

/// The raft's outline, or only the outer boundary of each of its parts.
static Polygons raftOutlines(const Polygons& raft_outline, bool external_polys_only)
{
    if (!external_polys_only)
    {
        return raft_outline;
    }
    // Splitting groups each outer boundary with its holes and puts the boundary first, so taking
    // element 0 drops the holes.
    Polygons result;
    for (const PolygonsPart& part : raft_outline.splitIntoParts())
    {
        result.add(part[0]);
    }
    return result;
}

/// Appends the outlines of the printed meshes on a model layer (surface-mode polylines widened and
/// united in) and returns the smallest maximum resolution of those meshes.
static coord_t addMeshOutlines(const std::vector<SliceMeshStorage>& meshes, LayerIndex layer_nr,
                               bool external_polys_only, Polygons& total)
{
    // Starts at the largest value so that the first mesh that counts sets the result. It is
    // returned unchanged when no mesh does.
    coord_t maximum_resolution = std::numeric_limits<coord_t>::max();
    for (const SliceMeshStorage& mesh : meshes)
    {
        if (mesh.settings.get<bool>("infill_mesh") || mesh.settings.get<bool>("anti_overhang_mesh"))
        {
            continue;
        }
        // The index is not checked, so layer_nr has to exist in every mesh that gets this far.
        const SliceLayer& layer = mesh.layers[layer_nr];
        layer.getOutlines(total, external_polys_only);
        if (mesh.settings.get<ESurfaceMode>("magic_mesh_surface_mode") != ESurfaceMode::Normal)
        {
            // The lines are widened by 100 to either side. The union covers everything gathered so
            // far, so it also merges the outlines of meshes handled earlier.
            total = total.unionPolygons(layer.open_polylines.offsetOpenLines(100));
        }
        maximum_resolution = std::min(maximum_resolution, mesh.settings.get<coord_t>("meshfix_maximum_resolution"));
    }
    return maximum_resolution;
}

/// Appends the support areas of the layer (when support was generated) and the prime tower.
static void addHelperOutlines(const SliceDataStorage& storage, LayerIndex layer_nr, Polygons& total)
{
    if (storage.support.generated)
    {
        // Filler layers have negative numbers and use the areas of support layer 0: for layer -2,
        // max(0, -2) is 0.
        const SupportLayer& support_layer = storage.support.supportLayers[std::max(0, static_cast<int>(layer_nr))];
        for (const SupportInfillPart& part : support_layer.support_infill_parts)
        {
            total.add(part.outline);
        }
        total.add(support_layer.support_bottom);
        total.add(support_layer.support_roof);
    }
    // The tower contributes the same outline whatever the layer number is.
    if (storage.prime_tower.enabled)
    {
        total.add(storage.prime_tower.outline);
    }
}

Polygons SliceDataStorage::getLayerOutlines(LayerIndex layer_nr, bool include_helper_parts,
                                            bool external_polys_only) const
{
    const int filler_layer_count = static_cast<int>(Raft::getFillerLayerCount());
    if (layer_nr < -filler_layer_count)
    {
        // Raft layers return here, so their outline is not simplified. Without helper parts they
        // have no outline at all.
        return include_helper_parts ? raftOutlines(raftOutline, external_polys_only) : Polygons();
    }
    Polygons total;
    coord_t maximum_resolution = std::numeric_limits<coord_t>::max();
    // Filler layers lie below the model and have no entry in the meshes' layers, so the resolution
    // keeps its start value for them.
    if (layer_nr >= 0)
    {
        maximum_resolution = addMeshOutlines(meshes, layer_nr, external_polys_only, total);
    }
    if (include_helper_parts)
    {
        addHelperOutlines(*this, layer_nr, total);
    }
    // The resolution is squared in 32 bits, wrapping: without meshes the start value's low 32 bits
    // (all ones) square to 1.
    const uint32_t resolution = static_cast<uint32_t>(maximum_resolution);
    // Multiplying as unsigned makes an overflow wrap, where a signed product would be undefined. A
    // resolution of 50 gives 2500.
    const int resolution2 = static_cast<int>(static_cast<int32_t>(resolution * resolution));
    total.simplify(resolution2, resolution2);
    return total;
}

} // namespace lamira
