#include "raft.h"

#include <algorithm>
#include <cstdint>

#include "Application.h"
#include "Slice.h"

namespace lamira
{

static const Settings& groupSettings()
{
    return Application::getInstance().current_slice->scene.current_mesh_group->settings;
}

coord_t Raft::getZdiffBetweenRaftAndLayer1()
{
    const Settings& settings = groupSettings();
    if (settings.get<EPlatformAdhesion>("adhesion_type") != EPlatformAdhesion::Raft)
    {
        return 0;
    }
    const coord_t airgap = std::max(coord_t(0), settings.get<coord_t>("raft_airgap"));
    const coord_t z_diff =
        settings.get<coord_t>("layer_height_0") + airgap - settings.get<coord_t>("layer_0_z_overlap");
    return std::max(coord_t(0), z_diff);
}

unsigned int Raft::getFillerLayerCount()
{
    const uint32_t z_diff = static_cast<uint32_t>(getZdiffBetweenRaftAndLayer1());
    const uint32_t layer_height = static_cast<uint32_t>(groupSettings().get<coord_t>("layer_height"));
    if (layer_height == 0)
    {
        return 0;
    }
    return (z_diff + layer_height / 2) / layer_height;
}

} // namespace lamira
