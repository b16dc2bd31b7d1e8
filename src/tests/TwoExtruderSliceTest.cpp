// Two meshes, one per extruder, sliced by the engine binary with the two-extruder sample printer.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/GcodeReader.h"
#include "tests/ProcessRunner.h"
#include "tests/StlFiles.h"

namespace lamira
{

static const std::string dual_printer =
    std::string(LAMIRA_SOURCE_DIR) + "/definitions/lamira_sample_printer_dual.def.json";

/// Two 20 mm boxes (4 mm high unless given), the first printed by extruder 0, the second by extruder 1.
class TwoExtruderSliceTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;

    /// The G-code lines of the job with the extra "-s" settings; empty when the engine failed.
    std::vector<GcodeLine> slice(const std::vector<std::string>& settings, float first_height = 4,
                                 float second_height = 4)
    {
        const std::string first =
            directory.write("first.stl", test::binaryStl(test::box(40, 0, 0, 60, 20, first_height)));
        const std::string second =
            directory.write("second.stl", test::binaryStl(test::box(70, 0, 0, 90, 20, second_height)));
        // The boxes are not centred, so that the tower and shield checks know where they lie.
        std::vector<std::string> global{"center_object=false"};
        global.insert(global.end(), settings.begin(), settings.end());
        const test::SliceResult result =
            test::runSlice(test::sliceArguments(dual_printer, global, {{first}, {second, {"extruder_nr=1"}}}),
                           directory.path("out.gcode"));
        EXPECT_EQ(result.exit_status, 0) << result.err.substr(result.err.size() > 2000 ? result.err.size() - 2000 : 0);
        return readGcode(result.gcode);
    }
};

// Both tools print on every layer. The prime tower (20 mm, round, at x 160-180 and y 160-180) is
// printed on every layer by the outermost extruder (0), and by every extruder switched to on a layer
// above the first.
TEST_F(TwoExtruderSliceTest, ToolChangesAndPrimeTowerOnEveryLayer)
{
    const std::vector<GcodeLine> lines = slice({});
    ASSERT_FALSE(lines.empty());
    GcodeReplay replay;
    replay.run(lines, false);
    EXPECT_TRUE(replay.faults.empty()) << replay.faults.front();

    std::map<int, std::set<int>> switched_to; // per layer
    int layer_nr = -1000;
    for (const GcodeLine& line : lines)
    {
        if (line.comment.rfind("LAYER:", 0) == 0)
        {
            layer_nr = std::stoi(line.comment.substr(6));
        }
        else if (line.command == "T0" || line.command == "T1")
        {
            switched_to[layer_nr].insert(std::stoi(line.command.substr(1)));
        }
    }
    std::map<int, std::set<int>> model_tools;
    std::map<int, std::set<int>> tower_tools;
    for (const GcodeExtrusion& extrusion : extrusionMoves(lines))
    {
        const bool in_tower = extrusion.x >= 160 && extrusion.x <= 180 && extrusion.y >= 160 && extrusion.y <= 180;
        (in_tower ? tower_tools : model_tools)[extrusion.layer_nr].insert(extrusion.tool);
    }
    ASSERT_GE(model_tools.size(), 15u);
    const int last_layer = model_tools.rbegin()->first;
    EXPECT_EQ(tower_tools[0], (std::set<int>{0})) << "the dense first layer only once";
    for (layer_nr = 1; layer_nr <= last_layer; layer_nr++)
    {
        EXPECT_EQ(model_tools[layer_nr], (std::set<int>{0, 1})) << layer_nr;
        ASSERT_EQ(switched_to[layer_nr].size(), 1u) << "one tool change per layer: " << layer_nr;
        std::set<int> expected_tower = switched_to[layer_nr];
        expected_tower.insert(0);
        EXPECT_EQ(tower_tools[layer_nr], expected_tower) << layer_nr;
    }
}

// A 6 mm box on extruder 0 and a 3 mm box on extruder 1: above the low box the layers begin with
// extruder 1, which has nothing left to print, so the print switches to extruder 0 once and stays there.
TEST_F(TwoExtruderSliceTest, BoxesOfDifferentHeights)
{
    for (const char* prime_tower : {"prime_tower_enable=true", "prime_tower_enable=false"})
    {
        SCOPED_TRACE(prime_tower);
        const std::vector<GcodeLine> lines = slice({prime_tower}, 6, 3);
        ASSERT_FALSE(lines.empty());
        GcodeReplay replay;
        replay.run(lines, false);
        EXPECT_TRUE(replay.faults.empty()) << replay.faults.front();

        std::map<int, std::set<int>> model_tools; // per layer
        std::map<int, double> top_z;              // mm per tool
        for (const GcodeExtrusion& extrusion : extrusionMoves(lines))
        {
            if (extrusion.y < 150 && extrusion.layer_nr >= 0) // not the prime tower
            {
                model_tools[extrusion.layer_nr].insert(extrusion.tool);
                top_z[extrusion.tool] = std::max(top_z[extrusion.tool], extrusion.z);
            }
        }
        EXPECT_NEAR(top_z[0], 6.0, 0.21);
        EXPECT_NEAR(top_z[1], 3.0, 0.21);
        ASSERT_FALSE(model_tools.empty());
        const int last_layer = model_tools.rbegin()->first;
        int last_layer_of_tool_1 = -1;
        for (int layer_nr = 0; layer_nr <= last_layer; layer_nr++)
        {
            EXPECT_EQ(model_tools[layer_nr].count(0), 1u) << "the high box on every layer: " << layer_nr;
            if (model_tools[layer_nr].count(1))
            {
                EXPECT_EQ(last_layer_of_tool_1, layer_nr - 1) << "the low box on consecutive layers";
                last_layer_of_tool_1 = layer_nr;
            }
        }
        EXPECT_GT(last_layer_of_tool_1, 10);
        EXPECT_LT(last_layer_of_tool_1, last_layer - 10);

        int tool = -1;
        int changes_above_the_low_box = 0;
        int layer_nr = -1000;
        for (const GcodeLine& line : lines)
        {
            if (line.comment.rfind("LAYER:", 0) == 0)
            {
                layer_nr = std::stoi(line.comment.substr(6));
            }
            else if (line.command == "T0" || line.command == "T1")
            {
                changes_above_the_low_box += layer_nr > last_layer_of_tool_1 ? 1 : 0;
                tool = std::stoi(line.command.substr(1));
            }
        }
        EXPECT_EQ(tool, 0);
        EXPECT_EQ(changes_above_the_low_box, 1) << "one switch back to extruder 0, then none";
    }
}

/// Per layer the X (mm, rounded) where extrusions cross the line Y = 110 mm left of X = 140 mm.
static std::map<int, std::set<int>> crossingsLeftOfTheModels(const std::vector<GcodeLine>& lines)
{
    std::map<int, std::set<int>> result;
    for (const GcodeExtrusion& move : extrusionMoves(lines))
    {
        if (std::min(move.from_y, move.y) > 110 || std::max(move.from_y, move.y) < 110 || move.from_y == move.y)
        {
            continue;
        }
        const double x = move.from_x + (110 - move.from_y) * (move.x - move.from_x) / (move.y - move.from_y);
        if (x < 140)
        {
            result[move.layer_nr].insert(static_cast<int>(std::lround(x)));
        }
    }
    return result;
}

// The models lie 100 mm further in X and Y than in their files (the bed's centre): the first box's
// left side at X = 140 mm, both boxes from Y = 100 to 120 mm. The ooze shield runs 2 mm around the boxes, the draft
// shield 10 mm around the whole print.
TEST_F(TwoExtruderSliceTest, ShieldsWhenEnabled)
{
    EXPECT_TRUE(crossingsLeftOfTheModels(slice({"adhesion_type=none"})).empty()) << "nothing left of the boxes";

    const std::map<int, std::set<int>> shields = crossingsLeftOfTheModels(
        slice({"adhesion_type=none", "ooze_shield_enabled=true", "draft_shield_enabled=true"}));
    ASSERT_GE(shields.size(), 15u);
    for (const auto& layer : shields)
    {
        EXPECT_EQ(layer.second, (std::set<int>{130, 138})) << layer.first;
    }
}

} // namespace lamira
