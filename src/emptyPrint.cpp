// Refusing a job that prints nothing.
#include "emptyPrint.h"

#include <string>

#include "MeshGroup.h"
#include "utils/logoutput.h"

namespace lamira
{

namespace
{

/// Why the mesh gives nothing to print, beginning with its name.
std::string reasonOf(const Mesh& mesh)
{
    const Settings& settings = mesh.settings;
    if (settings.get<bool>("infill_mesh") || settings.get<bool>("anti_overhang_mesh") ||
        settings.get<bool>("cutting_mesh"))
    {
        return mesh.mesh_name + " only changes other models";
    }
    const AABB3D box = mesh.getAABB();
    if (box.min.z > box.max.z)
    {
        return mesh.mesh_name + " holds no faces"; // not a single vertex
    }
    if (box.max.z < 0)
    {
        return mesh.mesh_name + " lies below the build plate";
    }
    return mesh.mesh_name + " gives no layer with anything to print";
}

} // namespace

void refuseEmptyPrint(const std::vector<MeshGroup>& mesh_groups)
{
    std::string reasons;
    for (const MeshGroup& mesh_group : mesh_groups)
    {
        for (const Mesh& mesh : mesh_group.meshes)
        {
            reasons += (reasons.empty() ? "" : "; ") + reasonOf(mesh);
        }
    }
    exitWithError(1, "Nothing to print: %s.\n", reasons.c_str());
}

} // namespace lamira
