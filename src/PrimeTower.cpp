#include "PrimeTower.h"

#include <algorithm>

#include "Application.h"
#include "Slice.h"

namespace lamira
{

/// Smaller towers (micrometres, or the volume's number times 1000) are not printed.
static constexpr coord_t minimum_tower_value = 10;

PrimeTower::PrimeTower() : wipe_target(0, 0), start_location_count(21), enabled(false)
{
    const Scene& scene = Application::getInstance().current_slice->scene;
    const Settings& group_settings = scene.current_mesh_group->settings;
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
    std::stable_sort(extruder_order.begin(), extruder_order.end(),
                     [&tendency](unsigned int a, unsigned int b) { return tendency[a] < tendency[b]; });
}

void PrimeTower::generateGroundpoly()
{
    // The tower's ground polygon is not built yet: outline stays empty.
}

void PrimeTower::generatePaths(const SliceDataStorage& /*storage*/)
{
    // The tower's patterns are not built yet.
}

void PrimeTower::subtractFromSupport(SliceDataStorage& /*storage*/)
{
    // Nothing to subtract while the tower has no outline.
}

} // namespace lamira
