/*
 * Splits the area inside the walls of a mesh layer into skin, roofing and infill, then reworks the
 * infill across the mesh. generateSkinsAndInfill handles one layer: it subtracts what neighbouring
 * layers cover from the area inside the innermost wall and derives infill, skin perimeters and
 * roofing from the rest. It reads the walls of other layers but writes to the parts of its own, so
 * the walls must exist first. The later passes share state through the parts:
 * generateInfillSupport narrows the own infill, generateGradualInfill turns it into density steps,
 * and combineInfillLayers needs those steps.
 */
#include "skin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "ExtruderTrain.h"
#include "WallOffsetCache.h"
#include "parallelWork.h"
#include "settings/EnumSettings.h"
#include "sliceDataStorage.h"
#include "utils/assertion.h"

namespace lamira
{

/// Skin and infill pieces below 0.4 mm x 0.4 mm (in mm2, as the double product) are dropped.
static constexpr double min_skin_piece_area = 0.4 * 0.4;

/// width scaled by the initial-layer factor of train, truncated toward zero.
static coord_t initialLayerWidth(coord_t width, const ExtruderTrain& train)
{
    // The factor is a fraction, so 125 % arrives as 1.25: a width of 333 becomes 416.25 and is
    // kept as 416.
    return static_cast<coord_t>(width * train.settings.get<Ratio>("initial_layer_line_width_factor"));
}

// Layer 0 alone is scaled; negative layer numbers keep the plain width. The factor is taken from
// the train named by top_bottom_extruder_nr, which need not be the one that prints the walls.
coord_t SkinInfillAreaComputation::getSkinLineWidth(const SliceMeshStorage& mesh, const LayerIndex& layer_nr)
{
    const coord_t width = mesh.settings.get<coord_t>("skin_line_width");
    if (layer_nr != 0)
    {
        return width;
    }
    return initialLayerWidth(width, mesh.settings.get<ExtruderTrain&>("top_bottom_extruder_nr"));
}

coord_t SkinInfillAreaComputation::getWallLineWidth0(const SliceMeshStorage& mesh, const LayerIndex& layer_nr)
{
    const coord_t width = mesh.settings.get<coord_t>("wall_line_width_0");
    if (layer_nr != 0)
    {
        return width;
    }
    return initialLayerWidth(width, mesh.settings.get<ExtruderTrain&>("wall_0_extruder_nr"));
}

// The outer and the inner walls look up separate extruder trains, so on layer 0 their widths can
// be scaled by different factors.
coord_t SkinInfillAreaComputation::getWallLineWidthX(const SliceMeshStorage& mesh, const LayerIndex& layer_nr)
{
    const coord_t width = mesh.settings.get<coord_t>("wall_line_width_x");
    if (layer_nr != 0)
    {
        return width;
    }
    return initialLayerWidth(width, mesh.settings.get<ExtruderTrain&>("wall_x_extruder_nr"));
}

// The distance by which generateInfill lets infill reach into the skin: half the innermost wall's
// width, or 0 for dense or concentric infill. An innermost wall of 350 gives 175.
coord_t SkinInfillAreaComputation::getInfillSkinOverlap(const SliceMeshStorage& mesh, const LayerIndex& layer_nr,
                                                        coord_t innermost_wall_line_width)
{
    double factor = 1.0;
    if (layer_nr == 0)
    {
        factor = mesh.settings.get<ExtruderTrain&>("infill_extruder_nr")
                     .settings.get<Ratio>("initial_layer_line_width_factor");
    }
    const coord_t infill_line_width = mesh.settings.get<coord_t>("infill_line_width");
    // Lines count as dense when they touch or leave a gap under 10 micrometres. With a width of
    // 400 and a distance of 480, 410 is not above 480; on layer 0 with a factor of 1.25, 510 is,
    // so the overlap can be 0 on that layer only.
    const bool dense_infill = infill_line_width * factor + 10.0 > mesh.settings.get<coord_t>("infill_line_distance");
    if (dense_infill || mesh.settings.get<EFillMethod>("infill_pattern") == EFillMethod::Concentric)
    {
        return 0;
    }
    return innermost_wall_line_width / 2;
}

// Members are initialised in the order the class declares them, not the order written here. The
// wall count and wall widths must therefore be declared before the reference wall indices, the
// preshrink remainders before the indices whose computation changes them, and own_wall_offsets
// before wall_offsets. A cache passed in is borrowed and must outlive this object; without one, a
// private cache is made.
SkinInfillAreaComputation::SkinInfillAreaComputation(const LayerIndex& layer_nr, SliceMeshStorage& mesh,
                                                     bool process_infill, WallOffsetCache* wall_offsets)
    : layer_nr(layer_nr), mesh(mesh), bottom_layer_count(mesh.settings.get<unsigned int>("bottom_layers")),
      top_layer_count(mesh.settings.get<unsigned int>("top_layers")),
      wall_line_count(mesh.settings.get<unsigned int>("wall_line_count")),
      skin_line_width(getSkinLineWidth(mesh, layer_nr)), wall_line_width_0(getWallLineWidth0(mesh, layer_nr)),
      wall_line_width_x(getWallLineWidthX(mesh, layer_nr)),
      innermost_wall_width(wall_line_count == 1 ? wall_line_width_0 : wall_line_width_x),
      skin_infill_overlap(getInfillSkinOverlap(mesh, layer_nr, innermost_wall_width)),
      skin_inset_count(mesh.settings.get<unsigned int>("skin_outline_count")),
      no_small_gaps_heuristic(mesh.settings.get<bool>("skin_no_small_gaps_heuristic")), process_infill(process_infill),
      top_preshrink_remainder(mesh.settings.get<coord_t>("top_skin_preshrink")),
      bottom_preshrink_remainder(mesh.settings.get<coord_t>("bottom_skin_preshrink")),
      top_skin_expand_distance(mesh.settings.get<coord_t>("top_skin_expand_distance")),
      bottom_skin_expand_distance(mesh.settings.get<coord_t>("bottom_skin_expand_distance")),
      top_reference_wall_index(getReferenceWallIdx(top_preshrink_remainder)),
      bottom_reference_wall_index(getReferenceWallIdx(bottom_preshrink_remainder)),
      min_infill_area(mesh.settings.get<double>("min_infill_area")),
      min_skin_width_for_expansion(mesh.settings.get<coord_t>("min_skin_width_for_expansion")),
      infill_line_distance(mesh.settings.get<coord_t>("infill_line_distance")),
      infill_line_width(mesh.settings.get<coord_t>("infill_line_width")),
      infill_is_concentric(mesh.settings.get<EFillMethod>("infill_pattern") == EFillMethod::Concentric),
      alternate_extra_perimeter(mesh.settings.get<bool>("alternate_extra_perimeter")),
      roofing_layer_count(mesh.settings.get<unsigned int>("roofing_layer_count")),
      own_wall_offsets(wall_offsets ? nullptr : std::make_unique<WallOffsetCache>(mesh.layers.size())),
      wall_offsets(wall_offsets ? wall_offsets : own_wall_offsets.get())
{
}

// Defined here, where WallOffsetCache is a complete type, because destroying own_wall_offsets
// deletes the cache it owns.
SkinInfillAreaComputation::~SkinInfillAreaComputation() = default;

// Turns a preshrink into an outer wall to measure from plus a smaller remainder, which is left in
// preshrink. Index 0 is the outline and k is insets[k - 1]. With 3 walls, an outer width of 400
// and inner widths of 350, a preshrink of 800 passes wall 3 (350, leaving 450) and wall 2 (375,
// leaving 75); 75 is less than the 200 to the outline, so the result is index 1 with 75 left.
int SkinInfillAreaComputation::getReferenceWallIdx(coord_t& preshrink) const
{
    int wall_idx = static_cast<int>(wall_line_count);
    if (wall_idx <= 0)
    {
        return 0;
    }
    while (true)
    {
        // Distance from the centre line of wall wall_idx to the next reference outward.
        coord_t step = wall_line_width_x;
        if (wall_idx == 1)
        {
            step = wall_line_width_0 / 2;
        }
        else if (wall_idx == 2)
        {
            step = (wall_line_width_0 + wall_line_width_x) / 2;
        }
        // A preshrink within 10 micrometres of the next reference snaps to it, which leaves no
        // tiny remainder to offset by. This comes before the smaller-than test, so 345 against a
        // step of 350 moves one wall outward instead of staying.
        if (std::abs(preshrink - step) <= 10)
        {
            preshrink = 0;
            return wall_idx - 1;
        }
        if (preshrink < step)
        {
            return wall_idx;
        }
        preshrink -= step;
        // The outline is the last reference: whatever is left of a large preshrink stays as the
        // remainder to grow the outline by.
        if (wall_idx - 1 == 0)
        {
            return 0;
        }
        wall_idx--;
    }
}

// The order matters: the first step fills skin_parts, the second derives insets and inner_infill
// from them, and roofing then divides inner_infill. Skin pieces are appended, so running this
// twice on a layer would add them twice.
void SkinInfillAreaComputation::generateSkinsAndInfill()
{
    LAMIRA_ASSERT(layer_nr >= 0 && static_cast<size_t>(layer_nr) < mesh.layers.size() &&
                  "the layer to compute must exist in the mesh");
    generateSkinAndInfillAreas();
    for (SliceLayerPart& part : mesh.layers[layer_nr].parts)
    {
        generateSkinInsetsAndInnerSkinInfill(&part);
        generateRoofing(part);
    }
}

void SkinInfillAreaComputation::generateSkinAndInfillAreas()
{
    // Without skin layers both skins would be empty, so there is work left only when infill is
    // wanted.
    if (!process_infill && bottom_layer_count == 0 && top_layer_count == 0)
    {
        return;
    }
    for (SliceLayerPart& part : mesh.layers[layer_nr].parts)
    {
        // A part whose innermost wall did not fit gets neither skin nor new infill.
        if (part.insets.empty() || part.insets.size() < wall_line_count)
        {
            continue;
        }
        generateSkinAndInfillAreas(part);
    }
}

void SkinInfillAreaComputation::generateSkinAndInfillAreas(SliceLayerPart& part)
{
    // The insets are centre lines, so half a line width further in lies the inner edge of the
    // innermost wall. Both skins start as this whole area, or empty when their layer count is 0,
    // and are then cut down.
    const Polygons inner_area = part.insets.back().offset(-static_cast<int>(innermost_wall_width / 2));
    Polygons upskin = top_layer_count > 0 ? inner_area : Polygons();
    Polygons downskin = bottom_layer_count > 0 ? inner_area : Polygons();

    calculateBottomSkin(part, downskin);
    calculateTopSkin(part, upskin);
    // Expansion runs on the top and bottom skins separately, before they are merged, because each
    // has its own distances.
    applySkinExpansion(inner_area, upskin, downskin);

    Polygons skin = upskin.unionPolygons(downskin);
    // Dropped before the infill is computed, so that generateInfill, which subtracts this skin,
    // fills the small spots with infill instead of leaving them empty.
    skin.removeSmallAreas(min_skin_piece_area);

    if (process_infill)
    {
        generateInfill(part, skin);
    }

    for (PolygonsPart& piece : skin.splitIntoParts(false))
    {
        part.skin_parts.emplace_back();
        part.skin_parts.back().outline = std::move(piece);
    }
}

// The area that the walls hold on the anchor layer and, without the heuristic, on each layer from
// first_layer to last_layer as well. A layer outside the mesh contributes nothing and so makes the
// result empty. An empty range, as with a skin of one layer, leaves the anchor alone to decide.
Polygons SkinInfillAreaComputation::getCoveredArea(const SliceLayerPart& part, int anchor_layer, int first_layer,
                                                   int last_layer, int wall_idx, coord_t preshrink) const
{
    const int offset = static_cast<int>(preshrink);
    Polygons own;
    Polygons covered = getGrownWalls(part, anchor_layer, wall_idx, offset, own);
    // With the heuristic only the anchor layer is looked at, which saves the intersections but
    // misses a gap that lies entirely between this layer and the anchor.
    if (!no_small_gaps_heuristic)
    {
        for (int other_layer = first_layer; other_layer <= last_layer; other_layer++)
        {
            covered = covered.intersection(getGrownWalls(part, other_layer, wall_idx, offset, own));
        }
    }
    return covered;
}

// Returns a reference either to own or to a result held by the cache. The next call with the same
// own may overwrite the former, so use or copy the result before calling again.
const Polygons& SkinInfillAreaComputation::getGrownWalls(const SliceLayerPart& part, int layer_nr,
                                                         unsigned int wall_idx, int distance, Polygons& own) const
{
    // An offset of 0 bypasses the cache. So must a layer outside the mesh: getWalls gives no walls
    // for it, whereas a negative number cast to size_t would become a huge index.
    if (distance == 0 || layer_nr < 0 || layer_nr >= static_cast<int>(mesh.layers.size()))
    {
        own = getWalls(part, layer_nr, wall_idx).offset(distance);
        return own;
    }
    const std::vector<uint32_t> part_indices = getWallPartIndices(part, layer_nr, wall_idx);
    // The arguments before the lambda must identify everything its result depends on: layer, wall,
    // distance and the parts hit. Two parts that hit the same neighbours then ask for the same
    // entry.
    return wall_offsets->get(static_cast<size_t>(layer_nr), wall_idx, distance, part_indices,
                             [&]() { return getWallsOfParts(layer_nr, part_indices, wall_idx).offset(distance); });
}

Polygons SkinInfillAreaComputation::getNotAir(const SliceLayerPart& part, int anchor_layer, int first_layer,
                                              int last_layer, int wall_idx, coord_t preshrink) const
{
    Polygons not_air = getCoveredArea(part, anchor_layer, first_layer, last_layer, wall_idx, preshrink);
    if (min_infill_area > 0)
    {
        // Small covered areas count as air, so skin is printed there.
        not_air.removeSmallAreas(min_infill_area);
    }
    return not_air;
}

// Skin stays where at least one of the next top_layer_count layers lacks walls above it. With 4
// top layers, layer 10 is checked against the anchor layer 14 and, without the heuristic, layers
// 11 to 13.
void SkinInfillAreaComputation::calculateTopSkin(const SliceLayerPart& part, Polygons& upskin)
{
    const int top_layer = layer_nr + static_cast<int>(top_layer_count);
    // In a mesh of 20 layers with 4 top layers, layer 16 would need layer 20, which does not
    // exist, so layers 16 to 19 return here.
    if (top_layer_count == 0 || top_layer >= static_cast<int>(mesh.layers.size()))
    {
        return; // The top layers of the mesh stay skin over the whole area.
    }
    const Polygons not_air =
        getNotAir(part, top_layer, layer_nr + 1, top_layer - 1, top_reference_wall_index, top_preshrink_remainder);
    upskin = upskin.difference(not_air);
}

// The mirror image of calculateTopSkin, looking down. With 3 bottom layers, layer 3 is checked
// against the anchor layer 0 and layers 1 and 2, while layers 0 to 2 return early.
void SkinInfillAreaComputation::calculateBottomSkin(const SliceLayerPart& part, Polygons& downskin)
{
    const int bottom_layer = layer_nr - static_cast<int>(bottom_layer_count);
    if (bottom_layer_count == 0 || bottom_layer < 0)
    {
        return; // The bottom layers of the mesh stay skin over the whole area.
    }
    const Polygons not_air = getNotAir(part, bottom_layer, bottom_layer + 1, layer_nr - 1, bottom_reference_wall_index,
                                       bottom_preshrink_remainder);
    downskin = downskin.difference(not_air);
}

// Shrinking first removes the parts of the skin too narrow to deserve growth; offsetting by outset
// + shrink then gives a net growth of outset. The union brings back what vanished, and the
// intersection keeps the result inside the walls. With a shrink of 300 and an outset of 1200, the
// skin moves in by 300 and out by 1500.
void SkinInfillAreaComputation::expandSkin(const Polygons& inner_area, Polygons& skin, coord_t outset, coord_t shrink)
{
    if (outset + shrink == 0)
    {
        return;
    }
    // Pieces that vanish in the shrink stay as they were; the others grow by outset.
    const Polygons expanded = skin.offset(-static_cast<int>(shrink)).offset(static_cast<int>(outset + shrink));
    skin = expanded.unionPolygons(skin).intersection(inner_area);
}

// The covered area was grown by the preshrink remainder, which narrowed the skin by as much, so
// the outset adds that remainder to the wanted expansion. An expansion of 800 and a remainder of
// 400 give an outset of 1200.
void SkinInfillAreaComputation::applySkinExpansion(const Polygons& original_outline, Polygons& upskin,
                                                   Polygons& downskin)
{
    const coord_t half_min_width = min_skin_width_for_expansion / 2;
    const coord_t top_outset = top_skin_expand_distance + top_preshrink_remainder;
    const coord_t bottom_outset = bottom_skin_expand_distance + bottom_preshrink_remainder;
    // Half the remainder is credited because the skin has already lost width to the preshrink. A
    // minimum width of 1000 and a remainder of 400 give 500 - 200 = 300; a large remainder gives
    // 0, never a negative shrink.
    const coord_t top_shrink = std::max(coord_t(0), half_min_width - top_preshrink_remainder / 2);
    const coord_t bottom_shrink = std::max(coord_t(0), half_min_width - bottom_preshrink_remainder / 2);
    expandSkin(original_outline, upskin, top_outset, top_shrink);
    expandSkin(original_outline, downskin, bottom_outset, bottom_shrink);
}

// Offsets inwards from the innermost wall, subtracts the skin, then grows the rest by the overlap.
// Nonzero offsets from here on are negative when they move inwards.
void SkinInfillAreaComputation::generateInfill(SliceLayerPart& part, const Polygons& skin)
{
    if (part.insets.empty() || part.insets.size() < wall_line_count)
    {
        return;
    }
    coord_t offset = -skin_infill_overlap;
    if (wall_line_count > 0)
    {
        offset = 0;
        // Concentric infill follows the edge of its area, so moving that edge moves the rings. The
        // distance test also ensures that, for widths of 0 or more, infill_line_distance is
        // positive, which the loop below needs to end.
        if (infill_is_concentric && 2 * infill_line_width < infill_line_distance)
        {
            if (alternate_extra_perimeter && layer_nr % 2 == 0)
            {
                offset = -innermost_wall_width;
            }
            if (layer_nr == 0)
            {
                // Concentric rings stay on the line grid of the layers above, whatever the
                // initial layer's wider walls take.
                const coord_t walls = mesh.settings.get<coord_t>("wall_line_width_0") +
                                      mesh.settings.get<coord_t>("wall_line_width_x") * (wall_line_count - 1);
                // With two walls of 400 and a factor of 1.25 the walls take 1000 instead of 800,
                // so the offset is +200, back to where the normal walls would end.
                offset +=
                    static_cast<coord_t>(walls * mesh.settings.get<Ratio>("initial_layer_line_width_factor")) - walls;
                // A positive offset would put infill inside the walls. Whole line distances are
                // taken off because they keep the rings on the same grid: with a distance of 2000,
                // +200 becomes -1800.
                while (offset > 0)
                {
                    offset -= infill_line_distance;
                }
            }
        }
        // The overlap is taken off here and given back after the skin is subtracted. With an
        // innermost wall of 350 and an overlap of 175 the edge moves in by 350 and out again by
        // 175: infill ends at the wall's inner edge but reaches 175 into the skin.
        offset = offset - innermost_wall_width / 2 - skin_infill_overlap;
    }
    Polygons infill = part.insets.back().offset(static_cast<int>(offset)).difference(skin);
    // Size is judged before the overlap is added, so a sliver cannot survive merely by being
    // grown.
    infill.removeSmallAreas(min_skin_piece_area);
    part.infill_area = infill.offset(static_cast<int>(skin_infill_overlap));
}

Polygons SkinInfillAreaComputation::getWalls(const SliceLayerPart& part, int layer_nr, unsigned int wall_idx) const
{
    return getWallsOfParts(layer_nr, getWallPartIndices(part, layer_nr, wall_idx), wall_idx);
}

// part_indices must come from getWallPartIndices for the same layer and wall: neither the layer
// range nor the number of insets is checked again here. Wall 0 is the outline.
Polygons SkinInfillAreaComputation::getWallsOfParts(int layer_nr, const std::vector<uint32_t>& part_indices,
                                                    unsigned int wall_idx) const
{
    Polygons result;
    for (const uint32_t part_idx : part_indices)
    {
        const SliceLayerPart& other = mesh.layers[layer_nr].parts[part_idx];
        result.add(wall_idx == 0 ? other.outline : other.insets[wall_idx - 1]);
    }
    return result;
}

// The parts of a layer whose boxes hit the box of part and that have the wanted wall. A layer
// outside the mesh gives an empty list, which the callers treat as air.
std::vector<uint32_t> SkinInfillAreaComputation::getWallPartIndices(const SliceLayerPart& part, int layer_nr,
                                                                    unsigned int wall_idx) const
{
    std::vector<uint32_t> indices;
    if (layer_nr < 0 || layer_nr >= static_cast<int>(mesh.layers.size()))
    {
        return indices;
    }
    const SliceLayer& layer = mesh.layers[layer_nr];
    std::vector<unsigned int> hitting;
    wall_offsets->partBoxes(static_cast<size_t>(layer_nr), layer).hitting(part.boundary_box, hitting);
    for (const unsigned int part_idx : hitting)
    {
        // A thin part may have fewer insets than walls asked for; leaving it out keeps
        // insets[wall_idx - 1] within range and makes the part count as not covering.
        if (wall_idx == 0 || layer.parts[part_idx].insets.size() >= wall_idx)
        {
            indices.push_back(part_idx);
        }
    }
    return indices;
}

void SkinInfillAreaComputation::generateSkinInsetsAndInnerSkinInfill(SliceLayerPart* part)
{
    for (SkinPart& skin_part : part->skin_parts)
    {
        generateSkinInsets(skin_part);
        generateInnerSkinInfill(skin_part);
    }
}

// Each perimeter is offset from the one before. With lines of 400 the centre lines lie 190, 590
// and 990 inside the outline.
void SkinInfillAreaComputation::generateSkinInsets(SkinPart& skin_part)
{
    for (unsigned int inset_idx = 0; inset_idx < skin_inset_count; inset_idx++)
    {
        // The first perimeter's centre line lies 10 micrometres further out than half a line width.
        Polygons inset = inset_idx == 0 ? skin_part.outline.offset(static_cast<int>(10 - skin_line_width / 2))
                                        : skin_part.insets.back().offset(-static_cast<int>(skin_line_width));
        inset.simplify(100, 25);
        // A piece too narrow for the next perimeter keeps those that fitted, so a piece may have
        // fewer than skin_inset_count, or none.
        if (inset.empty())
        {
            return;
        }
        skin_part.insets.push_back(std::move(inset));
    }
}

void SkinInfillAreaComputation::generateInnerSkinInfill(SkinPart& skin_part)
{
    // No perimeters, whether none were asked for or the first did not fit: the whole piece is
    // filled.
    if (skin_part.insets.empty())
    {
        skin_part.inner_infill = skin_part.outline;
        return;
    }
    skin_part.inner_infill = skin_part.insets.back().offset(-static_cast<int>(skin_line_width / 2));
}

// Moves the part of the inner skin with nothing above it within roofing_layer_count layers into
// roofing_fill. The insets and inner_infill must have been computed before.
void SkinInfillAreaComputation::generateRoofing(SliceLayerPart& part)
{
    if (roofing_layer_count == 0 || part.skin_parts.empty())
    {
        return;
    }
    // The second wall from the outside, or the first or the outline when there are fewer walls.
    const unsigned int wall_idx = std::min(2u, wall_line_count);
    const int top_layer = layer_nr + static_cast<int>(roofing_layer_count);
    // If top_layer lies above the mesh this is empty, so the uppermost roofing_layer_count layers
    // become roofing except where they overhang the layer below.
    Polygons covered = getCoveredArea(part, top_layer, layer_nr + 1, top_layer - 1, wall_idx, 0);
    if (layer_nr >= 1)
    {
        // Skin over an area that the layer below does not hold is never roofing.
        const Polygons overhang = getWalls(part, layer_nr, wall_idx).difference(getWalls(part, layer_nr - 1, wall_idx));
        if (!overhang.empty())
        {
            covered = covered.unionPolygons(overhang);
        }
    }
    for (SkinPart& skin_part : part.skin_parts)
    {
        // roofing_fill has to be taken first, since the next statement cuts inner_infill down to
        // the covered area. Together the two make up the former inner_infill.
        skin_part.roofing_fill = skin_part.inner_infill.difference(covered);
        skin_part.inner_infill = skin_part.inner_infill.intersection(covered);
    }
}

/// Farther than any build volume; keeps the reach of 90-degree infill support within an offset's int.
static constexpr coord_t max_infill_support_reach = 1000000000;

// Keeps infill only where it holds something up: below an area that is no longer infill on the
// layer above, or below infill already kept there. The top layer is not narrowed. The result goes
// to infill_area_own, and infill_area stays whole because the layer below compares against it.
void SkinInfillAreaComputation::generateInfillSupport(SliceMeshStorage& mesh)
{
    const coord_t layer_height = mesh.settings.get<coord_t>("layer_height");
    const AngleRadians support_angle = mesh.settings.getAngleWithin("infill_support_angle", 0, 90);
    // How far infill may reach out over the infill of the layer below; the 0.01 keeps 90 degrees finite.
    const double reach = (std::tan(support_angle) - 0.01) * layer_height;
    // With layers of 200 micrometres, 45 degrees gives about 198 and 0 degrees gives -2. At 90
    // degrees the tangent is huge and the clamp sets 1000000000, so that dist + 50 still fits an
    // int.
    const coord_t dist = static_cast<coord_t>(
        std::max(-double(max_infill_support_reach), std::min(double(max_infill_support_reach), reach)));

    // Top to bottom, so every layer sees the already narrowed layer above.
    for (int layer_idx = static_cast<int>(mesh.layers.size()) - 2; layer_idx >= 0; layer_idx--)
    {
        Polygons inside_above;
        Polygons infill_above;
        for (const SliceLayerPart& part_above : mesh.layers[layer_idx + 1].parts)
        {
            inside_above.add(part_above.infill_area);
            infill_above.add(part_above.getOwnInfillArea());
        }
        for (SliceLayerPart& part : mesh.layers[layer_idx].parts)
        {
            if (part.infill_area.empty())
            {
                continue;
            }
            // The inset leaves out the rim that can be bridged from the edge. What remains and is
            // not infill above needs support; growing it by dist then restores its reach towards
            // that edge.
            const Polygons unsupported = part.infill_area.offset(-static_cast<int>(dist));
            const Polygons basic_overhang = unsupported.difference(inside_above);
            // The extra 50 micrometres join the overhang with the support coming from above.
            const Polygons full_overhang = basic_overhang.offset(static_cast<int>(dist + 50)).difference(inside_above);
            // Support from above is carried straight down, new support is added, and the
            // intersection keeps both inside this part's own infill.
            Polygons own = infill_above.unionPolygons(full_overhang).intersection(part.getOwnInfillArea());
            part.infill_area_own = std::move(own);
        }
    }
}

/// The own infill areas of the parts of layer whose box hits box, added together.
static Polygons ownInfillOfPartsHitting(const SliceLayer& layer, const AABB& box)
{
    Polygons result;
    for (const SliceLayerPart& part : layer.parts)
    {
        if (part.boundary_box.hit(box))
        {
            result.add(part.getOwnInfillArea());
        }
    }
    return result;
}

namespace
{

/// Sampling of the layers above for gradual infill.
struct GradualInfillSampling
{
    unsigned int step_count; //!< density steps below the whole area
    uint32_t step_layers;    //!< layers per step
    float sample_spacing;    //!< layers between samples
    unsigned int first_skip; //!< layers from a layer to its first sample
};

} // namespace

/// The part's density steps: for every step i the infill within i + 1 steps below a surface above,
/// each containing the one before, and last the whole infill. Stops early where nothing of the
/// infill lies that far below a surface, or where the samples reach the top of the mesh.
static void splitIntoDensitySteps(SliceMeshStorage& mesh, SliceLayerPart& part, unsigned int layer_idx,
                                  const GradualInfillSampling& sampling)
{
    std::vector<std::vector<Polygons>>& density_steps = part.infill_area_per_combine_per_density;
    const Polygons infill = part.getOwnInfillArea();
    Polygons less_dense = infill; // what stays infill up to the sampled height above
    uint32_t upper = layer_idx + sampling.first_skip;
    for (unsigned int step = 0; step < sampling.step_count; step++)
    {
        // For step_layers 8 and a spacing of 1, the first step samples layers 1 to 8 above and the
        // second 9 to 16. With a spacing of 8 a step takes one sample, at its far end.
        const float from = upper;
        const float to = float(upper) + sampling.step_layers - sampling.first_skip;
        for (float sample_layer = from; sample_layer <= to; sample_layer += sampling.sample_spacing)
        {
            // Above the mesh there is nothing but surface, so no infill lies deeper than this step
            // and the split ends with the whole infill.
            if (sample_layer >= mesh.layers.size())
            {
                less_dense.clear();
                break;
            }
            const SliceLayer& layer_above = mesh.layers[static_cast<size_t>(sample_layer)];
            less_dense = less_dense.intersection(ownInfillOfPartsHitting(layer_above, part.boundary_box));
        }
        if (less_dense.empty())
        {
            break;
        }
        // less_dense only shrinks from step to step, so this difference only grows, which makes
        // each step contain the one before.
        density_steps.push_back({infill.difference(less_dense)});
        upper += sampling.step_layers;
    }
    density_steps.push_back({infill});
    part.infill_area_own.reset();
}

// Gives each part at least one density step with one thickness entry, the form combineInfillLayers
// expects, even when gradual infill is off. It must run once, after the infill areas are final.
void SkinInfillAreaComputation::generateGradualInfill(SliceMeshStorage& mesh)
{
    const float max_sample_spacing = mesh.settings.get<bool>("skin_no_small_gaps_heuristic") ? 8.0f : 1.0f;
    const coord_t layer_height = mesh.settings.get<coord_t>("layer_height");
    const coord_t step_height = mesh.settings.get<coord_t>("gradual_infill_step_height");

    GradualInfillSampling sampling{mesh.settings.get<unsigned int>("gradual_infill_steps"), 0, 0.0f, 0};
    // Checked before the casts, since a negative sum would wrap to a huge unsigned number and a
    // layer height of 0 would divide by zero. A step of 1500 with layers of 200 rounds to 1600 /
    // 200 = 8 layers.
    if (layer_height > 0 && step_height + layer_height / 2 > 0)
    {
        sampling.step_layers =
            static_cast<uint32_t>(step_height + layer_height / 2) / static_cast<uint32_t>(layer_height);
    }
    // The sample spacing is 0 as well then, and the sampling loop would not advance; with
    // step_count 0 it is never entered.
    if (sampling.step_layers == 0)
    {
        sampling.step_count = 0; // A step height that rounds to no layer: no gradual infill.
    }
    sampling.sample_spacing = sampling.step_layers;
    // Divides a step into equal intervals no longer than the maximum. 20 layers at a maximum of 8
    // give 3 samples about 6.67 layers apart, and first_skip becomes 6.
    const float sample_count = std::ceil(sampling.sample_spacing / max_sample_spacing);
    if (sample_count > 1)
    {
        sampling.sample_spacing /= sample_count;
    }
    sampling.first_skip = static_cast<unsigned int>(sampling.sample_spacing);

    const int min_layer = static_cast<int>(mesh.settings.get<unsigned int>("bottom_layers"));
    const int max_layer =
        static_cast<int>(mesh.layers.size()) - 1 - static_cast<int>(mesh.settings.get<unsigned int>("top_layers"));
    // Bottom to top, because a layer samples the own infill of layers above it, which
    // splitIntoDensitySteps resets once a part is done.
    for (unsigned int layer_idx = 0; layer_idx < mesh.layers.size(); layer_idx++)
    {
        const bool skin_layer = static_cast<int>(layer_idx) < min_layer || static_cast<int>(layer_idx) > max_layer;
        for (SliceLayerPart& part : mesh.layers[layer_idx].parts)
        {
            LAMIRA_ASSERT(part.infill_area_per_combine_per_density.empty() &&
                          "infill_area_per_combine_per_density is supposed to be uninitialized");
            if (skin_layer || part.getOwnInfillArea().empty())
            {
                // Skin covers the whole area inside the walls on these layers.
                part.infill_area_per_combine_per_density.push_back({Polygons()});
            }
            else
            {
                splitIntoDensitySteps(mesh, part, layer_idx, sampling);
            }
            LAMIRA_ASSERT(!part.infill_area_per_combine_per_density.empty() &&
                          "infill_area_per_combine_per_density is now initialized");
        }
    }
}

/// Moves what the thickness entry combine_count - 1 of every part of layer has over the infill of a
/// part of lower into its thickness entry combine_count, taking it away from the lower part.
static void combineWithLayerBelow(SliceLayer& layer, SliceLayer& lower, unsigned int combine_count)
{
    for (SliceLayerPart& part : layer.parts)
    {
        std::vector<std::vector<Polygons>>& density_steps = part.infill_area_per_combine_per_density;
        for (size_t density_idx = 0; density_idx < density_steps.size(); density_idx++)
        {
            std::vector<Polygons>& thicknesses = density_steps[density_idx];
            LAMIRA_ASSERT(thicknesses.size() >= combine_count && "every thinner entry exists before a thicker one");
            Polygons& thinner = thicknesses[combine_count - 1];
            Polygons combined;
            for (SliceLayerPart& part_below : lower.parts)
            {
                if (!part_below.boundary_box.hit(part.boundary_box))
                {
                    continue;
                }
                // The offsets drop pieces narrower than 0.4 mm: those are never combined.
                const Polygons overlap = thinner.intersection(part_below.infill_area).offset(-200).offset(200);
                combined.add(overlap);
                // Taken away at once, so the same area cannot be combined again with another part
                // below.
                thinner = thinner.difference(overlap);

                std::vector<std::vector<Polygons>>& steps_below = part_below.infill_area_per_combine_per_density;
                // The last step holds the whole infill, so its overlap must also leave the
                // denser-to-sparser steps the part below may have beyond it. With 2 steps here and
                // 4 below, index 1 clears the overlap from steps 1, 2 and 3.
                const bool last_step = density_idx + 1 == density_steps.size();
                const size_t last_below = last_step && !steps_below.empty() ? steps_below.size() - 1 : density_idx;
                for (size_t below_idx = density_idx; below_idx <= last_below && below_idx < steps_below.size();
                     below_idx++)
                {
                    steps_below[below_idx][0] = steps_below[below_idx][0].difference(overlap);
                }
            }
            // Appended only now: growing the vector may move its elements and would invalidate the
            // reference thinner. An empty area is appended too, which keeps the index equal to the
            // thickness.
            thicknesses.push_back(std::move(combined));
        }
    }
}

// Prints infill of several layers as one thicker layer, on layers whose number is a multiple of
// amount. generateGradualInfill must have run before, as the areas moved here are its density
// steps.
void SkinInfillAreaComputation::combineInfillLayers(SliceMeshStorage& mesh)
{
    const int top_layers = static_cast<int>(mesh.settings.get<unsigned int>("top_layers"));
    // Fewer layers than top_layers would make max_layer negative, and it would wrap when cast to
    // unsigned.
    if (mesh.layers.empty() || static_cast<int>(mesh.layers.size()) - 1 < top_layers ||
        mesh.settings.get<coord_t>("infill_line_distance") == 0)
    {
        return;
    }
    const coord_t layer_height = std::max(mesh.settings.get<coord_t>("layer_height"), coord_t(1));
    const coord_t sparse_thickness = mesh.settings.get<coord_t>("infill_sparse_thickness");
    if (sparse_thickness + layer_height / 2 <= 0)
    {
        return;
    }
    // How many layers are printed as one.
    const uint32_t amount =
        static_cast<uint32_t>(sparse_thickness + layer_height / 2) / static_cast<uint32_t>(layer_height);
    if (amount <= 1)
    {
        return;
    }
    // Only multiples of amount combine, so all parts of a layer combine on the same layers.
    uint32_t min_layer = mesh.settings.get<unsigned int>("bottom_layers") + amount - 1;
    min_layer -= min_layer % amount;
    uint32_t max_layer = static_cast<uint32_t>(static_cast<int>(mesh.layers.size()) - 1 - top_layers);
    max_layer -= max_layer % amount;
    // Tested before the subtraction below, which is unsigned and would wrap.
    if (max_layer < min_layer)
    {
        return;
    }
    // Each group (a multiple of amount and the layers below it down to the previous multiple) only
    // touches its own layers, so the groups run in parallel.
    const int64_t group_count = (max_layer - min_layer) / amount + 1;
    const int thread_count = ParallelWork::threadCount(ParallelWork::outlineWork(mesh));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int64_t group_idx = 0; group_idx < group_count; group_idx++)
    {
        const uint32_t layer_idx = min_layer + static_cast<uint32_t>(group_idx) * amount;
        for (uint32_t combine_count = 1; combine_count < amount; combine_count++)
        {
            // The first test keeps the unsigned subtraction from wrapping. For a range of 6 to 15
            // and an amount of 3, layer 6 combines with nothing, because layer 5 lies under the
            // range, while layer 9 takes in layers 8 and 7.
            if (layer_idx < combine_count || layer_idx - combine_count < min_layer)
            {
                break;
            }
            // The nearest layer comes first: a stack can grow thicker only where the layers in
            // between were already combined.
            combineWithLayerBelow(mesh.layers[layer_idx], mesh.layers[layer_idx - combine_count], combine_count);
        }
    }
}

} // namespace lamira
