/*
 * Builds the raft's outline from layer 0 and the shields, and works out how many layers lie under
 * the model and how thick the filler ones are. The arithmetic is a chain: the gap between raft and
 * model gives the number of filler layers, which gives their height and the total layer count.
 * Nothing is cached, so the results agree with each other as long as the settings stay unchanged
 * between calls.
 */
#include "raft.h"

#include <algorithm>
#include <cstdint>

#include "Application.h"
#include "MeshGroup.h"
#include "Slice.h"
#include "currentScene.h"
#include "machineBorder.h"
#include "sliceDataStorage.h"
#include "utils/assertion.h"

namespace lamira
{

static const Settings& adhesionSettings()
{
    return meshGroupSettings().get<ExtruderTrain&>("adhesion_extruder_nr").settings;
}

static bool raftIsUsed()
{
    return meshGroupSettings().get<EPlatformAdhesion>("adhesion_type") == EPlatformAdhesion::Raft;
}

/// The ring below a shield line: from half a line width outside it to the margin inside it.
static Polygons ringUnderShield(const Polygons& shield, coord_t line_width, coord_t margin)
{
    const Polygons outer = shield.offset(static_cast<int>(line_width), ClipperLib::jtMiter, 1.2);
    const Polygons inner = shield.offset(static_cast<int>(-(line_width / 2) - margin), ClipperLib::jtRound, 1.2);
    return outer.difference(inner);
}

// The order matters: the shields' rings are merged before smoothing, so the joints between ring
// and raft are smoothed too, and clipping comes last so that no later step can push the outline
// back over the border.
void Raft::generate(SliceDataStorage& storage)
{
    LAMIRA_ASSERT(storage.raftOutline.empty() && "Raft polygon isn't generated yet, so should be empty!");
    const Settings& settings = adhesionSettings();
    const coord_t margin = settings.getLengthWithin("raft_margin", 0, max_model_coordinate);
    const coord_t line_width = settings.get<coord_t>("skirt_brim_line_width");
    Polygons& outline = storage.raftOutline;
    outline = storage.getLayerOutlines(0, true, false).offset(static_cast<int>(margin), ClipperLib::jtRound, 1.2);
    if (!storage.draft_shield.empty())
    {
        outline = outline.unionPolygons(ringUnderShield(storage.draft_shield, line_width, margin));
    }
    if (!storage.ooze_shield.empty() && !storage.ooze_shield[0].empty())
    {
        outline = outline.unionPolygons(ringUnderShield(storage.ooze_shield[0], line_width, margin));
    }
    const int smoothing = static_cast<int>(settings.getLengthWithin("raft_smoothing", 0, max_model_coordinate));
    // Growing and then shrinking by the same distance closes gaps and notches narrower than twice
    // that distance, e.g. under 10000 with a smoothing of 5000.
    outline = outline.offset(smoothing, ClipperLib::jtRound, 1.2).offset(-smoothing, ClipperLib::jtRound, 1.2);
    // The base lines' edges stay on the plate too.
    clipToBorder(outline, lineCentreBorder(machineBorder(storage), settings.get<coord_t>("raft_base_line_width")));
}

coord_t Raft::getTotalThickness()
{
    const Settings& settings = adhesionSettings();
    return settings.getPositiveLength("raft_base_thickness") + settings.getPositiveLength("raft_interface_thickness") +
           static_cast<coord_t>(settings.getCountUpTo("raft_surface_layers", max_raft_surface_layers)) *
               settings.getPositiveLength("raft_surface_thickness");
}

coord_t Raft::getZdiffBetweenRaftAndLayer1()
{
    if (!raftIsUsed())
    {
        return 0;
    }
    const Settings& settings = meshGroupSettings();
    const coord_t airgap = adhesionSettings().getLengthNegativeAsZero("raft_airgap");
    const coord_t z_diff =
        settings.get<coord_t>("layer_height_0") + airgap - settings.getNonNegativeLength("layer_0_z_overlap");
    // An overlap larger than the first layer plus the air gap makes the difference negative; the
    // clamp matters because callers cast the result to an unsigned type.
    return std::max(coord_t(0), z_diff);
}

unsigned int Raft::getFillerLayerCount()
{
    const uint32_t z_diff = static_cast<uint32_t>(getZdiffBetweenRaftAndLayer1());
    const uint32_t layer_height = static_cast<uint32_t>(meshGroupSettings().get<coord_t>("layer_height"));
    if (layer_height == 0)
    {
        return 0;
    }
    // A gap of 450 and a layer height of 100 give (450 + 50) / 100 = 5 filler layers; a gap of 40
    // gives 90 / 100 = 0.
    return (z_diff + layer_height / 2) / layer_height;
}

coord_t Raft::getFillerLayerHeight()
{
    const coord_t layer_height = meshGroupSettings().get<coord_t>("layer_height");
    if (!raftIsUsed())
    {
        return layer_height;
    }
    const uint32_t filler_layer_count = getFillerLayerCount();
    if (filler_layer_count == 0)
    {
        // No filler layer to place; the formula below would divide by zero.
        return layer_height;
    }
    const uint32_t z_diff = static_cast<uint32_t>(getZdiffBetweenRaftAndLayer1());
    // The gap of 450 shared by 5 layers gives (450 + 2) / 5 = 90.
    return (z_diff + filler_layer_count / 2) / filler_layer_count;
}

unsigned int Raft::getTotalExtraLayers()
{
    if (!raftIsUsed())
    {
        return 0;
    }
    const unsigned int surface_layers =
        static_cast<unsigned int>(adhesionSettings().getCountUpTo("raft_surface_layers", max_raft_surface_layers));
    // The 2 counts the base and the interface layer: with 3 surface and 5 filler layers the result
    // is 10, for layers -10 to -1.
    return 2 + surface_layers + getFillerLayerCount();
}

} // namespace lamira
