/*
 * Runs the engine on whole command lines and judges each run by its exit status, its error output
 * and the G-code, which arrives in a file with -o and on standard output otherwise. The fixture
 * gives each test its own directory and a small model, and puts a valid printer definition in
 * front of the options, so a refusal comes from the options under test. Where a setting ended up
 * is read from the settings dump that the engine logs. The last test skips the engine run and
 * queries the front end object directly.
 */
#include "communication/CommandLine.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "tests/ProcessRunner.h"
#include "tests/StlFiles.h"
#include "tests/TextSearch.h"

namespace lamira
{

using test::ProcessResult;
using test::runEngine;

static const std::string definitions_dir = std::string(LAMIRA_SOURCE_DIR) + "/definitions";
static const std::string sample_printer = definitions_dir + "/lamira_sample_printer.def.json";
static const std::string sample_model = std::string(LAMIRA_SOURCE_DIR) + "/examples/calibration_cube.stl";
// Text that marks a finished job. Tests without -o look for it on standard output, the sample job
// in its output file.
static const char* const gcode_end = ";End of Gcode\n";

/// The settings dump of a job (the one warning line that starts with " -s" or " -e").
static std::string settingsDump(const std::string& err)
{
    // The offset of 10 below drops "[WARNING]" and one of the two spaces, so the dump starts with
    // " -". That leading space lets searches such as " -e0 " match the first option too. Without a
    // closing newline the length is huge and substr stops at the end of the text.
    const std::string start = "[WARNING]  -";
    const size_t at = err.find(start);
    if (at == std::string::npos)
    {
        return "";
    }
    return err.substr(at + 10, err.find('\n', at) - at - 10);
}

class CommandLineTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;
    std::string model;

    void SetUp() override
    {
        // A value inherited from the shell could change which definitions are found. This also
        // clears the value that BadDefinitionsEndWithStatusOne sets in this process, so test order
        // does not matter.
        unsetenv("LAMIRA_ENGINE_SEARCH_PATH");
        model = directory.write("model.stl", test::binaryStl(test::tetrahedron()));
    }

    /// "slice -j <sample printer>" followed by the options.
    ProcessResult slice(const std::vector<std::string>& options)
    {
        // The definition comes first because options apply in order: everything in options acts on
        // a printer that is already loaded.
        std::vector<std::string> arguments = {"slice", "-j", sample_printer};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runEngine(arguments);
    }
};

TEST_F(CommandLineTest, SampleJobWritesGcodeToTheOutputFile)
{
    const std::string output = directory.path("out.gcode");
    // The setting follows -l, so it belongs to the model. The dump must therefore show
    // layer_height after -l "0" and not among the global settings.
    const ProcessResult result = slice({"-v", "-l", sample_model, "-s", "layer_height=0.2", "-o", output});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(contains(result.err, "loading '" + sample_model + "' took ")) << result.err;
    EXPECT_TRUE(contains(result.err, "Loaded from disk in ")) << result.err;
    EXPECT_TRUE(contains(result.err, "Starting export...")) << result.err;
    EXPECT_TRUE(contains(result.err, "Gcode header after slicing:\n")) << result.err;
    std::ifstream file(output);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string gcode((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(contains(gcode, ";LAYER_COUNT:")) << gcode;
    EXPECT_TRUE(contains(gcode, "M84\n")) << gcode; // the sample printer's end code
    EXPECT_TRUE(contains(gcode, gcode_end)) << gcode;
    EXPECT_FALSE(contains(result.out, ";LAYER_COUNT:")) << result.out;
    EXPECT_FALSE(contains(result.err, "Trying to retrieve setting")) << result.err;
    const std::string dump = settingsDump(result.err);
    EXPECT_TRUE(contains(dump, " -e0")) << dump;
    EXPECT_TRUE(contains(dump, " -g -e0 -l \"0\" -s layer_height=\"0.2\"")) << dump;
    EXPECT_TRUE(contains(dump, "-s machine_width=\"200\"")) << dump;
}

TEST_F(CommandLineTest, ProblemsWithTheCommandLineEndWithStatusOne)
{
    struct Case
    {
        std::vector<std::string> options;
        std::string message;
    };
    // Options that lack their argument stand last on the command line, so nothing after them can
    // be taken for it. Train numbers run from 0 to 15, which makes -e16 the first one refused.
    const Case cases[] = {
        {{"-j"}, "[ERROR] Missing JSON file with -j argument."},
        {{"-l"}, "[ERROR] Missing model file with -l argument."},
        {{"-o"}, "[ERROR] Missing output file with -o argument."},
        {{"-s"}, "[ERROR] Missing setting name and value with -s argument."},
        {{"-s", "layer_height"}, "[ERROR] Missing value in setting argument: -s layer_height"},
        {{"-x"}, "[ERROR] Unknown option: -x\n[ERROR] Command called:\n"},
        {{"-"}, "[ERROR] Unknown option: -\n[ERROR] Command called:\n"},
        {{"model.stl"}, "[ERROR] Unknown option: model.stl\n[ERROR] Command called:\n"},
        {{"-o", "/nonexistent/dir/out.gcode"}, "[ERROR] Failed to open /nonexistent/dir/out.gcode for output.\n"},
        {{"-e16"}, "[ERROR] Invalid extruder train in -e16: expected -e with a number from 0 to 15.\n"},
        {{"-ex"}, "[ERROR] Invalid extruder train in -ex"},
        {{"-e"}, "[ERROR] Invalid extruder train in -e:"},
    };
    for (const Case& c : cases)
    {
        const ProcessResult result = slice(c.options);
        EXPECT_EQ(result.exit_status, 1) << c.options[0] << "\n" << result.err;
        EXPECT_TRUE(contains(result.err, c.message)) << c.options[0] << "\n" << result.err;
        // The refusal has to come before the log mentions G-code generation.
        EXPECT_FALSE(contains(result.err, "G-code generation")) << c.options[0];
    }
    // A setting without "=" must be reported as a missing value only, not a second time as an
    // unknown option.
    const ProcessResult missing_value = slice({"-s", "layer_height"});
    EXPECT_TRUE(contains(missing_value.err, "-s layer_height") && !contains(missing_value.err, "Unknown option"));
}

TEST_F(CommandLineTest, BadModelsEndWithStatusOne)
{
    std::vector<test::Triangle> not_finite = test::tetrahedron();
    // Indices are face, vertex, coordinate, all from zero: the y of the third vertex of the second
    // face. The expected message counts the same way and says "face 1".
    not_finite[1][2][1] = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::string file;
        std::string message;
    };
    // Each file fails for one reason. The text is 24 bytes, while a binary STL needs 84 for its
    // header and face count; model.obj holds a valid ASCII STL, so only its name can be the cause.
    // Error number 2 is ENOENT.
    const Case cases[] = {
        {directory.path("absent.stl"), "(error number 2)"},
        {directory.write("text.stl", "this is not an STL file\n"), "too short for a binary STL file"},
        {directory.write("empty.stl", ""), "empty or too short to be an STL file"},
        {directory.write("model.obj", test::asciiStl(test::tetrahedron())), "only file names ending in .stl or .STL"},
        {directory.write("nan.stl", test::binaryStl(not_finite)), "face 1 has a vertex coordinate that is not"},
    };
    for (const Case& c : cases)
    {
        const ProcessResult result = slice({"-l", c.file});
        EXPECT_EQ(result.exit_status, 1) << c.file << "\n" << result.err;
        EXPECT_TRUE(contains(result.err, "[ERROR] Failed to load model: " + c.file + ". (error number ")) << result.err;
        EXPECT_TRUE(contains(result.err, c.message)) << c.file << "\n" << result.err;
    }
}

TEST_F(CommandLineTest, DamagedButReadableModelsAreSliced)
{
    // The header claims 9 faces while the data holds 4.
    std::string short_count = test::binaryStl(test::tetrahedron(), 9);
    std::string ascii = test::asciiStl(test::tetrahedron());
    // Puts 2000 spaces before the first vertex, which makes one very long line.
    ascii.insert(ascii.find("vertex"), std::string(2000, ' '));
    // Cuts the file just after the last vertex, so the final face has all its corners but neither
    // it nor the solid is closed.
    ascii.resize(ascii.rfind("\n    endloop"));
    for (const std::string& file :
         {directory.write("count.stl", short_count), directory.write("unterminated.STL", ascii)})
    {
        const ProcessResult result = slice({"-l", file});
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_TRUE(contains(result.out, gcode_end)) << result.out;
        EXPECT_FALSE(contains(result.err, "Failed to load model")) << result.err;
    }
    // The file from the loop is still in the directory; this second run checks that the wrong
    // count is at least warned about.
    EXPECT_TRUE(contains(slice({"-l", directory.path("count.stl")}).err,
                         "[WARNING] Face count reported by file (9) is not equal to actual face count (4)."));
}

TEST_F(CommandLineTest, BadDefinitionsEndWithStatusOne)
{
    struct Case
    {
        std::string json;
        std::string message;
    };
    directory.write("loop_a.def.json", R"({"inherits": "loop_b"})");
    directory.write("loop_b.def.json", R"({"inherits": "loop_a"})");
    // The offset in the parse error counts from zero: in "{ not json" the "n" is at 2. The two
    // cases with 17 fail at different stages, one for a train listed in the metadata, the other
    // for the value of a setting.
    const Case cases[] = {
        {"{ not json", "[ERROR] Error parsing JSON (offset 2): Missing a name for object member.\n"},
        {R"({"inherits": "loop_a"})", "inherits from itself"},
        {R"({"inherits": "lamira_sample_printer", "metadata": {"machine_extruder_trains": {"17": "x"}}})",
         "lists extruder train 17, but the engine supports at most 16 extruder trains."},
        {R"({"inherits": "lamira_sample_printer", "overrides": {"machine_extruder_count": {"default_value": 17}}})",
         "[ERROR] machine_extruder_count is 17, but the engine supports at most 16 extruder trains.\n"},
    };
    // Lets the cases inherit from lamira_sample_printer, which is not in the temporary directory.
    setenv("LAMIRA_ENGINE_SEARCH_PATH", definitions_dir.c_str(), 1);
    for (const Case& c : cases)
    {
        const std::string file = directory.write("machine.def.json", c.json);
        const ProcessResult result = runEngine({"slice", "-j", file, "-l", model});
        EXPECT_EQ(result.exit_status, 1) << c.json << "\n" << result.err;
        EXPECT_TRUE(contains(result.err, c.message)) << c.json << "\n" << result.err;
        // The extruder count case is exempt from the load failure line, as its error concerns a
        // setting's value rather than reading the file.
        if (!contains(c.message, "machine_extruder_count"))
        {
            EXPECT_TRUE(contains(result.err, "[ERROR] Failed to load JSON file: " + file + "\n")) << result.err;
        }
    }
    const ProcessResult absent = runEngine({"slice", "-j", directory.path("absent.def.json")});
    EXPECT_EQ(absent.exit_status, 1);
    EXPECT_TRUE(contains(absent.err, "[ERROR] Couldn't open JSON file: " + directory.path("absent.def.json")));
}

TEST_F(CommandLineTest, OptionsApplyInCommandLineOrder)
{
    // Each -s goes to whatever was selected last: global, train 0, the model, train 0 again, train
    // 2, then the groups. An empty value and an empty key are both accepted, and thread counts of
    // 0 and -3 do not stop the job.
    const ProcessResult result =
        slice({"-s",         "global_key=1", "-e0", "-s",  "before_model=a=b", "-l",          model,
               "-s",         "model_key=",   "-e0", "-s",  "after_model=x",    "-e2",         "-s",
               "=empty_key", "--unknown",    "-g",  "-s",  "group_key=g",      "--nextgroup", "-s",
               "second=2",   "--next",       "-m0", "-m-3"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // An unknown long option is logged as an error yet the job still ends with status 0, unlike
    // the single-dash -x, which ends it with status 1.
    EXPECT_TRUE(contains(result.err, "[ERROR] Unknown option: --unknown\n"));
    const std::string dump = settingsDump(result.err);
    // Train 0 has its definition's values and both settings; trains 1 and 2 exist; three groups.
    const size_t e0 = dump.find(" -e0 "), e1 = dump.find(" -e1"), e2 = dump.find(" -e2 ");
    const size_t g = dump.find(" -g"), next = dump.find(" --next"), last = dump.rfind(" --next");
    ASSERT_TRUE(e0 < e1 && e1 < e2 && e2 < g && g < next && next < last && last != std::string::npos) << dump;
    const std::string train0 = dump.substr(e0, e1 - e0);
    EXPECT_TRUE(contains(train0, "before_model=\"a=b\"") && contains(train0, "after_model=\"x\"")) << train0;
    EXPECT_TRUE(contains(dump.substr(e2, g - e2), "-s =\"empty_key\"")) << dump;
    // Train 1 exists only because -e2 needs the trains below it, so nothing may stand between its
    // name and the next train.
    EXPECT_EQ(dump.substr(e1, e2 - e1), " -e1");
    const std::string group0 = dump.substr(g, next - g);
    EXPECT_TRUE(contains(group0, "-s group_key=\"g\"")) << group0;
    // The model starts from train 0 as it was when loaded: "before_model" but not "after_model".
    const std::string model_part = group0.substr(group0.find(" -l \"0\""));
    EXPECT_TRUE(contains(model_part, "before_model=\"a=b\"")) << model_part;
    EXPECT_TRUE(contains(model_part, "model_key=\"\"")) << model_part;
    EXPECT_FALSE(contains(model_part, "after_model")) << model_part;
    EXPECT_TRUE(contains(dump.substr(next, last - next), "-s second=\"2\"")) << dump;
    // Text before the first train holds the global settings, where a setting of the second group
    // must not leak.
    EXPECT_FALSE(contains(dump.substr(0, e0), "second")) << dump;
}

TEST_F(CommandLineTest, ManyExtruderTrainsFromFewArgumentsKeepTheirPlace)
{
    // More trains than half the argument count; the trains' settings must stay valid.
    const ProcessResult result = runEngine({"slice", "-j", sample_printer, "-e5", "-s", "five=5", "-l", model});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // Eight arguments create six trains here. Train 4 stays empty, the setting sits on train 5,
    // and the group follows directly.
    EXPECT_TRUE(contains(settingsDump(result.err), " -e4 -e5 -s five=\"5\" -g")) << result.err;
    EXPECT_TRUE(contains(result.out, gcode_end)) << result.out;
}

TEST_F(CommandLineTest, JobWithoutPrintedMeshesStopsAtTheGcodeEnd)
{
    // Given after -l, infill_mesh applies to the only model, which leaves no mesh to print on its
    // own.
    const ProcessResult result = slice({"-v", "-l", model, "-s", "infill_mesh=true"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(contains(result.err, "Total time elapsed")) << result.err;
    EXPECT_FALSE(contains(result.err, "Starting export")) << result.err;
    // No group wrote layers; standard output still receives the end of the job.
    EXPECT_FALSE(contains(result.out, ";LAYER_COUNT:")) << result.out;
    EXPECT_TRUE(contains(result.out, gcode_end)) << result.out;
}

TEST(CommandLineFrontEndTest, HasOneSliceAndIsSequential)
{
    CommandLine command_line({"LamiraEngine", "slice"});
    EXPECT_TRUE(command_line.hasSlice());
    EXPECT_TRUE(command_line.isSequential());
    // An empty argument list, without even a program name, must be accepted and simply hold no
    // slice.
    EXPECT_FALSE(CommandLine({}).hasSlice());
}

} // namespace lamira
