#ifndef MINIMUMSPANNINGTREE_H
#define MINIMUMSPANNINGTREE_H

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "utils/IntPoint.h"

namespace lamira
{

/*
 * The tree of least total squared edge length over a set of points, built with Prim's algorithm: over
 * every pair for up to about a thousand points, else over the candidate edges of a grid (about n log n
 * for points spread evenly).
 * Of equal trees it gives the one Prim's algorithm over all pairs gives, with the points in the order
 * of the set, ties resolved as described in the .cpp. Iteration orders follow the point hash, so equal
 * inputs give equal trees at any thread count.
 */
class MinimumSpanningTree
{
  public:
    /// One edge, stored once in the list of each end point with that end point as start.
    struct Edge
    {
        Point start;
        Point end;

        Edge(Point start, Point end);

        /// The squared length; only its low 32 bits are computed.
        int32_t length() const;
    };

    explicit MinimumSpanningTree(const std::unordered_set<Point>& vertices);

    /// The other ends of the edges of node, in list order; empty when node is not in the tree.
    std::vector<Point> adjacentNodes(Point node) const;

    /// Every point with fewer than 2 edges.
    std::vector<Point> leaves() const;

    /// Every point of the tree.
    std::vector<Point> vertices() const;

  private:
    std::unordered_map<Point, std::vector<Edge>> adjacency;

    std::unordered_map<Point, std::vector<Edge>> prim(const std::unordered_set<Point>& vertices) const;
};

} // namespace lamira

#endif // MINIMUMSPANNINGTREE_H
