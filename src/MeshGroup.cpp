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

/// Per axis the corner of the printed meshes that choose prefers, starting from start in each axis;
/// (0, 0, 0) without meshes.
template <typename Choose>
static Point3 extentCorner(const std::vector<Mesh>& meshes, coord_t start, Point3 (Mesh::*corner)() const,
                           Choose choose)
{
    if (meshes.empty())
    {
        return Point3(0, 0, 0);
    }
    Point3 result(start, start, start);
    for (const Mesh& mesh : meshes)
    {
        if (!countsForExtent(mesh))
        {
            continue;
        }
        const Point3 p = (mesh.*corner)();
        result = Point3(choose(result.x, p.x), choose(result.y, p.y), choose(result.z, p.z));
    }
    return result;
}

Point3 MeshGroup::min() const
{
    return extentCorner(meshes, std::numeric_limits<coord_t>::max(), &Mesh::min,
                        [](coord_t a, coord_t b) { return std::min(a, b); });
}

Point3 MeshGroup::max() const
{
    return extentCorner(meshes, std::numeric_limits<int32_t>::min(), &Mesh::max,
                        [](coord_t a, coord_t b) { return std::max(a, b); });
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
