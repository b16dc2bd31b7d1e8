#ifndef TESTS_MESHFIXTURES_H
#define TESTS_MESHFIXTURES_H

#include <cstddef>

#include "MeshGroup.h"
#include "mesh.h"
#include "settings/Settings.h"
#include "utils/Point3.h"

namespace lamira::test
{

/*
 * Generated triangle meshes in micrometres, faces counter-clockwise seen from outside. They only add
 * faces; call Mesh::finish() afterwards.
 */

/// The quad a-b-c-d (counter-clockwise seen from outside) as triangles a-b-c and a-c-d.
void addQuad(Mesh& mesh, Point3 a, Point3 b, Point3 c, Point3 d);

/// The six sides of an axis-aligned box; skip_side 0-5 (bottom, top, front -y, back +y, left -x,
/// right +x) leaves that side out, -1 adds all.
void addBox(Mesh& mesh, const Point3& min, const Point3& max, int skip_side = -1);

/// A closed box as a new mesh of the group, below the group's settings; finished.
Mesh& addBoxMesh(MeshGroup& group, const Point3& min, const Point3& max);

/// A square frame: the box [min, max] with the square hole [hole_min, hole_max] (X and Y only) through it.
void addFrame(Mesh& mesh, const Point3& min, const Point3& max, coord_t hole_min_x, coord_t hole_min_y,
              coord_t hole_max_x, coord_t hole_max_y);

/// A latitude-longitude sphere of `segments` meridians and `rings` bands.
void addSphere(Mesh& mesh, const Point3& center, coord_t radius, int segments, int rings);

/// A torus around the Z axis: major radius to the tube's centre line, minor radius of the tube.
/// Gives 2 * major_segments * minor_segments triangles.
void addTorus(Mesh& mesh, const Point3& center, coord_t major_radius, coord_t minor_radius, int major_segments,
              int minor_segments);

/// Values for every setting the slicing stage reads, added to settings: middle tolerance, no
/// offsets, normal surface mode, no extra stitching, 1 mm minimum circumference, 10 um resolution,
/// union of overlapping outlines, 0.3 mm first layer.
void addSlicingSettings(Settings& settings);

} // namespace lamira::test

#endif // TESTS_MESHFIXTURES_H
