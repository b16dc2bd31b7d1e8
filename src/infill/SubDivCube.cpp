// The cubic-subdivision octree: cubes on a corner, split near the walls, cut at every layer's height.
#include "infill/SubDivCube.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "MeshGroup.h"
#include "WorkLimits.h"
#include "infill.h"
#include "machineBorder.h"
#include "sliceDataStorage.h"
#include "utils/polygonUtils.h"

namespace lamira
{

namespace
{

constexpr double sqrt_3 = 1.7320508075688772;
constexpr double sqrt_2 = 1.4142135623730951;
constexpr double one_over_sqrt_3 = 0.5773502691896257;
constexpr double one_over_sqrt_6 = 0.408248290463863;
constexpr double one_over_sqrt_2 = 0.7071067811865476;
constexpr double sin_120 = 0.8660254037844386;
constexpr coord_t coincidence_tolerance = 10; //!< points closer than this in both coordinates coincide

/// The fixed tilt that turns a cube's body diagonal (1, 1, 1) upright.
constexpr double tilt[9] = {-one_over_sqrt_2, one_over_sqrt_2,  0,
                            -one_over_sqrt_6, -one_over_sqrt_6, 0.816496580927726,
                            one_over_sqrt_3,  one_over_sqrt_3,  one_over_sqrt_3};

/// The relative centres of the eight children, in the order they are tried.
constexpr int child_directions[8][3] = {{1, 1, 1},    {-1, 1, 1},  {1, -1, 1},  {1, 1, -1},
                                        {-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};

SubDivCube::CubeProperties cubeOfSide(coord_t side)
{
    const double side_length = static_cast<double>(side);
    return SubDivCube::CubeProperties{
        side, static_cast<coord_t>(side_length * sqrt_3), static_cast<coord_t>(side_length * sqrt_2),
        static_cast<coord_t>(side_length * one_over_sqrt_3), static_cast<coord_t>(side_length * one_over_sqrt_6)};
}

/// The tables of one mesh's tree: cube sides from twice the line distance, doubling while below four
/// times the distance from the machine's bottom middle to its top corner.
std::unique_ptr<SubDivCube::Tables> tablesOf(const Settings& settings)
{
    auto tables = std::make_unique<SubDivCube::Tables>();
    tables->radius_addition = settings.getLengthWithin("sub_div_rad_add", -max_model_coordinate, max_model_coordinate);
    tables->layer_height = settings.get<coord_t>("layer_height");
    const coord_t machine_height = machineSize(settings, "machine_height");
    const coord_t half_depth = machineSize(settings, "machine_depth") / 2;
    const coord_t half_width = machineSize(settings, "machine_width") / 2;
    const coord_t max_side2 = machine_height * machine_height + half_depth * half_depth + half_width * half_width;
    const coord_t max_side = 4 * static_cast<coord_t>(std::sqrt(static_cast<double>(max_side2)));
    const coord_t line_distance = settings.get<coord_t>("infill_line_distance");
    // A zero line distance would keep side at 0 through every doubling and the loop would never
    // end; the table stays empty instead, and the tree then draws nothing.
    if (line_distance > 0)
    {
        // Index 0 holds the smallest cube, the last entry the root's. With a line distance of 2000
        // and a machine of 200000 in width, depth and height, max_side is 979792 and the sides run
        // 4000, 8000 and on to 512000: eight entries, root depth 7.
        for (coord_t side = 2 * line_distance; side < max_side; side *= 2)
        {
            tables->cube_properties_per_recursion_step.push_back(cubeOfSide(side));
        }
    }

    const double angle = M_PI / 4;
    tables->infill_rotation_matrix = PointMatrix(45.0);
    const double turn[9] = {std::cos(angle), -std::sin(angle), 0, std::sin(angle), std::cos(angle), 0, 0, 0, 1};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
            {
                // The product applies tilt first and turn second: the cube is stood on its corner,
                // then turned about the vertical. With the factors swapped, the body diagonal
                // would no longer end up vertical.
                sum += turn[row * 3 + k] * tilt[k * 3 + column];
            }
            tables->rotation_matrix[row * 3 + column] = sum;
        }
    }
    return tables;
}

/// The matrix applied to v, each component truncated toward zero.
Point3 rotated(const double (&matrix)[9], const Point3& v)
{
    const double x = static_cast<double>(v.x);
    const double y = static_cast<double>(v.y);
    const double z = static_cast<double>(v.z);
    return Point3(static_cast<coord_t>(matrix[0] * x + matrix[1] * y + matrix[2] * z),
                  static_cast<coord_t>(matrix[3] * x + matrix[4] * y + matrix[5] * z),
                  static_cast<coord_t>(matrix[6] * x + matrix[7] * y + matrix[8] * z));
}

bool coincide(const Point& a, const Point& b)
{
    return std::llabs(a.X - b.X) < coincidence_tolerance && std::llabs(a.Y - b.Y) < coincidence_tolerance;
}

} // namespace

SubDivCube::SubDivCube(const SliceMeshStorage& mesh, const Point3& center, uint32_t depth, const Tables& tables)
    : depth(depth), center(center)
{
    if (depth == 0 || depth >= tables.cube_properties_per_recursion_step.size())
    {
        return;
    }
    const CubeProperties& cube = tables.cube_properties_per_recursion_step[depth];
    // A child has half this cube's side, so a quarter of this diagonal is the child's half
    // diagonal and the sphere reaches its corners. For side 8000 that is 3464; a negative
    // radius_addition shrinks the sphere.
    const coord_t radius =
        static_cast<coord_t>(static_cast<double>(cube.diagonal) * 0.25 + static_cast<double>(tables.radius_addition));
    // Child centres lie a quarter of the side from this centre along the cube's own axes, before
    // rotation. With side 8000 the child in direction (1, 1, 1) ends up 3464 straight above.
    const coord_t child_offset = cube.side / 4;
    size_t child_count = 0;
    for (const int(&direction)[3] : child_directions)
    {
        const Point3 relative(direction[0] * child_offset, direction[1] * child_offset, direction[2] * child_offset);
        const Point3 child_center = center + rotated(tables.rotation_matrix, relative);
        if (isValidSubdivision(mesh, child_center, radius, tables.layer_height))
        {
            // A rejected child leaves no gap, so a slot's index does not tell its direction. The
            // depth falls by one per level, which ends the recursion at 0.
            children[child_count++] = new SubDivCube(mesh, child_center, depth - 1, tables);
        }
    }
}

SubDivCube::~SubDivCube()
{
    for (SubDivCube* child : children)
    {
        delete child;
    }
}

/// Refuses a line distance whose smallest cubes, filling the mesh's box grown by the sphere margin,
/// could be more than max_subdivision_cubes.
static void checkCubeCount(const SliceMeshStorage& mesh, const SubDivCube::Tables& tables)
{
    if (tables.cube_properties_per_recursion_step.empty())
    {
        return;
    }
    const double side = static_cast<double>(tables.cube_properties_per_recursion_step[0].side);
    // A negative radius_addition counts as zero, which keeps the estimate on the high side. With
    // side 4000, no addition and a box of 100000 each way, margin is 8000 and the count 27 * 27 *
    // 27 = 19683.
    const double margin = 2.0 * (std::max<double>(0, static_cast<double>(tables.radius_addition)) + side);
    const Point3 size = mesh.bounding_box.max - mesh.bounding_box.min;
    const double cubes = (static_cast<double>(size.x) + margin) / side *
                         ((static_cast<double>(size.y) + margin) / side) *
                         ((static_cast<double>(size.z) + margin) / side);
    if (cubes > static_cast<double>(max_subdivision_cubes))
    {
        mesh.settings.refuse("infill_line_distance",
                             "a distance for which cubic subdivision of this model needs at most " +
                                 std::to_string(max_subdivision_cubes) + " cubes");
    }
}

void SubDivCube::precomputeOctree(SliceMeshStorage& mesh)
{
    std::unique_ptr<Tables> tables = tablesOf(mesh.settings);
    checkCubeCount(mesh, *tables);
    // With no entry the root's depth (-1 as unsigned) has none either: it builds and draws nothing.
    const uint32_t root_depth = static_cast<uint32_t>(tables->cube_properties_per_recursion_step.size()) - 1;
    SubDivCube* root = new SubDivCube(mesh, Point3(0, 0, 0), root_depth, *tables);
    // Moving the pointer leaves the tables at the same address. The children hold no pointer to
    // them; the root hands them down on each walk.
    root->tables = std::move(tables);
    delete mesh.subdiv_cube_root;
    mesh.subdiv_cube_root = root;
}

// Looks for either of two signs: the centre is inside on one sampled layer and outside on another,
// or the walls of a sampled layer come within the circle that the sphere cuts from it. Stops at
// the first sign found.
bool SubDivCube::isValidSubdivision(const SliceMeshStorage& mesh, const Point3& center, coord_t radius,
                                    coord_t layer_height)
{
    if (layer_height <= 0)
    {
        return false;
    }
    const coord_t bottom = (center.z - radius) / layer_height;
    const coord_t top = (center.z + radius) / layer_height;
    bool inside_seen = false;
    bool outside_seen = false;
    for (coord_t layer_nr = bottom; layer_nr <= top; layer_nr += 3)
    {
        coord_t distance2 = 0;
        const int where =
            distanceFromPointToMesh(mesh, static_cast<int32_t>(layer_nr), Point(center.x, center.y), &distance2);
        if (where == 1)
        {
            if (outside_seen)
            {
                return true;
            }
            inside_seen = true;
        }
        else
        {
            if (inside_seen)
            {
                return true;
            }
            // Layers the mesh does not have count as outside too, so a sphere reaching past the
            // first or last layer counts as crossing if its centre is inside on another sampled
            // layer.
            outside_seen = true;
            // No distance was measured here: distance2 is still 0 and would pass the test below
            // for any section of positive size.
            if (where == 2)
            {
                continue;
            }
        }
        const double dz = static_cast<double>(layer_nr * layer_height - center.z);
        const double sphere_radius = static_cast<double>(radius);
        // By Pythagoras this is radius squared minus dz squared: 3464 and a dz of 2000 give about
        // 7999296. Truncated layer numbers can put dz beyond the radius; the value is then
        // negative and no distance is below it.
        const coord_t section_radius2 =
            static_cast<coord_t>(sphere_radius * sphere_radius * (1 - (dz / sphere_radius) * (dz / sphere_radius)));
        if (distance2 < section_radius2)
        {
            return true;
        }
    }
    return false;
}

int SubDivCube::distanceFromPointToMesh(const SliceMeshStorage& mesh, LayerIndex layer_nr, const Point& location,
                                        coord_t* distance2)
{
    if (layer_nr < 0 || static_cast<size_t>(layer_nr.value) >= mesh.layers.size())
    {
        return 2;
    }
    const Polygons& walls = mesh.layers[layer_nr].getInnermostWalls(2, mesh);
    const bool inside = walls.inside(location, false);
    // A copy goes to moveInside2, so the distance below is measured from location itself.
    Point moved = location;
    const ClosestPolygonPoint closest = PolygonUtils::moveInside2(walls, moved, 0);
    // Without walls on the layer nothing is near.
    *distance2 = closest.isValid() ? lengthSquared(location - closest.location) : std::numeric_limits<coord_t>::max();
    return inside ? 1 : 0;
}

void SubDivCube::generateSubdivisionLines(coord_t z, Polygons (&directional_line_groups)[3]) const
{
    if (tables && !tables->cube_properties_per_recursion_step.empty())
    {
        generateSubdivisionLines(z, directional_line_groups, *tables);
    }
}

void SubDivCube::generateSubdivisionLines(coord_t z, Polygons& result) const
{
    Polygons directional_line_groups[3];
    generateSubdivisionLines(z, directional_line_groups);
    for (const Polygons& group : directional_line_groups)
    {
        for (const ClipperLib::Path& line : group)
        {
            result.addLine(line[0], line[1]);
        }
    }
}

void SubDivCube::generateSubdivisionLines(coord_t z, Polygons (&directional_line_groups)[3], const Tables& tables) const
{
    if (depth >= tables.cube_properties_per_recursion_step.size())
    {
        return;
    }
    const CubeProperties& cube = tables.cube_properties_per_recursion_step[depth];
    const coord_t z_diff = std::llabs(z - center.z);
    if (z_diff > cube.diagonal / 2)
    {
        return; // neither this cube nor any below it reaches the layer
    }
    // draw_range is smaller than half the diagonal, so between the two a cube adds no line while
    // its children may: for side 8000, from 4618 to 6928 off the centre. The strict comparison
    // also rules out a draw_range of zero in the division.
    if (z_diff < cube.draw_range)
    {
        Point a;
        Point b;
        // Half the line's length shrinks evenly from half the face diagonal at the centre's height
        // to nothing at draw_range: side 8000 gives 5656 at z_diff 0 and 2828 at 2309. Dividing
        // first would cut the ratio to 0 for any z_diff above 0.
        a.X = (cube.face_diagonal / 2) * (cube.draw_range - z_diff) / cube.draw_range;
        b.X = -a.X;
        // Unlike X this uses the signed height, so the line slides sideways as z rises: for side
        // 8000 from 3265 at the bottom of the range, through 0 at the centre, to -3265 at its top.
        a.Y = static_cast<coord_t>(static_cast<double>(cube.line_offset) -
                                   static_cast<double>(z - (center.z - cube.draw_range)) * one_over_sqrt_2);
        b.Y = a.Y;
        a = tables.infill_rotation_matrix.apply(a);
        b = tables.infill_rotation_matrix.apply(b);
        const Point middle(center.x, center.y);
        for (int direction = 0; direction < 3; ++direction)
        {
            // The turns are about the origin, so the centre is added only to the points passed on;
            // a and b stay relative to it.
            addLineAndCombine(directional_line_groups[direction], middle + a, middle + b);
            if (direction < 2)
            {
                rotatePoint120(a);
                rotatePoint120(b);
            }
        }
    }
    for (const SubDivCube* child : children)
    {
        if (child != nullptr)
        {
            child->generateSubdivisionLines(z, directional_line_groups, tables);
        }
    }
}

void SubDivCube::rotatePoint120(Point& target)
{
    // Both inputs are saved first, as the new Y needs the old X. (1000, 0) becomes (-500, 866).
    const double x = static_cast<double>(target.X);
    const double y = static_cast<double>(target.Y);
    target.X = static_cast<coord_t>(-0.5 * x - sin_120 * y);
    target.Y = static_cast<coord_t>(sin_120 * x - 0.5 * y);
}

// The lines of one direction all run the same way, from a to b, so only end-to-start contacts are
// looked for. With (0, 0)-(100, 0) stored, adding (105, 0)-(200, 0) leaves the single line (0,
// 0)-(200, 0).
void SubDivCube::addLineAndCombine(Polygons& group, Point from, Point to)
{
    for (size_t line_idx = 0; line_idx < group.size();)
    {
        const ClipperLib::Path& line = group.paths[line_idx];
        if (coincide(from, line[1]))
        {
            // The far end is copied before remove, after which line must not be used. The index
            // stays, since another line may now hold this place.
            from = line[0];
            group.remove(static_cast<unsigned int>(line_idx));
            continue;
        }
        if (coincide(to, line[0]))
        {
            to = line[1];
            group.remove(static_cast<unsigned int>(line_idx));
            continue;
        }
        ++line_idx;
    }
    group.addLine(from, to);
}

void Infill::generateCubicSubDivInfill(Polygons& result, const SliceMeshStorage& mesh)
{
    if (mesh.subdiv_cube_root == nullptr)
    {
        return;
    }
    // Lines of one direction never cross each other: cropping each direction on its own spares the
    // clipper the crossings between the directions.
    Polygons directional_line_groups[3];
    mesh.subdiv_cube_root->generateSubdivisionLines(layer_z, directional_line_groups);
    for (Polygons& uncropped : directional_line_groups)
    {
        addLineSegmentsInfill(result, uncropped);
    }
}

} // namespace lamira
