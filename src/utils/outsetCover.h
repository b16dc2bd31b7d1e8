#ifndef UTILS_OUTSET_COVER_H
#define UTILS_OUTSET_COVER_H

#include <vector>

#include "utils/Coord_t.h"
#include "utils/polygon.h"

namespace lamira
{

/*
 * Which polygons of a set have a round outset by a large distance that the outsets of the others
 * cover with room to spare, so that the union of all outsets is the same without them.
 *
 * A union of thousands of such outsets, each overlapping all others, costs the square of their
 * number; only the outsets of the polygons at the rim of the set reach its border. A polygon counts
 * as covered when every one of its points lies deep inside the convex hull of nearby corners of
 * other polygons: the outset of each corner holds a disk of about the outset's radius round it, and
 * such disks then cover every point of the polygon's outset, with a margin, whatever the direction.
 * Each round judges a polygon only by polygons of a higher (pseudo-random) rank, so that no two
 * polygons are left out on each other's account; the polygons a round keeps go into the next.
 *
 * Clipper's sweep stops at the height of every corner it is given and rounds crossings within the
 * strips between them, so an outset is left out only when each of its corners' heights is also that
 * of a corner of an outset that stays: then the union comes out point for point as that of all.
 */
class OutsetCover
{
  public:
    /// Whether the outset of each polygon (by outset, with round joins and an arc tolerance of at
    /// most arc_tolerance) lies inside those of the others: true marks one that may be left out.
    static std::vector<bool> covered(const Polygons& polygons, coord_t outset, double arc_tolerance);

    /// Which of outsets (those of polygons, one Polygons each, as covered() describes) may be left out
    /// of their union without changing it.
    static std::vector<bool> leftOut(const Polygons& polygons, const std::vector<Polygons>& outsets, coord_t outset,
                                     double arc_tolerance);
};

} // namespace lamira

#endif // UTILS_OUTSET_COVER_H
