// Every built infill pattern on one large outline: a 200 mm square with 400 round holes.
// Run: build/bench/lamira_bench --benchmark_filter=BM_Infill
#include <cmath>

#include <benchmark/benchmark.h>

#include "infill.h"

namespace
{

using lamira::coord_t;
using lamira::EFillMethod;
using lamira::Infill;
using lamira::Point;
using lamira::Polygons;

/// The 200 mm square with a 20 x 20 grid of holes of 3 mm radius and 96 points each.
Polygons perforatedSquare()
{
    constexpr coord_t side = 200000;
    constexpr int holes_per_row = 20;
    constexpr int hole_points = 96;
    constexpr double hole_radius = 3000;
    Polygons result;
    result.paths.push_back({Point(0, 0), Point(side, 0), Point(side, side), Point(0, side)});
    for (int row = 0; row < holes_per_row; ++row)
    {
        for (int column = 0; column < holes_per_row; ++column)
        {
            const Point center((column * 2 + 1) * side / (2 * holes_per_row),
                               (row * 2 + 1) * side / (2 * holes_per_row));
            lamira::PolygonRef hole = result.newPoly();
            for (int i = hole_points - 1; i >= 0; --i) // clockwise
            {
                const double angle = 2 * M_PI * i / hole_points;
                hole.emplace_back(center.X + static_cast<coord_t>(hole_radius * std::cos(angle)),
                                  center.Y + static_cast<coord_t>(hole_radius * std::sin(angle)));
            }
        }
    }
    return result;
}

/// Times one request of the pattern: 0.4 mm lines 2 mm apart at 45 degrees, multiplier from the second argument.
void BM_Infill(benchmark::State& state, EFillMethod pattern, bool connect_line_ends, size_t multiplier)
{
    const Polygons outline = perforatedSquare();
    size_t produced = 0;
    for (auto _ : state)
    {
        Infill infill(pattern, connect_line_ends, false, outline, 0, 400, 2000, 0, multiplier, 45, 1000, 0);
        Polygons polygons;
        Polygons lines;
        infill.generate(polygons, lines);
        produced = polygons.size() + lines.size();
        benchmark::DoNotOptimize(produced);
    }
    state.counters["paths"] = static_cast<double>(produced);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(outline.pointCount()));
}

BENCHMARK_CAPTURE(BM_Infill, lines, EFillMethod::Lines, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, grid, EFillMethod::Grid, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, cubic, EFillMethod::Cubic, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, tetrahedral, EFillMethod::Tetrahedral, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, quarter_cubic, EFillMethod::QuarterCubic, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, triangles, EFillMethod::Triangles, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, trihexagon, EFillMethod::Trihexagon, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, zigzag, EFillMethod::Zigzag, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, concentric, EFillMethod::Concentric, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, lines_times_3, EFillMethod::Lines, false, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, zigzag_times_2_zigzaggified, EFillMethod::Zigzag, true, 2)->Unit(benchmark::kMillisecond);

} // namespace
