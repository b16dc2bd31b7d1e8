#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "SpanningTreeCandidates.h"

namespace lamira
{

namespace
{

/// The edges that lie in at least one tree of least total length, by Kruskal's rule over every pair:
/// an edge does when no path of strictly shorter edges joins its ends.
std::set<std::pair<uint32_t, uint32_t>> edgesOfLeastTrees(const std::vector<Point>& points)
{
    std::vector<std::tuple<coord_t, uint32_t, uint32_t>> pairs;
    for (uint32_t a = 0; a < points.size(); a++)
    {
        for (uint32_t b = a + 1; b < points.size(); b++)
        {
            pairs.emplace_back(lengthSquared(points[a] - points[b]), a, b);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    std::vector<uint32_t> parent(points.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](uint32_t idx)
    {
        while (parent[idx] != idx)
        {
            idx = parent[idx] = parent[parent[idx]];
        }
        return idx;
    };
    std::set<std::pair<uint32_t, uint32_t>> result;
    for (size_t start = 0; start < pairs.size();)
    {
        size_t end = start;
        while (end < pairs.size() && std::get<0>(pairs[end]) == std::get<0>(pairs[start]))
        {
            end++;
        }
        for (size_t idx = start; idx < end; idx++)
        {
            if (root(std::get<1>(pairs[idx])) != root(std::get<2>(pairs[idx])))
            {
                result.emplace(std::get<1>(pairs[idx]), std::get<2>(pairs[idx]));
            }
        }
        for (size_t idx = start; idx < end; idx++)
        {
            parent[root(std::get<1>(pairs[idx]))] = root(std::get<2>(pairs[idx]));
        }
        start = end;
    }
    return result;
}

/// count distinct points, x and y drawn each from coordinate(random) times scale.
std::vector<Point> distinctPoints(size_t count, unsigned seed, coord_t low, coord_t high, coord_t scale)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<coord_t> coordinate(low, high);
    std::set<std::pair<coord_t, coord_t>> seen;
    std::vector<Point> points;
    while (points.size() < count)
    {
        const Point point(coordinate(random) * scale, coordinate(random) * scale);
        if (seen.emplace(point.X, point.Y).second)
        {
            points.push_back(point);
        }
    }
    return points;
}

} // namespace

// Every edge of every least tree is a candidate, found from at least one of its ends, on sets with
// many equally long edges (a lattice, a narrow range), evenly spread random points, a line and far
// apart clusters; the candidates of a point never include itself.
TEST(SpanningTreeCandidatesTest, HoldEveryEdgeOfEveryLeastTree)
{
    std::vector<Point> clusters = distinctPoints(300, 4, 0, 19, 100);
    for (size_t idx = 0; idx < clusters.size(); idx += 3)
    {
        clusters[idx] += Point(5000000, 0);
    }
    std::vector<Point> line;
    for (coord_t x = 0; x < 200; x++)
    {
        line.emplace_back(x * x * 37 % 10007, 5);
    }
    std::sort(line.begin(), line.end(), [](const Point& a, const Point& b) { return a.X < b.X; });
    line.erase(std::unique(line.begin(), line.end()), line.end());
    const std::vector<std::pair<const char*, std::vector<Point>>> cases{
        { "lattice", distinctPoints(700, 1, 0, 39, 100) },
        { "narrow range", distinctPoints(400, 2, 0, 25, 1) },
        { "sparse lattice", distinctPoints(300, 5, 0, 79, 1) },
        { "sparser lattice", distinctPoints(200, 6, 0, 99, 1) },
        { "sparsest lattice", distinctPoints(150, 7, 0, 119, 1) },
        { "spread", distinctPoints(600, 3, -100000, 100000, 1) },
        { "clusters", clusters },
        { "line", line },
    };
    for (const auto& test_case : cases)
    {
        const std::vector<Point>& points = test_case.second;
        const SpanningTreeCandidates candidates(points, std::numeric_limits<uint64_t>::max());
        ASSERT_TRUE(candidates.complete()) << test_case.first;
        std::set<std::pair<uint32_t, uint32_t>> found;
        for (uint32_t idx = 0; idx < points.size(); idx++)
        {
            for (const uint32_t* other = candidates.begin(idx); other != candidates.end(idx); ++other)
            {
                ASSERT_NE(*other, idx) << test_case.first;
                found.emplace(std::min(idx, *other), std::max(idx, *other));
            }
        }
        size_t missing = 0;
        for (const auto& edge : edgesOfLeastTrees(points))
        {
            missing += found.count(edge) == 0 ? 1 : 0;
        }
        EXPECT_EQ(missing, 0u) << test_case.first;
    }
}

// A search that would look at more cells and points than its budget gives no candidates and says so.
TEST(SpanningTreeCandidatesTest, OverTheBudgetThereAreNone)
{
    const std::vector<Point> points = distinctPoints(200, 8, 0, 99, 10);
    const SpanningTreeCandidates candidates(points, 10);
    EXPECT_FALSE(candidates.complete());
    for (uint32_t idx = 0; idx < points.size(); idx++)
    {
        EXPECT_EQ(candidates.begin(idx), candidates.end(idx));
    }
}

} // namespace lamira
