#ifndef MESHGROUP_H
#define MESHGROUP_H

#include <vector>

#include "mesh.h"
#include "settings/Settings.h"
#include "utils/FMatrix3x3.h"
#include "utils/Point3.h"

namespace lamira
{

/// The largest distance of a placed model's vertex from the origin in each axis, in micrometres
/// (100 m). Differences of two coordinates stay below 2^28 and products of two such differences
/// below 2^56, so that no geometry computation overflows; the layers of a model this tall still fit
/// in memory.
constexpr coord_t max_model_coordinate = 100000000;

/// The meshes printed together (one group per object of a one-at-a-time print) and their settings.
class MeshGroup
{
  public:
    std::vector<Mesh> meshes; //!< in the order the front end added them
    Settings settings;        //!< its parent is the scene's settings

    /// Mesh::clear on every mesh; the meshes and their settings stay.
    void clear();

    /// Per axis the smallest corner of the printed meshes (not infill, cutting or anti-overhang
    /// meshes); (0, 0, 0) without meshes, the 64-bit maximum when none is printed.
    Point3 min() const;

    /// Per axis the largest corner of the printed meshes; (0, 0, 0) without meshes, the signed
    /// 32-bit minimum when none is printed.
    Point3 max() const;

    /// Places the meshes on the build plate: the plate centre (unless the machine's origin is
    /// already there), each mesh's position offset and, with "center_object", its box centre. A
    /// mesh that would leave max_model_coordinate in any axis ends the process (status 1).
    void finalize();
};

/// Loads an STL model file (a name ending in ".stl" or ".STL") as a new mesh of mesh_group whose
/// settings start as a copy of object_parent_settings. False, adding nothing, when it fails.
bool loadMeshIntoMeshGroup(MeshGroup* mesh_group, const char* filename, const FMatrix3x3& transformation,
                           Settings& object_parent_settings);

} // namespace lamira

#endif // MESHGROUP_H
