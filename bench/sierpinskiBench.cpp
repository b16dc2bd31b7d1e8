// The cross fractal of support over a 300 mm square at 0.4 mm lines 0.4 mm apart: about 2 million
// triangles (depth 20). Construction time, the tree's memory and the time of one cross 3D polygon.
// Run alone for a meaningful peak RSS: build/bench/lamira_bench --benchmark_filter=BM_Sierpinski
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "infill/SierpinskiFillProvider.h"

namespace
{

using lamira::AABB3D;
using lamira::Point3;
using lamira::SierpinskiFill;
using lamira::SierpinskiFillProvider;

const AABB3D support_box(Point3(0, 0, 0), Point3(300000, 300000, 300000));

/// Triangles of the tree below (and with) triangle.
size_t triangleCount(const SierpinskiFill::SierpinskiTriangle& triangle)
{
    size_t count = 1;
    for (const SierpinskiFill::SierpinskiTriangle& child : triangle.children)
    {
        count += triangleCount(child);
    }
    return count;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SierpinskiSupport300mm(benchmark::State& state)
{
    size_t triangles = 0;
    size_t curve = 0;
    for (auto _ : state)
    {
        const SierpinskiFillProvider provider(support_box, 400, 400);
        triangles = triangleCount(provider.fractal()->getRoot());
        curve = provider.fractal()->getSequence().size();
        benchmark::DoNotOptimize(curve);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["curve_triangles"] = static_cast<double>(curve);
    state.counters["tree_MB"] =
        static_cast<double>(triangles * sizeof(SierpinskiFill::SierpinskiTriangle)) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_SierpinskiSupport300mm)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SierpinskiCross3DPolygon(benchmark::State& state)
{
    const SierpinskiFillProvider provider(support_box, 400, 400);
    lamira::coord_t z = 0;
    size_t points = 0;
    for (auto _ : state)
    {
        z += 200;
        points = provider.generate(lamira::EFillMethod::Cross3D, z, 400, 2000).size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_SierpinskiCross3DPolygon)->Unit(benchmark::kMillisecond);

} // namespace
