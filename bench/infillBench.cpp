// Every built infill pattern on one large outline, a 200 mm square with 400 round holes; and the layers of
// a 100 mm cube at 0.2 mm for lines and the patterns that change with height (BM_CubeLayer).
// Run: build/bench/lamira_bench --benchmark_filter='BM_Infill|BM_Cube'
#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

#include "infill.h"
#include "infill/SubDivCube.h"
#include "mesh.h"
#include "sliceDataStorage.h"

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
            // Centres sit at odd multiples of side / 40 = 5000: column 0 at 5000, column 1 at
            // 15000, column 19 at 195000. The 10000 pitch leaves 4000 between neighbouring holes
            // and 2000 to the square's edge, so holes never touch each other or the outline.
            // Multiplying before dividing keeps the integer result exact.
            const Point center((column * 2 + 1) * side / (2 * holes_per_row),
                               (row * 2 + 1) * side / (2 * holes_per_row));
            lamira::PolygonRef hole = result.newPoly();
            // Counting down makes the winding opposite to the counterclockwise outer square, which
            // is what marks the contour as a hole.
            for (int i = hole_points - 1; i >= 0; --i) // clockwise
            {
                const double angle = 2 * M_PI * i / hole_points;
                // The cast truncates towards zero, so a point lies on the circle or less than one
                // unit inside it per axis.
                hole.emplace_back(center.X + static_cast<coord_t>(hole_radius * std::cos(angle)),
                                  center.Y + static_cast<coord_t>(hole_radius * std::sin(angle)));
            }
        }
    }
    return result;
}

/// Times one request of the pattern: 0.4 mm lines 2 mm apart at 45 degrees, at 1 mm height unless given.
void BM_Infill(benchmark::State& state, EFillMethod pattern, bool connect_line_ends, size_t multiplier,
               coord_t layer_z = 1000)
{
    // Built before the timed loop, so only the infill work is measured.
    const Polygons outline = perforatedSquare();
    size_t produced = 0;
    for (auto _ : state)
    {
        // Constructed anew in each iteration, so the set-up of the Infill object is part of the
        // measured time, as are the two result containers.
        Infill infill(pattern, connect_line_ends, false, outline, 0, 400, 2000, 0, multiplier, 45, layer_z, 0);
        Polygons polygons;
        Polygons lines;
        infill.generate(polygons, lines);
        // Overwritten, not summed: the input is the same each time, so the counter after the loop
        // is the path count of a single request.
        produced = polygons.size() + lines.size();
        benchmark::DoNotOptimize(produced);
    }
    state.counters["paths"] = static_cast<double>(produced);
    // Items are input points, 4 + 400 * 96 = 38404 per iteration, whatever the pattern produces.
    // The rates of different patterns therefore share one base.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(outline.pointCount()));
}

// The capture macro pastes these arguments into an ordinary call of BM_Infill, so the default
// layer_z of 1000 applies wherever no height is given.
BENCHMARK_CAPTURE(BM_Infill, lines, EFillMethod::Lines, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, grid, EFillMethod::Grid, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, cubic, EFillMethod::Cubic, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, tetrahedral, EFillMethod::Tetrahedral, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, quarter_cubic, EFillMethod::QuarterCubic, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, triangles, EFillMethod::Triangles, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, trihexagon, EFillMethod::Trihexagon, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, zigzag, EFillMethod::Zigzag, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, concentric, EFillMethod::Concentric, false, 1)->Unit(benchmark::kMillisecond);
// With a multiplier above 1 each line is requested several times over; this entry and the zigzag
// one below cover that extra work.
BENCHMARK_CAPTURE(BM_Infill, lines_times_3, EFillMethod::Lines, false, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, zigzag_times_2_zigzaggified, EFillMethod::Zigzag, true, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Infill, lines_zigzaggified, EFillMethod::Lines, true, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, grid_zigzaggified, EFillMethod::Grid, true, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, triangles_zigzaggified, EFillMethod::Triangles, true, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, gyroid, EFillMethod::Gyroid, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Infill, gyroid_zigzaggified, EFillMethod::Gyroid, true, 1)->Unit(benchmark::kMillisecond);
// At height 0 the layer has the pattern's square faces; at 1 mm it has none.
BENCHMARK_CAPTURE(BM_Infill, truncated_octahedron, EFillMethod::Troct, false, 1, 0)->Unit(benchmark::kMillisecond);

/// A 100 mm cube on 500 layers of 0.2 mm with two 0.4 mm walls, and its cubic-subdivision octree for the
/// base definition's 4 mm line distance on a 200 mm machine. Built once.
class HundredMillimetreCube
{
  public:
    static constexpr coord_t side = 100000;
    static constexpr coord_t layer_height = 200;
    // 100000 / 200 = 500. The division is an integer one, so a layer height that does not divide
    // the side would drop the remaining height.
    static constexpr unsigned int layer_count = side / layer_height;
    // Has to agree with the infill_line_distance setting in the constructor, since the octree is
    // prepared from the settings while BM_CubeLayer passes this constant.
    static constexpr coord_t line_distance = 4000;

    Polygons infill_area; //!< inside the walls
    std::unique_ptr<lamira::SliceMeshStorage> storage;

    // The local static is constructed on the first call and shared by BM_CubeLayer and
    // BM_CubeOctree. A run filtered to BM_Infill never pays for it.
    static HundredMillimetreCube& get()
    {
        static HundredMillimetreCube cube;
        return cube;
    }

  private:
    lamira::Mesh mesh;

    HundredMillimetreCube()
    {
        // Settings are text in millimetres, while the constants above are in micrometres: "0.2"
        // matches layer_height 200 and "4" matches line_distance 4000. Change both together.
        const char* settings[][2] = {{"machine_width", "200"},      {"machine_depth", "200"},
                                     {"machine_height", "200"},     {"sub_div_rad_add", "0.4"},
                                     {"infill_line_distance", "4"}, {"layer_height", "0.2"},
                                     {"wall_line_width_0", "0.4"},  {"wall_line_width_x", "0.4"}};
        for (const auto& setting : settings)
        {
            mesh.settings.add(setting[0], setting[1]);
        }
        const Polygons outline = square(side / 2);
        // Two walls of 400 take 800 from each side, leaving a half side of 49200.
        infill_area = square(side / 2 - 800);
        storage = std::make_unique<lamira::SliceMeshStorage>(&mesh, layer_count);
        for (lamira::SliceLayer& layer : storage->layers)
        {
            lamira::SliceLayerPart& part = layer.parts.emplace_back();
            part.outline.add(outline);
            part.boundary_box.calculate(outline);
            // Insets are the centre lines of the walls: half a line width in for the outer wall
            // (200), one full width further for the second (200 + 400 = 600). The second wall's
            // inner edge is then at 800, where infill_area starts.
            part.insets = {square(side / 2 - 200), square(side / 2 - 600)};
            part.infill_area = infill_area;
        }
        // Comes last because it works on the storage, whose layers need their parts and the mesh
        // its settings by then.
        lamira::SubDivCube::precomputeOctree(*storage);
    }

    static Polygons square(coord_t half_side)
    {
        Polygons result;
        result.paths.push_back({Point(-half_side, -half_side), Point(half_side, -half_side),
                                Point(half_side, half_side), Point(-half_side, half_side)});
        return result;
    }
};

/// One layer of the cube's infill per iteration, cycling through all its heights: the per-layer time.
void BM_CubeLayer(benchmark::State& state, EFillMethod pattern)
{
    // Fetched before the loop, so a first-time build of the cube and its octree stays out of the
    // per-layer time.
    HundredMillimetreCube& cube = HundredMillimetreCube::get();
    unsigned int layer_nr = 0;
    size_t produced = 0;
    for (auto _ : state)
    {
        // The height is the top of the layer: layer 0 gives 200 and layer 499 gives 100000.
        const coord_t z = static_cast<coord_t>(layer_nr + 1) * HundredMillimetreCube::layer_height;
        Infill infill(pattern, false, false, cube.infill_area, 0, 400, HundredMillimetreCube::line_distance, 0, 1, 45,
                      z, 0);
        Polygons polygons;
        Polygons lines;
        // The storage that precomputeOctree prepared goes to each pattern alike, so the calls
        // differ only in the pattern.
        infill.generate(polygons, lines, nullptr, cube.storage.get());
        // Summed, unlike in BM_Infill, because the number of lines can change with the height; the
        // counter below divides by the iterations to give a mean.
        produced += lines.size();
        benchmark::DoNotOptimize(produced);
        // Wraps from 499 to 0. The mean weighs all heights equally only if the iteration count is
        // a multiple of 500: 700 iterations visit layers 0 to 199 twice.
        layer_nr = (layer_nr + 1) % HundredMillimetreCube::layer_count;
    }
    state.counters["lines_per_layer"] = static_cast<double>(produced) / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(BM_CubeLayer, lines, EFillMethod::Lines)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CubeLayer, gyroid, EFillMethod::Gyroid)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CubeLayer, cubicsubdiv, EFillMethod::CubicSubdiv)->Unit(benchmark::kMicrosecond);

/// Building the cube's octree, once per mesh before the layers are filled.
void BM_CubeOctree(benchmark::State& state)
{
    HundredMillimetreCube& cube = HundredMillimetreCube::get();
    for (auto _ : state)
    {
        for (lamira::SliceLayer& layer : cube.storage->layers)
        {
            // Emptied inside the timed loop so that no iteration starts with entries left by the
            // one before, or by the cube's constructor. The clearing itself is counted in the
            // time.
            layer.innermost_walls_cache.clear();
        }
        lamira::SubDivCube::precomputeOctree(*cube.storage);
    }
}

BENCHMARK(BM_CubeOctree)->Unit(benchmark::kMillisecond);

} // namespace
