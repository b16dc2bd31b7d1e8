#include "Slice.h"

#include "utils/logoutput.h"

namespace lamira
{

Slice::Slice(size_t mesh_group_count) : scene(mesh_group_count) {}

void Slice::compute()
{
    // The settings text goes in as an argument because a percent sign in it would be read as a
    // format specifier.
    logWarning("%s", scene.getAllSettingsString().c_str());
    for (MeshGroup& mesh_group : scene.mesh_groups)
    {
        scene.current_mesh_group = &mesh_group;
        for (ExtruderTrain& extruder : scene.extruders)
        {
            // Trains are shared by all groups, so they are re-parented before each one.
            extruder.settings.setParent(&mesh_group.settings);
        }
        scene.processMeshGroup(mesh_group);
    }
}

void Slice::reset()
{
    // The limits and the current group would point at destroyed objects.
    scene.limit_to_extruder.clear();
    scene.current_mesh_group = nullptr;
    scene.extruders.clear();
    scene.mesh_groups.clear();
    scene.settings = Settings();
}

} // namespace lamira
