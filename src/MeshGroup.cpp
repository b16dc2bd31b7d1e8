#include "MeshGroup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "utils/gettime.h"
#include "utils/logoutput.h"

namespace lamira
{

void MeshGroup::clear()
{
    for (Mesh& mesh : meshes)
    {
        mesh.clear();
    }
}

/// Whether the mesh is printed itself, so that it counts for the group's extent.
static bool countsForExtent(const Mesh& mesh)
{
    return !mesh.settings.get<bool>("infill_mesh") && !mesh.settings.get<bool>("cutting_mesh") &&
           !mesh.settings.get<bool>("anti_overhang_mesh");
}

Point3 MeshGroup::min() const
{
    if (meshes.empty())
    {
        return Point3(0, 0, 0);
    }
    const coord_t start = std::numeric_limits<coord_t>::max();
    Point3 result(start, start, start);
    for (const Mesh& mesh : meshes)
    {
        if (!countsForExtent(mesh))
        {
            continue;
        }
        const Point3 corner = mesh.min();
        result = Point3(std::min(result.x, corner.x), std::min(result.y, corner.y), std::min(result.z, corner.z));
    }
    return result;
}

Point3 MeshGroup::max() const
{
    if (meshes.empty())
    {
        return Point3(0, 0, 0);
    }
    const coord_t start = std::numeric_limits<int32_t>::min();
    Point3 result(start, start, start);
    for (const Mesh& mesh : meshes)
    {
        if (!countsForExtent(mesh))
        {
            continue;
        }
        const Point3 corner = mesh.max();
        result = Point3(std::max(result.x, corner.x), std::max(result.y, corner.y), std::max(result.z, corner.z));
    }
    return result;
}

/// The move of a mesh: its position settings and, with "center_object", to the plate's origin.
static Point3 meshOffset(const Mesh& mesh)
{
    Point3 offset(mesh.settings.get<coord_t>("mesh_position_x"), mesh.settings.get<coord_t>("mesh_position_y"),
                  mesh.settings.get<coord_t>("mesh_position_z"));
    if (mesh.settings.get<bool>("center_object"))
    {
        const Point3 min = mesh.min();
        const Point3 size = mesh.max() - min;
        offset += Point3(-(min.x + size.x / 2), -(min.y + size.y / 2), -min.z);
    }
    return offset;
}

void MeshGroup::finalize()
{
    Point3 group_offset(0, 0, 0);
    if (!settings.get<bool>("machine_center_is_zero"))
    {
        group_offset =
            Point3(settings.get<coord_t>("machine_width") / 2, settings.get<coord_t>("machine_depth") / 2, 0);
    }
    for (Mesh& mesh : meshes)
    {
        const Point3 total = meshOffset(mesh) + group_offset;
        if (total == Point3(0, 0, 0))
        {
            continue;
        }
        for (MeshVertex& vertex : mesh.vertices)
        {
            vertex.position += total;
        }
        mesh.aabb.offset(total);
    }
}

/// Whether the file name ends in ".stl" or ".STL", the text from its last '.'.
static bool hasStlExtension(const char* filename)
{
    const char* extension = std::strrchr(filename, '.');
    return extension && (std::strcmp(extension, ".stl") == 0 || std::strcmp(extension, ".STL") == 0);
}

bool loadMeshIntoMeshGroup(MeshGroup* mesh_group, const char* filename, const FMatrix3x3& transformation,
                           Settings& object_parent_settings)
{
    TimeKeeper load_timer;
    if (!hasStlExtension(filename))
    {
        logError("Model %s is not loaded: only file names ending in .stl or .STL are read.\n", filename);
        return false;
    }
    Mesh mesh(object_parent_settings);
    if (!loadMeshSTL(&mesh, filename, transformation))
    {
        return false;
    }
    mesh_group->meshes.push_back(std::move(mesh));
    log("loading '%s' took %.3f seconds\n", filename, load_timer.restart());
    return true;
}

} // namespace lamira
