// Ooze and draft shields around the print.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Application.h"
#include "FffPolygonGenerator.h"
#include "SkirtBrim.h"
#include "Slice.h"
#include "currentScene.h"
#include "machineBorder.h"
#include "settings/EnumSettings.h"
#include "settings/types/AngleDegrees.h"
#include "settings/types/AngleRadians.h"
#include "sliceDataStorage.h"

namespace lamira
{

/// Shield outlines under this area (mm2) are dropped.
static constexpr double minimum_ooze_shield_area = 1.0;

/// How wide the shields' lines are: they are printed as the skirt and brim lines of the first extruder,
/// on the first layer with its factor (not on a raft).
struct ShieldLineWidths
{
    coord_t first_layer;
    coord_t above; //!< on the layers above the first
};

static ShieldLineWidths shieldLineWidths()
{
    const ExtruderTrain& train = currentScene().extruders[0];
    const coord_t above = train.settings.get<coord_t>("skirt_brim_line_width");
    const bool on_raft = meshGroupSettings().get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::Raft;
    return {on_raft ? above : SkirtBrim::firstLayerLineWidth(train), above};
}

/// Lets each ooze-shield layer spread at most allowed_offset inwards from its neighbour, first upwards
/// and then downwards, so that the shield never overhangs by more than the allowed slope.
static void limitOozeShieldSlope(std::vector<Polygons>& ooze_shield, coord_t allowed_offset)
{
    const int offset = -static_cast<int>(allowed_offset);
    for (size_t layer_nr = 1; layer_nr < ooze_shield.size(); layer_nr++)
    {
        ooze_shield[layer_nr] = ooze_shield[layer_nr].unionPolygons(ooze_shield[layer_nr - 1].offset(offset));
    }
    for (size_t layer_nr = ooze_shield.size() - 1; layer_nr > 0; layer_nr--)
    {
        ooze_shield[layer_nr - 1] = ooze_shield[layer_nr - 1].unionPolygons(ooze_shield[layer_nr].offset(offset));
    }
}

void FffPolygonGenerator::processOozeShield(SliceDataStorage& storage)
{
    const Settings& settings = meshGroupSettings();
    if (!settings.get<bool>("ooze_shield_enabled"))
    {
        return;
    }
    const int ooze_shield_dist = static_cast<int>(settings.get<coord_t>("ooze_shield_dist"));
    for (int32_t layer_nr = 0; layer_nr <= storage.second_max_print_height; layer_nr++)
    {
        storage.ooze_shield.push_back(
            storage.getLayerOutlines(layer_nr, true, false).offset(ooze_shield_dist, ClipperLib::jtRound));
    }
    if (storage.ooze_shield.empty())
    {
        return;
    }

    const AngleDegrees angle = settings.get<AngleDegrees>("ooze_shield_angle");
    if (angle <= 89)
    {
        const double tan_angle = std::tan(static_cast<double>(settings.get<AngleRadians>("ooze_shield_angle")));
        const coord_t allowed_offset =
            static_cast<coord_t>(tan_angle * static_cast<double>(settings.get<coord_t>("layer_height")));
        limitOozeShieldSlope(storage.ooze_shield, allowed_offset);
    }
    // Each layer's lines keep their whole width on the plate; the first entry is also printed below layer 1.
    const Polygons plate = machineBorder(storage);
    const ShieldLineWidths widths = shieldLineWidths();
    const Polygons first_layer_border = lineCentreBorder(plate, widths.first_layer);
    const Polygons border = lineCentreBorder(plate, widths.above);
    for (size_t layer_nr = 0; layer_nr < storage.ooze_shield.size(); layer_nr++)
    {
        Polygons& layer_shield = storage.ooze_shield[layer_nr];
        clipToBorder(layer_shield, layer_nr == 0 ? first_layer_border : border);
        layer_shield.removeSmallAreas(minimum_ooze_shield_area);
    }
}

void FffPolygonGenerator::processDraftShield(SliceDataStorage& storage)
{
    const unsigned int draft_shield_layers = getDraftShieldLayerCount(storage.layer_count);
    if (draft_shield_layers == 0)
    {
        return;
    }
    const Settings& settings = meshGroupSettings();
    // Sample layers more than 0.5 mm apart.
    const coord_t layer_skip = 500 / settings.get<coord_t>("layer_height") + 1;
    const coord_t last_layer = std::min<coord_t>(storage.layer_count, draft_shield_layers);
    for (coord_t layer_nr = 0; layer_nr < last_layer; layer_nr += layer_skip)
    {
        storage.draft_shield = storage.draft_shield.unionPolygons(storage.getLayerOutlines(layer_nr, true, false));
    }
    storage.draft_shield =
        storage.draft_shield.approxConvexHull(static_cast<int>(settings.get<coord_t>("draft_shield_dist")));
    // One outline for every layer: the widest of its lines keeps its whole width on the plate. With a brim
    // it is not printed on the first layer.
    const ShieldLineWidths widths = shieldLineWidths();
    const bool brim = settings.get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::Brim;
    const coord_t widest = brim ? widths.above : std::max(widths.first_layer, widths.above);
    clipToBorder(storage.draft_shield, lineCentreBorder(machineBorder(storage), widest));
}

unsigned int FffPolygonGenerator::getDraftShieldLayerCount(unsigned int total_layers) const
{
    const Settings& settings = meshGroupSettings();
    if (!settings.get<bool>("draft_shield_enabled"))
    {
        return 0;
    }
    if (settings.get<DraftShieldHeightLimitation>("draft_shield_height_limitation") ==
        DraftShieldHeightLimitation::Full)
    {
        return total_layers;
    }
    const coord_t limited = (settings.get<coord_t>("draft_shield_height") - settings.get<coord_t>("layer_height_0")) /
                                settings.get<coord_t>("layer_height") +
                            1;
    return static_cast<unsigned int>(std::max<coord_t>(0, limited));
}

} // namespace lamira
