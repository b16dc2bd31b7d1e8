#ifndef WALLOVERLAP_H
#define WALLOVERLAP_H

#include <unordered_set>

#include "settings/types/Ratio.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"
#include "utils/PolygonProximityLinker.h"
#include "utils/SymmetricPair.h"
#include "utils/polygon.h"

namespace lamira
{

/*
 * The flow reduction of walls where they run closer than a line width to each other. The computation
 * links the nearby points of a set of wall polygons (inserting points where the links end) and then,
 * segment by segment in printing order, estimates the area a segment shares with a wall segment that
 * was printed before it next to it. The first of two facing walls gets the full flow; the second gets
 * what is left after the shared area.
 *
 * The caller prints the very polygons given to the constructor (with the inserted points), keeps them
 * alive as long as the object and asks for every segment in the order it is printed. One object is used
 * by one thread.
 */
class WallOverlapComputation
{
  public:
    WallOverlapComputation(Polygons& polygons, const coord_t line_width);

    /// The factor (0 to 1) on the flow of the wall segment from from to to. Records the link pairs it
    /// passes, so the same pair met again by the facing wall reduces that wall's flow.
    Ratio getFlow(const Point& from, const Point& to);

    /// The area (um^2) that the segment from_it-to_it shares with the other wall's segment between
    /// from_other_it and to_other_it, when that pair of links was passed before; 0 otherwise (and the
    /// pair is recorded as passed).
    coord_t handlePotentialOverlap(ListPolyIt from_it, ListPolyIt to_it, const ProximityPointLink& to_link,
                                   ListPolyIt from_other_it, ListPolyIt to_other_it);

    /// The approximate area (um^2) shared by two facing line segments from-to and other_from-other_to
    /// (other_from near to, other_to near from), whose end links have the lengths to_dist and from_dist.
    coord_t getApproxOverlapArea(Point from, Point to, coord_t to_dist, Point other_from, Point other_to,
                                 coord_t from_dist) const;

    bool getIsPassed(const ProximityPointLink& a, const ProximityPointLink& b) const;
    void setIsPassed(const ProximityPointLink& a, const ProximityPointLink& b);

  private:
    PolygonProximityLinker proximity_linker;
    coord_t line_width;
    std::unordered_set<SymmetricPair<ProximityPointLink>> passed_link_pairs;
};

} // namespace lamira

#endif // WALLOVERLAP_H
