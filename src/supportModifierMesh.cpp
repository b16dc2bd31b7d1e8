// Support meshes, drop-down support meshes and anti-overhang meshes.
#include "settings/Settings.h"
#include "sliceDataStorage.h"
#include "slicer.h"
#include "support.h"

namespace lamira
{

/// The area of a support layer that a modifier mesh with these settings fills.
static Polygons SupportLayer::*modifierArea(const Settings& mesh_settings)
{
    if (mesh_settings.get<bool>("anti_overhang_mesh"))
    {
        return &SupportLayer::anti_overhang;
    }
    if (mesh_settings.get<bool>("support_mesh_drop_down"))
    {
        return &SupportLayer::support_mesh_drop_down;
    }
    return &SupportLayer::support_mesh;
}

bool AreaSupport::handleSupportModifierMesh(SliceDataStorage& storage, const Settings& mesh_settings,
                                            const Slicer* slicer)
{
    if (!mesh_settings.get<bool>("anti_overhang_mesh") && !mesh_settings.get<bool>("support_mesh"))
    {
        return false;
    }
    Polygons SupportLayer::*area = modifierArea(mesh_settings);
    std::vector<SupportLayer>& support_layers = storage.support.supportLayers;
    // A group of cutting and anti-overhang meshes only has fewer print layers than slices.
    const size_t layer_count = std::min(slicer->layers.size(), support_layers.size());
    for (size_t layer_nr = 0; layer_nr < layer_count; layer_nr++)
    {
        (support_layers[layer_nr].*area).add(slicer->layers[layer_nr].polygons);
    }
    return true;
}

} // namespace lamira
