/*
 * Work that would grow without bound for the model at hand is refused naming the setting (status 2),
 * and a job that runs out of memory ends with status 1 and "not enough memory for ...", leaving no
 * G-code and no temporary file, whichever thread meets it.
 */
#include <cstdio>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/ProcessRunner.h"
#include "tests/StlFiles.h"
#include "utils/outOfMemory.h"

namespace lamira
{

namespace
{

const std::string sample_printer = std::string(LAMIRA_SOURCE_DIR) + "/definitions/lamira_sample_printer.def.json";
const std::string sample_cube = std::string(LAMIRA_SOURCE_DIR) + "/examples/calibration_cube.stl";

/// A stem of stem_height under a 15 x 15 x 2 mm cap.
std::vector<test::Triangle> mushroom(float stem_height)
{
    std::vector<test::Triangle> faces = test::box(5, 5, 0, 10, 10, stem_height);
    const std::vector<test::Triangle> cap = test::box(0, 0, stem_height, 15, 15, stem_height + 2);
    faces.insert(faces.end(), cap.begin(), cap.end());
    return faces;
}

/// A 5 x 5 x 150 mm column through a 15 x 15 x 2 mm ledge at 5 mm.
std::vector<test::Triangle> ledgedColumn()
{
    std::vector<test::Triangle> faces = test::box(5, 5, 0, 10, 10, 150);
    const std::vector<test::Triangle> ledge = test::box(0, 0, 5, 15, 15, 7);
    faces.insert(faces.end(), ledge.begin(), ledge.end());
    return faces;
}

/// The arguments of "slice" at four threads, G-code to output.
std::vector<std::string> sliceArguments(const std::vector<std::string>& settings,
                                        const std::vector<test::SliceModel>& models, const std::string& output,
                                        const std::string& threads = "-m4")
{
    std::vector<std::string> arguments = test::sliceArguments(sample_printer, settings, models, {"slice", threads});
    arguments.insert(arguments.end(), {"-o", output});
    return arguments;
}

bool builtWithAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

/// Runs the engine with its address space limited to limit_mb megabytes.
test::ProcessResult runEngineWithin(size_t limit_mb, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {"--as=" + std::to_string(limit_mb << 20), LAMIRA_ENGINE_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return test::runProcess("/usr/bin/prlimit", all);
}

} // namespace

// Each bound refuses its setting for the model at hand, before the work or the memory grows.
TEST(WorkLimitsTest, UnboundedWorkIsRefusedNamingTheSetting)
{
    test::TemporaryDirectory models;
    const std::string short_model = models.write("short.stl", test::binaryStl(mushroom(5)));
    const std::string tall_model = models.write("tall.stl", test::binaryStl(mushroom(100)));
    const std::string big_plate = models.write("plate.stl", test::binaryStl(test::box(0, 0, 0, 2000, 2000, 0.6f)));
    struct Case
    {
        std::string model;
        std::vector<std::string> settings;
        std::string key;
    };
    const std::vector<Case> cases = {
        // 510 layers of 9900 radius steps: the avoidance areas and inner guides would take some 13 GB.
        {tall_model,
         {"support_enable=true", "support_tree_enable=true", "support_tree_collision_resolution=0.001"},
         "support_tree_collision_resolution"},
        // 15000 x 15000 contact points.
        {short_model,
         {"support_enable=true", "support_tree_enable=true", "support_tree_branch_distance=0.001"},
         "support_tree_branch_distance"},
        {short_model, {"mold_enabled=true", "mold_width=1001"}, "mold_width"},
        {short_model, {"mold_enabled=true", "mold_roof_height=200.2"}, "mold_roof_height"}, // 1001 layers
        // Cubes of 0.02 mm filling a 15 x 15 x 7 mm box.
        {short_model, {"infill_pattern=cubicsubdiv", "infill_line_distance=0.01"}, "infill_line_distance"},
        {short_model, {"magic_fuzzy_skin_enabled=true", "magic_fuzzy_skin_thickness=81"}, "magic_fuzzy_skin_thickness"},
        // A plate part with an outer wall of 8 m: 106000 points at 0.075 mm apart or more.
        {big_plate,
         {"magic_fuzzy_skin_enabled=true", "magic_fuzzy_skin_point_dist=0.1", "machine_width=2100",
          "machine_depth=2100"},
         "magic_fuzzy_skin_point_dist"},
    };
    test::TemporaryDirectory output;
    for (const Case& c : cases)
    {
        const test::ProcessResult result =
            test::runEngine(sliceArguments(c.settings, {{c.model}}, output.path("out.gcode")));
        EXPECT_EQ(result.exit_status, 2) << c.key << "\n" << result.err;
        EXPECT_NE(result.err.find("[ERROR] Setting '" + c.key + "' must hold"), std::string::npos) << result.err;
        EXPECT_EQ(test::directoryEntries(output.path("")), std::vector<std::string>()) << c.key;
    }

    // The refusal names a coarser resolution that fits; 0.01 mm, at which the tall model takes some
    // 500 MB, is coarse enough.
    const test::ProcessResult refused =
        test::runEngine(sliceArguments(cases[0].settings, {{tall_model}}, output.path("out.gcode")));
    const size_t such_as = refused.err.find("such as ");
    ASSERT_NE(such_as, std::string::npos) << refused.err;
    const double named = std::stod(refused.err.substr(such_as + 8));
    EXPECT_GT(named, 0.001) << refused.err;
    EXPECT_LE(named, 0.01) << refused.err;
    EXPECT_NE(refused.err.find(" mm (at this one about "), std::string::npos) << refused.err;

    // Within the bounds: the same resolutions for the short model (35 layers of 161 steps); a 150 mm
    // column with a ledge at 5 mm at 0.1 mm layers, 1500 layers of 142 radius steps whose branches
    // reach only the layers below the ledge.
    const std::string column = models.write("column.stl", test::binaryStl(ledgedColumn()));
    const std::vector<std::pair<std::string, std::vector<std::string>>> fitting = {
        {short_model, {"support_enable=true", "support_tree_enable=true", "support_tree_collision_resolution=0.01"}},
        {column, {"support_tree_enable=true", "layer_height=0.1", "support_tree_collision_resolution=0.1"}},
    };
    for (const auto& job : fitting)
    {
        const test::SliceResult result = test::runSlice(
            test::sliceArguments(sample_printer, job.second, {{job.first}}, {"-m4"}), output.path("out.gcode"));
        EXPECT_EQ(result.exit_status, 0) << job.second.back() << "\n" << result.err;
        EXPECT_NE(result.gcode.find(";TYPE:SUPPORT"), std::string::npos) << job.second.back();
    }
}

// The contact grid at its bound. Over a footprint w x d the grid turned by 22 degrees spans
// w + d sin 44 by d + w sin 44 (sin 44 = 0.6947) and holds floor(span / spacing) + 1 points along
// each: at 0.1 mm a 58.979 mm square spans 99.947 mm both ways, 1000 x 1000 points, and slices; 59.173 x
// 58.845 mm spans 100.048 by 99.948 mm, one column more, and is refused.
TEST(WorkLimitsTest, ContactGridAtItsBound)
{
    test::TemporaryDirectory directory;
    const std::vector<std::string> settings = {"support_tree_enable=true", "support_tree_branch_distance=0.1"};
    struct Case
    {
        float width;
        float depth;
        int exit_status;
    };
    for (const Case& c : {Case{58.979f, 58.979f, 0}, Case{59.173f, 58.845f, 2}})
    {
        const std::string model =
            directory.write("plate.stl", test::binaryStl(test::box(0, 0, 0, c.width, c.depth, 1)));
        const test::ProcessResult result =
            test::runEngine(sliceArguments(settings, {{model}}, directory.path("out.gcode")));
        const std::string row = std::to_string(c.width) + " x " + std::to_string(c.depth) + " mm\n" + result.err;
        EXPECT_EQ(result.exit_status, c.exit_status) << row;
        const bool refused =
            result.err.find("[ERROR] Setting 'support_tree_branch_distance' must hold") != std::string::npos;
        EXPECT_EQ(refused, c.exit_status == 2) << row;
    }
}

// A support mesh far wider than the model and the machine slices in bounded memory.
TEST(WorkLimitsTest, SupportMeshFarLargerThanTheModelSlicesInBoundedMemory)
{
    if (builtWithAddressSanitizer())
    {
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
    }
    test::TemporaryDirectory directory;
    const std::string support_mesh =
        directory.write("support.stl", test::binaryStl(test::box(-20000, -20000, 0, 20000, 20000, 2)));
    const test::ProcessResult result = runEngineWithin(
        1024, sliceArguments({}, {{sample_cube}, {support_mesh, {"support_mesh=true"}}}, directory.path("out.gcode")));
    EXPECT_EQ(result.exit_status, 0) << result.err;
}

// Limited to some megabytes the job runs out of memory at some point: it ends with status 1 and the
// error, and leaves neither the G-code nor its temporary file. Given enough, it slices.
TEST(WorkLimitsTest, RunningOutOfMemoryEndsCleanly)
{
    if (builtWithAddressSanitizer())
    {
        GTEST_SKIP() << "the address sanitizer reports a lack of memory itself";
    }
    test::TemporaryDirectory directory;
    // About 240000 subdivision cubes in a 40 x 40 x 150 mm box: some 25 MB.
    const std::string model = directory.write("box.stl", test::binaryStl(test::box(0, 0, 0, 40, 40, 150)));
    test::TemporaryDirectory output;
    size_t failures = 0;
    for (const size_t limit_mb : {12, 16, 20, 24, 512})
    {
        for (const std::string threads : {"-m1", "-m4"})
        {
            const std::vector<std::string> arguments =
                sliceArguments({"infill_pattern=cubicsubdiv", "infill_line_distance=0.5"}, {{model}},
                               output.path("out.gcode"), threads);
            const test::ProcessResult result = runEngineWithin(limit_mb, arguments);
            const std::string row = std::to_string(limit_mb) + " MB " + threads;
            ASSERT_TRUE(result.exit_status == 0 || result.exit_status == 1) << row << "\n" << result.err;
            if (result.exit_status == 1)
            {
                failures++;
                // Without memory for a thread the OpenMP runtime ends the process itself.
                const bool reported = result.err.find("[ERROR] not enough memory for ") != std::string::npos ||
                                      result.err.find("libgomp: Thread creation failed") != std::string::npos;
                EXPECT_TRUE(reported) << row << result.err;
                EXPECT_EQ(test::directoryEntries(output.path("")), std::vector<std::string>()) << row;
            }
            else
            {
                EXPECT_EQ(test::directoryEntries(output.path("")), std::vector<std::string>{"out.gcode"}) << row;
                std::remove(output.path("out.gcode").c_str());
            }
            if (limit_mb == 512)
            {
                EXPECT_EQ(result.exit_status, 0) << row << "\n" << result.err;
            }
        }
    }
    EXPECT_GE(failures, 4u);
}

// A failed allocation, or a std::bad_alloc that leaves a thread or a parallel region, ends the
// process with status 1 and the error naming the work, never with an abort.
TEST(WorkLimitsTest, LackOfMemoryAnywhereEndsWithStatusOne)
{
    const auto failed_allocation = []()
    {
        handleOutOfMemory();
        setMemoryWork("support");
        std::get_new_handler()();
    };
    EXPECT_EXIT(failed_allocation(), testing::ExitedWithCode(1), "\\[ERROR\\] not enough memory for support\\.");

    const auto in_parallel_region = []()
    {
        handleOutOfMemory();
        setMemoryWork("walls and skin");
#pragma omp parallel num_threads(4)
        {
            throw std::bad_alloc();
        }
    };
    EXPECT_EXIT(in_parallel_region(), testing::ExitedWithCode(1), "not enough memory for walls and skin\\.");

    const auto in_thread = []()
    {
        handleOutOfMemory();
        setMemoryWork("writing the G-code");
        std::thread([]() { throw std::bad_alloc(); }).join();
    };
    EXPECT_EXIT(in_thread(), testing::ExitedWithCode(1), "not enough memory for writing the G-code\\.");

    // Other exceptions still abort.
    const auto other = []()
    {
        handleOutOfMemory();
        std::thread([]() { throw std::runtime_error("no"); }).join();
    };
    EXPECT_DEATH(other(), "");
}

} // namespace lamira
