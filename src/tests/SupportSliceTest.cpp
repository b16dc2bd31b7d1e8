// Area support sliced through the engine binary: at the plate's edge, and its progress.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "tests/GcodeReader.h"
#include "tests/ProcessRunner.h"
#include "tests/StlFiles.h"

namespace lamira
{

namespace
{

const std::string sample_printer = std::string(LAMIRA_SOURCE_DIR) + "/definitions/lamira_sample_printer.def.json";

/// A T, in the file name: a 5 mm pillar (10 mm tall) under a 30 x 30 mm slab (2 mm thick) whose
/// right edge lies right_edge mm right of the middle of the 200 x 200 mm plate; the pillar stands
/// 12.5 to 17.5 mm left of that edge, so the slab overhangs the pillar's right side by 12.5 mm.
std::string tModel(const test::TemporaryDirectory& directory, float right_edge, const std::string& name = "t.stl")
{
    std::vector<test::Triangle> faces = test::box(right_edge - 17.5f, -2.5f, 0, right_edge - 12.5f, 2.5f, 10);
    const std::vector<test::Triangle> slab = test::box(right_edge - 30, -15, 10, right_edge, 15, 12);
    faces.insert(faces.end(), slab.begin(), slab.end());
    return directory.write(name, test::asciiStl(faces));
}

/// The largest X (mm) that a support extrusion of a model layer reaches, on layer 0 or above it;
/// -1 when there is none.
struct SupportReach
{
    double first_layer = -1;
    double above = -1;
};

SupportReach supportReach(const std::string& gcode)
{
    SupportReach reach;
    for (const GcodeExtrusion& move : extrusionMoves(gcode))
    {
        if (move.layer_nr < 0 || move.feature.rfind("SUPPORT", 0) != 0)
        {
            continue; // raft layers are printed as support too
        }
        double& reached = move.layer_nr == 0 ? reach.first_layer : reach.above;
        reached = std::max({reached, move.x, move.from_x});
    }
    return reach;
}

/// The steps and step counts of the support stage's progress lines ("-p") in the error stream.
struct ProgressSteps
{
    std::vector<int> steps;
    std::vector<int> totals;
};

ProgressSteps supportProgress(const std::string& err)
{
    ProgressSteps progress;
    std::istringstream lines(err);
    std::string line;
    while (std::getline(lines, line))
    {
        int step = 0;
        int total = 0;
        if (std::sscanf(line.c_str(), "Progress:support:%d:%d", &step, &total) == 2)
        {
            progress.steps.push_back(step);
            progress.totals.push_back(total);
        }
    }
    return progress;
}

/// The layer count that the G-code announces.
int layerCount(const std::string& gcode)
{
    const std::string key = ";LAYER_COUNT:";
    const size_t start = gcode.find(key);
    return start == std::string::npos ? -1 : std::stoi(gcode.substr(start + key.size()));
}

} // namespace

// Area support under a slab at the plate's right edge (X 200 mm) reaches as far as the slab, with
// brim, skirt or raft around the model: their lines that would leave the plate are dropped, the
// support is not cut by their width. Its lines (0.4 mm) stay wholly on the plate: no line centre
// lies past 199.8 mm, also for patterns whose lines end on the support's outline and on a first
// layer of wider lines. Conical and tree support keep inside the plate less the brim's 8 mm.
TEST(SupportSliceTest, SupportReachesThePlatesEdge)
{
    const struct
    {
        const char* name;
        float right_edge; //!< of the slab, mm from the plate's middle
        std::vector<std::string> settings;
        double min_reach, max_reach;                         //!< support lines above layer 0 reach that far (X, mm)
        double min_first_layer_reach, max_first_layer_reach; //!< and on layer 0
    } cases[] = {
        // Zig-zag lines lie half a line inside the support, 199 - 0.2 mm, and so does the wall that
        // holds layer 0.
        {"brim", 99, {}, 198.7, 198.8, 198.7, 198.8},
        {"skirt", 99, {"adhesion_type=skirt"}, 198.7, 198.8, 198.7, 198.8},
        // Layer 0 over a raft is printed in the raft's filler layers.
        {"raft", 99, {"adhesion_type=raft"}, 198.7, 198.8, -1, 198.8},
        {"no adhesion", 99, {"adhesion_type=none"}, 198.7, 198.8, 198.7, 198.8},
        // Grid lines end on the support's outline.
        {"grid", 99, {"support_pattern=grid"}, 198.9, 199, 198.9, 199},
        {"grid at the plate's edge", 100, {"support_pattern=grid"}, 199.7, 199.8, 199.7, 199.8},
        {"zig-zag at the plate's edge", 100, {}, 199.5, 199.6, 199.5, 199.6},
        {"roofs at the plate's edge", 100, {"support_roof_enable=true"}, 199.7, 199.8, 199.5, 199.6},
        // Lines of 0.6 mm on layer 0: their centres stay 0.3 mm inside the plate.
        {"wide first layer",
         100,
         {"support_pattern=grid", "initial_layer_line_width_factor=150"},
         199.7,
         199.8,
         199.6,
         199.7},
        {"conical support", 99, {"support_conical_enabled=true"}, 191.5, 191.8, -1, 191.8},
        {"tree support", 99, {"support_tree_enable=true"}, 185, 192, -1, 192},
    };
    const test::TemporaryDirectory directory;
    for (const auto& edge_case : cases)
    {
        SCOPED_TRACE(edge_case.name);
        std::vector<std::string> settings = {"support_enable=true", "center_object=false"};
        settings.insert(settings.end(), edge_case.settings.begin(), edge_case.settings.end());
        const test::SliceResult result =
            test::runSlice(test::sliceArguments(sample_printer, settings, {{tModel(directory, edge_case.right_edge)}}),
                           directory.path("out.gcode"));
        ASSERT_EQ(result.exit_status, 0) << result.err;
        const SupportReach reach = supportReach(result.gcode);
        constexpr double last_digit = 0.001;
        EXPECT_GE(reach.above, edge_case.min_reach);
        EXPECT_LE(reach.above, edge_case.max_reach + last_digit);
        EXPECT_GE(reach.first_layer, edge_case.min_first_layer_reach);
        EXPECT_LE(reach.first_layer, edge_case.max_first_layer_reach + last_digit);
    }
}

// The support stage counts layer_count steps per mesh, of every mesh on the plate, on one thread
// and on eight, where the meshes' support is computed at the same time. With a top distance of two
// 0.2 mm layers a mesh's support starts three layers below the top layer and goes down to layer 0:
// mesh m (of the order in which the models are given) reports the steps m x layer_count + 4 to
// (m + 1) x layer_count, one after another. A mesh without support reports none of its own.
TEST(SupportSliceTest, ProgressCountsEveryMeshsLayersInOrder)
{
    const test::TemporaryDirectory directory;
    const std::string left = tModel(directory, -40, "left.stl");
    const std::string middle = tModel(directory, 0, "middle.stl");
    const std::string right = tModel(directory, 40, "right.stl");
    const struct
    {
        const char* name;
        std::vector<test::SliceModel> models;
        std::vector<bool> supported; //!< per model
    } cases[] = {
        {"one mesh", {{middle}}, {true}},
        {"three meshes", {{left}, {middle}, {right}}, {true, true, true}},
        {"the middle mesh without support", {{left}, {middle, {"support_enable=false"}}, {right}}, {true, false, true}},
    };
    for (const auto& progress_case : cases)
    {
        for (const char* threads : {"-m1", "-m8"})
        {
            SCOPED_TRACE(std::string(progress_case.name) + " " + threads);
            const std::vector<std::string> settings = {"support_enable=true", "center_object=false", "layer_height=0.2",
                                                       "support_top_distance=0.4"};
            const test::SliceResult result =
                test::runSlice(test::sliceArguments(sample_printer, settings, progress_case.models, {"-p", threads}),
                               directory.path("out.gcode"));
            ASSERT_EQ(result.exit_status, 0) << result.err;
            const int layer_count = layerCount(result.gcode);
            ASSERT_GT(layer_count, 4);
            std::vector<int> expected_steps;
            for (size_t mesh_idx = 0; mesh_idx < progress_case.supported.size(); mesh_idx++)
            {
                const int first = static_cast<int>(mesh_idx) * layer_count;
                for (int step = first + 4; progress_case.supported[mesh_idx] && step <= first + layer_count; step++)
                {
                    expected_steps.push_back(step);
                }
            }
            const ProgressSteps progress = supportProgress(result.err);
            EXPECT_EQ(progress.steps, expected_steps);
            const int step_count = static_cast<int>(progress_case.models.size()) * layer_count;
            EXPECT_EQ(progress.totals, std::vector<int>(expected_steps.size(), step_count));
        }
    }
}

} // namespace lamira
