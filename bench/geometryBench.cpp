// Offsets, unions and part splitting on large sets of overlapping circles.
// Run: build/bench/lamira_bench [--benchmark_filter=...]
#include <cmath>
#include <random>

#include <benchmark/benchmark.h>

#include "utils/polygon.h"

namespace
{

using lamira::coord_t;
using lamira::Point;
using lamira::Polygons;

/// circle_count circles of point_count points, radii 1-5 mm, scattered over 200 x 200 mm (fixed seed).
Polygons scatteredCircles(int circle_count, int point_count)
{
    std::mt19937 random(20261231);
    std::uniform_int_distribution<coord_t> position(0, 200000);
    std::uniform_int_distribution<coord_t> radius(1000, 5000);
    Polygons result;
    result.reserve(static_cast<size_t>(circle_count));
    for (int circle = 0; circle < circle_count; ++circle)
    {
        const Point center(position(random), position(random));
        const double r = static_cast<double>(radius(random));
        lamira::PolygonRef polygon = result.newPoly();
        polygon.reserve(static_cast<size_t>(point_count));
        for (int i = 0; i < point_count; ++i)
        {
            const double angle = 2 * M_PI * i / point_count;
            polygon.emplace_back(center.X + static_cast<coord_t>(r * std::cos(angle)),
                                 center.Y + static_cast<coord_t>(r * std::sin(angle)));
        }
    }
    return result;
}

void circleArguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Args({1000, 200})->Args({3000, 300})->Unit(benchmark::kMillisecond);
}

/// Times operation(circles) on one unchanging set of circles.
template <typename Operation> void timeOnCircles(benchmark::State& state, Operation operation)
{
    const Polygons circles = scatteredCircles(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(operation(circles));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(circles.pointCount()));
}

/// Times operation(working) on a fresh copy of the circles each time, for operations that change their input.
template <typename Operation> void timeOnCopies(benchmark::State& state, Operation operation)
{
    const Polygons circles = scatteredCircles(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        state.PauseTiming();
        Polygons working = circles;
        state.ResumeTiming();
        benchmark::DoNotOptimize(operation(working));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(circles.pointCount()));
}

void BM_Offset(benchmark::State& state)
{
    timeOnCircles(state, [](const Polygons& circles) { return circles.offset(-400); });
}
BENCHMARK(BM_Offset)->Apply(circleArguments);

void BM_OffsetRound(benchmark::State& state)
{
    timeOnCircles(state, [](const Polygons& circles) { return circles.offset(400, ClipperLib::jtRound); });
}
BENCHMARK(BM_OffsetRound)->Apply(circleArguments);

void BM_Union(benchmark::State& state)
{
    timeOnCircles(state, [](const Polygons& circles) { return circles.unionPolygons(); });
}
BENCHMARK(BM_Union)->Apply(circleArguments);

void BM_SplitIntoParts(benchmark::State& state)
{
    timeOnCircles(state, [](const Polygons& circles) { return circles.splitIntoParts(true); });
}
BENCHMARK(BM_SplitIntoParts)->Apply(circleArguments);

void BM_SplitIntoPartsView(benchmark::State& state)
{
    timeOnCopies(state, [](Polygons& working) { return working.splitIntoPartsView(true).parts.size(); });
}
BENCHMARK(BM_SplitIntoPartsView)->Apply(circleArguments);

void BM_Simplify(benchmark::State& state)
{
    timeOnCopies(state,
                 [](Polygons& working)
                 {
                     working.simplify();
                     return working.size();
                 });
}
BENCHMARK(BM_Simplify)->Apply(circleArguments);

} // namespace
