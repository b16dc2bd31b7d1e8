// Extruder switches within a layer plan with what belongs to them: priming an extruder on its first
// layer, the skirt or brim on layer 0 and the prime tower; and the ooze and draft shields of a layer.
#include <algorithm>
#include <limits>
#include <vector>

#include "Application.h"
#include "FffGcodeWriter.h"
#include "LayerPlan.h"
#include "Slice.h"
#include "currentScene.h"
#include "raft.h"
#include "settings/EnumSettings.h"
#include "sliceDataStorage.h"

namespace lamira
{

// Moves a layer plan to another extruder and adds what the switch calls for, and draws the shield
// outlines. setExtruder_addPrime drives the switch: it primes, hands over to processSkirtBrim on
// layer 0 and ends in addPrimeTower, which reads the new extruder from the last extruder plan and
// so has to run after the switch. Output goes into the LayerPlan, whose skirt_brim_is_processed
// flags keep processSkirtBrim from adding an extruder's polygons twice. The two shield methods
// stand outside this path and use the skirt and brim config of extruder 0, whichever extruder is
// active.
static bool brimAdhesion()
{
    return meshGroupSettings().get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::Brim;
}

/// The extruder's prime position: absolute, or relative to the plan's last planned or start position.
static Point primePosition(const Settings& train_settings, const LayerPlan& gcode_layer)
{
    const Point position(train_settings.get<coord_t>("extruder_prime_pos_x"),
                         train_settings.get<coord_t>("extruder_prime_pos_y"));
    if (train_settings.get<bool>("extruder_prime_pos_abs"))
    {
        return position;
    }
    // The configured position serves as an offset here: (10, 20) after a last position of (100,
    // 50) gives (110, 70).
    return position + gcode_layer.getLastPlannedOrStartPosition();
}

/// The vertex of polygon nearest to from (squared distances in single precision, the first of equal
/// ones); from itself when the polygon has no vertices.
static Point nearestVertex(ConstPolygonRef polygon, const Point& from)
{
    Point best = from;
    float best_dist2 = std::numeric_limits<float>::max();
    for (const Point& vertex : polygon)
    {
        // The subtraction is done on the integer coordinates before narrowing, so large absolute
        // positions close to each other keep their exact difference as far as a float can hold it.
        const float dx = static_cast<float>(vertex.X - from.X);
        const float dy = static_cast<float>(vertex.Y - from.Y);
        const float dist2 = dx * dx + dy * dy;
        if (dist2 < best_dist2)
        {
            best_dist2 = dist2;
            best = vertex;
        }
    }
    return best;
}

/// Closed polygons with the fixed arguments of the auxiliary structures.
static void addClosedPolygons(LayerPlan& gcode_layer, const Polygons& polygons, const GCodePathConfig& config,
                              bool reverse_order = false)
{
    gcode_layer.addPolygonsByOptimizer(polygons, config, nullptr, ZSeamConfig(), 0, false, 1.0, false, reverse_order);
}

// Above layer 0 each reported switch reaches the prime tower; at layer 0 and below only a switch
// to the tower's outermost extruder does. That outermost extruder also reaches it without a change
// of extruder, so the tower gets its call on layers where nothing is switched.
void FffGcodeWriter::setExtruder_addPrime(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                          const size_t extruder_nr) const
{
    const unsigned int outermost_prime_tower_extruder = storage.prime_tower.extruder_order[0];
    const bool is_outermost = extruder_nr == outermost_prime_tower_extruder;
    // Has to be read before setExtruder: addPrimeTower later takes the new extruder from this same
    // last plan and needs the old one passed in.
    const unsigned int previous_extruder = gcode_layer.extruder_plans.back().extruder_nr;
    const LayerIndex layer_nr = gcode_layer.getLayerNr();
    // Filler layers of a raft count as tower layers: with 3 of them, layers -3 and up qualify and
    // layer -4 does not.
    const bool tower_layer = layer_nr >= -static_cast<int64_t>(Raft::getFillerLayerCount());

    if (extruder_nr == previous_extruder)
    {
        if (!is_outermost || !tower_layer)
        {
            return;
        }
        gcode_layer.setExtruder(extruder_nr); // reports no change
    }
    else if (gcode_layer.setExtruder(extruder_nr))
    {
        if (extruder_prime_layer_nr[extruder_nr] == layer_nr)
        {
            // The extruder's first layer: prime it at its prime position.
            gcode_layer.addTravel(primePosition(currentScene().extruders[extruder_nr].settings, gcode_layer), false);
            gcode_layer.planPrime();
        }
        // Comes after priming, so a skirt or brim that starts from the last planned position
        // starts where the priming travel ended.
        if (layer_nr == 0 && !gcode_layer.skirt_brim_is_processed[extruder_nr])
        {
            processSkirtBrim(storage, gcode_layer, static_cast<unsigned int>(extruder_nr));
        }
        if (layer_nr <= 0 && !is_outermost)
        {
            return;
        }
    }
    else if (!is_outermost)
    {
        return;
    }

    if (tower_layer)
    {
        addPrimeTower(storage, gcode_layer, static_cast<int>(previous_extruder));
    }
}

void FffGcodeWriter::processSkirtBrim(const SliceDataStorage& storage, LayerPlan& gcode_layer,
                                      unsigned int extruder_nr) const
{
    if (gcode_layer.skirt_brim_is_processed[extruder_nr])
    {
        return;
    }
    // Set before the test for polygons, so an extruder without any also counts as processed and
    // later calls return at once.
    gcode_layer.skirt_brim_is_processed[extruder_nr] = true;
    const Polygons& skirt_brim = storage.skirt_brim[extruder_nr];
    if (skirt_brim.empty())
    {
        return;
    }

    const Settings& train_settings = currentScene().extruders[extruder_nr].settings;
    // Only picks the vertex to travel to first; with the prime blob enabled this is the one
    // nearest the blob's position instead of the last planned one.
    const Point start_point = train_settings.get<bool>("prime_blob_enable")
                                  ? primePosition(train_settings, gcode_layer)
                                  : gcode_layer.getLastPlannedOrStartPosition();
    const GCodePathConfig& config = gcode_layer.configs_storage.skirt_brim_config_per_extruder[extruder_nr];

    if (train_settings.get<bool>("brim_outside_only"))
    {
        // back() needs at least one polygon, which the return on an empty skirt_brim above
        // ensures.
        gcode_layer.addTravel(nearestVertex(skirt_brim.back(), start_point), false);
        addClosedPolygons(gcode_layer, skirt_brim, config);
        return;
    }

    // Outlines first; holes after them, in the reverse of their optimised order.
    Polygons outlines;
    Polygons holes;
    // The sign of the area tells the two kinds apart: positive is an outline, negative or exactly
    // zero goes with the holes.
    for (ConstPolygonRef polygon : skirt_brim)
    {
        (polygon.area() > 0 ? outlines : holes).add(polygon);
    }
    // With holes alone there is no outline to approach, and back() on an empty set would be
    // undefined, so no travel is planned here.
    if (!outlines.empty())
    {
        gcode_layer.addTravel(nearestVertex(outlines.back(), start_point), false);
    }
    addClosedPolygons(gcode_layer, outlines, config);
    addClosedPolygons(gcode_layer, holes, config, true);
}

void FffGcodeWriter::addPrimeTower(const SliceDataStorage& storage, LayerPlan& gcode_layer, int prev_extruder) const
{
    if (!meshGroupSettings().get<bool>("prime_tower_enable"))
    {
        return;
    }
    const unsigned int new_extruder = gcode_layer.extruder_plans.back().extruder_nr;
    // On layer 0 only the outermost extruder prints the tower. The test is repeated here so that
    // it also holds for callers other than setExtruder_addPrime.
    if (gcode_layer.getLayerNr() == 0 && new_extruder != storage.prime_tower.extruder_order[0])
    {
        return;
    }
    storage.prime_tower.addToGcode(storage, gcode_layer, prev_extruder, static_cast<int>(new_extruder));
}

void FffGcodeWriter::processOozeShield(const SliceDataStorage& storage, LayerPlan& gcode_layer) const
{
    LayerIndex shield_layer = gcode_layer.getLayerNr();
    // Raft layers and layer 0 share the shield outline stored for layer 0, and all of them go
    // without it when the adhesion type is brim. Mapping negative numbers to 0 also keeps the
    // unsigned cast below from turning them into huge indices.
    if (shield_layer <= 0)
    {
        if (brimAdhesion())
        {
            return;
        }
        shield_layer = 0;
    }
    // Covers a missing shield as well as layers above its top: with 50 stored outlines, layer 49
    // is the last one drawn.
    if (static_cast<size_t>(shield_layer) >= storage.ooze_shield.size())
    {
        return;
    }
    addClosedPolygons(gcode_layer, storage.ooze_shield[shield_layer],
                      gcode_layer.configs_storage.skirt_brim_config_per_extruder[0]);
}

void FffGcodeWriter::processDraftShield(const SliceDataStorage& storage, LayerPlan& gcode_layer) const
{
    const Settings& settings = meshGroupSettings();
    if (storage.draft_shield.empty() || !settings.get<bool>("draft_shield_enabled"))
    {
        return;
    }
    const LayerIndex layer_nr = gcode_layer.getLayerNr();
    if (layer_nr <= 0 && brimAdhesion())
    {
        return;
    }
    if (settings.get<DraftShieldHeightLimitation>("draft_shield_height_limitation") ==
        DraftShieldHeightLimitation::Limited)
    {
        // Integer division drops a partial layer: height 10000, first layer 300 and layer height
        // 200 give 9700 / 200 = 48. The layer height must not be zero.
        const coord_t last_shield_layer =
            (settings.get<coord_t>("draft_shield_height") - settings.get<coord_t>("layer_height_0")) /
            settings.get<coord_t>("layer_height");
        // The + 1 admits one more layer than the quotient, so in that example layer 49 still gets
        // the shield and layer 50 does not. Layers below 0 are compared as layer 0.
        if (std::max<coord_t>(layer_nr, 0) > last_shield_layer + 1)
        {
            return;
        }
    }
    addClosedPolygons(gcode_layer, storage.draft_shield, gcode_layer.configs_storage.skirt_brim_config_per_extruder[0]);
}

} // namespace lamira
