#include "MinimumSpanningTree.h"

#include <algorithm>
#include <limits>

#include "SpanningTreeCandidates.h"
#include "utils/assertion.h"

namespace lamira
{

MinimumSpanningTree::Edge::Edge(Point start, Point end) : start(start), end(end) {}

int32_t MinimumSpanningTree::Edge::length() const
{
    const uint32_t dx = static_cast<uint32_t>(start.X - end.X);
    const uint32_t dy = static_cast<uint32_t>(start.Y - end.Y);
    return static_cast<int32_t>(dx * dx + dy * dy);
}

MinimumSpanningTree::MinimumSpanningTree(const std::unordered_set<Point>& vertices) : adjacency(prim(vertices)) {}

namespace
{

using Adjacency = std::unordered_map<Point, std::vector<MinimumSpanningTree::Edge>>;

/// Up to this many points Prim's algorithm scans every pair, faster than finding candidate edges.
constexpr size_t all_pairs_limit = 1024;

/// Adds the edge between a and b to the lists of both.
void addEdge(Adjacency& result, const Point& a, const Point& b)
{
    result[a].emplace_back(a, b);
    result[b].emplace_back(b, a);
}

/*
 * Prim's algorithm from points[0] over every pair. The points not in the tree are scanned from the
 * last index to the first; the nearest to the tree joins (of equally near ones the first scanned) by
 * an edge to the point of the tree nearest to it that joined first.
 */
void primOverAllPairs(const std::vector<Point>& points, Adjacency& result)
{
    std::vector<coord_t> distance(points.size());
    std::vector<size_t> nearest(points.size(), 0);
    std::vector<size_t> candidates;
    candidates.reserve(points.size() - 1);
    size_t chosen = 0;
    coord_t best = std::numeric_limits<coord_t>::max();
    for (size_t idx = points.size(); idx-- > 1;)
    {
        distance[idx] = lengthSquared(points[idx] - points[0]);
        candidates.push_back(idx);
        if (distance[idx] < best)
        {
            best = distance[idx];
            chosen = idx;
        }
    }

    while (!candidates.empty())
    {
        const Point chosen_point = points[chosen];
        addEdge(result, chosen_point, points[nearest[chosen]]);
        // Drop the chosen candidate, bring the others closer to the grown tree and find the next one,
        // keeping the scan order.
        size_t kept = 0;
        size_t next = 0;
        best = std::numeric_limits<coord_t>::max();
        for (const size_t candidate : candidates)
        {
            if (candidate == chosen)
            {
                continue;
            }
            const coord_t dist2 = lengthSquared(chosen_point - points[candidate]);
            if (dist2 < distance[candidate])
            {
                distance[candidate] = dist2;
                nearest[candidate] = chosen;
            }
            if (distance[candidate] < best)
            {
                best = distance[candidate];
                next = candidate;
            }
            candidates[kept++] = candidate;
        }
        candidates.resize(kept);
        chosen = next;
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
void primOverCandidates(const std::vector<Point>& points, const SpanningTreeCandidates& candidates, Adjacency& result)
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
        addEdge(result, points[next.idx], points[nearest[next.idx]]);
        join(next.idx);
    }
}

} // namespace

std::unordered_map<Point, std::vector<MinimumSpanningTree::Edge>>
MinimumSpanningTree::prim(const std::unordered_set<Point>& vertices) const
{
    std::unordered_map<Point, std::vector<Edge>> result;
    if (vertices.empty())
    {
        return result;
    }
    result.reserve(vertices.size());
    const std::vector<Point> points(vertices.begin(), vertices.end());
    result[points[0]];
    if (points.size() == 1)
    {
        return result;
    }
    if (points.size() > all_pairs_limit)
    {
        // Looking at a grid cell or point costs about as much as several steps of the scan over all pairs.
        const uint64_t all_pairs_steps = uint64_t(points.size()) * points.size() / 2;
        const SpanningTreeCandidates candidates(points, all_pairs_steps / 4);
        if (candidates.complete())
        {
            primOverCandidates(points, candidates, result);
            return result;
        }
    }
    primOverAllPairs(points, result);
    return result;
}

std::vector<Point> MinimumSpanningTree::adjacentNodes(Point node) const
{
    std::vector<Point> neighbours;
    const auto found = adjacency.find(node);
    if (found == adjacency.end())
    {
        return neighbours;
    }
    for (const Edge& edge : found->second)
    {
        neighbours.push_back(edge.start == node ? edge.end : edge.start);
    }
    return neighbours;
}

std::vector<Point> MinimumSpanningTree::leaves() const
{
    std::vector<Point> result;
    for (const auto& entry : adjacency)
    {
        if (entry.second.size() < 2)
        {
            result.push_back(entry.first);
        }
    }
    return result;
}

std::vector<Point> MinimumSpanningTree::vertices() const
{
    std::vector<Point> result;
    result.reserve(adjacency.size());
    for (const auto& entry : adjacency)
    {
        result.push_back(entry.first);
    }
    return result;
}

} // namespace lamira
