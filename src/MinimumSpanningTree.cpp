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

/// Up to this many points every pair is a candidate edge; above, the grid finds the candidates.
constexpr size_t all_pairs_limit = 48;

/// A point not yet in the tree as it is ranked for joining: nearest first, of equally near ones the
/// highest index.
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
 * Prim's algorithm from points[0] over the candidate edges that for_each_neighbour(idx, visit) offers,
 * which must hold every edge of every least tree. Each step joins the point nearest to the tree (of
 * equally near ones the highest index) by an edge to the point of the tree nearest to it that joined
 * first. Over all pairs, a scan of the points from the last index to the first that keeps the first of
 * equally near ones picks the same; over fewer candidates each step still sees every edge of least
 * length out of the tree, since such an edge lies in a least tree, so the trees are the same.
 */
template <typename ForEachNeighbour>
void grow(const std::vector<Point>& points, ForEachNeighbour for_each_neighbour,
          std::unordered_map<Point, std::vector<MinimumSpanningTree::Edge>>& result)
{
    std::vector<coord_t> distance(points.size(), std::numeric_limits<coord_t>::max());
    std::vector<uint32_t> nearest(points.size(), 0);
    std::vector<bool> joined(points.size(), false);
    std::vector<Reach> queue;
    auto join = [&](uint32_t idx)
    {
        joined[idx] = true;
        for_each_neighbour(idx,
                           [&](uint32_t other)
                           {
                               if (joined[other])
                               {
                                   return;
                               }
                               const coord_t dist2 = lengthSquared(points[other] - points[idx]);
                               if (dist2 < distance[other])
                               {
                                   distance[other] = dist2;
                                   nearest[other] = idx;
                                   queue.push_back(Reach{ dist2, other });
                                   std::push_heap(queue.begin(), queue.end(), joinsLater);
                               }
                           });
    };
    join(0);
    for (size_t joined_count = 1; joined_count < points.size(); joined_count++)
    {
        LAMIRA_ASSERT(!queue.empty() && "the candidate edges do not join every point");
        Reach next = queue.front();
        // Entries of joined points and of distances lowered since are stale.
        while (joined[next.idx] || distance[next.idx] != next.dist2)
        {
            std::pop_heap(queue.begin(), queue.end(), joinsLater);
            queue.pop_back();
            LAMIRA_ASSERT(!queue.empty() && "the candidate edges do not join every point");
            next = queue.front();
        }
        std::pop_heap(queue.begin(), queue.end(), joinsLater);
        queue.pop_back();
        const Point chosen_point = points[next.idx];
        const Point other = points[nearest[next.idx]];
        result[chosen_point].emplace_back(chosen_point, other);
        result[other].emplace_back(other, chosen_point);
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
    if (points.size() <= all_pairs_limit)
    {
        const uint32_t count = static_cast<uint32_t>(points.size());
        auto all_others = [count](uint32_t idx, auto visit)
        {
            for (uint32_t other = 0; other < count; other++)
            {
                if (other != idx)
                {
                    visit(other);
                }
            }
        };
        grow(points, all_others, result);
        return result;
    }
    const SpanningTreeCandidates candidates(points);
    auto candidates_of = [&candidates](uint32_t idx, auto visit)
    {
        for (const uint32_t* other = candidates.begin(idx); other != candidates.end(idx); ++other)
        {
            visit(*other);
        }
    };
    grow(points, candidates_of, result);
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
