#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "MinimumSpanningTree.h"

namespace lamira
{

namespace
{

/// Each edge once (from the smaller point) with its squared length.
std::vector<std::pair<Point, Point>> edges(const MinimumSpanningTree& tree)
{
    std::vector<std::pair<Point, Point>> result;
    for (const Point& vertex : tree.vertices())
    {
        for (const Point& neighbour : tree.adjacentNodes(vertex))
        {
            if (vertex.X < neighbour.X || (vertex.X == neighbour.X && vertex.Y < neighbour.Y))
            {
                result.emplace_back(vertex, neighbour);
            }
        }
    }
    return result;
}

/// The least total squared edge length over all spanning trees, by trying every set of n - 1 edges.
coord_t bruteForceWeight(const std::vector<Point>& points)
{
    const size_t n = points.size();
    std::vector<std::pair<size_t, size_t>> all;
    for (size_t a = 0; a < n; a++)
    {
        for (size_t b = a + 1; b < n; b++)
        {
            all.emplace_back(a, b);
        }
    }
    coord_t best = std::numeric_limits<coord_t>::max();
    std::vector<bool> chosen(all.size(), false);
    std::fill(chosen.end() - static_cast<long>(n - 1), chosen.end(), true);
    do
    {
        // n - 1 edges form a spanning tree when they join every point into one component.
        std::vector<size_t> component(n);
        for (size_t idx = 0; idx < n; idx++)
        {
            component[idx] = idx;
        }
        coord_t weight = 0;
        for (size_t edge = 0; edge < all.size(); edge++)
        {
            if (!chosen[edge])
            {
                continue;
            }
            weight += lengthSquared(points[all[edge].first] - points[all[edge].second]);
            const size_t from = component[all[edge].first];
            const size_t to = component[all[edge].second];
            std::replace(component.begin(), component.end(), from, to);
        }
        if (std::all_of(component.begin(), component.end(), [&](size_t c) { return c == component[0]; }))
        {
            best = std::min(best, weight);
        }
    } while (std::next_permutation(chosen.begin(), chosen.end()));
    return best;
}

/// The adjacency lists of Prim's algorithm over every pair of points, in the order the set iterates:
/// the candidates are scanned from the last point to the first, the first of equally near ones
/// joins, by an edge to the tree point that reached its distance first.
std::unordered_map<Point, std::vector<Point>> primOverAllPairs(const std::unordered_set<Point>& set)
{
    const std::vector<Point> points(set.begin(), set.end());
    std::unordered_map<Point, std::vector<Point>> adjacency;
    std::vector<coord_t> distance(points.size(), std::numeric_limits<coord_t>::max());
    std::vector<size_t> nearest(points.size(), 0);
    std::vector<bool> joined(points.size(), false);
    size_t latest = 0;
    joined[0] = true;
    for (size_t step = 1; step < points.size(); step++)
    {
        size_t chosen = points.size();
        for (size_t idx = points.size(); idx-- > 0;)
        {
            if (joined[idx])
            {
                continue;
            }
            const coord_t dist2 = lengthSquared(points[idx] - points[latest]);
            if (dist2 < distance[idx])
            {
                distance[idx] = dist2;
                nearest[idx] = latest;
            }
            if (chosen == points.size() || distance[idx] < distance[chosen])
            {
                chosen = idx;
            }
        }
        joined[chosen] = true;
        adjacency[points[chosen]].push_back(points[nearest[chosen]]);
        adjacency[points[nearest[chosen]]].push_back(points[chosen]);
        latest = chosen;
    }
    return adjacency;
}

/// count distinct points drawn by draw(random).
template <typename Draw> std::unordered_set<Point> pointSet(size_t count, unsigned seed, Draw draw)
{
    std::mt19937 random(seed);
    std::unordered_set<Point> set;
    while (set.size() < count)
    {
        set.insert(draw(random));
    }
    return set;
}

// One point: no edge, a leaf. Two points: each the other's only neighbour, both leaves. A point
// given twice is one point. A point outside the tree has no neighbours.
TEST(MinimumSpanningTreeTest, SmallTrees)
{
    const MinimumSpanningTree single({Point(5, 5)});
    EXPECT_TRUE(single.adjacentNodes(Point(5, 5)).empty());
    EXPECT_EQ(single.leaves(), std::vector<Point>{Point(5, 5)});
    EXPECT_EQ(single.vertices().size(), 1u);

    const MinimumSpanningTree pair({Point(0, 0), Point(3, 4), Point(0, 0)});
    EXPECT_EQ(pair.vertices().size(), 2u);
    EXPECT_EQ(pair.adjacentNodes(Point(0, 0)), std::vector<Point>{Point(3, 4)});
    EXPECT_EQ(pair.adjacentNodes(Point(3, 4)), std::vector<Point>{Point(0, 0)});
    EXPECT_EQ(pair.leaves().size(), 2u);
    EXPECT_TRUE(pair.adjacentNodes(Point(1, 1)).empty());

    const MinimumSpanningTree none(std::unordered_set<Point>{});
    EXPECT_TRUE(none.vertices().empty());
    EXPECT_TRUE(none.adjacentNodes(Point(0, 0)).empty());

    EXPECT_EQ(MinimumSpanningTree::Edge(Point(0, 0), Point(3, 4)).length(), 25);
}

// A row of points is joined neighbour to neighbour: the ends are the only leaves.
TEST(MinimumSpanningTreeTest, RowIsAChain)
{
    const MinimumSpanningTree row({Point(0, 0), Point(10, 0), Point(20, 0), Point(30, 0)});
    std::vector<Point> leaves = row.leaves();
    std::sort(leaves.begin(), leaves.end(), [](const Point& a, const Point& b) { return a.X < b.X; });
    EXPECT_EQ(leaves, (std::vector<Point>{Point(0, 0), Point(30, 0)}));
    std::vector<Point> middle = row.adjacentNodes(Point(10, 0));
    std::sort(middle.begin(), middle.end(), [](const Point& a, const Point& b) { return a.X < b.X; });
    EXPECT_EQ(middle, (std::vector<Point>{Point(0, 0), Point(20, 0)}));
}

// On random sets of up to 7 points the tree spans every point with n - 1 edges of least total weight.
TEST(MinimumSpanningTreeTest, LeastWeightOnRandomSets)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<coord_t> coordinate(-5000, 5000);
    for (int round = 0; round < 40; round++)
    {
        std::unordered_set<Point> set;
        const size_t count = 2 + static_cast<size_t>(round % 6);
        while (set.size() < count)
        {
            set.insert(Point(coordinate(random), coordinate(random)));
        }
        const MinimumSpanningTree tree(set);
        const std::vector<std::pair<Point, Point>> tree_edges = edges(tree);
        ASSERT_EQ(tree_edges.size(), count - 1);
        coord_t weight = 0;
        for (const auto& edge : tree_edges)
        {
            weight += lengthSquared(edge.first - edge.second);
        }
        EXPECT_EQ(weight, bruteForceWeight(std::vector<Point>(set.begin(), set.end()))) << "round " << round;
    }
}

/// Draws points of a square lattice of cells x cells points, spacing apart.
auto onLattice(coord_t cells, coord_t spacing)
{
    return [cells, spacing](std::mt19937& random)
    {
        return Point(std::uniform_int_distribution<coord_t>(0, cells - 1)(random) * spacing,
                     std::uniform_int_distribution<coord_t>(0, cells - 1)(random) * spacing);
    };
}

/// A named set of points, a row of a table of cases.
struct PointSetCase
{
    const char* name;
    std::unordered_set<Point> set;
};

/// How many points of set have other neighbours in tree, or in another order, than in expected.
size_t differingPoints(const MinimumSpanningTree& tree, const std::unordered_set<Point>& set,
                       const std::unordered_map<Point, std::vector<Point>>& expected)
{
    size_t differing = 0;
    for (const Point& vertex : set)
    {
        const auto found = expected.find(vertex);
        differing +=
            tree.adjacentNodes(vertex) == (found == expected.end() ? std::vector<Point>{} : found->second) ? 0 : 1;
    }
    return differing;
}

} // namespace

// The scan over all pairs runs four points at a time in doubles, or in 64-bit integers where doubles
// cannot hold the squared distances exactly. Sets of every size around the width of four, sets with many
// equally near points (a lattice, a narrow range, a line) and points metres apart, beyond the exact
// range of doubles, must give exactly the tree of the plain scan: the same neighbours in the same
// order. The points are numbered in the order given, with neighbours by number.
TEST(MinimumSpanningTreeTest, AllPairsScanMatchesThePlainScan)
{
    const auto lattice = onLattice(10, 100);
    const auto narrow = onLattice(13, 1);
    auto line = [](std::mt19937& random)
    { return Point(std::uniform_int_distribution<coord_t>(0, 300)(random) * 7, -42); };
    auto spread = [](std::mt19937& random)
    { return Point(std::uniform_int_distribution<coord_t>(0, 40)(random) * 50000000,
                   std::uniform_int_distribution<coord_t>(-3, 3)(random) * 100000000); };
    // Two clusters 2^28 um apart: the edges between them differ by less than doubles resolve there.
    auto far_pair = [](std::mt19937& random)
    { return Point(std::uniform_int_distribution<coord_t>(0, 1)(random) * (coord_t(1) << 28) +
                       std::uniform_int_distribution<coord_t>(0, 2)(random),
                   std::uniform_int_distribution<coord_t>(0, 40)(random)); };
    auto just_exact = [](std::mt19937& random)
    { return Point(std::uniform_int_distribution<coord_t>(0, 1)(random) * ((coord_t(1) << 26) - 1),
                   std::uniform_int_distribution<coord_t>(0, 30)(random) * 2000000 - 20000000); };
    std::vector<PointSetCase> cases;
    for (size_t count = 2; count <= 11; count++)
    {
        cases.push_back({ "small lattice", pointSet(count, static_cast<unsigned>(count), lattice) });
        cases.push_back({ "small spread", pointSet(count, static_cast<unsigned>(count), spread) });
    }
    cases.push_back({ "lattice", pointSet(97, 1, lattice) });
    cases.push_back({ "narrow range", pointSet(150, 2, narrow) });
    cases.push_back({ "line", pointSet(201, 3, line) });
    cases.push_back({ "spread beyond doubles", pointSet(243, 4, spread) });
    cases.push_back({ "spread just within doubles", pointSet(60, 5, just_exact) });
    for (unsigned seed = 0; seed < 8; seed++)
    {
        cases.push_back({ "clusters beyond doubles", pointSet(60, seed, far_pair) });
    }
    for (const PointSetCase& test_case : cases)
    {
        const std::vector<Point> points(test_case.set.begin(), test_case.set.end());
        const MinimumSpanningTree tree = MinimumSpanningTree::overDistinct(points);
        ASSERT_EQ(tree.size(), points.size()) << test_case.name;
        EXPECT_EQ(differingPoints(tree, test_case.set, primOverAllPairs(test_case.set)), 0u)
            << test_case.name << " of " << points.size();
        size_t ends = 0;
        for (size_t idx = 0; idx < tree.size(); idx++)
        {
            ASSERT_EQ(tree.point(idx), points[idx]);
            std::vector<Point> by_number;
            for (const uint32_t other : tree.neighbours(idx))
            {
                by_number.push_back(tree.point(other));
            }
            EXPECT_EQ(by_number, tree.adjacentNodes(points[idx])) << test_case.name;
            ends += tree.neighbours(idx).size();
        }
        EXPECT_EQ(ends, 2 * (points.size() - 1)) << test_case.name;
    }
}

// Over the candidate edges of a grid (forced here from a thousand points on). On sets with many equally
// long edges (points of a lattice, a line, coordinates from a narrow range), on far apart clusters
// and on a dense cluster among sparse points it must give exactly the tree of Prim's algorithm over
// every pair: the same neighbours of every point, in the same order.
TEST(MinimumSpanningTreeTest, GridCandidatesGiveTheTreeOfAllPairs)
{
    constexpr size_t grid_from = 1025;
    const auto lattice = onLattice(60, 100);
    const auto narrow = onLattice(41, 1);
    auto far_clusters = [&lattice](std::mt19937& random)
    { return lattice(random) + Point(std::uniform_int_distribution<coord_t>(0, 2)(random) * 1000000, 0); };
    auto line = [](std::mt19937& random)
    { return Point(std::uniform_int_distribution<coord_t>(0, 5000)(random) * 7, 42); };
    auto diagonal_line = [](std::mt19937& random)
    {
        const coord_t t = std::uniform_int_distribution<coord_t>(-3000, 3000)(random);
        return Point(t * 3, t * 4);
    };
    auto crowd = [](std::mt19937& random)
    {
        if (std::uniform_int_distribution<int>(0, 9)(random) == 0)
        {
            return Point(std::uniform_int_distribution<coord_t>(-80000, 80000)(random),
                         std::uniform_int_distribution<coord_t>(-80000, 80000)(random));
        }
        return Point(std::uniform_int_distribution<coord_t>(0, 40)(random) * 50,
                     std::uniform_int_distribution<coord_t>(0, 40)(random) * 50);
    };
    auto ring = [](std::mt19937& random)
    {
        const double angle = std::uniform_real_distribution<double>(0, 6.283185307179586)(random);
        return Point(static_cast<coord_t>(std::lround(80000 * std::cos(angle) / 100)) * 100,
                     static_cast<coord_t>(std::lround(80000 * std::sin(angle) / 100)) * 100);
    };
    const std::vector<PointSetCase> cases{
        { "lattice just above the all-pairs size", pointSet(grid_from, 1, lattice) },
        { "full lattice", pointSet(3600, 3, lattice) },
        { "narrow range", pointSet(1100, 4, narrow) },
        { "three far clusters", pointSet(1500, 5, far_clusters) },
        { "line", pointSet(1100, 6, line) },
        { "diagonal line", pointSet(1100, 7, diagonal_line) },
        { "crowd among sparse points", pointSet(1100, 8, crowd) },
        { "ring", pointSet(1100, 9, ring) },
    };
    for (const PointSetCase& test_case : cases)
    {
        const MinimumSpanningTree tree = MinimumSpanningTree::overDistinct(
            std::vector<Point>(test_case.set.begin(), test_case.set.end()), grid_from - 1);
        ASSERT_EQ(tree.vertices().size(), test_case.set.size()) << test_case.name;
        EXPECT_EQ(differingPoints(tree, test_case.set, primOverAllPairs(test_case.set)), 0u) << test_case.name;
    }
}

} // namespace lamira
