/*
 * Builds closed triangle meshes (boxes, frames with a hole, spheres, tori) and a set of slicing
 * settings for tests to work on. Each shape is broken down into quads, and addQuad turns those
 * into the triangles that Mesh::addFace receives. Quads are wound counter-clockwise seen from
 * outside the solid, so a new shape must keep that order or its faces point inwards. Apart from
 * addBoxMesh, the shape functions leave the mesh unfinished: a caller may add several shapes to
 * one mesh and must then call finish() itself.
 */
#include "tests/MeshFixtures.h"

#include <cmath>
#include <utility>

namespace lamira::test
{

// Splits the quad along the diagonal a-c. Both triangles keep the turning direction of a, b, c, d,
// so the corners must come in order around the outline.
void addQuad(Mesh& mesh, Point3 a, Point3 b, Point3 c, Point3 d)
{
    mesh.addFace(a, b, c);
    mesh.addFace(a, c, d);
}

// skip_side is an index into the table of sides, 0 for the bottom up to 5 for the right; that side
// is left open. A number outside 0 to 5, such as -1, matches no side and gives a closed box.
void addBox(Mesh& mesh, const Point3& min, const Point3& max, int skip_side)
{
    const coord_t x0 = min.x, y0 = min.y, z0 = min.z;
    const coord_t x1 = max.x, y1 = max.y, z1 = max.z;
    const Point3 sides[6][4] = {
        {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}, // bottom
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, // top
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, // front
        {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, // back
        {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}, // left
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, // right
    };
    for (int side = 0; side < 6; ++side)
    {
        if (side != skip_side)
        {
            addQuad(mesh, sides[side][0], sides[side][1], sides[side][2], sides[side][3]);
        }
    }
}

// The mesh is built in place at the end of the group, and the result refers to that element, so
// adding further meshes to the group may invalidate it.
Mesh& addBoxMesh(MeshGroup& group, const Point3& min, const Point3& max)
{
    group.meshes.emplace_back(group.settings);
    Mesh& mesh = group.meshes.back();
    addBox(mesh, min, max);
    mesh.finish();
    return mesh;
}

// The hole must lie strictly within the outer rectangle, as nothing here checks it; otherwise the
// ring quads collapse or fold over.
void addFrame(Mesh& mesh, const Point3& min, const Point3& max, coord_t hole_min_x, coord_t hole_min_y,
              coord_t hole_max_x, coord_t hole_max_y)
{
    // Outer and inner squares counter-clockwise seen from above.
    const coord_t outer[4][2] = {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
    // Corner k here pairs with corner k of the outer square; a different start or direction would
    // twist the rings.
    const coord_t inner[4][2] = {
        {hole_min_x, hole_min_y}, {hole_max_x, hole_min_y}, {hole_max_x, hole_max_y}, {hole_min_x, hole_max_y}};
    for (int k = 0; k < 4; ++k)
    {
        // Wraps from the last corner to the first: k = 3 gives n = 0, which closes the loop.
        const int n = (k + 1) % 4;
        const Point3 o0_bottom(outer[k][0], outer[k][1], min.z), o1_bottom(outer[n][0], outer[n][1], min.z);
        const Point3 o0_top(outer[k][0], outer[k][1], max.z), o1_top(outer[n][0], outer[n][1], max.z);
        const Point3 i0_bottom(inner[k][0], inner[k][1], min.z), i1_bottom(inner[n][0], inner[n][1], min.z);
        const Point3 i0_top(inner[k][0], inner[k][1], max.z), i1_top(inner[n][0], inner[n][1], max.z);
        addQuad(mesh, o0_bottom, o1_bottom, o1_top, o0_top);       // outer wall, facing out
        addQuad(mesh, i1_bottom, i0_bottom, i0_top, i1_top);       // hole wall, facing into the hole
        addQuad(mesh, o0_top, o1_top, i1_top, i0_top);             // top ring
        addQuad(mesh, o0_bottom, i0_bottom, i1_bottom, o1_bottom); // bottom ring
    }
}

namespace
{

/// A closed surface over a grid of (u, v) in [0, 1] x [0, 1]; surface(1, v) must equal surface(0, v).
/// Quads whose corners meet (at a pole) lose their degenerate triangle in Mesh::addFace.
template <typename Surface> void addParametricSurface(Mesh& mesh, int u_segments, int v_segments, Surface surface)
{
    for (int i = 0; i < u_segments; ++i)
    {
        for (int j = 0; j < v_segments; ++j)
        {
            // Neighbouring cells compute their common edge with the same division, so its corners
            // are identical. The last step gives exactly 1.0 (n / n), which the surfaces rely on
            // when they compare with 1.0.
            const double u0 = static_cast<double>(i) / u_segments;
            const double u1 = static_cast<double>(i + 1) / u_segments;
            const double v0 = static_cast<double>(j) / v_segments;
            const double v1 = static_cast<double>(j + 1) / v_segments;
            addQuad(mesh, surface(u0, v0), surface(u1, v0), surface(u1, v1), surface(u0, v1));
        }
    }
}

// Halves go away from zero (2.5 to 3, -2.5 to -3), so offsets on opposite sides of a centre stay
// symmetric.
coord_t rounded(double value)
{
    return static_cast<coord_t>(std::llround(value));
}

} // namespace

// Gives 2 * segments * (rings - 1) triangles, since each quad touching a pole keeps only one: 4
// segments and 2 rings make an octahedron of 8.
void addSphere(Mesh& mesh, const Point3& center, coord_t radius, int segments, int rings)
{
    const double r = static_cast<double>(radius);
    addParametricSurface(mesh, segments, rings,
                         [&](double u, double v)
                         {
                             // The seam at u = 1 reuses angle 0, because sin(2 * M_PI) is not
                             // exactly zero in floating point.
                             const double longitude = 2 * M_PI * (u == 1.0 ? 0.0 : u);
                             const double latitude = M_PI * (v - 0.5);
                             if (v == 0.0 || v == 1.0)
                             {
                                 return Point3(center.x, center.y,
                                               center.z + rounded(r * std::sin(latitude))); // one pole vertex
                             }
                             return Point3(center.x + rounded(r * std::cos(latitude) * std::cos(longitude)),
                                           center.y + rounded(r * std::cos(latitude) * std::sin(longitude)),
                                           center.z + rounded(r * std::sin(latitude)));
                         });
}

// Both directions wrap round, so there are no poles. major_radius must exceed minor_radius, or the
// tube runs into itself at the centre.
void addTorus(Mesh& mesh, const Point3& center, coord_t major_radius, coord_t minor_radius, int major_segments,
              int minor_segments)
{
    const double big = static_cast<double>(major_radius);
    const double small = static_cast<double>(minor_radius);
    addParametricSurface(mesh, major_segments, minor_segments,
                         [&](double u, double v)
                         {
                             const double around = 2 * M_PI * (u == 1.0 ? 0.0 : u);
                             const double tube = 2 * M_PI * (v == 1.0 ? 0.0 : v);
                             // Distance from the axis: with radii 10000 and 3000 it is 13000 at v
                             // = 0 and 7000 at v = 0.5.
                             const double ring = big + small * std::cos(tube);
                             return Point3(center.x + rounded(ring * std::cos(around)),
                                           center.y + rounded(ring * std::sin(around)),
                                           center.z + rounded(small * std::sin(tube)));
                         });
}

void addSlicingSettings(Settings& settings)
{
    // Values are text, as Settings::add takes them. The first layer is three times as thick as the
    // others, so layer heights are not evenly spaced from the bottom.
    const std::pair<const char*, const char*> values[] = {
        {"layer_height", "0.1"},
        {"layer_height_0", "0.3"},
        {"slicing_tolerance", "middle"},
        {"xy_offset", "0"},
        {"xy_offset_layer_0", "0"},
        {"magic_mesh_surface_mode", "normal"},
        {"meshfix_extensive_stitching", "false"},
        {"meshfix_keep_open_polygons", "false"},
        {"minimum_polygon_circumference", "1.0"},
        {"meshfix_maximum_resolution", "0.01"},
        {"meshfix_union_all", "true"},
        {"meshfix_union_all_remove_holes", "false"},
        {"infill_mesh", "false"},
        {"cutting_mesh", "false"},
        {"anti_overhang_mesh", "false"},
    };
    for (const auto& [key, value] : values)
    {
        settings.add(key, value);
    }
}

} // namespace lamira::test
