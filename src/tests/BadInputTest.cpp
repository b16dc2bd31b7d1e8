/*
 * Settings and models that a front end or a careless hand can send: each ends the engine with a
 * clear error and a failing status, at any thread count, instead of a crash or a broken file.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

} // namespace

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

} // namespace lamira
