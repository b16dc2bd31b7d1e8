// Joining the open chains of one slice: the tight and wide passes through terminus grids and a
// priority queue, and the exhaustive pass that bridges gaps along closed outlines.
#include "slicer.h"

#include <algorithm>
#include <limits>

#include "utils/SparseGrid.h"

namespace lamira
{

// Joins the open chains of a layer in passes that share one list of chains and add each outline
// they close to polygons. The two grid passes measure all pairs of ends once, queue them by
// distance and work the queue down, while a map tells where each original end is now. The
// exhaustive pass searches again after every join, because a join changes the chains and may add
// an outline to walk along. A chain that is used up is emptied in place, so that indices, and the
// termini computed from them, stay valid; code that reads end points must skip empty chains.
const SlicerLayer::Terminus SlicerLayer::Terminus::INVALID_TERMINUS{std::numeric_limits<Terminus::Index>::max()};

// The index comparisons leave only identical stitches equal, so the order of joining does not
// depend on the order of pushing. At equal distance, end 3 to start 4 is taken before end 3 to end
// 5, since the first needs no reversal.
bool SlicerLayer::PossibleStitch::operator<(const PossibleStitch& other) const
{
    if (distance_squared != other.distance_squared)
    {
        return distance_squared > other.distance_squared;
    }
    if (inOrder() != other.inOrder())
    {
        return !inOrder();
    }
    if (first_terminus != other.first_terminus)
    {
        return first_terminus.asIndex() > other.first_terminus.asIndex();
    }
    return second_terminus.asIndex() > other.second_terminus.asIndex();
}

SlicerLayer::TerminusTrackingMap::TerminusTrackingMap(Terminus::Index terminus_count)
    : old_to_current(terminus_count), current_to_old(terminus_count)
{
    for (Terminus::Index idx = 0; idx < terminus_count; ++idx)
    {
        old_to_current[idx] = Terminus(idx);
        current_to_old[idx] = Terminus(idx);
    }
}

void SlicerLayer::TerminusTrackingMap::markRemoved(const Terminus& current)
{
    const Terminus old = current_to_old[current.asIndex()];
    // A position that holds no initial terminus has nothing to update, and the invalid index would
    // reach past the end of the vector.
    if (old != Terminus::INVALID_TERMINUS)
    {
        old_to_current[old.asIndex()] = Terminus::INVALID_TERMINUS;
    }
    current_to_old[current.asIndex()] = Terminus::INVALID_TERMINUS;
}

void SlicerLayer::TerminusTrackingMap::updateMap(size_t count, const Terminus* current_termini,
                                                 const Terminus* next_termini, size_t removed_count,
                                                 const Terminus* removed_termini)
{
    // Look every initial terminus up before any entry changes.
    std::vector<Terminus> old_termini(count);
    for (size_t i = 0; i < count; ++i)
    {
        old_termini[i] = current_to_old[current_termini[i].asIndex()];
    }
    // Positions can be left and entered in the same call. When chain 1 is appended to chain 0,
    // termini 0, 1, 2, 3 go to 0, gone, gone, 1: position 1 loses its own terminus and receives
    // the one from 3.
    for (size_t i = 0; i < count; ++i)
    {
        const Terminus old = old_termini[i];
        if (old == Terminus::INVALID_TERMINUS)
        {
            continue;
        }
        old_to_current[old.asIndex()] = next_termini[i];
        if (next_termini[i] != Terminus::INVALID_TERMINUS)
        {
            current_to_old[next_termini[i].asIndex()] = old;
        }
    }
    // Nothing moves into these positions, so without this they would still name the termini that
    // left them.
    for (size_t i = 0; i < removed_count; ++i)
    {
        current_to_old[removed_termini[i].asIndex()] = Terminus::INVALID_TERMINUS;
    }
}

void SlicerLayer::connectOpenPolylines(Polygons& chains)
{
    // Twice 10 gives a cell of 20 um, the same as the reach. Reversal is off, so each chain keeps
    // the direction of its segments and the side on which the solid lies.
    const coord_t cell_size = largest_neglected_gap_first_phase * 2;
    connectOpenPolylinesImpl(chains, largest_neglected_gap_second_phase, cell_size, false);
}

void SlicerLayer::stitch(Polygons& chains)
{
    connectOpenPolylinesImpl(chains, max_stitch1, max_stitch1, true);
}

// Greedy: the closest pair is joined first. The distances need measuring only once, because a join
// never moves an end point; it only changes which chain and which side the point belongs to, and
// the map follows that.
void SlicerLayer::connectOpenPolylinesImpl(Polygons& chains, coord_t max_dist, coord_t cell_size, bool allow_reverse)
{
    std::priority_queue<PossibleStitch> stitch_queue = findPossibleStitches(chains, max_dist, cell_size, allow_reverse);
    // Sized by all chains, empty ones included, because a terminus index is derived from the
    // position of its chain in the list.
    TerminusTrackingMap terminus_map(static_cast<Terminus::Index>(chains.size() * 2));

    // The pop sits in the loop header so that the early continues also remove their stitch; next
    // refers into the queue and is valid only until then.
    for (; !stitch_queue.empty(); stitch_queue.pop())
    {
        const PossibleStitch& next = stitch_queue.top();
        Terminus terminus_a = terminus_map.getCurFromOld(next.first_terminus);
        Terminus terminus_b = terminus_map.getCurFromOld(next.second_terminus);
        if (terminus_a == Terminus::INVALID_TERMINUS || terminus_b == Terminus::INVALID_TERMINUS)
        {
            continue; // a stale stitch: one of its ends was used up
        }
        // Both termini are on one chain, either because it was queued with itself or because
        // earlier joins merged the two, so this stitch closes it.
        if (terminus_a.getPolylineIdx() == terminus_b.getPolylineIdx())
        {
            PolygonRef closed = chains[static_cast<unsigned int>(terminus_a.getPolylineIdx())];
            polygons.add(closed);
            closed.clear();
            // Both ends are used up; other queued stitches that name them are dropped when they
            // come to the top.
            terminus_map.markRemoved(terminus_a);
            terminus_map.markRemoved(terminus_b);
            continue;
        }

        bool reverse[2];
        // May swap the two termini, so the chain indices are read only afterwards.
        planPolylineStitch(chains, terminus_a, terminus_b, reverse);
        const size_t chain_a_idx = terminus_a.getPolylineIdx();
        const size_t chain_b_idx = terminus_b.getPolylineIdx();
        PolygonRef chain_a = chains[static_cast<unsigned int>(chain_a_idx)];
        PolygonRef chain_b = chains[static_cast<unsigned int>(chain_b_idx)];
        joinPolylines(chain_a, chain_b, reverse);

        const Terminus current[4] = {Terminus(chain_a_idx, false), Terminus(chain_a_idx, true),
                                     Terminus(chain_b_idx, false), Terminus(chain_b_idx, true)};
        // Without reversal, the end of a and the start of b vanish inside the joint, and the end
        // of b becomes the end of a. For chains 2 and 5 the positions 4, 5, 10, 11 go to 4, gone,
        // gone, 5.
        Terminus targets[4] = {current[0], Terminus::INVALID_TERMINUS, Terminus::INVALID_TERMINUS, current[1]};
        // With a reversed its start is at the joint and its end becomes the new start: 4 is gone
        // and 5 goes to 4.
        if (reverse[0])
        {
            std::swap(targets[0], targets[1]);
        }
        // With b reversed its end is at the joint and its start becomes the new end: 10 goes to 5
        // and 11 is gone.
        if (reverse[1])
        {
            std::swap(targets[2], targets[3]);
        }
        const Terminus removed[2] = {current[2], current[3]};
        terminus_map.updateMap(4, current, targets, 2, removed);
    }
}

std::priority_queue<SlicerLayer::PossibleStitch>
SlicerLayer::findPossibleStitches(const Polygons& chains, coord_t max_dist, coord_t cell_size, bool allow_reverse) const
{
    std::priority_queue<PossibleStitch> stitch_queue;
    const int64_t max_dist2 = max_dist * max_dist;

    // Ends are always needed, to be matched with starts; the grid of starts is filled and searched
    // only when chains may be reversed.
    SparseGrid<StitchGridVal> grid_ends(cell_size);
    SparseGrid<StitchGridVal> grid_starts(cell_size);
    for (unsigned int chain_idx = 0; chain_idx < chains.size(); ++chain_idx)
    {
        ConstPolygonRef chain = chains[chain_idx];
        if (chain.empty())
        {
            continue;
        }
        grid_ends.insertAtPoint(chain.back(), StitchGridVal{chain_idx, chain.back()});
        if (allow_reverse)
        {
            grid_starts.insertAtPoint(chain.front(), StitchGridVal{chain_idx, chain.front()});
        }
    }

    // Queues (terminus of a near chain, terminus of chain i) for every entry strictly within reach.
    auto collect = [&stitch_queue, max_dist, max_dist2](const SparseGrid<StitchGridVal>& grid, const Point& query,
                                                        unsigned int chain_idx, bool query_is_end, bool found_is_end,
                                                        bool allow_same_chain)
    {
        grid.processNearby(query, max_dist,
                           [&](const StitchGridVal& found)
                           {
                               // When ends are matched with ends, or starts with starts, a chain
                               // would find its own point at distance 0, ahead of every real
                               // joint.
                               if (!allow_same_chain && found.polyline_index == chain_idx)
                               {
                                   return true;
                               }
                               const int64_t dist2 = lengthSquared(query - found.point);
                               // Strict, so with a reach of 20 a gap of 19 um is queued (361 <
                               // 400) and one of exactly 20 um is not.
                               if (dist2 < max_dist2)
                               {
                                   stitch_queue.push(PossibleStitch{dist2, Terminus(found.polyline_index, found_is_end),
                                                                    Terminus(chain_idx, query_is_end)});
                               }
                               return true;
                           });
    };

    for (unsigned int chain_idx = 0; chain_idx < chains.size(); ++chain_idx)
    {
        ConstPolygonRef chain = chains[chain_idx];
        if (chain.empty())
        {
            continue;
        }
        // The chain itself is allowed here: its start near its own end is what closes it.
        collect(grid_ends, chain.front(), chain_idx, false, true, true);
        if (allow_reverse)
        {
            // Such a pair is queued twice, once from each chain. The first to be used consumes
            // both ends, which makes the other stale.
            collect(grid_ends, chain.back(), chain_idx, true, true, false);
            collect(grid_starts, chain.front(), chain_idx, false, false, false);
        }
    }
    return stitch_queue;
}

void SlicerLayer::planPolylineStitch(const Polygons& chains, Terminus& terminus_a, Terminus& terminus_b,
                                     bool reverse[2]) const
{
    reverse[0] = false;
    reverse[1] = false;
    // The point counts decide which chain is reversed: the longer one keeps its direction, and at
    // equal size the termini are not swapped.
    const size_t size_a = chains[static_cast<unsigned int>(terminus_a.getPolylineIdx())].size();
    const size_t size_b = chains[static_cast<unsigned int>(terminus_b.getPolylineIdx())].size();
    if (terminus_a.isEnd() && !terminus_b.isEnd())
    {
        return; // in order
    }
    if (terminus_a.isEnd())
    {
        // End to end: the shorter chain is reversed and appended.
        if (size_a < size_b)
        {
            std::swap(terminus_a, terminus_b);
        }
        reverse[1] = true;
        return;
    }
    // Start to end is the in-order case seen from the other chain, so swapping the roles is
    // enough.
    if (terminus_b.isEnd())
    {
        std::swap(terminus_a, terminus_b);
        return;
    }
    // Start to start: the shorter chain is reversed and receives the other.
    if (size_a > size_b)
    {
        std::swap(terminus_a, terminus_b);
    }
    reverse[0] = true;
}

void SlicerLayer::joinPolylines(PolygonRef& chain_a, PolygonRef& chain_b, const bool reverse[2]) const
{
    // Has to happen before the append, or the points of b would be turned round as well.
    if (reverse[0])
    {
        chain_a.reverse();
    }
    if (reverse[1])
    {
        // Joining P Q and R S end to end gives P Q S R; both points at the gap are kept, and the
        // edge between them bridges it.
        chain_a->insert(chain_a->end(), chain_b->rbegin(), chain_b->rend());
    }
    else
    {
        chain_a->insert(chain_a->end(), chain_b->begin(), chain_b->end());
    }
    chain_b.clear();
}

namespace
{

/// The vertices of outline from index from forward (wrapping) up to but not including index to.
ClipperLib::Path outlineVerticesBetween(ConstPolygonRef outline, int32_t from, int32_t to)
{
    ClipperLib::Path result;
    const int32_t size = static_cast<int32_t>(outline.size());
    // On an outline of 5 vertices, from 3 to 1 gives the vertices 3, 4, 0. Equal indices give an
    // empty path, not a full round.
    for (int32_t idx = from; idx != to; idx = (idx + 1) % size)
    {
        result.push_back(outline[idx]);
    }
    return result;
}

/// The length from point a to vertex from, along the outline to vertex to - 1, then to point b.
coord_t lengthAlongOutline(ConstPolygonRef outline, const Point& a, int32_t from, const Point& b, int32_t to)
{
    const int32_t size = static_cast<int32_t>(outline.size());
    // Adding size keeps the index from going negative when to is 0. With 5 vertices, from 3 to 1,
    // last is 0 and the sum is a to 3, 3 to 4, 4 to 0, 0 to b: the same vertices that
    // outlineVerticesBetween returns.
    const int32_t last = (to - 1 + size) % size;
    coord_t total = length(outline[from] - a);
    for (int32_t idx = from; idx != last; idx = (idx + 1) % size)
    {
        total += length(outline[idx] - outline[(idx + 1) % size]);
    }
    return total + length(outline[last] - b);
}

} // namespace

void SlicerLayer::stitch_extensive(Polygons& chains)
{
    // Each round empties one chain, so the pass ends.
    while (true)
    {
        GapCloserInfo best;
        int64_t best_length = std::numeric_limits<int64_t>::max();
        unsigned int best_chain_j = 0;
        unsigned int best_chain_k = 0;
        auto consider = [&](const GapCloserInfo& candidate, unsigned int j, unsigned int k)
        {
            // A length of -1 means no bridge. Of equally short bridges the first one found stays,
            // because the comparison is strict.
            if (candidate.length > 0 && candidate.length < best_length)
            {
                best = candidate;
                best_length = candidate.length;
                best_chain_j = j;
                best_chain_k = k;
            }
        };
        for (unsigned int j = 0; j < chains.size(); ++j)
        {
            ConstPolygonRef chain_j = chains[j];
            if (chain_j.empty())
            {
                continue;
            }
            // Point a is always the start of chain j and point b the end of chain j or k; the
            // assembly below relies on this.
            consider(findPolygonGapCloser(chain_j.front(), chain_j.back()), j, j);
            for (unsigned int k = 0; k < chains.size(); ++k)
            {
                if (k != j && !chains[k].empty())
                {
                    consider(findPolygonGapCloser(chain_j.front(), chains[k].back()), j, k);
                }
            }
        }
        if (best_length == std::numeric_limits<int64_t>::max())
        {
            return;
        }

        const ClipperLib::Path outline =
            *polygons[static_cast<unsigned int>(best.polygon_index)]; // a copy: polygons may grow
        const int32_t a = best.point_index_a;
        const int32_t b = best.point_index_b;
        PolygonRef chain_j = chains[best_chain_j];
        if (best_chain_j == best_chain_k)
        {
            ClipperLib::Path closed;
            // Both ends project onto the same outline segment, so no vertex lies between them and
            // the closing edge of the polygon is the bridge.
            if (a == b)
            {
                closed = *chain_j;
            }
            else if (best.a_to_b)
            {
                // The bridge leads from the chain's start to its end, so the chain follows
                // backwards. With a 1 and b 3 the outline is vertices 1 and 2, then the chain from
                // its end to its start, which closes to vertex 1.
                closed = outlineVerticesBetween(outline, a, b);
                closed.insert(closed.end(), chain_j->rbegin(), chain_j->rend());
            }
            else
            {
                // The bridge leads from the chain's end back to its start, so the chain keeps its
                // direction. With 5 vertices, a 1 and b 3, the vertices 3, 4, 0 follow it.
                closed = *chain_j;
                const ClipperLib::Path bridge = outlineVerticesBetween(outline, b, a);
                closed.insert(closed.end(), bridge.begin(), bridge.end());
            }
            polygons.paths.push_back(std::move(closed));
        }
        else
        {
            PolygonRef chain_k = chains[best_chain_k];
            if (a != b)
            {
                ClipperLib::Path bridge =
                    best.a_to_b ? outlineVerticesBetween(outline, a, b) : outlineVerticesBetween(outline, b, a);
                // The bridge is needed from the end of chain k (b) to the start of chain j (a),
                // but was collected from a to b: vertices 1, 2 have to become 2, 1.
                if (best.a_to_b)
                {
                    std::reverse(bridge.begin(), bridge.end());
                }
                chain_k->insert(chain_k->end(), bridge.begin(), bridge.end());
            }
            chain_k->insert(chain_k->end(), chain_j->begin(), chain_j->end());
        }
        // Only now, since both branches above still copy its points.
        chain_j.clear();
    }
}

SlicerLayer::GapCloserInfo SlicerLayer::findPolygonGapCloser(Point a, Point b) const
{
    GapCloserInfo result;
    const OutlineSegmentHit hit_a = findPolygonPointClosestTo(a);
    const OutlineSegmentHit hit_b = findPolygonPointClosestTo(b);
    // A bridge exists only when both points project onto the same outline; two misses would also
    // compare equal, hence the test for a negative index.
    if (hit_a.polygon_index < 0 || hit_a.polygon_index != hit_b.polygon_index)
    {
        return result;
    }
    result.polygon_index = hit_a.polygon_index;
    result.point_index_a = hit_a.point_index;
    result.point_index_b = hit_b.point_index;
    result.a_to_b = true;
    if (hit_a.point_index == hit_b.point_index)
    {
        result.length = length(a - b);
        return result;
    }
    ConstPolygonRef outline = polygons[static_cast<unsigned int>(hit_a.polygon_index)];
    // The two ways round the outline: with 5 vertices, a on segment 1 and b on segment 3, one
    // passes vertices 1 and 2 and the other 3, 4 and 0. At equal length the walk from b to a is
    // taken.
    const coord_t length_a = lengthAlongOutline(outline, a, hit_a.point_index, b, hit_b.point_index);
    const coord_t length_b = lengthAlongOutline(outline, b, hit_b.point_index, a, hit_a.point_index);
    if (length_a < length_b)
    {
        result.length = length_a;
        return result;
    }
    result.length = length_b;
    result.a_to_b = false;
    return result;
}

SlicerLayer::OutlineSegmentHit SlicerLayer::findPolygonPointClosestTo(Point point) const
{
    static constexpr coord_t reach = 100;
    for (unsigned int outline_idx = 0; outline_idx < polygons.size(); ++outline_idx)
    {
        ConstPolygonRef outline = polygons[outline_idx];
        if (outline.empty())
        {
            continue;
        }
        // Starting from the last vertex makes segment 0 the closing one, so a hit's index names
        // the vertex at which its segment ends.
        Point p0 = outline.back();
        for (unsigned int point_idx = 0; point_idx < outline.size(); ++point_idx)
        {
            const Point p1 = outline[point_idx];
            const Point d = p1 - p0;
            const coord_t segment_length = length(d);
            const Point segment_start = p0;
            // Advanced before the checks below, so that a skipped segment does not leave the next
            // one with a wrong start.
            p0 = p1;
            // Also keeps the divisions by the length below from dividing by zero.
            if (segment_length <= 1)
            {
                continue;
            }
            // How far along the segment the foot point lies, in um. For d (1000, 0) and a point at
            // (300, 40) from the segment's start, t is 300000 / 1000 = 300, the foot is at (300,
            // 0) and the distance of 40 um is a hit.
            const coord_t t = dot(d, point - segment_start) / segment_length;
            if (t < 0 || t > segment_length)
            {
                continue;
            }
            // Multiplied before dividing, because d / segment_length in integers would lose nearly
            // all of the direction.
            const Point foot = segment_start + d * t / segment_length;
            if (withinLength(foot - point, reach))
            {
                return OutlineSegmentHit{static_cast<int32_t>(outline_idx), static_cast<int32_t>(point_idx)};
            }
        }
    }
    return OutlineSegmentHit();
}

} // namespace lamira
