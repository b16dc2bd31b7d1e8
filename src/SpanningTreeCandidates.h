#ifndef SPANNINGTREECANDIDATES_H
#define SPANNINGTREECANDIDATES_H

#include <cstdint>
#include <vector>

#include "utils/IntPoint.h"

namespace lamira
{

/*
 * The edges among distinct points that can lie in a tree of least total (squared) length, found with a
 * grid instead of looking at every pair: around every point, the directions are cut into eight cones of
 * 45 degrees, and the nearest points of each cone (every one of equally near ones) are its candidates.
 * An edge uv with a nearer point w in the same cone of u is the strict longest side of triangle uvw
 * (the cone is narrower than 60 degrees), so no least tree holds it; every edge of every least tree is
 * therefore a candidate. The cones are searched out to a radius that doubles until the candidates join
 * all points: then no edge of a least tree is longer than that radius. Far apart clusters make that
 * search long, so it gives up after a budget of work.
 */
class SpanningTreeCandidates
{
  public:
    /// The candidate edges of points (pairwise distinct, at least 2), unless finding them takes more
    /// than budget grid cells and points looked at.
    SpanningTreeCandidates(const std::vector<Point>& points, uint64_t budget);

    /// Whether the candidates were found within the budget; if not, there are none.
    bool complete() const { return found_all; }

    /// The indices of the candidates joined to point idx (some twice).
    const uint32_t* begin(size_t idx) const { return neighbours.data() + first[idx]; }
    const uint32_t* end(size_t idx) const { return neighbours.data() + first[idx + 1]; }

  private:
    std::vector<uint32_t> first;      //!< per point, where its candidates start in neighbours; one more at the end
    std::vector<uint32_t> neighbours; //!< the candidates of every point in turn
    bool found_all = false;
};

} // namespace lamira

#endif // SPANNINGTREECANDIDATES_H
