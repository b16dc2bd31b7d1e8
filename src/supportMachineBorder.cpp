// The machine border and the margins that support keeps inside it.
#include "supportMachineBorder.h"

#include "MeshGroup.h"
#include "currentScene.h"
#include "machineBorder.h"
#include "settings/EnumSettings.h"
#include "settings/types/Ratio.h"
#include "sliceDataStorage.h"
#include "slicer.h"
#include "supportDistances.h"
#include "utils/logoutput.h"

namespace lamira
{

namespace
{

/// The first-layer line width of a skirt or brim line of the extruder train (um, unrounded).
double firstLayerSkirtBrimWidth(const Settings& settings)
{
    // The product stays a double so that multiplying by a line count does not multiply a rounding
    // error.
    return static_cast<double>(settings.get<coord_t>("skirt_brim_line_width")) *
           settings.get<Ratio>("initial_layer_line_width_factor");
}

/// The machine border shrunk by distance, or the whole border when that would leave nothing of it.
Polygons machineBorderInsideBy(const SliceDataStorage& storage, coord_t distance)
{
    const Polygons border = machineBorder(storage);
    const Polygons inside = border.offset(-supportOffset(static_cast<double>(distance)));
    // Without this fallback, a margin of 120 mm on a 200 mm wide machine would give an empty
    // border, and clipping to it would erase all support.
    return inside.empty() ? border : inside;
}

} // namespace

// Joining conical support clips to this border, which keeps the widening layers off the room
// reserved for the skirt, brim or raft.
Polygons supportBorder(const SliceDataStorage& storage)
{
    return machineBorderInsideBy(storage, adhesionSize(storage));
}

Polygons supportLineBorder(const SliceDataStorage& storage, coord_t line_width)
{
    // Half a line width of room keeps a line centred on this border from crossing the machine
    // border.
    return machineBorderInsideBy(storage, line_width / 2);
}

coord_t adhesionSize(const SliceDataStorage& storage)
{
    const Settings& group = meshGroupSettings();
    const ExtruderTrain& adhesion_train = group.get<ExtruderTrain&>("adhesion_extruder_nr");
    const std::vector<bool> used = storage.getExtrudersUsed();
    coord_t extra = 0;
    for (const ExtruderTrain& train : currentScene().extruders)
    {
        // The adhesion extruder is left out here because its lines are counted through the line
        // count below. A train numbered past the end of used counts as unused.
        if (train.extruder_nr != adhesion_train.extruder_nr && train.extruder_nr < used.size() &&
            used[train.extruder_nr])
        {
            // Each addition is cut to whole um: two widths of 420.5 give 420, then 840.
            extra = static_cast<coord_t>(firstLayerSkirtBrimWidth(train.settings) + static_cast<double>(extra));
        }
    }
    const Settings& adhesion = adhesion_train.settings;
    const double line_width = firstLayerSkirtBrimWidth(adhesion);
    switch (group.get<EPlatformAdhesion>("adhesion_type"))
    {
    case EPlatformAdhesion::Skirt:
        // A gap of 3000, 2 lines of 480 and one other used extruder adding 480 give 3000 + 960 +
        // 480 = 4440 um.
        return static_cast<coord_t>(static_cast<double>(adhesion.get<coord_t>("skirt_gap")) +
                                    adhesion.get<unsigned int>("skirt_line_count") * line_width +
                                    static_cast<double>(extra));
    case EPlatformAdhesion::Brim:
        return static_cast<coord_t>(adhesion.get<unsigned int>("brim_line_count") * line_width +
                                    static_cast<double>(extra));
    case EPlatformAdhesion::Raft:
        // The raft uses its margin alone; the lines of the other extruders in extra do not count
        // here.
        return adhesion.getLengthWithin("raft_margin", 0, max_model_coordinate);
    case EPlatformAdhesion::None:
        break;
    }
    // Without adhesion the margin is 0, even when other extruders added to extra.
    return 0;
}

void warnOfSupportMeshPastBorder(const SliceDataStorage& storage, const std::string& mesh_name, const Slicer& slicer)
{
    const Polygons border = machineBorder(storage);
    for (const SlicerLayer& layer : slicer.layers)
    {
        if (!insideBorder(layer.polygons, border))
        {
            logWarning("Support mesh %s reaches past the machine border; its support is cut at the border.\n",
                       mesh_name.c_str());
            // Stopping at the first layer outside gives at most one warning per call, however many
            // layers stick out.
            return;
        }
    }
}

} // namespace lamira
