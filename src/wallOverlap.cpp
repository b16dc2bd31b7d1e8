/*
 * For each segment, getFlow looks up the links at its end point and tries up to three pairings
 * with the wall on the other side. handlePotentialOverlap records a pair of links on first meeting
 * and yields an area, from getApproxOverlapArea, only when the pair is met again. The recorded
 * pairs persist between calls, so the answers depend on the order of the queries, and asking twice
 * for one segment can lower the second answer.
 */
#include "wallOverlap.h"

#include <algorithm>
#include <cmath>

namespace lamira
{

namespace
{

/// Where p projects onto the segment a-b: -1 before a, +1 beyond b, 0 onto it.
int relativePosition(const Point& p, const Point& a, const Point& b)
{
    // The product is not divided by the length of a-b, hence the comparison with the squared
    // length: for a (0,0), b (100,0) and p (150,20) it is 15000 against 10000, so beyond b.
    const coord_t projection = dot(p - a, b - a);
    if (projection < 0)
    {
        return -1;
    }
    if (projection > lengthSquared(b - a))
    {
        return 1;
    }
    return 0;
}

} // namespace

// The linker is initialised before the member line_width, so its argument has to be the parameter
// of the same name.
WallOverlapComputation::WallOverlapComputation(Polygons& polygons, const coord_t line_width)
    : proximity_linker(polygons, static_cast<int>(line_width)), line_width(line_width)
{
}

Ratio WallOverlapComputation::getFlow(const Point& from, const Point& to)
{
    if (!proximity_linker.isLinked(from))
    {
        return 1.0;
    }
    const auto to_links = proximity_linker.getLinks(to);
    if (to_links.first == to_links.second)
    {
        return 1.0;
    }
    coord_t overlap_area = 0;
    for (auto entry = to_links.first; entry != to_links.second; ++entry)
    {
        const ProximityPointLink& to_link = entry->second;
        const bool a_is_to = to_link.a.p() == to;
        LAMIRA_ASSERT((a_is_to || to_link.b.p() == to) && "Either part of the link should be the point in the link!");
        const ListPolyIt to_it = a_is_to ? to_link.a : to_link.b;
        const ListPolyIt other_it = a_is_to ? to_link.b : to_link.a;
        // The start is taken from the polygon, not from the argument, so from must be the corner
        // just before to.
        const ListPolyIt from_it = to_it.prev();
        const ListPolyIt other_next = other_it.next();
        const ListPolyIt other_prev = other_it.prev();

        // Both vectors are reversed, so a positive product means the same direction. Facing walls
        // run opposite ways and give a negative one.
        const coord_t d1 = dot(from - to, other_it.p() - other_next.p());
        if (d1 > 0 && dot(from - to, other_prev.p() - other_it.p()) > 0)
        {
            continue; // the other wall runs the same way as this segment before and after the linked point
        }
        if (d1 <= 0)
        {
            // The end point alone against the other wall's next segment.
            overlap_area = std::max(overlap_area, handlePotentialOverlap(to_it, to_it, to_link, other_next, other_it));
        }
        // The whole segment against the linked point alone. Each of these calls may also record a
        // pair, so none can be skipped because an area is already known. The areas are estimates
        // of the same overlap, so the largest counts, not the sum.
        overlap_area = std::max(overlap_area, handlePotentialOverlap(from_it, to_it, to_link, other_it, other_it));
        if (d1 <= 0)
        {
            overlap_area =
                std::max(overlap_area, handlePotentialOverlap(from_it, to_it, to_link, other_next, other_it));
        }
    }
    const coord_t normal_area = length(from - to) * line_width;
    if (normal_area <= 0)
    {
        return 1.0; // a segment without length overlaps nothing
    }
    // Length 1000 and line width 400 make 400000; a parallel wall of equal length at distance 300
    // shares 100000, which leaves 0.75.
    const double ratio = static_cast<double>(normal_area - overlap_area) / static_cast<double>(normal_area);
    if (ratio >= 1.0)
    {
        return 1.0;
    }
    // A short segment next to a long one can be charged more than its own area, which would make
    // the ratio negative.
    return ratio > 0.0 ? ratio : 0.0;
}

coord_t WallOverlapComputation::handlePotentialOverlap(ListPolyIt from_it, ListPolyIt to_it,
                                                       const ProximityPointLink& to_link, ListPolyIt from_other_it,
                                                       ListPolyIt to_other_it)
{
    // Occurs when to is linked to from, the other end of its own segment.
    if (from_it == to_other_it && from_it == from_other_it)
    {
        return 0; // a segment against itself
    }
    const ProximityPointLink* from_link = proximity_linker.getLink(from_it, from_other_it);
    if (!from_link)
    {
        return 0;
    }
    if (!getIsPassed(to_link, *from_link))
    {
        setIsPassed(to_link, *from_link);
        return 0;
    }
    // The other wall runs the opposite way, so its point linked to to comes first, as other_from.
    return getApproxOverlapArea(from_it.p(), to_it.p(), to_link.dist, to_other_it.p(), from_other_it.p(),
                                from_link->dist);
}

coord_t WallOverlapComputation::getApproxOverlapArea(Point from, Point to, coord_t to_dist, Point other_from,
                                                     Point other_to, coord_t from_dist) const
{
    const coord_t overlap_width2 = 2 * line_width - to_dist - from_dist; // twice the overlap across the lines
    coord_t overlap_length2;                                             // twice the overlap along the lines
    if (from == to)
    {
        if (relativePosition(from, other_from, other_to) != 0)
        {
            return 0;
        }
        // The length is taken once, not doubled, so a point against a segment counts half the area
        // of two parallel segments.
        overlap_length2 = length(other_to - other_from);
    }
    else if (other_from == other_to)
    {
        if (relativePosition(other_from, from, to) != 0)
        {
            return 0;
        }
        overlap_length2 = length(from - to);
    }
    else
    {
        const int from_rel = relativePosition(from, other_from, other_to);
        const int to_rel = relativePosition(to, other_from, other_to);
        const int other_from_rel = relativePosition(other_from, from, to);
        const int other_to_rel = relativePosition(other_to, from, to);
        if (from_rel == to_rel && from_rel != 0 && other_from_rel == other_to_rel && other_from_rel != 0)
        {
            return 0; // each segment lies wholly before or beyond the other
        }
        // From (0,0) to (1000,0) against (1600,300) to (600,300), each projection gives 400,
        // together 800 for an overlap of 400.
        if (from_rel == other_from_rel && from_rel != 0 && to_rel == 0 && other_to_rel == 0)
        {
            // The ends near to and other_to overlap.
            overlap_length2 = dot(to - other_to, other_from - other_to) / length(other_from - other_to) +
                              dot(other_to - to, from - to) / length(from - to);
        }
        else if (to_rel == other_to_rel && to_rel != 0 && from_rel == 0 && other_from_rel == 0)
        {
            // The ends near from and other_from overlap.
            overlap_length2 = dot(from - other_from, other_to - other_from) / length(other_to - other_from) +
                              dot(other_from - from, to - from) / length(to - from);
        }
        else
        {
            // Twice the distance between the middles of the two links.
            overlap_length2 = length((from + other_to) - (to + other_from));
        }
    }
    // Both factors are doubled, so the halving is left to the end to lose less in integer
    // division: 800 * 200 / 4 is 40000, or 400 by 100.
    return overlap_length2 * overlap_width2 / 4;
}

bool WallOverlapComputation::getIsPassed(const ProximityPointLink& a, const ProximityPointLink& b) const
{
    // The facing wall meets the same two links with their roles exchanged, so the lookup must not
    // depend on their order.
    return passed_link_pairs.count(SymmetricPair<ProximityPointLink>(a, b)) > 0;
}

void WallOverlapComputation::setIsPassed(const ProximityPointLink& a, const ProximityPointLink& b)
{
    passed_link_pairs.emplace(a, b);
}

} // namespace lamira
