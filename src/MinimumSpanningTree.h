#ifndef MINIMUMSPANNINGTREE_H
#define MINIMUMSPANNINGTREE_H

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "utils/IntPoint.h"

namespace lamira
{

/*
 * The tree of least total squared edge length over a set of points, built with Prim's algorithm: over
 * every pair for up to a few thousand points, else over the candidate edges of a grid (about n log n
 * for points spread evenly).
 * Of equal trees it gives the one Prim's algorithm over all pairs gives, with the points in the given
 * order (for a set: the order it iterates), ties resolved as described in the .cpp. So equal inputs give
 * equal trees at any thread count.
 * The points are numbered in that order; the neighbours of a point are kept in the order their edges
 * were made.
 */
class MinimumSpanningTree
{
  public:
    /// An edge between two points, for its squared length; the tree itself keeps point numbers.
    struct Edge
    {
        Point start;
        Point end;

        Edge(Point start, Point end);

        /// The squared length; only its low 32 bits are computed.
        int32_t length() const;
    };

    /// The numbers of the neighbours of one point.
    struct Neighbours
    {
        const uint32_t* first;
        const uint32_t* last;

        const uint32_t* begin() const { return first; }
        const uint32_t* end() const { return last; }
        size_t size() const { return static_cast<size_t>(last - first); }
        uint32_t operator[](size_t idx) const { return first[idx]; }
    };

    /// The tree of no points.
    MinimumSpanningTree() : first(1, 0) {}

    explicit MinimumSpanningTree(const std::unordered_set<Point>& vertices);

    /// Up to this many points Prim's algorithm scans every pair by default: below about this size that
    /// is faster than finding the candidate edges.
    static constexpr size_t default_all_pairs_limit = 4096;

    /// The tree over points, which must be pairwise distinct; point number idx is points[idx]. Over
    /// all_pairs_limit points the tree is grown over candidate edges, if they are found in time.
    static MinimumSpanningTree overDistinct(std::vector<Point> points,
                                            size_t all_pairs_limit = default_all_pairs_limit);

    /// The number of points.
    size_t size() const { return points.size(); }

    /// Point number idx.
    const Point& point(size_t idx) const { return points[idx]; }

    /// The neighbours of point number idx, in edge order.
    Neighbours neighbours(size_t idx) const
    {
        return Neighbours{ adjacent.data() + first[idx], adjacent.data() + first[idx + 1] };
    }

    /// The other ends of the edges of node, in list order; empty when node is not in the tree. Looks
    /// through every point: for checks, not for loops.
    std::vector<Point> adjacentNodes(Point node) const;

    /// Every point with fewer than 2 edges, in point order.
    std::vector<Point> leaves() const;

    /// Every point of the tree, in point order.
    const std::vector<Point>& vertices() const { return points; }

  private:
    MinimumSpanningTree(std::vector<Point>&& distinct_points, size_t all_pairs_limit);

    std::vector<Point> points;
    std::vector<uint32_t> first;    //!< per point, where its neighbours start in adjacent; one more at the end
    std::vector<uint32_t> adjacent; //!< the neighbours of every point in turn

    /// Fills first and adjacent from the edges (pairs of point numbers) in the order they were made.
    void storeEdges(const std::vector<std::pair<uint32_t, uint32_t>>& edges);
};

} // namespace lamira

#endif // MINIMUMSPANNINGTREE_H
