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
        {{"material_flow=-100"}, "material_flow"},
        {{"material_flow_layer_0=nan"}, "material_flow_layer_0"},
        {{"ironing_enabled=true", "ironing_flow=-1"}, "ironing_flow"},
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
