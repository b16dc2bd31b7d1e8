#ifndef WORKLIMITS_H
#define WORKLIMITS_H

#include <cstddef>
#include <cstdint>

#include "utils/Coord_t.h"

namespace lamira
{

/*
 * Bounds on what a job may ask the engine to build, so that the work and memory of a job stay
 * bounded for the model at hand. A setting that would pass one is refused (status 2) naming it.
 */

/// Density steps of gradual support: each doubles the line distance, in 32 bits.
constexpr size_t max_gradual_support_steps = 30;

/// Walls or brim lines around support: each is another inset of the area.
constexpr size_t max_wall_count = 10000;

/// The bytes that the collision and avoidance areas of tree support take at a time (4 GiB), estimated
/// from the layers' outlines before they are made; making them takes time in proportion.
constexpr uint64_t max_tree_support_area_bytes = uint64_t(4) << 30;

/// Contact points of tree support that the branch distance lays over the bounding box of a mesh.
constexpr size_t max_tree_contact_points = 1000000;

/// Points of the fuzzy skin of one layer part: the outer wall's length over the shortest point distance.
/// The wall planning of a part links each of them with its neighbours within a line width, some 10 kB
/// per point at the finest spacing, so a part of this many points needs about 1 GB on its thread.
constexpr size_t max_fuzzy_skin_points_per_part = 100000;

/// The largest fuzzy skin thickness in point distances: a wider push makes the wall cross itself
/// ever more often.
constexpr coord_t max_fuzz_per_point_distance = 100;

/// Cubes of cubic subdivision infill at the smallest size, filling the mesh's box and the margin of
/// the subdivision spheres.
constexpr size_t max_subdivision_cubes = 10000000;

} // namespace lamira

#endif // WORKLIMITS_H
