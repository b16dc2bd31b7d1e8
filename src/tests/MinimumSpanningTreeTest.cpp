#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>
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

} // namespace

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

} // namespace lamira
