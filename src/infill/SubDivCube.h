#ifndef INFILL_SUBDIVCUBE_H
#define INFILL_SUBDIVCUBE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "settings/types/LayerIndex.h"
#include "utils/IntPoint.h"
#include "utils/Point3.h"
#include "utils/polygon.h"

namespace lamira
{

class SliceMeshStorage;

/*
 * One cube of the cubic-subdivision infill octree. The cubes stand on a corner (body diagonal vertical)
 * and are split into eight wherever they come close to the mesh's walls, so the infill is dense near the
 * walls and sparse inside. A cube owns its children; the root also owns the tables of its tree (cube
 * sizes per depth and the rotations), so that every mesh's tree has the sizes of its own line distance.
 * A finished tree is only read, and may be walked by several threads at once.
 */
class SubDivCube
{
  public:
    /// The lengths of the cubes of one depth (um).
    struct CubeProperties
    {
        coord_t side;
        coord_t diagonal;      //!< side * sqrt 3: the cube's vertical extent
        coord_t face_diagonal; //!< side * sqrt 2
        coord_t draw_range;    //!< side / sqrt 3: lines are drawn while the layer is closer than this to the centre
        coord_t line_offset;   //!< side / sqrt 6
    };

    /// What every cube of one tree shares.
    struct Tables
    {
        std::vector<CubeProperties> cube_properties_per_recursion_step; //!< indexed by depth
        double rotation_matrix[9];          //!< row-major: turns a cube's own frame into the print's
        PointMatrix infill_rotation_matrix; //!< the 45 degree turn of the lines within a layer
        coord_t radius_addition;            //!< sub_div_rad_add: margin added to the subdivision sphere
        coord_t layer_height;               //!< of the mesh, for sampling its layers
    };

    uint32_t depth = 0; //!< also the index of the cube's entry in the tables; depth 0 has no children
    Point3 center;
    SubDivCube* children[8] = {}; //!< owned; packed from slot 0 in creation order, the rest null

    /// A leaf without tables.
    SubDivCube() = default;

    /// Builds the cube and, recursively, the children whose sphere crosses the mesh's walls.
    SubDivCube(const SliceMeshStorage& mesh, const Point3& center, uint32_t depth, const Tables& tables);

    SubDivCube(const SubDivCube&) = delete;
    SubDivCube& operator=(const SubDivCube&) = delete;

    /// Deletes the child cubes, recursively.
    ~SubDivCube();

    /// Builds the octree of a cubic-subdivision mesh from its infill_line_distance, sub_div_rad_add and
    /// machine size and stores its root as the mesh's subdiv_cube_root. Runs on the main thread after the
    /// mesh's walls exist (it fills their innermost-walls cache).
    static void precomputeOctree(SliceMeshStorage& mesh);

    /// Appends the lines of the whole tree at height z to result, as two-point lines. Only a root made by
    /// precomputeOctree has tables; any other cube draws nothing.
    void generateSubdivisionLines(coord_t z, Polygons& result) const;
    /// The same lines, one group per line direction.
    void generateSubdivisionLines(coord_t z, Polygons (&directional_line_groups)[3]) const;

    /// Whether a sphere of the radius around center crosses the walls of the mesh, sampled every third
    /// layer between its bottom and top.
    static bool isValidSubdivision(const SliceMeshStorage& mesh, const Point3& center, coord_t radius,
                                   coord_t layer_height);

    /// 1 when location lies inside the innermost walls of the layer, 0 outside, 2 when the mesh has no
    /// such layer (distance2 then unchanged); otherwise distance2 receives the squared distance to them.
    static int distanceFromPointToMesh(const SliceMeshStorage& mesh, LayerIndex layer_nr, const Point& location,
                                       coord_t* distance2);

    /// A turn by +120 degrees.
    static void rotatePoint120(Point& target);

    /// Adds the line from-to to the group, merged with lines whose end it starts at or whose start it ends
    /// at (points within 9 um in both coordinates coincide).
    static void addLineAndCombine(Polygons& group, Point from, Point to);

    /// The tables of the tree; null for any cube but a root made by precomputeOctree.
    const Tables* treeTables() const { return tables.get(); }

  private:
    std::unique_ptr<const Tables> tables; //!< set on the root only

    /// Adds this cube's lines at z to the three direction groups, then its children's.
    void generateSubdivisionLines(coord_t z, Polygons (&directional_line_groups)[3], const Tables& tables) const;
};

} // namespace lamira

#endif // INFILL_SUBDIVCUBE_H
