/*
 * Whole slices through the engine binary, read back with the tests' own G-code reader: the file's
 * parts in order, the layers with their heights, closed wall loops, no extrusion while hopped, and a
 * spiralized vase whose Z rises within its layers.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/GcodeReader.h"
#include "tests/ProcessRunner.h"
#include "tests/StlFiles.h"
#include "tests/TextSearch.h"

namespace lamira
{

namespace
{

const std::string sample_printer = std::string(LAMIRA_SOURCE_DIR) + "/definitions/lamira_sample_printer.def.json";
const std::string sample_cube = std::string(LAMIRA_SOURCE_DIR) + "/examples/calibration_cube.stl";

/// A closed cylinder of the radius and height (mm) around (0, 0), as triangles facing outwards.
std::vector<test::Triangle> cylinder(float radius, float height, int segments)
{
    std::vector<test::Triangle> faces;
    for (int segment = 0; segment < segments; segment++)
    {
        const double a0 = 2 * M_PI * segment / segments;
        const double a1 = 2 * M_PI * (segment + 1) / segments;
        const float x0 = static_cast<float>(radius * std::cos(a0));
        const float y0 = static_cast<float>(radius * std::sin(a0));
        const float x1 = static_cast<float>(radius * std::cos(a1));
        const float y1 = static_cast<float>(radius * std::sin(a1));
        faces.push_back({{{x0, y0, 0}, {x1, y1, 0}, {x1, y1, height}}});
        faces.push_back({{{x0, y0, 0}, {x1, y1, height}, {x0, y0, height}}});
        faces.push_back({{{0, 0, 0}, {x1, y1, 0}, {x0, y0, 0}}});
        faces.push_back({{{0, 0, height}, {x0, y0, height}, {x1, y1, height}}});
    }
    return faces;
}

/// What one ";LAYER:" block of the file holds.
struct LayerRecord
{
    int number = 0;
    double first_move_z = NAN;              //!< Z of the block's first move, NAN when it has none
    std::vector<double> extrusion_z;        //!< Z of every extrusion
    std::vector<std::string> feature_types; //!< the ";TYPE:" comments
    int open_loops = 0;                     //!< wall extrusion runs (between travels) that do not end where they began
    int runs = 0;
};

/// The tests' own replay: positions, Z hops and extrusion runs per layer.
struct SliceReading
{
    int layer_count = -1; //!< from ";LAYER_COUNT:"
    std::vector<LayerRecord> layers;
    std::vector<std::string> faults;
    std::vector<std::string> lines_before_first_layer;
    std::vector<std::string> lines_after_last_layer;

    explicit SliceReading(const std::string& text)
    {
        double x = 0, y = 0, z = 0, e = 0;
        double run_start_x = 0, run_start_y = 0;
        bool in_run = false;
        std::string feature;            //!< the current ";TYPE:"; skin and infill runs are open lines
        double hop_base_z = NAN;        //!< the layer Z while hopped
        bool hopped_into_layer = false; //!< a layer began while hopped: its first Z-only line puts the nozzle down
        bool relative = false;
        const auto endRun = [&]()
        {
            if (in_run && !layers.empty())
            {
                layers.back().runs++;
                const bool wall = feature.rfind("WALL", 0) == 0;
                if (wall && (std::abs(x - run_start_x) > 0.0015 || std::abs(y - run_start_y) > 0.0015))
                {
                    layers.back().open_loops++;
                }
            }
            in_run = false;
        };
        for (const GcodeLine& line : readGcode(text))
        {
            if (line.comment.rfind("LAYER_COUNT:", 0) == 0)
            {
                layer_count = std::stoi(line.comment.substr(12));
            }
            else if (line.comment.rfind("LAYER:", 0) == 0)
            {
                endRun();
                hopped_into_layer = !std::isnan(hop_base_z);
                layers.emplace_back();
                layers.back().number = std::stoi(line.comment.substr(6));
                lines_after_last_layer.clear();
                continue;
            }
            else if (line.comment.rfind("TYPE:", 0) == 0 && !layers.empty())
            {
                feature = line.comment.substr(5);
                layers.back().feature_types.push_back(feature);
            }
            (layers.empty() ? lines_before_first_layer : lines_after_last_layer).push_back(line.text);
            if (line.command == "M83" || line.command == "M82")
            {
                relative = line.command == "M83";
            }
            if (line.command == "G92" && line.has('E'))
            {
                e = line.get('E');
            }
            if (line.command != "G0" && line.command != "G1")
            {
                continue;
            }
            const bool moves_xy = line.has('X') || line.has('Y');
            if (line.has('Z') && !moves_xy)
            {
                // A Z-only line lifts the nozzle off the layer or puts it back.
                const double new_z = line.get('Z');
                if (hopped_into_layer)
                {
                    hop_base_z = NAN; // down onto the new layer, whose height may equal the hop's
                    hopped_into_layer = false;
                }
                else
                {
                    hop_base_z = std::isnan(hop_base_z) ? z : (std::abs(new_z - hop_base_z) < 1e-9 ? NAN : hop_base_z);
                }
                z = new_z;
                continue;
            }
            const double new_e = line.has('E') ? (relative ? e + line.get('E') : line.get('E')) : e;
            const bool extrudes = moves_xy && new_e > e + 1e-9;
            if (moves_xy && !layers.empty() && std::isnan(layers.back().first_move_z))
            {
                layers.back().first_move_z = line.has('Z') ? line.get('Z') : z;
            }
            if (moves_xy && !extrudes)
            {
                endRun();
            }
            if (extrudes && !in_run)
            {
                in_run = true;
                run_start_x = x;
                run_start_y = y;
            }
            x = line.has('X') ? line.get('X') : x;
            y = line.has('Y') ? line.get('Y') : y;
            z = line.has('Z') ? line.get('Z') : z;
            e = new_e;
            if (extrudes)
            {
                if (!std::isnan(hop_base_z))
                {
                    faults.push_back("extrusion while hopped: " + line.text);
                }
                if (!layers.empty())
                {
                    layers.back().extrusion_z.push_back(z);
                }
            }
        }
        endRun();
    }
};

} // namespace

class SliceEndToEndTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;

    /// "slice" with the options, the sample printer, the settings (before the model) and the model.
    std::string slice(const std::vector<std::string>& settings, const std::string& model,
                      const std::vector<std::string>& options = {})
    {
        const std::string output = directory.path("out.gcode");
        std::vector<std::string> arguments{"slice"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"-j", sample_printer});
        for (const std::string& setting : settings)
        {
            arguments.push_back("-s");
            arguments.push_back(setting);
        }
        arguments.insert(arguments.end(), {"-l", model, "-o", output});
        const test::ProcessResult result = test::runEngine(arguments);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return test::readFile(output);
    }
};

// The cube: header, start code, every layer's walls at its height, end code.
TEST_F(SliceEndToEndTest, CubeGivesACompleteFile)
{
    const std::string text = slice({"retraction_combing=off", "retraction_hop_enabled=true"}, sample_cube);
    const SliceReading reading(text);
    ASSERT_FALSE(reading.lines_before_first_layer.empty());
    EXPECT_EQ(reading.lines_before_first_layer[0], ";FLAVOR:Marlin");
    // The header of a file holds the job's estimate, not the placeholder.
    EXPECT_EQ(reading.lines_before_first_layer[1].rfind(";TIME:", 0), 0u);
    EXPECT_NE(reading.lines_before_first_layer[1], ";TIME:6666");
    EXPECT_TRUE(contains(reading.lines_before_first_layer, ";Generated with Lamira_Forgeline 3.6.18"));
    EXPECT_TRUE(contains(reading.lines_before_first_layer, "G28 ;home")); // the start code
    EXPECT_TRUE(contains(reading.lines_before_first_layer, "M109 S200"));
    EXPECT_TRUE(contains(reading.lines_after_last_layer, "M84")); // the end code
    ASSERT_FALSE(reading.lines_after_last_layer.empty());
    EXPECT_EQ(reading.lines_after_last_layer.back(), ";End of Gcode");

    // 20 mm: a first layer of 0.3 mm, then 0.2 mm layers.
    ASSERT_EQ(reading.layer_count, 100);
    ASSERT_EQ(reading.layers.size(), 100u);
    int hops = 0;
    for (size_t n = 0; n < reading.layers.size(); n++)
    {
        const LayerRecord& layer = reading.layers[n];
        const double layer_z = 0.3 + 0.2 * static_cast<double>(n);
        EXPECT_EQ(layer.number, static_cast<int>(n));
        EXPECT_NEAR(layer.first_move_z, layer_z, 1e-6) << "layer " << n;
        for (const double z : layer.extrusion_z)
        {
            EXPECT_NEAR(z, layer_z, 1e-6) << "layer " << n;
        }
        EXPECT_GE(layer.runs, 2) << "layer " << n << ": an outer and an inner wall";
        EXPECT_EQ(layer.open_loops, 0) << "layer " << n;
        EXPECT_FALSE(layer.feature_types.empty()) << "layer " << n;
    }
    for (const GcodeLine& line : readGcode(text))
    {
        hops += line.command == "G1" && line.has('Z') && !line.has('X') && !line.has('Y') ? 1 : 0;
    }
    EXPECT_GT(hops, 0) << "travels between the walls hop";
    EXPECT_TRUE(reading.faults.empty()) << reading.faults.front();

    GcodeReplay replay;
    replay.run(readGcode(text), false);
    EXPECT_TRUE(replay.faults.empty()) << replay.faults.front();
}

// Layers are planned in parallel but written in order: one thread or eight give the same file.
TEST_F(SliceEndToEndTest, SameFileAtAnyThreadCount)
{
    const std::string one_thread = slice({}, sample_cube, {"-m1"});
    const std::string eight_threads = slice({}, sample_cube, {"-m8"});
    EXPECT_FALSE(one_thread.empty());
    EXPECT_TRUE(one_thread == eight_threads);
}

// Spiralize: above the bottom layers a cylinder is one rising outer wall per layer.
TEST_F(SliceEndToEndTest, SpiralizedCylinderIsAVase)
{
    const std::string model = directory.write("cylinder.stl", test::asciiStl(cylinder(10, 5, 48)));
    const std::string text = slice({"magic_spiralize=true", "bottom_layers=3"}, model);
    const SliceReading reading(text);
    ASSERT_GT(reading.layers.size(), 10u);
    EXPECT_EQ(static_cast<int>(reading.layers.size()), reading.layer_count);
    for (size_t n = 4; n + 1 < reading.layers.size(); n++)
    {
        const LayerRecord& layer = reading.layers[n];
        ASSERT_GE(layer.extrusion_z.size(), 10u) << "layer " << n;
        for (size_t move = 1; move < layer.extrusion_z.size(); move++)
        {
            EXPECT_GE(layer.extrusion_z[move], layer.extrusion_z[move - 1]) << "layer " << n << " move " << move;
        }
        EXPECT_GT(layer.extrusion_z.back() - layer.extrusion_z.front(), 0.1) << "layer " << n;
        for (const std::string& type : layer.feature_types)
        {
            EXPECT_EQ(type, "WALL-OUTER") << "layer " << n;
        }
    }
    // Below the spiral the layers are flat.
    for (const double z : reading.layers[1].extrusion_z)
    {
        EXPECT_NEAR(z, reading.layers[1].extrusion_z.front(), 1e-9);
    }
}

} // namespace lamira
