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

    // Candidates by their index in points: squared distance to the tree and the tree point it
    // belongs to. Index keys keep the scan order independent of where the list lives in memory.
    std::unordered_map<size_t, coord_t> distance;
    std::unordered_map<size_t, size_t> nearest;
    distance.reserve(points.size());
    nearest.reserve(points.size());
    for (size_t idx = 1; idx < points.size(); idx++)
    {
        distance[idx] = lengthSquared(points[idx] - points[0]);
        nearest[idx] = 0;
    }

    while (result.size() < points.size())
    {
        size_t chosen = 0;
        coord_t best = std::numeric_limits<coord_t>::max();
        for (const auto& candidate : distance)
        {
            if (candidate.second < best)
            {
                best = candidate.second;
                chosen = candidate.first;
            }
        }
        const Point chosen_point = points[chosen];
        const Point other = points[nearest[chosen]];
        result[chosen_point].emplace_back(chosen_point, other);
        result[other].emplace_back(other, chosen_point);
        distance.erase(chosen);
        nearest.erase(chosen);
        for (auto& candidate : distance)
        {
            const coord_t dist2 = lengthSquared(chosen_point - points[candidate.first]);
            if (dist2 < candidate.second)
            {
                candidate.second = dist2;
                nearest[candidate.first] = chosen;
            }
        }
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
