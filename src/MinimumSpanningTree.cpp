#include "MinimumSpanningTree.h"

#include <limits>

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

    // Candidates by their index in points, scanned from the last index to the first: their squared
    // distance to the tree and the tree point it belongs to. Of equally near candidates the first one
    // scanned joins the tree first.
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
        const Point other = points[nearest[chosen]];
        result[chosen_point].emplace_back(chosen_point, other);
        result[other].emplace_back(other, chosen_point);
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
