// Offsets, unions and part splitting on large sets of overlapping circles.
// Run: build/bench/lamira_bench [--benchmark_filter=...]
#include <cmath>
#include <random>

#include <benchmark/benchmark.h>

#include "scatteredCircles.h"
#include "utils/polygon.h"

namespace
{

using lamira::coord_t;
using lamira::Point;
using lamira::Polygons;

using bench::scatteredCircles;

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
