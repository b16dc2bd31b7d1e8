#ifndef UTILS_OUTSET_WITHOUT_SMALL_HOLES_H
#define UTILS_OUTSET_WITHOUT_SMALL_HOLES_H

#include <vector>

#include "utils/Coord_t.h"
#include "utils/polygon.h"

namespace lamira
{

/*
 * Round outsets of one area by growing distances, each without its holes smaller than a given area:
 * the area's offset with round joins, from which every hole of less than min_hole_area is then
 * removed. An area of thousands of small parts that touch leaves thousands of small holes; the
 * offsetter's union crosses the paths of all of them, each as wide as the distance, so that every
 * outset would cost about the square of the distance times the holes.
 *
 * The holes that an outset closes (every corner within half the distance, less a margin, of one
 * point) and that lie far enough from everything else are left out of its union: their paths lie
 * inside the outset of the rest, which is then the same area with the same outline. A thin path, far
 * beside the area, keeps the heights of their corners in the union, where the sweep stops (and rounds
 * the crossings in between), and comes out of it again. An outset that keeps more than one polygon
 * would depend on the order in which the sweep meets them, which other paths change: that one is made
 * whole, as is one from which no hole can be left out.
 */
class OutsetWithoutSmallHoles
{
  public:
    /// Prepares the outsets of area; min_hole_area is negative (um2), as the signed area of a hole.
    OutsetWithoutSmallHoles(const Polygons& area, double min_hole_area);

    /// area.offset(distance, ClipperLib::jtRound) without its small holes, as removeSmallHoles leaves
    /// it (distance > 0).
    Polygons outset(coord_t distance);

    /// How many holes the last outset left out of its union (0 when it was made whole).
    size_t leftOutCount() const { return left_out_count; }

    /// Removes the holes of less than min_hole_area (a negative area, um2) from ring: the last polygon
    /// takes the place of each one removed.
    static void removeSmallHoles(Polygons& ring, double min_hole_area);

  private:
    /// A hole of the united area: the circle round its corners.
    struct Hole
    {
        size_t poly_idx;
        Point centre;
        double radius;
    };

    Polygons united; //!< the area as the offset unites it first
    double min_hole_area;
    std::vector<Hole> holes;
    size_t left_out_count = 0;

    Polygons wholeOutset(coord_t distance) const;

    /// Which polygons of united the outset by distance may leave out of its union, given their paths.
    std::vector<bool> leftOut(const std::vector<ClipperLib::Path>& paths, coord_t distance) const;

    /// The offsetter's union of the paths that are not left out, without what the path at the heights
    /// (ascending) of the corners of those left out adds beside them.
    static Polygons uniteKept(const std::vector<ClipperLib::Path>& paths, const std::vector<bool>& leave_out,
                              const std::vector<ClipperLib::cInt>& heights);

    /// Keeps every hole from leave_out that comes within its radius and margin of a polygon that stays,
    /// until none does.
    void keepHolesNearOthers(std::vector<bool>& leave_out) const;
};

} // namespace lamira

#endif // UTILS_OUTSET_WITHOUT_SMALL_HOLES_H
