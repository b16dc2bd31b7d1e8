// The G-code file that "-o" names: the header with the job's real totals, nothing lost or left
// half-written when the output fails, an older file kept when the job fails.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/GcodeReader.h"
#include "tests/ProcessRunner.h"
#include "tests/StlFiles.h"

namespace lamira
{

namespace
{

const std::string sample_printer = std::string(LAMIRA_SOURCE_DIR) + "/definitions/lamira_sample_printer.def.json";

/// The value after key up to the end of its line, or "" when the text has no such line.
std::string lineValue(const std::string& text, const std::string& key)
{
    const size_t start = text.find(key);
    if (start == std::string::npos)
    {
        return "";
    }
    const size_t end = text.find_first_of("\r\n", start);
    return text.substr(start + key.size(), end - start - key.size());
}

/// Filament pushed through the nozzle (mm) while the head moves, by absolute-E G-code (G92 resets
/// counted); retractions and the pushes that undo them are left out.
double filamentOfExtrusions(const std::string& gcode)
{
    double total = 0, e = 0;
    for (const GcodeLine& line : readGcode(gcode))
    {
        if (line.command == "G92" && line.has('E'))
        {
            e = line.get('E');
        }
        else if ((line.command == "G0" || line.command == "G1") && line.has('E'))
        {
            if (line.has('X') || line.has('Y'))
            {
                total += line.get('E') - e;
            }
            e = line.get('E');
        }
    }
    return total;
}

} // namespace

class GcodeOutputFileTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;
    std::string model = directory.write("cube.stl", test::binaryStl(test::box(0, 0, 0, 10, 10, 2)));

    test::ProcessResult slice(const std::vector<std::string>& options)
    {
        // The options come before "-l", so that settings apply to the whole job.
        std::vector<std::string> arguments = {"slice", "-v", "-j", sample_printer};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"-l", model});
        return test::runEngine(arguments);
    }
};

// Every dialect: the file starts with the header the engine logs after slicing, which holds the
// estimated time (not the placeholder) and, where the dialect has one, the material amount.
TEST_F(GcodeOutputFileTest, HeaderCarriesTheTotalsInEveryDialect)
{
    const struct
    {
        const char* flavor;
        const char* time_key;
        const char* material_key; //!< "" when the dialect's header names no material
    } cases[] = {
        {"Marlin", ";TIME:", ";Filament used: "},
        {"RepRap (RepRap)", ";TIME:", ";Filament used: "},
        {"TarvGCode", ";TIME:", ";MATERIAL:"},
        {"Makerbot", ";TIME:", ""},
        {"BFB", ";TIME:", ""},
        {"Mach3", ";TIME:", ""},
        {"RepRap (Volumetric)", ";TIME:", ""},
        {"Repetier", ";TIME:", ""},
        {"Kestrin", ";PRINT.TIME:", ".MATERIAL.VOLUME_USED:"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flavor);
        const std::string output = directory.path("out.gcode");
        const test::ProcessResult result = slice({"-s", std::string("machine_gcode_flavor=") + c.flavor, "-o", output});
        ASSERT_EQ(result.exit_status, 0) << result.err;
        const std::string gcode = test::readFile(output);
        const std::string begin_marker = "Gcode header after slicing:\n";
        const size_t header_start = result.err.find(begin_marker);
        const size_t header_end = result.err.find("End of gcode header.");
        ASSERT_NE(header_start, std::string::npos) << result.err;
        ASSERT_NE(header_end, std::string::npos) << result.err;
        const std::string logged =
            result.err.substr(header_start + begin_marker.size(), header_end - header_start - begin_marker.size());
        EXPECT_EQ(gcode.compare(0, logged.size(), logged), 0) << logged << "\n--- file starts with ---\n"
                                                              << gcode.substr(0, logged.size());
        const std::string time = lineValue(gcode, c.time_key);
        EXPECT_NE(time, "6666");
        EXPECT_GT(std::atof(time.c_str()), 0.0) << time;
        if (*c.material_key)
        {
            EXPECT_GT(std::atof(lineValue(gcode, c.material_key).c_str()), 0.0);
        }
        EXPECT_EQ(gcode.find("6666"), std::string::npos);
    }
}

// Marlin's header gives the filament in metres; the tests' reader adds up the E words.
TEST_F(GcodeOutputFileTest, FilamentInTheHeaderIsWhatTheMovesPush)
{
    const std::string output = directory.path("out.gcode");
    const test::ProcessResult result = slice({"-o", output});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::string gcode = test::readFile(output);
    const double header_metres = std::atof(lineValue(gcode, ";Filament used: ").c_str());
    const double moves_metres = filamentOfExtrusions(gcode) / 1000.0;
    ASSERT_GT(moves_metres, 0.1);
    EXPECT_NEAR(header_metres, moves_metres, moves_metres * 0.01);
}

// On standard output the header cannot be rewritten and stays the provisional one.
TEST_F(GcodeOutputFileTest, StandardOutputKeepsTheProvisionalHeader)
{
    const test::ProcessResult result = slice({});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out.rfind(";FLAVOR:Marlin\n;TIME:6666\n", 0), 0u) << result.out.substr(0, 80);
}

// A device that takes no data: the job fails with the reason instead of reporting success.
TEST_F(GcodeOutputFileTest, OutputThatCannotBeWrittenFails)
{
    const test::ProcessResult to_file = slice({"-o", "/dev/full"});
    EXPECT_EQ(to_file.exit_status, 1);
    EXPECT_NE(to_file.err.find("could not write /dev/full: No space left on device"), std::string::npos) << to_file.err;

    const test::ProcessResult to_stdout =
        test::runProcess("/bin/sh", {"-c", "exec \"$0\" \"$@\" > /dev/full", LAMIRA_ENGINE_BINARY, "slice", "-j",
                                     sample_printer, "-l", model});
    EXPECT_EQ(to_stdout.exit_status, 1);
    EXPECT_NE(to_stdout.err.find("could not write standard output"), std::string::npos) << to_stdout.err;
}

// A job that fails after "-o" leaves an older file of that name as it was, and no other file.
TEST_F(GcodeOutputFileTest, FailedJobKeepsTheOlderFile)
{
    const std::string output = directory.write("kept.gcode", "older G-code\n");
    const test::ProcessResult result = slice({"-o", output, "-l", directory.path("missing.stl")});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(test::readFile(output), "older G-code\n");
    std::vector<std::string> entries = test::directoryEntries(directory.path(""));
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"cube.stl", "kept.gcode"}));
}

// A setting that only the parallel layer work reads ends the job inside it, where the process ends
// without its destructors: the temporary file goes all the same.
TEST_F(GcodeOutputFileTest, JobEndedInsideParallelWorkLeavesNoTemporaryFile)
{
    const std::string output = directory.path("out.gcode");
    const test::ProcessResult result = slice({"-m8", "-s", "speed_slowdown_layers=-1", "-o", output});
    EXPECT_EQ(result.exit_status, 2) << result.err;
    EXPECT_EQ(test::directoryEntries(directory.path("")), (std::vector<std::string>{"cube.stl"}));
}

// A replaced file keeps its mode, and a symbolic link keeps leading to the file it names.
TEST_F(GcodeOutputFileTest, ReplacedFileKeepsItsModeAndLinks)
{
    const std::string target = directory.write("target.gcode", "old\n");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    const std::string link = directory.path("link.gcode");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const test::ProcessResult result = slice({"-o", link});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    struct stat link_status;
    ASSERT_EQ(lstat(link.c_str(), &link_status), 0);
    EXPECT_TRUE(S_ISLNK(link_status.st_mode));
    struct stat target_status;
    ASSERT_EQ(stat(target.c_str(), &target_status), 0);
    EXPECT_EQ(target_status.st_mode & 07777, 0640u);
    EXPECT_NE(test::readFile(target).find(";LAYER_COUNT:"), std::string::npos);
}

} // namespace lamira
