#include "MeshGroup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "machineBorder.h"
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

/// A sum of coordinates that notes when it leaves coord_t.
struct CheckedCoordinate
{
    coord_t value = 0;
    bool overflow = false;

    CheckedCoordinate& operator+=(coord_t addend)
    {
        overflow |= __builtin_add_overflow(value, addend, &value);
        return *this;
    }
};

/// The move of a mesh along one axis: its position setting and, with "center_object", from its box
/// centre (x and y) or bottom (z) to the plate's origin. Overflow when the move leaves coord_t.
static CheckedCoordinate axisOffset(const Mesh& mesh, const char* position_key, coord_t min, coord_t max,
                                    bool to_centre)
{
    CheckedCoordinate offset;
    offset += mesh.settings.get<coord_t>(position_key);
    if (mesh.settings.get<bool>("center_object"))
    {
        coord_t size = 0;
        offset.overflow |= __builtin_sub_overflow(max, min, &size);
        offset += -(to_centre ? min + size / 2 : min);
    }
    return offset;
}

/// Whether the coordinate, moved by offset, stays within the model coordinate range.
static bool placedInRange(coord_t coordinate, const CheckedCoordinate& offset)
{
    CheckedCoordinate placed = offset;
    placed += coordinate;
    return !placed.overflow && placed.value >= -max_model_coordinate && placed.value <= max_model_coordinate;
}

/// The mesh's move to its place, plus group_offset; the process ends (status 1) naming the model
/// when the placed mesh leaves the model coordinate range.
static Point3 placementOf(const Mesh& mesh, const Point3& group_offset)
{
    const Point3 min = mesh.min();
    const Point3 max = mesh.max();
    CheckedCoordinate offsets[3] = {axisOffset(mesh, "mesh_position_x", min.x, max.x, true),
                                    axisOffset(mesh, "mesh_position_y", min.y, max.y, true),
                                    axisOffset(mesh, "mesh_position_z", min.z, max.z, false)};
    offsets[0] += group_offset.x;
    offsets[1] += group_offset.y;
    offsets[2] += group_offset.z;
    const coord_t mins[3] = {min.x, min.y, min.z};
    const coord_t maxs[3] = {max.x, max.y, max.z};
    for (int axis = 0; axis < 3; axis++)
    {
        if (!placedInRange(mins[axis], offsets[axis]) || !placedInRange(maxs[axis], offsets[axis]))
        {
            exitWithError(1,
                          "Model %s reaches beyond %lld mm from the origin once placed; models must lie within it.\n",
                          mesh.mesh_name.c_str(), static_cast<long long>(max_model_coordinate / 1000));
        }
    }
    return Point3(offsets[0].value, offsets[1].value, offsets[2].value);
}

void MeshGroup::finalize()
{
    Point3 group_offset(0, 0, 0);
    if (!settings.get<bool>("machine_center_is_zero"))
    {
        group_offset =
            Point3(machineSize(settings, "machine_width") / 2, machineSize(settings, "machine_depth") / 2, 0);
    }
    for (Mesh& mesh : meshes)
    {
        if (mesh.vertices.empty())
        {
            continue;
        }
        const Point3 total = placementOf(mesh, group_offset);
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
