#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "tests/ProcessRunner.h"
#include "tests/StlFiles.h"

namespace lamira
{

namespace
{

const std::string sample_printer = std::string(LAMIRA_SOURCE_DIR) + "/definitions/lamira_sample_printer.def.json";
const std::string sample_model = std::string(LAMIRA_SOURCE_DIR) + "/examples/calibration_cube.stl";

/// Settings that bring in roofing, ironing, combined and gradual infill besides walls, skin and infill.
const std::vector<std::string> all_features = {
    "-s", "roofing_layer_count=1",        "-s", "ironing_enabled=true",        "-s", "gradual_infill_steps=2",
    "-s", "gradual_infill_step_height=2", "-s", "infill_sparse_thickness=0.4", "-s", "bridge_settings_enabled=true",
    "-s", "skin_alternate_rotation=true",
};

/// The text of one ";LAYER:n" block of the G-code.
std::string layerText(const std::string& gcode, int layer_nr)
{
    const std::string mark = ";LAYER:" + std::to_string(layer_nr) + "\n";
    const size_t start = gcode.find(mark);
    if (start == std::string::npos)
    {
        return "";
    }
    return gcode.substr(start, gcode.find(";LAYER:", start + mark.size()) - start);
}

size_t count(const std::string& text, const std::string& part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++found;
    }
    return found;
}

} // namespace

class FullSliceTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;

    /// Slices the sample with the options into name and returns the G-code.
    std::string slice(const std::string& name, std::vector<std::string> options)
    {
        std::vector<std::string> arguments = test::sliceArguments(sample_printer, {}, {{sample_model}});
        arguments.insert(arguments.end(), options.begin(), options.end());
        const test::SliceResult result = test::runSlice(arguments, directory.path(name));
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return result.gcode;
    }
};

TEST_F(FullSliceTest, OneThreadAndAllThreadsWriteTheSameBytes)
{
    const std::vector<std::vector<std::string>> jobs = {{}, all_features};
    for (const std::vector<std::string>& job : jobs)
    {
        std::vector<std::string> one_thread = job;
        one_thread.push_back("-m1");
        const std::string single = slice("one.gcode", one_thread);
        const std::string all = slice("all.gcode", job);
        ASSERT_FALSE(single.empty());
        EXPECT_TRUE(single == all) << "the G-code depends on the thread count (" << job.size() / 2 << " settings)";
    }
}

TEST_F(FullSliceTest, SampleHasSkinBelowAndAboveInfill)
{
    const std::string gcode = slice("sample.gcode", {});
    // Six bottom layers of skin, sparse infill in the middle; the pocket's floor at 15 mm and the
    // rim's top are skin again.
    EXPECT_NE(layerText(gcode, 0).find(";TYPE:SKIN"), std::string::npos);
    EXPECT_EQ(layerText(gcode, 0).find(";TYPE:FILL"), std::string::npos);
    EXPECT_NE(layerText(gcode, 40).find(";TYPE:FILL"), std::string::npos);
    EXPECT_EQ(layerText(gcode, 40).find(";TYPE:SKIN"), std::string::npos);
    EXPECT_NE(layerText(gcode, 99).find(";TYPE:SKIN"), std::string::npos);
    for (int layer_nr = 0; layer_nr < 100; ++layer_nr)
    {
        const std::string layer = layerText(gcode, layer_nr);
        EXPECT_NE(layer.find(";TYPE:WALL-OUTER"), std::string::npos) << layer_nr;
    }
}

TEST_F(FullSliceTest, IroningAddsLinesOnTheTopLayersOnly)
{
    const std::string plain = slice("plain.gcode", {});
    const std::string ironed = slice("ironed.gcode", {"-s", "ironing_enabled=true"});
    // The top of the rim (layer 99) and the pocket's floor (the layer below 15 mm) get ironed.
    EXPECT_GT(count(layerText(ironed, 99), "\nG1 "), count(layerText(plain, 99), "\nG1 ") + 20);
    EXPECT_EQ(layerText(ironed, 40), layerText(plain, 40));
}

TEST_F(FullSliceTest, SkinOverAirIsBridgeSkin)
{
    // A 20 x 10 mm slab, 2 mm thick, on two 5 mm pillars 10 mm apart.
    std::vector<test::Triangle> table = test::box(0, 0, 0, 5, 10, 5);
    for (const std::vector<test::Triangle>& part : {test::box(15, 0, 0, 20, 10, 5), test::box(0, 0, 5, 20, 10, 7)})
    {
        table.insert(table.end(), part.begin(), part.end());
    }
    const std::string model = directory.write("table.stl", test::binaryStl(table));
    const std::string output = directory.path("table.gcode");
    const test::ProcessResult result = test::runEngine(
        {"slice", "-j", sample_printer, "-s", "bridge_settings_enabled=true", "-l", model, "-o", output});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::string gcode = test::readFile(output);
    // The first layer of the slab (z 5.3 mm) bridges at the bridge skin speed of 15 mm/s; the pillars
    // below it do not.
    const std::string bridge_layer = layerText(gcode, 25);
    EXPECT_NE(bridge_layer.find(";TYPE:SKIN\n;BRIDGE\nG1 F900 "), std::string::npos) << bridge_layer.substr(0, 2000);
    EXPECT_EQ(layerText(gcode, 20).find(";BRIDGE"), std::string::npos);
}

} // namespace lamira
