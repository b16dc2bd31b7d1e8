// Closest-place searches and segment collision tests through a polygon line grid, each beside the
// brute-force scan over every segment that the grid saves, so the ratio shows.
// Run: build/bench/lamira_bench --benchmark_filter=Grid
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "scatteredCircles.h"
#include "utils/polygonUtils.h"

namespace
{

using lamira::coord_t;
using lamira::LocToLineGrid;
using lamira::Point;
using lamira::Polygons;
using lamira::PolygonUtils;

/// 1000 query points over the same area (fixed seed).
std::vector<Point> queryPoints()
{
    // The generator is local and its seed fixed, so each call returns the same points and the grid
    // and brute-force runs answer identical queries. The standard leaves the distribution's
    // algorithm open, so another standard library may give other points.
    std::mt19937 random(7);
    std::uniform_int_distribution<coord_t> position(0, 200000);
    std::vector<Point> result;
    for (int i = 0; i < 1000; ++i)
    {
        result.emplace_back(position(random), position(random));
    }
    return result;
}

/// Travel-like moves of up to 5 mm starting at the query points.
std::vector<std::pair<Point, Point>> travelMoves()
{
    // A seed other than that of queryPoints keeps the steps from repeating the number sequence
    // that chose the starts.
    std::mt19937 random(8);
    // The limit holds per axis, so a diagonal move can reach about 7071, and a move starting near
    // the border can end outside the 0 to 200000 area.
    std::uniform_int_distribution<coord_t> step(-5000, 5000);
    std::vector<std::pair<Point, Point>> result;
    for (const Point& from : queryPoints())
    {
        result.emplace_back(from, from + Point(step(random), step(random)));
    }
    return result;
}

void outlineArguments(benchmark::internal::Benchmark* benchmark)
{
    // Each pair is circle count and points per circle, read back as range(0) and range(1): 300 *
    // 64 = 19200 segments and 1000 * 200 = 200000.
    benchmark->Args({300, 64})->Args({1000, 200})->Unit(benchmark::kMicrosecond);
}

// Shared by the searches and BM_BuildLineGrid, so the build time reported there belongs to the
// same grid that the searches use.
constexpr coord_t cell_size = 2000;

void BM_GridFindClose(benchmark::State& state)
{
    const Polygons outlines =
        bench::scatteredCircles(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Built outside the loop: the searches show the cost per query alone, and BM_BuildLineGrid
    // shows what has to be paid first.
    const std::unique_ptr<LocToLineGrid> grid(PolygonUtils::createLocToLineGrid(outlines, cell_size));
    const std::vector<Point> points = queryPoints();
    for (auto _ : state)
    {
        for (const Point& from : points)
        {
            benchmark::DoNotOptimize(PolygonUtils::findClose(from, outlines, *grid));
        }
    }
    // Items are queries, 1000 per iteration, so the rate divides directly by that of
    // BM_BruteForceFindClosest for the same arguments.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_GridFindClose)->Apply(outlineArguments);

void BM_BruteForceFindClosest(benchmark::State& state)
{
    const Polygons outlines =
        bench::scatteredCircles(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::vector<Point> points = queryPoints();
    for (auto _ : state)
    {
        for (const Point& from : points)
        {
            benchmark::DoNotOptimize(PolygonUtils::findClosest(from, outlines));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_BruteForceFindClosest)->Apply(outlineArguments);

// Pairs with BM_BruteForceCollision, which tests the same moves against the same outlines; only
// the overload called differs.
void BM_GridCollision(benchmark::State& state)
{
    const Polygons outlines =
        bench::scatteredCircles(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::unique_ptr<LocToLineGrid> grid(PolygonUtils::createLocToLineGrid(outlines, cell_size));
    const std::vector<std::pair<Point, Point>> moves = travelMoves();
    for (auto _ : state)
    {
        for (const auto& move : moves)
        {
            benchmark::DoNotOptimize(PolygonUtils::polygonCollidesWithLineSegment(move.first, move.second, *grid));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(moves.size()));
}
BENCHMARK(BM_GridCollision)->Apply(outlineArguments);

void BM_BruteForceCollision(benchmark::State& state)
{
    const Polygons outlines =
        bench::scatteredCircles(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::vector<std::pair<Point, Point>> moves = travelMoves();
    for (auto _ : state)
    {
        for (const auto& move : moves)
        {
            benchmark::DoNotOptimize(PolygonUtils::polygonCollidesWithLineSegment(outlines, move.first, move.second));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(moves.size()));
}
BENCHMARK(BM_BruteForceCollision)->Apply(outlineArguments);

void BM_BuildLineGrid(benchmark::State& state)
{
    const Polygons outlines =
        bench::scatteredCircles(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        // The grid is also destroyed within the iteration, so the time covers freeing it as well
        // as filling it.
        const std::unique_ptr<LocToLineGrid> grid(PolygonUtils::createLocToLineGrid(outlines, cell_size));
        benchmark::DoNotOptimize(grid.get());
    }
    // The contours are closed, so the point count equals the number of segments put into the grid.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(outlines.pointCount()));
}
BENCHMARK(BM_BuildLineGrid)->Apply(outlineArguments);

} // namespace
