/*
 * Lays out a tower beside the model and plans each extruder's share of it layer by layer. The
 * settings give a ground polygon, which is cut to the machine; the ring patterns and start
 * locations are derived from what is left, and addToGcode picks from them by extruder number and
 * layer. The enabled flag links the steps: the constructor sets it, the later building steps can
 * only clear it, and planning and support removal do nothing without it.
 */
#include "PrimeTower.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Application.h"
#include "LayerPlan.h"
#include "Slice.h"
#include "currentScene.h"
#include "machineBorder.h"
#include "raft.h"
#include "settings/EnumSettings.h"
#include "settings/types/Ratio.h"
#include "sliceDataStorage.h"
#include "utils/AABB.h"
#include "utils/closedLength.h"
#include "utils/logoutput.h"

namespace lamira
{

/// Smaller towers (micrometres, or the volume's number times 1000) are not printed.
static constexpr coord_t minimum_tower_value = 10;

/// Vertices of a circular tower.
static constexpr int circle_vertex_count = 32;

PrimeTower::PrimeTower() : wipe_target(0, 0), start_location_count(21), enabled(false)
{
    const Scene& scene = currentScene();
    const Settings& group_settings = scene.current_mesh_group->settings;
    // The size and volume are read only if the tower is switched on, as && stops at the first
    // false.
    enabled = group_settings.get<bool>("prime_tower_enable") &&
              group_settings.get<coord_t>("prime_tower_min_volume") > minimum_tower_value &&
              group_settings.get<coord_t>("prime_tower_size") > minimum_tower_value;

    extruder_count = static_cast<unsigned int>(scene.extruders.size());
    std::vector<double> tendency(extruder_count);
    for (unsigned int extruder_nr = 0; extruder_nr < extruder_count; extruder_nr++)
    {
        extruder_order.push_back(extruder_nr);
        tendency[extruder_nr] = scene.extruders[extruder_nr].settings.get<Ratio>("material_adhesion_tendency");
    }
    // Extruders of equal tendency keep their numerical order, so tendencies 1, 0, 1 give the order
    // 1, 0, 2. generatePaths_denseInfill hands out the rings from the outside inwards in this
    // order.
    std::stable_sort(extruder_order.begin(), extruder_order.end(),
                     [&tendency](unsigned int a, unsigned int b) { return tendency[a] < tendency[b]; });
}

/// Cuts the tower's ground polygon to the machine's plate, far enough inside it for the travels to the
/// start locations (two nozzle sizes outside the tower), and keeps the wipe target on what is left;
/// false when nothing is left.
static bool keepInsideMachine(const Settings& settings, Polygons& outline, Point& wipe_target)
{
    // One outline serves all extruders, so the largest nozzle sets the margin.
    coord_t largest_nozzle = 0;
    for (const ExtruderTrain& train : currentScene().extruders)
    {
        largest_nozzle = std::max(largest_nozzle, train.settings.get<coord_t>("machine_nozzle_size"));
    }
    // The negative offset shrinks the border. A 400 um nozzle needs 800 um, the distance that
    // gotoStartLocation travels outside the tower.
    clipToBorder(outline, machineBorder(settings).offset(static_cast<int>(-2 * largest_nozzle)));
    if (outline.empty())
    {
        logWarning("The prime tower lies wholly outside the machine; it is not printed.\n");
        return false;
    }
    // Cutting can remove the part that held the old centre; the middle of the remaining bounding
    // box replaces it.
    if (!outline.inside(wipe_target, true))
    {
        wipe_target = AABB(outline).getMiddle();
    }
    return true;
}

// Must run before generatePaths, whose rings and start locations are made from outline. It adds a
// polygon to outline without clearing it first, so it is meant to run once.
void PrimeTower::generateGroundpoly()
{
    if (!enabled)
    {
        return;
    }
    const Settings& settings = meshGroupSettings();
    const coord_t size = settings.get<coord_t>("prime_tower_size");
    const coord_t x = settings.get<coord_t>("prime_tower_position_x"); // the tower's largest X
    const coord_t y = settings.get<coord_t>("prime_tower_position_y"); // the tower's smallest Y
    const coord_t radius = size / 2;

    PolygonRef ground = outline.newPoly();
    if (settings.get<bool>("prime_tower_circular"))
    {
        for (int vertex_nr = 0; vertex_nr < circle_vertex_count; vertex_nr++)
        {
            // The centre is (x - radius, y + radius), so the circle fills the same square as the
            // other shape. With size 20000, x 200000 and y 100000, vertex 0 is (200000, 110000)
            // and vertex 8 is (190000, 120000).
            const double angle = static_cast<double>(vertex_nr) / circle_vertex_count * 2 * M_PI;
            ground.emplace_back(static_cast<coord_t>(std::cos(angle) * radius + (x - radius)),
                                static_cast<coord_t>(std::sin(angle) * radius + (y + radius)));
        }
    }
    else
    {
        // The corners run in the same direction as the circle's vertices, starting at the largest
        // X and smallest Y.
        ground.emplace_back(x, y);
        ground.emplace_back(x, y + size);
        ground.emplace_back(x - size, y + size);
        ground.emplace_back(x - size, y);
    }
    wipe_target = Point(x - radius, y + radius);
    enabled = keepInsideMachine(settings, outline, wipe_target);
}

void PrimeTower::generatePaths(const SliceDataStorage& storage)
{
    // A negative height means that no second extruder prints. Clearing the flag here also makes
    // subtractFromSupport and addToGcode skip the tower, so this has to come before them.
    enabled = enabled && storage.second_max_print_height >= 0;
    if (!enabled)
    {
        return;
    }
    generatePaths_denseInfill();
    generateStartLocations();
}

/// Appends to moves the rings inside outline from -(w/2) - inset inwards, one line width apart,
/// until they hold required_volume (um3) on a layer of layer_height; returns the number of rings.
static coord_t addRingsForVolume(const Polygons& outline, coord_t w, coord_t inset, coord_t layer_height, double flow,
                                 int64_t required_volume, PrimeTower::ExtrusionMoves& moves)
{
    // The offset is the centre line of a ring, half a line width inside the area that earlier
    // extruders have used.
    coord_t offset = -(w / 2) - inset;
    int64_t volume = 0;
    coord_t ring_count = 0;
    do
    {
        const Polygons ring = outline.offset(static_cast<int>(offset));
        moves.polygons.add(ring);
        // On a 20000 um square with w 400 and layer_height 200, the first ring is 78400 um long
        // and holds 6.272e9 um3 at flow 1. If 10e9 is required, a second ring of 6.016e9 completes
        // it.
        const int64_t ring_volume = closedLength(ring) * w * layer_height;
        volume = static_cast<int64_t>(static_cast<double>(ring_volume) * flow + static_cast<double>(volume));
        // The centre is reached, so the extruder gets less than its volume. Leaving before the
        // count goes up keeps the empty ring out of the caller's inset, and it ends the loop even
        // if a flow of 0 adds no volume.
        if (ring.empty())
        {
            break;
        }
        offset -= w;
        ring_count++;
    } while (volume < required_volume);
    return ring_count;
}

/// Appends to moves concentric rings of width w filling outline down to its centre.
static void addDenseRings(const Polygons& outline, coord_t w, PrimeTower::ExtrusionMoves& moves)
{
    // The first centre line lies half a width inside the edge and the others a full width apart. w
    // must be positive, or the ring would never become empty.
    Polygons ring = outline.offset(static_cast<int>(-(w / 2)));
    while (!ring.empty())
    {
        moves.polygons.add(ring);
        ring = ring.offset(static_cast<int>(-w));
    }
}

void PrimeTower::generatePaths_denseInfill()
{
    const Settings& settings = meshGroupSettings();
    const coord_t layer_height = settings.get<coord_t>("layer_height");
    const bool is_raft = settings.get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::Raft;
    // Each extruder gets an entry, even one that is skipped below, because planning looks patterns
    // up by extruder number and not by place in extruder_order.
    pattern_per_extruder.assign(extruder_count, ExtrusionMoves());
    pattern_per_extruder_layer0.assign(extruder_count, ExtrusionMoves());
    coord_t inset = 0;
    for (const unsigned int extruder_nr : extruder_order)
    {
        const Settings& train = extruderSettings(extruder_nr);
        const coord_t w = train.get<coord_t>("prime_tower_line_width");
        // Rings of width 0 would never add volume nor reach the centre: such an extruder gets none.
        if (w <= 0)
        {
            continue;
        }
        // Converts mm3 to um3, the unit of the ring volumes: 5 becomes 5e9.
        const int64_t required_volume = static_cast<int64_t>(train.get<double>("prime_tower_min_volume") * 1e9);
        if (required_volume > 0)
        {
            const double flow = train.getFlow("prime_tower_flow");
            // The inset grows by the width of the rings just added, so the next extruder starts
            // where this one ends. Two rings of 400 um move it inwards by 800.
            inset += w * addRingsForVolume(outline, w, inset, layer_height, flow, required_volume,
                                           pattern_per_extruder[extruder_nr]);
        }
        // Without a raft the first layer uses widened lines: 400 um at a factor of 1.5 gives 600.
        // These rings ignore inset, so each extruder covers the full area.
        const coord_t w0 =
            is_raft
                ? w
                : static_cast<coord_t>(static_cast<double>(w) * train.get<Ratio>("initial_layer_line_width_factor"));
        // The conversion cuts off fractions, so a small factor can give 0, with which
        // addDenseRings would not end.
        if (w0 > 0)
        {
            addDenseRings(outline, w0, pattern_per_extruder_layer0[extruder_nr]);
        }
    }
}

void PrimeTower::generateStartLocations()
{
    // The locations refer to outline, so it must not change after this.
    start_locations.clear();
    if (outline.empty() || outline[0].empty())
    {
        return;
    }
    // The same vertex serves as start and end, so the dots go once around the whole polygon.
    const PolygonsPointIndex first_vertex(&outline, 0, 0);
    PolygonUtils::spreadDots(first_vertex, first_vertex, start_location_count, start_locations);
}

void PrimeTower::subtractFromSupport(SliceDataStorage& storage)
{
    // A tower that is not printed leaves the support alone.
    if (!enabled)
    {
        return;
    }
    const Polygons area = outline.getOutsidePolygons();
    const AABB box(area);
    // The loop compares signed 64-bit numbers and also stops at the last support layer. A
    // second_max_print_height of 99 covers layers 0 to 100.
    const int64_t last_layer = static_cast<int64_t>(storage.second_max_print_height) + 1;
    for (size_t layer_nr = 0;
         static_cast<int64_t>(layer_nr) <= last_layer && layer_nr < storage.support.supportLayers.size(); layer_nr++)
    {
        storage.support.supportLayers[layer_nr].excludeAreasFromSupportInfillAreas(area, box);
    }
}

void PrimeTower::addToGcode(const SliceDataStorage& storage, LayerPlan& gcode_layer, int prev_extruder,
                            int new_extruder) const
{
    // The first call for an extruder on a layer marks it as planned at the end, and later calls
    // return here.
    if (!enabled || gcode_layer.getPrimeTowerIsPlanned(new_extruder) ||
        gcode_layer.getLayerNr() > static_cast<int64_t>(storage.second_max_print_height) + 1)
    {
        return;
    }
    // prev_extruder may be negative or out of range; its settings are then not read and no wipe is
    // made.
    const bool known_prev_extruder = prev_extruder >= 0 && prev_extruder < static_cast<int>(extruder_count);
    const bool wipe = known_prev_extruder && extruderSettings(prev_extruder).get<bool>("prime_tower_wipe_enabled");

    if (gcode_layer.getLayerNr() == 0)
    {
        addToGcode_denseInfill(gcode_layer, new_extruder);
    }
    else
    {
        gotoStartLocation(gcode_layer, new_extruder);
        addToGcode_denseInfill(gcode_layer, new_extruder);
        if (prev_extruder != new_extruder && wipe)
        {
            // Wipe the old nozzle over the tower's centre.
            const Settings& prev = extruderSettings(prev_extruder);
            const Settings& next = extruderSettings(new_extruder);
            const Point prev_offset(prev.get<coord_t>("machine_nozzle_offset_x"),
                                    prev.get<coord_t>("machine_nozzle_offset_y"));
            const Point new_offset(next.get<coord_t>("machine_nozzle_offset_x"),
                                   next.get<coord_t>("machine_nozzle_offset_y"));
            // The plan's positions are those of the new nozzle, so the difference between the
            // offsets is added to bring the old one to the target. With offsets 0 and 18000 in X,
            // a target at X 190000 becomes 208000.
            gcode_layer.addTravel(wipe_target - prev_offset + new_offset, false, false);
        }
    }
    gcode_layer.setPrimeTowerIsPlanned(new_extruder);
}

void PrimeTower::addToGcode_denseInfill(LayerPlan& gcode_layer, unsigned int extruder_nr) const
{
    LAMIRA_ASSERT(extruder_nr < pattern_per_extruder.size() && "the tower's patterns are generated before planning");
    // Filler layers below the model have negative numbers, so with four of them the tower starts
    // on layer -4, and that layer gets the dense pattern.
    const bool first_tower_layer = gcode_layer.getLayerNr() == -static_cast<int64_t>(Raft::getFillerLayerCount());
    const ExtrusionMoves& moves =
        first_tower_layer ? pattern_per_extruder_layer0[extruder_nr] : pattern_per_extruder[extruder_nr];
    const GCodePathConfig& config = gcode_layer.configs_storage.prime_tower_config_per_extruder[extruder_nr];
    gcode_layer.addPolygonsByOptimizer(moves.polygons, config);
    gcode_layer.addLinesByOptimizer(moves.lines, config, SpaceFillType::Lines, false, 0, 1.0, optional<Point>(), -1);
}

void PrimeTower::gotoStartLocation(LayerPlan& gcode_layer, int extruder_nr) const
{
    if (start_locations.empty())
    {
        return;
    }
    const int64_t count = start_location_count;
    // The start moves on by extruder_nr + 1 places per layer. A remainder keeps the sign of a
    // negative layer number, hence the added count: extruder 0 on layer -4 gives -4, then 17.
    const int64_t index = ((static_cast<int64_t>(extruder_nr) + 1) * gcode_layer.getLayerNr() % count + count) % count;
    const ClosestPolygonPoint& location = start_locations[index];
    const coord_t nozzle_size = extruderSettings(extruder_nr).get<coord_t>("machine_nozzle_size");
    const coord_t inward_dist = nozzle_size * 3 / 2;
    const coord_t start_dist = nozzle_size * 2;
    // The point inside serves only to find the outward direction; the vector from it is then
    // scaled to start_dist.
    const Point inner = PolygonUtils::moveInsideDiagonally(location, inward_dist);
    const Point outward = location.p() - inner;
    // A length of 0 gives no direction and would be a divisor, so the travel then goes along X.
    const coord_t outward_length = length(outward);
    const Point step = outward_length > 0
                           ? Point(outward.X * start_dist / outward_length, outward.Y * start_dist / outward_length)
                           : Point(start_dist, 0);
    gcode_layer.addTravel(location.p() + step, false, false);
}

} // namespace lamira
