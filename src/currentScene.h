#ifndef CURRENTSCENE_H
#define CURRENTSCENE_H

#include <cstddef>

#include "Application.h"
#include "Slice.h"

namespace lamira
{

/// The scene of the job being processed; there must be one.
inline Scene& currentScene()
{
    return Application::getInstance().current_slice->scene;
}

/// The settings of the mesh group being processed; there must be one.
inline const Settings& meshGroupSettings()
{
    return currentScene().current_mesh_group->settings;
}

/// Whether the mesh group being processed is the scene's first.
inline bool isFirstMeshGroup()
{
    const Scene& scene = currentScene();
    return !scene.mesh_groups.empty() && scene.current_mesh_group == &scene.mesh_groups.front();
}

/// The settings of the current scene's extruder train extruder_nr.
inline const Settings& extruderSettings(size_t extruder_nr)
{
    return currentScene().extruders[extruder_nr].settings;
}

} // namespace lamira

#endif // CURRENTSCENE_H
