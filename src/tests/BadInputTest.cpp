/*
 * Settings and models that a front end or a careless hand can send: each ends the engine with a
 * clear error and a failing status, at any thread count, instead of a crash or a broken file.
 */
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "settings/Settings.h"
#include "tests/ProcessRunner.h"
#include "tests/StlFiles.h"

namespace lamira
{

namespace
{

const std::string sample_printer = std::string(LAMIRA_SOURCE_DIR) + "/definitions/lamira_sample_printer.def.json";
const std::string sample_cube = std::string(LAMIRA_SOURCE_DIR) + "/examples/calibration_cube.stl";

/// How often part occurs in text.
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++found;
    }
    return found;
}

/// Slices the model at the thread option with the job settings (key=value), G-code to standard output.
test::ProcessResult sliceWith(const std::string& threads, const std::vector<std::string>& settings,
                              const std::string& model = sample_cube)
{
    std::vector<std::string> arguments = {"slice", threads, "-j", sample_printer};
    for (const std::string& setting : settings)
    {
        arguments.push_back("-s");
        arguments.push_back(setting);
    }
    arguments.push_back("-l");
    arguments.push_back(model);
    return test::runEngine(arguments);
}

/// Matches standard error holding exactly one error line, the one about key.
class OneErrorAbout : public testing::MatcherInterface<const std::string&>
{
  public:
    explicit OneErrorAbout(std::string key) : key(std::move(key)) {}

    bool MatchAndExplain(const std::string& err, testing::MatchResultListener*) const override
    {
        return occurrences(err, "[ERROR]") == 1 && occurrences(err, "[ERROR] Setting '" + key + "' must hold") == 1;
    }

    void DescribeTo(std::ostream* os) const override { *os << "one error line, about '" << key << "'"; }

  private:
    std::string key;
};

/// Reads the count from many threads at once.
void readOnManyThreads(const Settings& settings)
{
#pragma omp parallel for num_threads(16) schedule(static, 1)
    for (int index = 0; index < 64; index++)
    {
        settings.get<size_t>("count");
    }
}

} // namespace

// Every thread of a team meets the same bad value at once: one message, one exit.
TEST(BadInputTest, SettingErrorOfManyThreadsIsReportedOnce)
{
    Settings settings;
    settings.add("count", "-1");
    EXPECT_EXIT(readOnManyThreads(settings), testing::ExitedWithCode(2),
                testing::MakeMatcher(new OneErrorAbout("count")));
}

// Read first inside the parallel layer loops, a bad value still ends the process once.
TEST(BadInputTest, SettingUnreadableInParallelWorkEndsTheProcessOnce)
{
    for (const std::string threads : {"-m1", "-m8", "-m16"})
    {
        const test::ProcessResult result = sliceWith(threads, {"speed_slowdown_layers=-1"});
        EXPECT_EQ(result.exit_status, 2) << threads << result.err;
        EXPECT_EQ(occurrences(result.err, "[ERROR]"), 1u) << threads << result.err;
        EXPECT_EQ(occurrences(result.err, "'speed_slowdown_layers'"), 1u) << threads;
    }
}

// Values that would write moves without speed, negative or non-finite feed rates or extrusion.
TEST(BadInputTest, ImpossibleMotionAndExtrusionValuesAreRefused)
{
    struct Case
    {
        std::vector<std::string> settings;
        std::string key;
    };
    const std::vector<Case> cases = {
        {{"speed_wall_0=0"}, "speed_wall_0"},
        {{"speed_infill=nan"}, "speed_infill"},
        {{"speed_travel=-20"}, "speed_travel"},
        {{"acceleration_infill=inf"}, "acceleration_infill"},
        {{"retraction_retract_speed=-5"}, "retraction_retract_speed"},
        {{"retraction_prime_speed=0"}, "retraction_prime_speed"},
        {{"material_flow_layer_0=nan"}, "material_flow_layer_0"},
        {{"ironing_enabled=true", "ironing_flow=inf"}, "ironing_flow"},
    };
    for (const Case& c : cases)
    {
        const test::ProcessResult result = sliceWith("-m4", c.settings);
        EXPECT_EQ(result.exit_status, 2) << c.key << result.err;
        EXPECT_EQ(occurrences(result.err, "[ERROR] Setting '" + c.key + "' must hold"), 1u) << c.key << result.err;
    }
    // The filament diameter is a setting of the extruder train.
    const test::ProcessResult diameter =
        test::runEngine({"slice", "-j", sample_printer, "-e0", "-s", "material_diameter=0", "-l", sample_cube});
    EXPECT_EQ(diameter.exit_status, 2);
    EXPECT_EQ(occurrences(diameter.err, "[ERROR] Setting 'material_diameter' must hold"), 1u) << diameter.err;
}

// A negative flow is written as it is: its moves extrude backwards, each with a warning.
TEST(BadInputTest, NegativeFlowsAreWrittenWithAWarning)
{
    for (const std::vector<std::string>& settings :
         {std::vector<std::string>{"material_flow=-100"}, {"ironing_enabled=true", "ironing_flow=-1"}})
    {
        SCOPED_TRACE(settings.back());
        const test::ProcessResult result = sliceWith("-m4", settings);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(occurrences(result.err, "[ERROR]"), 0u) << result.err;
        EXPECT_GT(occurrences(result.err, "Warning! Negative extrusion move!"), 0u);
    }
}

// A machine without size in any of its three axes, with its origin at the plate's corner or in its
// middle: refused naming the key, before any G-code.
TEST(BadInputTest, MachineWithoutSizeIsRefused)
{
    for (const std::string key : {"machine_width", "machine_depth", "machine_height"})
    {
        for (const std::string value : {"-200", "0", "0.0004", "nan"})
        {
            for (const std::string centre_is_zero : {"false", "true"})
            {
                SCOPED_TRACE(key + "=" + value + " machine_center_is_zero=" + centre_is_zero);
                const test::ProcessResult result =
                    sliceWith("-m2", {key + "=" + value, "machine_center_is_zero=" + centre_is_zero});
                EXPECT_EQ(result.exit_status, 2) << result.err;
                EXPECT_EQ(occurrences(result.err, "[ERROR]"), 1u) << result.err;
                EXPECT_EQ(occurrences(result.err, "[ERROR] Setting '" + key + "' must hold"), 1u);
                EXPECT_EQ(result.out, "");
            }
        }
    }
    // The smallest size there is still slices (the model then does not fit it).
    EXPECT_EQ(sliceWith("-m2", {"machine_height=0.0005"}).exit_status, 1);
}

// A job whose models give nothing to print ends with status 1 saying why, and leaves no G-code
// file (an older one stays as it was). A mesh group that prints nothing beside one that does is
// written all the same. (A job without any printed mesh is skipped group by group.)
TEST(BadInputTest, JobThatPrintsNothingIsRefused)
{
    test::TemporaryDirectory directory;
    // A text file whose only facet has two vertex lines: read as text, it holds no face.
    const std::string two_corners =
        directory.write("two_corners.stl", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 10 0 0\n"
                                           "endloop\nendfacet\nendsolid x\n");
    const std::string faceless = directory.write("faceless.stl", test::binaryStl({}, -1, "no faces"));
    const std::string flat =
        directory.write("flat.stl", test::asciiStl({{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}}, {{{10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}}));
    const std::vector<std::string> below = {"-l", sample_cube, "-s", "mesh_position_z=-30"};
    const struct
    {
        const char* name;
        std::vector<std::string> options;
        std::string message; //!< empty: the job prints
    } cases[] = {
        {"two vertex lines", {"-l", two_corners}, two_corners + " holds no faces"},
        {"no face records", {"-l", faceless}, faceless + " holds no faces"},
        {"below the plate", below, sample_cube + " lies below the build plate"},
        {"flat", {"-l", flat}, flat + " gives no layer with anything to print"},
        {"only a cutting mesh", {"-l", sample_cube, "-s", "cutting_mesh=true"}, sample_cube + " only changes other models"},
        {"wire print below the plate",
         {"-s", "wireframe_enabled=true", "-l", sample_cube, "-s", "mesh_position_z=-30"},
         sample_cube + " lies below the build plate"},
        {"two groups that print nothing",
         {"-l", faceless, "--next", "-l", sample_cube, "-s", "mesh_position_z=-30"},
         faceless + " holds no faces; " + sample_cube + " lies below the build plate"},
        {"an empty group before one that prints", {"-l", faceless, "--next", "-l", sample_cube}, ""},
        {"an empty group after one that prints", {"-l", sample_cube, "--next", "-l", faceless}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string output = directory.write("out.gcode", "older G-code\n");
        std::vector<std::string> arguments = {"slice", "-m3", "-j", sample_printer};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {"-o", output});
        const test::ProcessResult result = test::runEngine(arguments);
        EXPECT_EQ(result.err.find("Face count reported by file"), std::string::npos) << result.err;
        if (c.message.empty())
        {
            EXPECT_EQ(result.exit_status, 0) << result.err;
            EXPECT_NE(test::readFile(output).find(";LAYER:0\n"), std::string::npos);
            continue;
        }
        EXPECT_EQ(result.exit_status, 1) << result.err;
        EXPECT_EQ(occurrences(result.err, "[ERROR]"), 1u) << result.err;
        EXPECT_NE(result.err.find("[ERROR] Nothing to print: " + c.message + ".\n"), std::string::npos) << result.err;
        EXPECT_EQ(test::readFile(output), "older G-code\n");
    }
    // To standard output: nothing is written.
    const test::ProcessResult to_standard_output = sliceWith("-m3", {}, two_corners);
    EXPECT_EQ(to_standard_output.exit_status, 1);
    EXPECT_EQ(to_standard_output.out, "");
}

// Models placed beyond 100 m from the origin in any axis are refused, naming the file.
TEST(BadInputTest, ModelsBeyondTheCoordinateRangeAreRefused)
{
    test::TemporaryDirectory directory;
    const auto tetrahedron = [](float x, float height)
    {
        return test::binaryStl({{{{x, 0, 0}, {x, 10, 0}, {x + 10, 0, 0}}},
                                {{{x, 0, 0}, {x + 10, 0, 0}, {x, 0, height}}},
                                {{{x, 0, 0}, {x, 0, height}, {x, 10, 0}}},
                                {{{x + 10, 0, 0}, {x, 10, 0}, {x, 0, height}}}});
    };
    const std::string tall = directory.write("tall.stl", tetrahedron(0, 1e7f));
    const std::string far = directory.write("far.stl", tetrahedron(5e15f, 10));
    struct Case
    {
        std::string model;
        std::vector<std::string> settings;
        bool beyond_range; //!< else refused only for leaving the 200 mm plate
    };
    const std::vector<Case> cases = {
        {tall, {}, true},
        {far, {}, true},
        {far, {"center_object=true"}, true},
        {sample_cube, {"mesh_position_x=9e15"}, true},
        {sample_cube, {"mesh_position_y=-100091"}, true},
        {sample_cube, {"mesh_position_y=-100090"}, false}, // reaches -100000 mm exactly
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> arguments = {"slice", "-j", sample_printer, "-l", c.model};
        for (const std::string& setting : c.settings)
        {
            arguments.insert(arguments.end(), {"-s", setting});
        }
        const test::ProcessResult result = test::runEngine(arguments);
        EXPECT_EQ(result.exit_status, 1) << c.model << result.err;
        if (!c.beyond_range)
        {
            EXPECT_NE(result.err.find("does not fit the machine: it reaches Y -100000.0 mm"), std::string::npos)
                << result.err;
        }
        else
        {
            EXPECT_EQ(occurrences(result.err, "[ERROR] Model " + c.model + " reaches beyond 100000 mm"), 1u)
                << result.err;
        }
    }
}

// A model from a pipe can be read only once.
TEST(BadInputTest, ModelFromAPipeIsSliced)
{
    test::TemporaryDirectory directory;
    const std::string pipe = directory.path("piped.stl");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string model = test::asciiStl(test::tetrahedron());
    const auto previous_handler = std::signal(SIGPIPE, SIG_IGN);
    std::thread writer(
        [&]()
        {
            const int descriptor = open(pipe.c_str(), O_WRONLY);
            if (descriptor >= 0)
            {
                EXPECT_EQ(write(descriptor, model.data(), model.size()), static_cast<ssize_t>(model.size()));
                close(descriptor);
            }
        });
    const test::ProcessResult result = sliceWith("-m2", {}, pipe);
    writer.join();
    std::signal(SIGPIPE, previous_handler);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_NE(result.out.find(";LAYER:0\n"), std::string::npos);
}

TEST(BadInputTest, NonPositiveLayerHeightWritesNoGcode)
{
    for (const std::string setting : {"layer_height=0", "layer_height=-0.1", "layer_height_0=0"})
    {
        const test::ProcessResult result = sliceWith("-m1", {setting});
        EXPECT_EQ(result.exit_status, 2) << setting << result.err;
        EXPECT_EQ(result.out, "") << setting;
        EXPECT_EQ(occurrences(result.err, "[ERROR]"), 1u) << result.err;
    }
}

} // namespace lamira
