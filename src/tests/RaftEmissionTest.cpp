// The raft printed below the model: slices of the engine binary read back with the tests' reader.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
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
const std::string dual_printer = std::string(LAMIRA_SOURCE_DIR) + "/definitions/lamira_sample_printer_dual.def.json";

/// The direction (degrees in [0, 180)) along which most of the extruded length of the moves runs,
/// in 5 degree bins.
double dominantDirection(const std::vector<GcodeExtrusion>& moves)
{
    std::map<int, double> length_per_bin;
    for (const GcodeExtrusion& move : moves)
    {
        const double dx = move.x - move.from_x;
        const double dy = move.y - move.from_y;
        double angle = std::atan2(dy, dx) * 180.0 / M_PI;
        angle = std::fmod(angle + 360.0, 180.0);
        length_per_bin[static_cast<int>(std::lround(angle / 5.0)) % 36] += std::hypot(dx, dy);
    }
    const auto best = std::max_element(length_per_bin.begin(), length_per_bin.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return best->first * 5.0;
}

/// The difference of two directions, in [0, 90].
double directionDifference(double a, double b)
{
    const double difference = std::fmod(std::fabs(a - b), 180.0);
    return std::min(difference, 180.0 - difference);
}

} // namespace

class RaftEmissionTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;

    /// The G-code of a 20 mm cube, 4 mm high, on a raft, with the extra settings; empty when the
    /// engine failed.
    std::string slice(const std::string& printer, const std::vector<std::string>& settings,
                      const std::string& threads = "")
    {
        const std::string model = directory.write("cube.stl", test::binaryStl(test::box(0, 0, 0, 20, 20, 4)));
        std::vector<std::string> global{"adhesion_type=raft"};
        global.insert(global.end(), settings.begin(), settings.end());
        const std::vector<std::string> options = threads.empty() ? std::vector<std::string>{} : std::vector{threads};
        const test::SliceResult result =
            test::runSlice(test::sliceArguments(printer, global, {{model}}, options), directory.path("out.gcode"));
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return result.gcode;
    }

    /// The extruding moves per layer number.
    static std::map<int, std::vector<GcodeExtrusion>> movesPerLayer(const std::string& gcode)
    {
        std::map<int, std::vector<GcodeExtrusion>> layers;
        for (const GcodeExtrusion& move : extrusionMoves(readGcode(gcode)))
        {
            layers[move.layer_nr].push_back(move);
        }
        return layers;
    }
};

// Base 0.36, interface 0.3 and two surface layers of 0.2 mm: the raft's tops are at 0.36, 0.66,
// 0.86 and 1.06 mm. The model's first layer (0.3 mm) starts the air gap of 0.3 mm above, so it is
// printed at 1.06 + 0.3 + 0.3 = 1.66 mm, over the raft.
TEST_F(RaftEmissionTest, RaftLayersFromThePlateUpCarryTheModel)
{
    const std::map<int, std::vector<GcodeExtrusion>> layers = movesPerLayer(slice(sample_printer, {}));
    ASSERT_FALSE(layers.empty());
    const std::map<int, double> expected_z = {{-6, 0.36}, {-5, 0.66}, {-4, 0.86}, {-3, 1.06}, {0, 1.66}};
    for (const auto& [layer_nr, z] : expected_z)
    {
        ASSERT_TRUE(layers.count(layer_nr)) << "layer " << layer_nr;
        for (const GcodeExtrusion& move : layers.at(layer_nr))
        {
            EXPECT_NEAR(move.z, z, 1e-6) << "layer " << layer_nr;
        }
    }
    EXPECT_EQ(layers.begin()->first, -6) << "the first extrusions are the raft base's";
    EXPECT_FALSE(layers.count(-2) || layers.count(-1)) << "the filler layers hold nothing to print";

    // The raft reaches beyond the model on every side (15 mm margin), the model's first layer lies
    // over it.
    double raft_min_x = 1e9, raft_max_x = -1e9, model_min_x = 1e9, model_max_x = -1e9;
    for (const GcodeExtrusion& move : layers.at(-3))
    {
        raft_min_x = std::min(raft_min_x, move.x);
        raft_max_x = std::max(raft_max_x, move.x);
    }
    for (const GcodeExtrusion& move : layers.at(0))
    {
        model_min_x = std::min(model_min_x, move.x);
        model_max_x = std::max(model_max_x, move.x);
    }
    EXPECT_LT(raft_min_x, model_min_x - 10);
    EXPECT_GT(raft_max_x, model_max_x + 10);
}

// Base lines, interface lines 45 degrees across them, surface layers at 90 and 180 (parallel to the
// base); without surface layers the interface runs at 90 degrees to the base.
TEST_F(RaftEmissionTest, LinePatternsTurnFromLayerToLayer)
{
    const std::map<int, std::vector<GcodeExtrusion>> layers = movesPerLayer(slice(sample_printer, {}));
    ASSERT_TRUE(layers.count(-6) && layers.count(-5) && layers.count(-4) && layers.count(-3));
    const double base = dominantDirection(layers.at(-6));
    EXPECT_NEAR(directionDifference(dominantDirection(layers.at(-5)), base), 45, 5);
    EXPECT_NEAR(directionDifference(dominantDirection(layers.at(-4)), base), 90, 5);
    EXPECT_NEAR(directionDifference(dominantDirection(layers.at(-3)), base), 0, 5);

    const std::map<int, std::vector<GcodeExtrusion>> thin =
        movesPerLayer(slice(sample_printer, {"raft_surface_layers=0"}));
    ASSERT_TRUE(thin.count(-4) && thin.count(-3));
    EXPECT_EQ(thin.begin()->first, -4) << "base and interface only";
    EXPECT_NEAR(directionDifference(dominantDirection(thin.at(-3)), dominantDirection(thin.at(-4))), 90, 5);
}

// Each raft layer's fan speed setting is its fan speed: 20 % (S51) on the base, 40 % (S102) on the
// interface and 60 % (S153) on the surface layers.
TEST_F(RaftEmissionTest, FanSpeedPerRaftLayer)
{
    const std::string gcode =
        slice(sample_printer, {"raft_base_fan_speed=20", "raft_interface_fan_speed=40", "raft_surface_fan_speed=60"});
    std::map<int, std::vector<double>> fan_per_layer;
    int layer_nr = -1000;
    for (const GcodeLine& line : readGcode(gcode))
    {
        if (line.comment.rfind("LAYER:", 0) == 0)
        {
            layer_nr = std::stoi(line.comment.substr(6));
        }
        else if (line.command == "M106")
        {
            fan_per_layer[layer_nr].push_back(line.get('S'));
        }
    }
    EXPECT_EQ(fan_per_layer[-6], std::vector<double>{51});
    EXPECT_EQ(fan_per_layer[-5], std::vector<double>{102});
    EXPECT_EQ(fan_per_layer[-4], std::vector<double>{153});
    EXPECT_TRUE(fan_per_layer[-3].empty()) << "the second surface layer keeps the fan as it is";
}

// With two extruders the adhesion extruder prints every raft layer.
TEST_F(RaftEmissionTest, TheAdhesionExtruderPrintsTheRaft)
{
    for (const int adhesion_extruder : {0, 1})
    {
        const std::string gcode = slice(
            dual_printer, {"adhesion_extruder_nr=" + std::to_string(adhesion_extruder), "prime_tower_enable=false"});
        const std::map<int, std::vector<GcodeExtrusion>> layers = movesPerLayer(gcode);
        for (int layer_nr = -6; layer_nr <= -3; layer_nr++)
        {
            ASSERT_TRUE(layers.count(layer_nr)) << "layer " << layer_nr;
            for (const GcodeExtrusion& move : layers.at(layer_nr))
            {
                ASSERT_EQ(move.tool, adhesion_extruder) << "layer " << layer_nr;
            }
        }
    }
}

TEST_F(RaftEmissionTest, OneThreadAndAllThreadsWriteTheSameBytes)
{
    for (const char* flavor : {"Marlin", "BFB"})
    {
        const std::string single = slice(sample_printer, {std::string("machine_gcode_flavor=") + flavor}, "-m1");
        const std::string all = slice(sample_printer, {std::string("machine_gcode_flavor=") + flavor});
        ASSERT_FALSE(single.empty());
        EXPECT_TRUE(single == all) << flavor;
    }
}

} // namespace lamira
