#include "Scene.h"

namespace lamira
{

Scene::Scene(size_t mesh_group_count) : mesh_groups(mesh_group_count), current_mesh_group(nullptr)
{
    for (MeshGroup& mesh_group : mesh_groups)
    {
        mesh_group.settings.setParent(&settings);
    }
    if (!mesh_groups.empty())
    {
        current_mesh_group = &mesh_groups.front();
    }
}

} // namespace lamira
