// Slicing of generated meshes of growing size at 0.1 mm layers, on one thread and on all threads.
// Each run is a child process, so its peak memory is its own. The stage times are the slicer's own
// log lines; the layer parts, the walls and skins of the area stage and the mesh set-up are timed here.
// Run: build/bench/lamira_slicing_bench [--quick]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <omp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Application.h"
#include "FffPolygonGenerator.h"
#include "ProgressStageEstimator.h"
#include "Slice.h"
#include "layerPart.h"
#include "mesh.h"
#include "progress/Progress.h"
#include "sliceDataStorage.h"
#include "slicer.h"
#include "tests/MeshFixtures.h"
#include "utils/gettime.h"
#include "utils/logoutput.h"

namespace
{

using namespace lamira;

struct MeshSize
{
    const char* name;
    int major_segments;
    int minor_segments; //!< triangles = 2 * major * minor
};

/// What one child process reports back through its pipe.
struct RunResult
{
    int triangles;
    int layers;
    double finish_seconds;
    double cut_seconds;
    double polygons_seconds;
    double parts_seconds;
    double walls_seconds; //!< walls, skins and infill areas of the mesh (area stage)
    long peak_kib;
};

constexpr coord_t layer_thickness = 100;
constexpr coord_t torus_major = 40000;
constexpr coord_t torus_minor = 15000;

/// A torus 30 mm tall; with every broken_every-th face left out (0: none) its slices have open chains.
void buildMesh(Mesh& mesh, const MeshSize& size, int broken_every)
{
    Mesh whole;
    test::addTorus(whole, Point3(0, 0, torus_minor), torus_major, torus_minor, size.major_segments,
                   size.minor_segments);
    for (size_t face_idx = 0; face_idx < whole.faces.size(); ++face_idx)
    {
        if (broken_every > 0 && face_idx % static_cast<size_t>(broken_every) == 0)
        {
            continue;
        }
        const MeshFace& face = whole.faces[face_idx];
        Point3 a = whole.vertices[face.vertex_index[0]].position;
        Point3 b = whole.vertices[face.vertex_index[1]].position;
        Point3 c = whole.vertices[face.vertex_index[2]].position;
        mesh.addFace(a, b, c);
    }
}

/// The settings the walls and skins of the area stage read beyond the slicing ones: three walls of
/// 0.4 mm, no support, a 220 mm machine without prime tower.
void addAreaSettings(Settings& settings)
{
    const std::pair<const char*, const char*> values[] = {
        {"wall_line_count", "3"},
        {"wall_0_inset", "0"},
        {"wall_line_width_0", "0.4"},
        {"wall_line_width_x", "0.4"},
        {"wall_0_extruder_nr", "-1"},
        {"wall_x_extruder_nr", "-1"},
        {"extruder_nr", "0"},
        {"initial_layer_line_width_factor", "100"},
        {"alternate_extra_perimeter", "false"},
        {"magic_spiralize", "false"},
        {"bottom_layers", "4"},
        {"support_enable", "false"},
        {"support_tree_enable", "false"},
        {"fill_outline_gaps", "false"},
        {"infill_line_distance", "4"},
        {"infill_mesh_order", "0"},
        {"ironing_enabled", "false"},
        {"ironing_only_highest_layer", "false"},
        {"machine_width", "220"},
        {"machine_depth", "220"},
        {"machine_height", "250"},
        {"machine_center_is_zero", "false"},
        {"prime_tower_enable", "false"},
        {"material_adhesion_tendency", "0"},
    };
    for (const auto& [key, value] : values)
    {
        settings.add(key, value);
    }
}

/// Walls, skins and infill areas of the storage's only mesh, as the area stage makes them.
double timeWallsAndSkins(SliceDataStorage& storage)
{
    TimeKeeper timer;
    std::vector<double> mesh_weights = {1.0};
    ProgressStageEstimator progress(mesh_weights);
    FffPolygonGenerator().processBasicWallsSkinInfill(storage, 0, {0}, progress);
    return timer.restart();
}

/// The seconds after "<prefix>" in the captured log, or -1.
double loggedSeconds(const std::string& log_text, const char* prefix)
{
    const size_t at = log_text.find(prefix);
    if (at == std::string::npos)
    {
        return -1;
    }
    return std::atof(log_text.c_str() + at + std::strlen(prefix));
}

std::string readWhole(FILE* file)
{
    std::string text;
    char buffer[4096];
    std::rewind(file);
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        text.append(buffer, count);
    }
    return text;
}

/// Slices one mesh in this (child) process and returns the figures.
RunResult runOnce(const MeshSize& size, int broken_every, int threads)
{
    omp_set_num_threads(threads);
    Slice slice(1);
    slice.scene.current_mesh_group = &slice.scene.mesh_groups[0];
    test::addSlicingSettings(slice.scene.settings);
    addAreaSettings(slice.scene.settings);
    slice.scene.extruders.emplace_back(0, &slice.scene.settings);
    Progress::init();
    Application::getInstance().current_slice = &slice;

    MeshGroup& group = slice.scene.mesh_groups[0];
    group.meshes.emplace_back(group.settings);
    Mesh& mesh = group.meshes.back();
    buildMesh(mesh, size, broken_every);

    // The slicer logs its two stage times at verbose level 1: capture standard error meanwhile (it
    // also holds the mesh's warnings about the faces left out).
    FILE* captured = std::tmpfile();
    std::fflush(stderr);
    const int saved_stderr = dup(STDERR_FILENO);
    dup2(fileno(captured), STDERR_FILENO);
    increaseVerboseLevel();

    RunResult result{};
    result.triangles = static_cast<int>(mesh.faces.size());
    TimeKeeper timer;
    mesh.finish();
    result.finish_seconds = timer.restart();

    const coord_t height = 2 * torus_minor;
    const size_t layer_count = static_cast<size_t>((height - 300) / layer_thickness + 1);
    Slicer slicer(&mesh, layer_thickness, layer_count, false, nullptr);
    std::fflush(stderr);
    dup2(saved_stderr, STDERR_FILENO);
    close(saved_stderr);
    const std::string log_text = readWhole(captured);
    std::fclose(captured);
    result.cut_seconds = loggedSeconds(log_text, "slice of mesh took ");
    result.polygons_seconds = loggedSeconds(log_text, "slice make polygons took ");
    result.layers = static_cast<int>(layer_count);

    timer.restart();
    SliceDataStorage storage;
    storage.meshes.emplace_back(&mesh, static_cast<unsigned int>(layer_count));
    createLayerParts(storage.meshes[0], &slicer);
    result.parts_seconds = timer.restart();
    result.walls_seconds = timeWallsAndSkins(storage);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    result.peak_kib = usage.ru_maxrss;
    Application::getInstance().current_slice = nullptr;
    return result;
}

/// runOnce in a child process, so that each run's peak memory is measured on its own.
bool runInChild(const MeshSize& size, int broken_every, int threads, RunResult& result)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
    {
        return false;
    }
    const pid_t child = fork();
    if (child == 0)
    {
        close(pipe_ends[0]);
        const RunResult figures = runOnce(size, broken_every, threads);
        const bool written = write(pipe_ends[1], &figures, sizeof(figures)) == static_cast<ssize_t>(sizeof(figures));
        _exit(written ? 0 : 1);
    }
    close(pipe_ends[1]);
    const bool read_all =
        child > 0 && read(pipe_ends[0], &result, sizeof(result)) == static_cast<ssize_t>(sizeof(result));
    close(pipe_ends[0]);
    int status = 0;
    if (child > 0)
    {
        waitpid(child, &status, 0);
    }
    return read_all && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    std::vector<MeshSize> sizes = {{"10k", 100, 50}, {"100k", 316, 158}, {"1M", 1000, 500}};
    if (quick)
    {
        sizes.pop_back();
    }
    const int all_threads = omp_get_max_threads();
    std::printf("Torus of 30 mm height, 0.1 mm layers (0.3 mm first layer); times in seconds.\n");
    std::printf("%-6s %-7s %9s %7s %7s %8s %8s %8s %8s %8s %8s %10s\n", "mesh", "faces", "triangles", "layers",
                "threads", "finish", "cut", "loops", "parts", "walls", "total", "peak MiB");
    for (const MeshSize& size : sizes)
    {
        for (const int broken_every : {0, 100})
        {
            for (const int threads : {1, all_threads})
            {
                RunResult r{};
                if (!runInChild(size, broken_every, threads, r))
                {
                    std::printf("%-6s run failed\n", size.name);
                    return 1;
                }
                const double total =
                    r.finish_seconds + r.cut_seconds + r.polygons_seconds + r.parts_seconds + r.walls_seconds;
                std::printf("%-6s %-7s %9d %7d %7d %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %10.1f\n", size.name,
                            broken_every ? "1% gone" : "closed", r.triangles, r.layers, threads, r.finish_seconds,
                            r.cut_seconds, r.polygons_seconds, r.parts_seconds, r.walls_seconds, total,
                            r.peak_kib / 1024.0);
                std::fflush(stdout);
            }
        }
    }
    std::printf("finish: face adjacency (Mesh::finish); cut: triangle cutting; loops: loops, stitching and cleanup\n"
                "per layer in parallel, with the slicing tolerance; parts: layer parts in parallel;\n"
                "walls: walls, skins and infill areas of the area stage (two parallel loops over the layers).\n");
    return 0;
}
