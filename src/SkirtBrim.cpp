#include "SkirtBrim.h"

#include <deque>
#include <memory>
#include <vector>

#include "Application.h"
#include "ExtruderTrain.h"
#include "Slice.h"
#include "WorkLimits.h"
#include "currentScene.h"
#include "machineBorder.h"
#include "settings/types/Ratio.h"
#include "sliceDataStorage.h"
#include "utils/AABB.h"
#include "utils/closedLength.h"
#include "utils/logoutput.h"
#include "utils/outsetWithoutSmallHoles.h"
#include "utils/polygonUtils.h"

namespace lamira
{

static const ExtruderTrain& adhesionTrain()
{
    return meshGroupSettings().get<ExtruderTrain&>("adhesion_extruder_nr");
}

static const ExtruderTrain& supportInfillTrain()
{
    return meshGroupSettings().get<ExtruderTrain&>("support_infill_extruder_nr");
}

/// The first-layer line width of an extruder: its skirt/brim width times its first-layer factor.
static coord_t lineWidth(const ExtruderTrain& train)
{
    const double width = static_cast<double>(train.settings.get<coord_t>("skirt_brim_line_width"));
    return static_cast<coord_t>(width * train.settings.get<Ratio>("initial_layer_line_width_factor"));
}

/// Appends ring without its small holes to slot; returns what was appended.
static Polygons addRing(Polygons ring, double min_hole_area, Polygons& slot)
{
    OutsetWithoutSmallHoles::removeSmallHoles(ring, min_hole_area);
    slot.add(ring);
    return ring;
}

/// From this many polygons on, an outline's rings are grown from the first ring in which its parts merge.
constexpr size_t many_parts = 64;

/*
 * An outline grown by ever larger offsets, ring by ring. Each ring of an outline of thousands of small
 * parts would unite thousands of offsets that overlap more with every ring; so once a ring of an
 * outline of many parts holds fewer polygons than the outline (its parts have merged), the later rings
 * grow from that ring instead: the same area (growing by a and then by b grows by a + b), with round
 * joins of their own, within the arc tolerance of the direct offset. Other outlines always grow
 * directly. Parts that merge may leave thousands of small holes between them, which the rings without
 * small holes leave out of their unions.
 */
class GrowingOutline
{
  public:
    explicit GrowingOutline(const Polygons& outline) : outline(outline) {}

    /// The outline grown by offset, which is larger than the offset asked before.
    Polygons grownBy(coord_t offset)
    {
        const Polygons& from = merged ? base : outline;
        Polygons ring = from.offset(static_cast<int>(offset - base_offset), ClipperLib::jtRound);
        if (!merged && outline.size() >= many_parts && ring.size() < outline.size())
        {
            merged = true;
            base = ring;
            base_offset = offset;
        }
        return ring;
    }

    /// grownBy(offset) without its holes of less than min_hole_area (negative, um2, the same at every
    /// call).
    Polygons grownWithoutSmallHoles(coord_t offset, double min_hole_area)
    {
        if (!merged)
        {
            Polygons ring = grownBy(offset);
            OutsetWithoutSmallHoles::removeSmallHoles(ring, min_hole_area);
            return ring;
        }
        if (!base_outsets)
        {
            base_outsets = std::make_unique<OutsetWithoutSmallHoles>(base, min_hole_area);
        }
        return base_outsets->outset(offset - base_offset);
    }

  private:
    const Polygons& outline;
    bool merged = false;
    Polygons base; //!< the first ring whose parts merged
    coord_t base_offset = 0;
    std::unique_ptr<OutsetWithoutSmallHoles> base_outsets; //!< of base, once a ring without small holes is asked
};

/// Whether one more line is due after line_nr lines of line_count: the slot is still shorter than
/// its minimal length.
static bool needsExtraLine(unsigned int line_nr, unsigned int line_count, const Polygons& slot, coord_t minimal_length)
{
    if (line_nr < line_count)
    {
        return false;
    }
    const coord_t length = closedLength(slot);
    return length > 0 && length < minimal_length;
}

/// A hole smaller than a square of ten line widths is dropped from a ring (a negative area, um2).
static double minimumHoleArea(coord_t line_width)
{
    return -100.0 * static_cast<double>(line_width * line_width);
}

/// The line count rounded up to the next even number.
static coord_t evenCount(unsigned int line_count)
{
    return static_cast<coord_t>(line_count) + (line_count % 2);
}

static bool oozeShieldExists(const SliceDataStorage& storage)
{
    return !storage.ooze_shield.empty() && !storage.ooze_shield[0].empty();
}

/// The band of shield_outline within band_width of its boundary.
static Polygons shieldBand(const Polygons& shield_outline, coord_t band_width)
{
    return shield_outline.difference(shield_outline.offset(static_cast<int>(-band_width)));
}

/// Fills the area between the brim (ending at last_offset around outline) and the shields with
/// concentric lines of width w, and widens outline to cover brim and shields.
static void generateShieldBrim(SliceDataStorage& storage, unsigned int primary_line_count, coord_t w, int last_offset,
                               Polygons& outline, Polygons& slot)
{
    const coord_t band = w * evenCount(primary_line_count);
    Polygons shield_brim;
    if (oozeShieldExists(storage))
    {
        shield_brim = shieldBand(storage.ooze_shield[0], band + w);
    }
    if (!storage.draft_shield.empty())
    {
        shield_brim = shield_brim.unionPolygons(shieldBand(storage.draft_shield, band + w));
    }
    const Polygons outer = outline.offset(last_offset, ClipperLib::jtRound);
    shield_brim = shield_brim.difference(outer.offset(static_cast<int>(w)));

    // A line width of 0 would never empty the area: no lines then.
    while (w > 0 && !shield_brim.empty())
    {
        slot.add(shield_brim);
        shield_brim = shield_brim.offset(static_cast<int>(-w));
    }

    outline = outer;
    if (!storage.draft_shield.empty())
    {
        outline = outline.unionPolygons(storage.draft_shield);
    }
    if (oozeShieldExists(storage))
    {
        outline = outline.unionPolygons(storage.ooze_shield[0]);
    }
}

/// Rings for every used extruder other than the adhesion extruder, each outside the ones before it,
/// until its slot reaches its minimal length.
static void generateOtherExtrudersLines(SliceDataStorage& storage, const Polygons& outline, int last_offset,
                                        coord_t primary_width)
{
    const Scene& scene = Application::getInstance().current_slice->scene;
    const size_t adhesion_extruder_nr = adhesionTrain().extruder_nr;
    const std::vector<bool> used = storage.getExtrudersUsed();
    coord_t last_width = primary_width;
    coord_t offset = last_offset;
    GrowingOutline growing(outline);
    for (size_t extruder_nr = 0; extruder_nr < scene.extruders.size(); extruder_nr++)
    {
        if (extruder_nr == adhesion_extruder_nr || !used[extruder_nr])
        {
            continue;
        }
        const ExtruderTrain& train = scene.extruders[extruder_nr];
        const coord_t width = lineWidth(train);
        if (width <= 0)
        {
            continue; // rings of width 0 would never add up to the minimal length
        }
        const coord_t minimal_length = train.settings.get<coord_t>("skirt_brim_minimal_length");
        Polygons& slot = storage.skirt_brim[extruder_nr];
        offset += width / 2 + last_width / 2;
        while (closedLength(slot) < minimal_length)
        {
            const Polygons ring = growing.grownBy(offset);
            if (ring.empty())
            {
                break;
            }
            slot.add(ring);
            offset += width;
        }
        last_width = width;
    }
}

/// Whether some line of ring lies wholly inside border.
static bool someLineInside(const Polygons& ring, const Polygons& border)
{
    for (ConstPolygonRef line : ring)
    {
        if (insideBorder(line, border))
        {
            return true;
        }
    }
    return false;
}

/// Drops every line that leaves the machine's plate, its whole width counted: the lines grow outwards,
/// so the skirt or brim stops at the border (round a model near it; round the others it goes on). The
/// warning counts them with the lines_not_made that were planned beyond them.
static void removeLinesOutsideMachine(SliceDataStorage& storage, size_t lines_not_made)
{
    const Polygons plate = machineBorder(storage);
    const std::deque<ExtruderTrain>& trains = currentScene().extruders;
    size_t removed_count = lines_not_made;
    for (size_t extruder_nr = 0; extruder_nr < trains.size(); extruder_nr++)
    {
        Polygons& slot = storage.skirt_brim[extruder_nr];
        if (slot.empty())
        {
            continue;
        }
        const Polygons border = lineCentreBorder(plate, lineWidth(trains[extruder_nr]));
        Polygons kept;
        for (ConstPolygonRef line : slot)
        {
            if (insideBorder(line, border))
            {
                kept.add(line);
            }
        }
        removed_count += slot.size() - kept.size();
        slot = kept;
    }
    if (removed_count > 0)
    {
        logWarning("The skirt or brim stops at the machine's border: %zu of its lines would leave it.\n",
                   removed_count);
    }
}

void SkirtBrim::generate(SliceDataStorage& storage, int start_distance, unsigned int primary_line_count)
{
    const bool is_skirt = start_distance > 0;
    const ExtruderTrain& adhesion_train = adhesionTrain();
    const coord_t w = lineWidth(adhesion_train);
    const coord_t primary_minimal_length = adhesion_train.settings.get<coord_t>("skirt_brim_minimal_length");
    Polygons& primary_slot = storage.skirt_brim[adhesion_train.extruder_nr];

    Polygons outline;
    getFirstLayerOutline(storage, primary_line_count, is_skirt, outline);

    const bool has_ooze_shield = oozeShieldExists(storage);
    const bool has_draft_shield = !storage.draft_shield.empty();
    const bool has_shield = has_ooze_shield || has_draft_shield;

    if (is_skirt && has_shield)
    {
        outline = outline.offset(static_cast<int>(start_distance - w / 2), ClipperLib::jtRound);
        outline = outline.unionPolygons(storage.draft_shield);
        if (has_ooze_shield)
        {
            outline = outline.unionPolygons(storage.ooze_shield[0]);
        }
        outline = outline.approxConvexHull(0);
        start_distance = static_cast<int>(w / 2); // the first line's centre lies w outside the hull
    }

    size_t lines_not_made = 0;
    int last_offset = generatePrimarySkirtBrimLines(start_distance, primary_line_count, primary_minimal_length, outline,
                                                    primary_slot, &lines_not_made);

    if (supportInfillTrain().settings.get<bool>("support_brim_enable"))
    {
        generateSupportBrim(storage);
    }

    if (!is_skirt && has_shield)
    {
        generateShieldBrim(storage, primary_line_count, w, last_offset, outline, primary_slot);
        last_offset = 0;
    }

    generateOtherExtrudersLines(storage, outline, last_offset, w);
    removeLinesOutsideMachine(storage, lines_not_made);
}

/// Removes the support where the brim will lie (inside empty holes too, when they get no brim) and
/// adds the first support layer's areas to the brim outline.
static void mergeSupportIntoBrimOutline(SliceDataStorage& storage, unsigned int primary_line_count,
                                        const Polygons& empty_holes, Polygons& first_layer_outline)
{
    SupportLayer& support_layer = storage.support.supportLayers[0];
    if (supportInfillTrain().settings.get<bool>("brim_replaces_support"))
    {
        const coord_t w = lineWidth(adhesionTrain());
        Polygons covered =
            first_layer_outline.offset(static_cast<int>(w * evenCount(primary_line_count)), ClipperLib::jtRound);
        covered.add(empty_holes);
        support_layer.excludeAreasFromSupportInfillAreas(covered, AABB(covered));
    }
    for (const SupportInfillPart& part : support_layer.support_infill_parts)
    {
        first_layer_outline.add(part.outline);
    }
    first_layer_outline.add(support_layer.support_bottom);
    first_layer_outline.add(support_layer.support_roof);
}

/// The brim outline: the printed meshes of layer 0 (without holes that hold nothing when the brim stays
/// outside), the support where it is generated, and the prime tower.
static Polygons brimOutline(SliceDataStorage& storage, unsigned int primary_line_count)
{
    const bool outside_only = adhesionTrain().settings.get<bool>("brim_outside_only");
    Polygons outline = storage.getLayerOutlines(0, false, false).unionPolygons();
    Polygons empty_holes;
    if (outside_only)
    {
        empty_holes = outline.getEmptyHoles();
        outline = outline.removeEmptyHoles();
    }
    if (storage.support.generated && primary_line_count > 0 && !storage.support.supportLayers.empty())
    {
        mergeSupportIntoBrimOutline(storage, primary_line_count, empty_holes, outline);
    }
    if (storage.prime_tower.enabled)
    {
        outline.add(storage.prime_tower.outline);
    }
    return outline;
}

void SkirtBrim::getFirstLayerOutline(SliceDataStorage& storage, unsigned int primary_line_count, bool is_skirt,
                                     Polygons& first_layer_outline)
{
    if (is_skirt)
    {
        first_layer_outline = storage.getLayerOutlines(0, true, true).approxConvexHull(0);
    }
    else
    {
        first_layer_outline = brimOutline(storage, primary_line_count);
    }
    // Join outlines closer than 40 um.
    constexpr int join_distance = 20;
    first_layer_outline = first_layer_outline.offset(join_distance).offset(-join_distance);
    constexpr int smallest_segment_squared = 200 * 200;
    constexpr int allowed_deviation_squared = 50 * 50;
    first_layer_outline.simplify(smallest_segment_squared, allowed_deviation_squared);
    if (first_layer_outline.empty())
    {
        logError("Couldn't generate skirt / brim! No polygons on first layer.");
    }
}

coord_t SkirtBrim::firstLayerLineWidth(const ExtruderTrain& train)
{
    return lineWidth(train);
}

int SkirtBrim::generatePrimarySkirtBrimLines(coord_t start_distance, unsigned int primary_line_count,
                                             coord_t primary_extruder_minimal_length,
                                             const Polygons& first_layer_outline, Polygons& skirt_brim_primary_extruder,
                                             size_t* lines_not_made)
{
    const coord_t w = lineWidth(adhesionTrain());
    coord_t offset = start_distance - w / 2;
    // Lines of width 0 would all lie on top of each other.
    if (primary_line_count == 0 || w <= 0)
    {
        return static_cast<int>(offset);
    }
    const double min_hole_area = minimumHoleArea(w);
    const Polygons border = lineCentreBorder(machineBorder(meshGroupSettings()), w);
    GrowingOutline growing(first_layer_outline);
    for (unsigned int line_nr = 0; line_nr < primary_line_count;)
    {
        offset += w;
        const Polygons ring = growing.grownWithoutSmallHoles(offset, min_hole_area);
        skirt_brim_primary_extruder.add(ring);
        if (!someLineInside(ring, border))
        {
            // The rings further out leave the machine as well, each with as many lines as this one.
            if (lines_not_made)
            {
                *lines_not_made = (primary_line_count - line_nr - 1) * ring.size();
            }
            return static_cast<int>(offset);
        }
        line_nr++;
        if (needsExtraLine(line_nr, primary_line_count, skirt_brim_primary_extruder, primary_extruder_minimal_length))
        {
            primary_line_count++;
        }
    }
    return static_cast<int>(offset);
}

void SkirtBrim::generateSupportBrim(SliceDataStorage& storage)
{
    const ExtruderTrain& train = supportInfillTrain();
    const coord_t ws = lineWidth(train);
    unsigned int line_count = train.settings.getCountUpTo("support_brim_line_count", max_wall_count);
    const coord_t minimal_length = train.settings.get<coord_t>("skirt_brim_minimal_length");
    // A width of 0 would never shrink the rings to nothing.
    if (!storage.support.generated || line_count == 0 || storage.support.supportLayers.empty() || ws <= 0)
    {
        return;
    }
    SupportLayer& support_layer = storage.support.supportLayers[0];
    Polygons support_outline;
    for (const SupportInfillPart& part : support_layer.support_infill_parts)
    {
        support_outline.add(part.outline);
    }
    const Polygons brim_area = support_outline.difference(support_outline.offset(static_cast<int>(-ws * line_count)));
    support_layer.excludeAreasFromSupportInfillAreas(brim_area, AABB(brim_area));

    Polygons& slot = storage.skirt_brim[train.extruder_nr];
    const double min_hole_area = minimumHoleArea(ws);
    coord_t offset = ws / 2;
    for (unsigned int line_nr = 0; line_nr < line_count;)
    {
        offset -= ws; // the brim grows inwards
        const Polygons ring =
            addRing(support_outline.offset(static_cast<int>(offset), ClipperLib::jtRound), min_hole_area, slot);
        line_nr++;
        if (needsExtraLine(line_nr, line_count, slot, minimal_length))
        {
            line_count++;
        }
        if (ring.empty())
        {
            break;
        }
    }
}

} // namespace lamira
