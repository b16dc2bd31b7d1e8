#include "MinimumSpanningTree.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "SpanningTreeCandidates.h"
#include "utils/AABB.h"
#include "utils/assertion.h"
#include "utils/groupByKey.h"

namespace lamira
{

MinimumSpanningTree::Edge::Edge(Point start, Point end) : start(start), end(end) {}

int32_t MinimumSpanningTree::Edge::length() const
{
    const uint32_t dx = static_cast<uint32_t>(start.X - end.X);
    const uint32_t dy = static_cast<uint32_t>(start.Y - end.Y);
    return static_cast<int32_t>(dx * dx + dy * dy);
}

namespace
{

/// The edges as (point that joins, tree point it joins to), in the order they are made.
using Edges = std::vector<std::pair<uint32_t, uint32_t>>;

/// Four lanes of doubles; the compiler uses vector registers as wide as the processor has.
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
using LaneMask = int64_t __attribute__((vector_size(4 * sizeof(int64_t))));

/// The entries from start to count of approachLanes one at a time; returns the least of best and
/// their distances.
template<typename Value>
Value approachOneByOne(Value* dist, Value* nearest, const Value* xs, const Value* ys, size_t start, size_t count,
                       Value joined, Value px, Value py, Value best)
{
    for (size_t pos = start; pos < count; pos++)
    {
        const Value dx = xs[pos] - px;
        const Value dy = ys[pos] - py;
        const Value dist2 = dx * dx + dy * dy;
        if (dist2 < dist[pos])
        {
            dist[pos] = dist2;
            nearest[pos] = joined;
        }
        best = std::min(best, dist[pos]);
    }
    return best;
}

/// The position of the first entry of dist at distance best, which one entry has.
template<typename Value>
size_t firstAt(const Value* dist, Value best)
{
    size_t first = 0;
    while (dist[first] != best)
    {
        first++;
    }
    return first;
}

/*
 * Brings every entry of dist as near as the point (px, py), if that is nearer, taking number joined
 * into nearest for those, and returns the position of the nearest entry afterwards, the first of
 * equally near ones. Exact as long as the squared distances are integers below 2^53.
 */
__attribute__((target_clones("avx2", "default"))) size_t approachLanes(double* dist, double* nearest,
                                                                        const double* xs, const double* ys,
                                                                        size_t count, double joined, double px,
                                                                        double py)
{
    const Lanes lane_px = { px, px, px, px };
    const Lanes lane_py = { py, py, py, py };
    const Lanes lane_joined = { joined, joined, joined, joined };
    const double far = std::numeric_limits<double>::infinity();
    Lanes lane_best = { far, far, far, far };
    size_t pos = 0;
    for (; pos + 4 <= count; pos += 4)
    {
        Lanes x, y, old, near;
        std::memcpy(&x, xs + pos, sizeof(Lanes));
        std::memcpy(&y, ys + pos, sizeof(Lanes));
        std::memcpy(&old, dist + pos, sizeof(Lanes));
        std::memcpy(&near, nearest + pos, sizeof(Lanes));
        const Lanes dx = x - lane_px;
        const Lanes dy = y - lane_py;
        const Lanes dist2 = dx * dx + dy * dy;
        const LaneMask closer = dist2 < old;
        const Lanes reach = closer ? dist2 : old;
        const Lanes new_near = closer ? lane_joined : near;
        std::memcpy(dist + pos, &reach, sizeof(Lanes));
        std::memcpy(nearest + pos, &new_near, sizeof(Lanes));
        lane_best = reach < lane_best ? reach : lane_best;
    }
    const double best = std::min(std::min(lane_best[0], lane_best[1]), std::min(lane_best[2], lane_best[3]));
    return firstAt(dist, approachOneByOne(dist, nearest, xs, ys, pos, count, joined, px, py, best));
}

/// approachLanes in 64-bit integers, for coordinates too far apart for doubles to hold their squared
/// distances exactly.
size_t approachLanes(coord_t* dist, coord_t* nearest, const coord_t* xs, const coord_t* ys, size_t count,
                     coord_t joined, coord_t px, coord_t py)
{
    const coord_t far = std::numeric_limits<coord_t>::max();
    return firstAt(dist, approachOneByOne(dist, nearest, xs, ys, 0, count, joined, px, py, far));
}

/// The points not yet in the tree, in the order they are scanned, each with its squared distance to
/// the tree and the tree point that distance is to: arrays side by side, so that a scan streams them.
/// Value holds coordinates, squared distances and point numbers exactly.
template<typename Value>
struct Outside
{
    std::vector<Value> x;
    std::vector<Value> y;
    std::vector<Value> distance;
    std::vector<Value> nearest;
    std::vector<uint32_t> number;
    size_t count;

    explicit Outside(size_t capacity)
        : x(capacity), y(capacity), distance(capacity, std::numeric_limits<Value>::max()), nearest(capacity, 0),
          number(capacity), count(capacity)
    {
    }

    /// Removes the entry at pos, keeping the order of the others.
    void erase(size_t pos)
    {
        const size_t tail = count - pos - 1;
        for (std::vector<Value>* values : { &x, &y, &distance, &nearest })
        {
            std::memmove(values->data() + pos, values->data() + pos + 1, tail * sizeof(Value));
        }
        std::memmove(number.data() + pos, number.data() + pos + 1, tail * sizeof(uint32_t));
        count--;
    }

    /// Brings the entries as near as the point of number joined at (px, py), if that is nearer;
    /// returns the position of the nearest entry after that, the first of equally near ones.
    size_t approach(uint32_t joined, Value px, Value py)
    {
        return approachLanes(distance.data(), nearest.data(), x.data(), y.data(), count, static_cast<Value>(joined),
                             px, py);
    }
};

/*
 * Prim's algorithm from points[0] over every pair, coordinates taken relative to origin. The points
 * not in the tree are scanned from the last index to the first; the nearest to the tree joins (of
 * equally near ones the first scanned) by an edge to the point of the tree nearest to it that joined
 * first.
 */
template<typename Value>
void primOverAllPairs(const std::vector<Point>& points, const Point& origin, Edges& edges)
{
    const size_t n = points.size();
    Outside<Value> outside(n - 1);
    for (size_t pos = 0; pos + 1 < n; pos++)
    {
        const size_t idx = n - 1 - pos;
        outside.x[pos] = static_cast<Value>(points[idx].X - origin.X);
        outside.y[pos] = static_cast<Value>(points[idx].Y - origin.Y);
        outside.number[pos] = static_cast<uint32_t>(idx);
    }
    size_t chosen = outside.approach(0, static_cast<Value>(points[0].X - origin.X),
                                     static_cast<Value>(points[0].Y - origin.Y));
    for (;;)
    {
        const uint32_t joined = outside.number[chosen];
        edges.emplace_back(joined, static_cast<uint32_t>(outside.nearest[chosen]));
        const Value px = outside.x[chosen];
        const Value py = outside.y[chosen];
        outside.erase(chosen);
        if (outside.count == 0)
        {
            return;
        }
        chosen = outside.approach(joined, px, py);
    }
}

/// primOverAllPairs in doubles where they hold every squared distance exactly (coordinates less than
/// 2^26 apart: a square below 2^52, a sum of two below 2^53), else in 64-bit integers.
void primOverAllPairs(const std::vector<Point>& points, Edges& edges)
{
    AABB box;
    for (const Point& point : points)
    {
        box.include(point);
    }
    constexpr coord_t exact_span = coord_t(1) << 26;
    if (box.max.X - box.min.X < exact_span && box.max.Y - box.min.Y < exact_span)
    {
        primOverAllPairs<double>(points, box.min, edges);
    }
    else
    {
        primOverAllPairs<coord_t>(points, box.min, edges);
    }
}

/// A point not yet in the tree as it is ranked for joining: nearest first, of equally near ones the
/// highest index (the first one the scan over all pairs meets).
struct Reach
{
    coord_t dist2;
    uint32_t idx;
};

/// Whether a joins after b.
bool joinsLater(const Reach& a, const Reach& b)
{
    return a.dist2 > b.dist2 || (a.dist2 == b.dist2 && a.idx < b.idx);
}

/*
 * primOverAllPairs over the candidate edges only, the points not in the tree in a heap. Each step of
 * the scan over all pairs joins a point by an edge of least length out of the tree; such an edge lies
 * in a least tree and is therefore a candidate, and so is every other edge of that length out of the
 * tree: the same point joins by the same edge.
 */
void primOverCandidates(const std::vector<Point>& points, const SpanningTreeCandidates& candidates, Edges& edges)
{
    std::vector<coord_t> distance(points.size(), std::numeric_limits<coord_t>::max());
    std::vector<uint32_t> nearest(points.size(), 0);
    std::vector<bool> joined(points.size(), false);
    std::vector<Reach> queue;
    auto join = [&](uint32_t idx)
    {
        joined[idx] = true;
        for (const uint32_t* other = candidates.begin(idx); other != candidates.end(idx); ++other)
        {
            const coord_t dist2 = lengthSquared(points[*other] - points[idx]);
            if (!joined[*other] && dist2 < distance[*other])
            {
                distance[*other] = dist2;
                nearest[*other] = idx;
                queue.push_back(Reach{ dist2, *other });
                std::push_heap(queue.begin(), queue.end(), joinsLater);
            }
        }
    };
    join(0);
    for (size_t joined_count = 1; joined_count < points.size(); joined_count++)
    {
        // Entries of joined points and of distances lowered since are stale.
        Reach next{ 0, 0 };
        do
        {
            LAMIRA_ASSERT(!queue.empty() && "the candidate edges do not join every point");
            next = queue.front();
            std::pop_heap(queue.begin(), queue.end(), joinsLater);
            queue.pop_back();
        } while (joined[next.idx] || distance[next.idx] != next.dist2);
        edges.emplace_back(next.idx, nearest[next.idx]);
        join(next.idx);
    }
}

/// The edges of the tree over points (pairwise distinct, at least 2) in the order they are made.
Edges prim(const std::vector<Point>& points, size_t all_pairs_limit)
{
    Edges edges;
    edges.reserve(points.size() - 1);
    if (points.size() > all_pairs_limit)
    {
        // Looking at a grid cell or point costs about as much as a dozen steps of the scan over all pairs,
        // which runs in vector lanes.
        const uint64_t all_pairs_steps = uint64_t(points.size()) * points.size() / 2;
        const SpanningTreeCandidates candidates(points, all_pairs_steps / 12);
        if (candidates.complete())
        {
            primOverCandidates(points, candidates, edges);
            return edges;
        }
    }
    primOverAllPairs(points, edges);
    return edges;
}

} // namespace

MinimumSpanningTree::MinimumSpanningTree(const std::unordered_set<Point>& vertices)
    : MinimumSpanningTree(std::vector<Point>(vertices.begin(), vertices.end()), default_all_pairs_limit)
{
}

MinimumSpanningTree MinimumSpanningTree::overDistinct(std::vector<Point> points, size_t all_pairs_limit)
{
    return MinimumSpanningTree(std::move(points), all_pairs_limit);
}

MinimumSpanningTree::MinimumSpanningTree(std::vector<Point>&& distinct_points, size_t all_pairs_limit)
    : points(std::move(distinct_points))
{
    storeEdges(points.size() > 1 ? prim(points, all_pairs_limit) : Edges{});
}

void MinimumSpanningTree::storeEdges(const std::vector<std::pair<uint32_t, uint32_t>>& edges)
{
    // Ends 2i and 2i + 1 are the two ends of edge i, so every point lists its edges in the order they were made.
    groupByKey(
        2 * edges.size(), points.size(),
        [&](size_t end) { return end % 2 == 0 ? edges[end / 2].first : edges[end / 2].second; },
        [&](size_t end) { return end % 2 == 0 ? edges[end / 2].second : edges[end / 2].first; }, first, adjacent);
}

std::vector<Point> MinimumSpanningTree::adjacentNodes(Point node) const
{
    std::vector<Point> result;
    const auto found = std::find(points.begin(), points.end(), node);
    if (found != points.end())
    {
        for (const uint32_t other : neighbours(static_cast<size_t>(found - points.begin())))
        {
            result.push_back(points[other]);
        }
    }
    return result;
}

std::vector<Point> MinimumSpanningTree::leaves() const
{
    std::vector<Point> result;
    for (size_t idx = 0; idx < points.size(); idx++)
    {
        if (neighbours(idx).size() < 2)
        {
            result.push_back(points[idx]);
        }
    }
    return result;
}

} // namespace lamira
