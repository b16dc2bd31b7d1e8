// Path ordering on a layer of many small parts: a square grid of pins, each a small circle with a few
// short infill lines inside. The greedy orders scan every unpicked path per step, so their cost grows
// with the square of the path count; the complexity fit reports it.
// Run: build/bench/lamira_bench --benchmark_filter=Order
#include <cmath>

#include <benchmark/benchmark.h>

#include "LineOrderOptimizer.h"
#include "pathOrderOptimizer.h"
#include "utils/polygon.h"

namespace
{

using lamira::coord_t;
using lamira::Point;
using lamira::Polygons;

constexpr coord_t pin_spacing = 5000; //!< um between pin centres
constexpr coord_t pin_radius = 1000;  //!< um
constexpr int pin_points = 16;

/// The centres of a grid of side x side pins.
template <typename Visit> void forEachPin(int side, Visit visit)
{
    for (int row = 0; row < side; ++row)
    {
        for (int column = 0; column < side; ++column)
        {
            visit(Point(column * pin_spacing, row * pin_spacing));
        }
    }
}

Polygons pinOutlines(int side)
{
    Polygons result;
    forEachPin(side,
               [&result](const Point& centre)
               {
                   lamira::PolygonRef polygon = result.newPoly();
                   for (int i = 0; i < pin_points; ++i)
                   {
                       const double angle = 2 * M_PI * i / pin_points;
                       polygon.emplace_back(centre.X + static_cast<coord_t>(pin_radius * std::cos(angle)),
                                            centre.Y + static_cast<coord_t>(pin_radius * std::sin(angle)));
                   }
               });
    return result;
}

/// Three parallel lines across each pin, 400 um apart.
Polygons pinInfillLines(int side)
{
    Polygons result;
    forEachPin(side,
               [&result](const Point& centre)
               {
                   for (coord_t offset = -400; offset <= 400; offset += 400)
                   {
                       result.addLine(centre + Point(offset, -700), centre + Point(offset, 700));
                   }
               });
    return result;
}

void pinGridSides(benchmark::internal::Benchmark* benchmark)
{
    // 100, 400, 1024 and 2025 pins.
    benchmark->Arg(10)->Arg(20)->Arg(32)->Arg(45)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNSquared);
}

void BM_PolygonOrderOnPinGrid(benchmark::State& state)
{
    const Polygons pins = pinOutlines(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        lamira::PathOrderOptimizer optimizer(Point(-pin_spacing, -pin_spacing));
        optimizer.addPolygons(pins);
        optimizer.optimize();
        benchmark::DoNotOptimize(optimizer.poly_order.data());
    }
    state.SetComplexityN(static_cast<int64_t>(pins.size()));
}
BENCHMARK(BM_PolygonOrderOnPinGrid)->Apply(pinGridSides);

void BM_LineOrderOnPinGrid(benchmark::State& state)
{
    const Polygons lines = pinInfillLines(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        lamira::LineOrderOptimizer optimizer(Point(-pin_spacing, -pin_spacing));
        optimizer.addPolygons(lines);
        optimizer.optimize(true);
        benchmark::DoNotOptimize(optimizer.poly_order.data());
    }
    state.SetComplexityN(static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_LineOrderOnPinGrid)->Apply(pinGridSides);

} // namespace
