/*
 * Whole slices through the engine binary, read back with the tests' own G-code reader: the file's
 * parts in order, the layers with their heights, closed wall loops, no extrusion while hopped, and a
 * spiralized vase whose Z rises within its layers.
 */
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

/// The extruded segments of a file per layer number and feature (absolute extrusion).
std::map<int, std::map<std::string, std::vector<GcodeExtrusion>>> segmentsByFeature(const std::string& text)
{
    std::map<int, std::map<std::string, std::vector<GcodeExtrusion>>> result;
    for (const GcodeExtrusion& segment : extrusionMoves(text))
    {
        if (segment.movesXY())
        {
            result[segment.layer_nr][segment.feature].push_back(segment);
        }
    }
    return result;
}

/// Distance (mm) from (x, y) to the rectangle [x0, x1] x [y0, y1]; negative inside, by the depth.
double distanceToRectangle(double x, double y, double x0, double y0, double x1, double y1)
{
    const double dx = std::max({x0 - x, 0.0, x - x1});
    const double dy = std::max({y0 - y, 0.0, y - y1});
    if (dx == 0 && dy == 0)
    {
        return -std::min({x - x0, x1 - x, y - y0, y1 - y});
    }
    return std::sqrt(dx * dx + dy * dy);
}

/// A T: a 10 x 10 x 10 mm stem under a 40 x 10 x 3 mm slab, centred on (0, 0).
std::vector<test::Triangle> tShape()
{
    std::vector<test::Triangle> faces = test::box(-5, -5, 0, 5, 5, 10);
    const std::vector<test::Triangle> slab = test::box(-20, -5, 10, 20, 5, 13);
    faces.insert(faces.end(), slab.begin(), slab.end());
    return faces;
}

} // namespace

class SliceEndToEndTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;

    /// "slice" with the options, the sample printer, the settings (before the model) and the model.
    std::string slice(const std::vector<std::string>& settings, const std::string& model,
                      const std::vector<std::string>& options = {})
    {
        const test::SliceResult result = test::runSlice(
            test::sliceArguments(sample_printer, settings, {{model}}, options), directory.path("out.gcode"));
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return result.gcode;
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

// One part with walls, infill and skin on one layer: a 20 x 10 x 4 mm block carrying a 10 x 10 x 6 mm
// tower on its left half, so the block's top layers hold skin on the right and infill under the
// tower. Infill comes after the walls, or before them with infill_before_walls; skin always last.
TEST_F(SliceEndToEndTest, FeaturesOfOnePartInOrder)
{
    std::vector<test::Triangle> faces = test::box(0, 0, 0, 20, 10, 4);
    const std::vector<test::Triangle> tower = test::box(0, 0, 4, 10, 10, 10);
    faces.insert(faces.end(), tower.begin(), tower.end());
    const std::string model = directory.write("step.stl", test::asciiStl(faces));
    for (const bool infill_first : {false, true})
    {
        const std::string text = slice(
            {std::string("infill_before_walls=") + (infill_first ? "true" : "false"), "adhesion_type=none"}, model);
        const std::vector<std::string> expected = infill_first ? std::vector<std::string>{"FILL", "WALL", "SKIN"}
                                                               : std::vector<std::string>{"WALL", "FILL", "SKIN"};
        int mixed_layers = 0;
        for (const LayerRecord& layer : SliceReading(text).layers)
        {
            std::vector<std::string> order; // the features in order, walls as one, repeats collapsed
            for (const std::string& type : layer.feature_types)
            {
                const std::string feature = type.rfind("WALL", 0) == 0 ? "WALL" : type;
                if (order.empty() || order.back() != feature)
                {
                    order.push_back(feature);
                }
            }
            const bool mixed = std::count(order.begin(), order.end(), "FILL") > 0 &&
                               std::count(order.begin(), order.end(), "SKIN") > 0;
            if (!mixed || layer.number < 10)
            {
                continue;
            }
            mixed_layers++;
            EXPECT_EQ(order, expected) << "layer " << layer.number << " infill first " << infill_first;
        }
        EXPECT_GT(mixed_layers, 0) << "infill first " << infill_first;
    }
}

// Merging skin lines is part of the final path optimisation, which a layer with a gyroid-infill mesh
// goes without. A 1.6 mm strip with one wall leaves its skin lines (45 degrees, across the strip)
// shorter than a line width; merged they become one line along the strip's centre, unmerged each
// is extruded on its own between two travels.
TEST_F(SliceEndToEndTest, GyroidInfillKeepsSkinLinesUnmerged)
{
    const std::string model = directory.write("strip.stl", test::asciiStl(test::box(0, 0, 0, 1.6f, 20, 1)));
    for (const std::string pattern : {"lines", "gyroid"})
    {
        const std::string text = slice({"infill_pattern=" + pattern, "wall_line_count=1", "adhesion_type=none"}, model);
        const std::vector<GcodeExtrusion> skin = segmentsByFeature(text)[2]["SKIN"];
        const double centre = 100; // the strip is centred on the 200 mm plate
        double longest_on_centre = 0;
        int short_runs = 0;
        for (const GcodeExtrusion& segment : skin)
        {
            if (std::abs(segment.x - centre) < 0.05 && std::abs(segment.from_x - centre) < 0.05)
            {
                longest_on_centre = std::max(longest_on_centre, segment.length());
            }
            short_runs += segment.starts_run && segment.length() < 0.4 ? 1 : 0;
        }
        if (pattern == "gyroid")
        {
            EXPECT_LT(longest_on_centre, 0.4);
            EXPECT_GT(short_runs, 25) << "one run per line, about every 0.57 mm along 18.8 mm";
            continue;
        }
        EXPECT_GT(longest_on_centre, 15.0);
        EXPECT_EQ(short_runs, 0);
    }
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

// Support of a T: under the slab's overhangs only, kept off the stem by the horizontal distance and
// below the slab by the top distance; roofs, when asked for, at their own speed. One thread or
// eight give the same file.
TEST_F(SliceEndToEndTest, SupportUnderAnOverhang)
{
    const std::string model = directory.write("t.stl", test::asciiStl(tShape()));
    for (const bool roofs : {false, true})
    {
        const std::vector<std::string> settings{"support_enable=true",
                                                "adhesion_type=none",
                                                std::string("support_roof_enable=") + (roofs ? "true" : "false"),
                                                "speed_support_infill=60",
                                                "speed_support_roof=40",
                                                "cool_min_layer_time=0"};
        const std::string text = slice(settings, model, {"-m8"});
        EXPECT_TRUE(text == slice(settings, model, {"-m1"})) << "roofs " << roofs;
        const double centre = 100; // the model is centred on the 200 mm plate
        double lowest_distance = 1e9;
        double highest_top = 0;
        std::set<double> feeds;
        int interface_layers = 0;
        for (const auto& layer : segmentsByFeature(text))
        {
            for (const auto& feature : layer.second)
            {
                if (feature.first.rfind("SUPPORT", 0) != 0)
                {
                    continue;
                }
                interface_layers += feature.first == "SUPPORT-INTERFACE" ? 1 : 0;
                for (const GcodeExtrusion& segment : feature.second)
                {
                    if (layer.first >= 2) // above the slower first layers
                    {
                        feeds.insert(segment.feed);
                    }
                    highest_top = std::max(highest_top, segment.z);
                    for (const double t : {0.0, 0.25, 0.5, 0.75, 1.0})
                    {
                        const double x = segment.from_x + t * (segment.x - segment.from_x) - centre;
                        const double y = segment.from_y + t * (segment.y - segment.from_y) - centre;
                        EXPECT_LE(std::abs(x), 20.01) << "under the slab";
                        EXPECT_LE(std::abs(y), 5.01) << "under the slab";
                        lowest_distance = std::min(lowest_distance, distanceToRectangle(x, y, -5, -5, 5, 5));
                    }
                }
            }
        }
        // Support lines keep the horizontal distance (0.7 mm) and half a line (0.2 mm) off the stem;
        // roof lines end on the support's border, so their edges keep at least 0.5 mm.
        EXPECT_GE(lowest_distance, 0.7 - 0.2 - 0.01) << "roofs " << roofs;
        if (!roofs)
        {
            EXPECT_NEAR(lowest_distance, 0.7 + 0.2, 0.02);
        }
        EXPECT_NEAR(highest_top, 9.9, 1e-6) << "the top distance (0.1 mm) below the slab at 10 mm";
        EXPECT_EQ(interface_layers, roofs ? 5 : 0) << "1 mm of roof";
        EXPECT_EQ(feeds, roofs ? (std::set<double>{2400, 3600}) : (std::set<double>{3600}));
    }
}

// Tree support under the T's arms: branches from just under the slab down to the plate, clear of the
// stem, the same at one thread and at many.
TEST_F(SliceEndToEndTest, TreeSupportUnderAnOverhang)
{
    const std::string model = directory.write("t.stl", test::asciiStl(tShape()));
    const std::vector<std::string> settings{"support_tree_enable=true", "adhesion_type=none", "cool_min_layer_time=0"};
    const std::string text = slice(settings, model, {"-m8"});
    EXPECT_TRUE(text == slice(settings, model, {"-m1"}));
    const double centre = 100;
    double lowest_distance = 1e9;
    double lowest = 1e9;
    double highest = 0;
    std::set<int> layers;
    for (const auto& layer : segmentsByFeature(text))
    {
        for (const auto& feature : layer.second)
        {
            if (feature.first.rfind("SUPPORT", 0) != 0)
            {
                continue;
            }
            layers.insert(layer.first);
            for (const GcodeExtrusion& segment : feature.second)
            {
                lowest = std::min(lowest, segment.z);
                highest = std::max(highest, segment.z);
                for (const double t : {0.0, 0.5, 1.0})
                {
                    const double x = segment.from_x + t * (segment.x - segment.from_x) - centre;
                    const double y = segment.from_y + t * (segment.y - segment.from_y) - centre;
                    lowest_distance = std::min(lowest_distance, distanceToRectangle(x, y, -5, -5, 5, 5));
                    EXPECT_LE(std::abs(x), 21.0) << "under the slab";
                }
            }
        }
    }
    // The xy distance (0.7 mm) less half a support line (0.2 mm).
    EXPECT_GE(lowest_distance, 0.5 - 0.01);
    EXPECT_NEAR(lowest, 0.3, 1e-6) << "the branches reach the plate";
    EXPECT_LT(highest, 10.0) << "below the slab";
    EXPECT_EQ(layers.size(), static_cast<size_t>(*layers.rbegin() + 1)) << "support on every layer up to the tips";
}

// Support only on the build plate: an overhang over a lower part of the model gets none there.
TEST_F(SliceEndToEndTest, SupportOnTheBuildPlateOnly)
{
    // A block with a ledge at 10 mm reaching over a low step (x 5..12) and beyond it onto the plate.
    std::vector<test::Triangle> faces = test::box(-5, -5, 0, 5, 5, 12);
    for (const std::vector<test::Triangle>& part : {test::box(5, -5, 0, 12, 5, 2), test::box(5, -5, 10, 20, 5, 12)})
    {
        faces.insert(faces.end(), part.begin(), part.end());
    }
    const std::string model = directory.write("ledge.stl", test::asciiStl(faces));
    for (const char* type : {"everywhere", "buildplate"})
    {
        const std::string text =
            slice({"support_enable=true", "adhesion_type=none", std::string("support_type=") + type}, model);
        double lowest_x = 1e9;
        for (const auto& layer : segmentsByFeature(text))
        {
            for (const GcodeExtrusion& segment :
                 layer.second.count("SUPPORT") ? layer.second.at("SUPPORT") : std::vector<GcodeExtrusion>())
            {
                if (segment.z > 3) // above the step
                {
                    lowest_x = std::min({lowest_x, segment.from_x, segment.x});
                }
            }
        }
        // The model (x -5..20) is centred: the block's side is at x 97.5, the step's end at 104.5.
        EXPECT_NEAR(lowest_x, std::string(type) == "buildplate" ? 104.5 + 0.9 : 97.5 + 0.9, 0.02) << type;
    }
}

namespace
{

/// What a wire print holds per ";LAYER:" block: its extrusions (mm) and its ";TYPE:" comments, each
/// with the number of extrusions before it.
struct WireReading
{
    struct Layer
    {
        std::vector<std::array<double, 3>> extrusions;
        std::vector<std::pair<std::string, size_t>> types;
    };
    std::vector<Layer> layers;

    explicit WireReading(const std::string& text)
    {
        double x = 0, y = 0, z = 0, e = 0;
        for (const GcodeLine& line : readGcode(text))
        {
            if (line.comment.rfind("LAYER:", 0) == 0)
            {
                layers.emplace_back();
            }
            else if (line.comment.rfind("TYPE:", 0) == 0 && !layers.empty())
            {
                layers.back().types.emplace_back(line.comment.substr(5), layers.back().extrusions.size());
            }
            else if (line.command == "G92" && line.has('E'))
            {
                e = line.get('E');
            }
            else if (line.command == "G0" || line.command == "G1")
            {
                x = line.has('X') ? line.get('X') : x;
                y = line.has('Y') ? line.get('Y') : y;
                z = line.has('Z') ? line.get('Z') : z;
                const bool extrudes = line.has('E') && line.get('E') > e && (line.has('X') || line.has('Y'));
                e = line.has('E') ? line.get('E') : e;
                if (extrudes && !layers.empty())
                {
                    layers.back().extrusions.push_back({x, y, z});
                }
            }
        }
    }

    /// The extrusions of the layer after its last comment of the type.
    std::vector<std::array<double, 3>> after(size_t layer_nr, const std::string& type) const
    {
        const Layer& layer = layers[layer_nr];
        size_t first = layer.extrusions.size();
        for (const auto& [name, count] : layer.types)
        {
            first = name == type ? count : first;
        }
        return {layer.extrusions.begin() + static_cast<std::ptrdiff_t>(first), layer.extrusions.end()};
    }
};

} // namespace

// Wire prints of a box and a cylinder: one layer per wire height above the bottom, strands that go up
// and down between the levels, a filled bottom and a roof, and no extrusion outside the model beyond
// what the sag and pull corrections aim past it (at most twice the larger pull, 2 x 0.8 mm).
TEST_F(SliceEndToEndTest, WirePrintsGoUpAndDownBetweenLevels)
{
    struct Case
    {
        const char* label;
        std::vector<test::Triangle> faces;
        double radius; //!< mm, of the model's outline around the plate's centre: a square's half side or a circle
        bool round;
        double wire_height; //!< mm
        size_t levels;      //!< (20 - 0.3) / wire_height + 1
    };
    const Case cases[] = {
        {"box", test::box(-10, -10, 0, 10, 10, 20), 10, false, 3, 7},
        {"cylinder", cylinder(10, 20, 48), 10, true, 2.5, 8},
    };
    for (const Case& model_case : cases)
    {
        SCOPED_TRACE(model_case.label);
        const std::string model =
            directory.write(std::string(model_case.label) + ".stl", test::asciiStl(model_case.faces));
        const double height = model_case.wire_height;
        const WireReading reading(
            slice({"wireframe_enabled=true", "wireframe_height=" + std::to_string(height)}, model));
        // The bottom level, then one layer per level above it; heights are measured from the bottom
        // level's slicing height, 0.15 mm, and the levels lie in the middle of their steps.
        ASSERT_EQ(reading.layers.size(), model_case.levels);
        EXPECT_FALSE(reading.after(0, "FILL").empty()) << "the bottom is filled";
        EXPECT_GT(reading.after(model_case.levels - 1, "FILL").size(), 10u) << "the top is closed by a roof";
        for (size_t layer_nr = 1; layer_nr < reading.layers.size(); layer_nr++)
        {
            SCOPED_TRACE(layer_nr);
            const double top = 0.15 + height * (static_cast<double>(layer_nr) - 0.5);
            const double bottom = layer_nr == 1 ? 0.15 : top - height;
            int rises = 0, falls = 0;
            const auto& extrusions = reading.layers[layer_nr].extrusions;
            for (size_t idx = 1; idx < extrusions.size(); idx++)
            {
                rises += extrusions[idx][2] > extrusions[idx - 1][2] + 1.0;
                falls += extrusions[idx][2] < extrusions[idx - 1][2] - 1.0;
            }
            EXPECT_GT(rises, 10);
            EXPECT_GT(falls, 10);
            for (const auto& point : extrusions)
            {
                const double dx = point[0] - 100, dy = point[1] - 100;
                const double outside = model_case.round ? std::hypot(dx, dy) - model_case.radius
                                                        : std::max(std::abs(dx), std::abs(dy)) - model_case.radius;
                EXPECT_LE(outside, 1.6 + 0.01) << point[0] << " " << point[1] << " " << point[2];
                EXPECT_GE(point[2], bottom - 0.01);
                EXPECT_LE(point[2], top + 3.0) << "at most the sag corrections above the top";
            }
        }
    }
}

// Every wire print setting changes the file (each with the strategy that uses it); the strategies
// differ from each other; one thread or all give the same file.
TEST_F(SliceEndToEndTest, EveryWirePrintSettingHasAnEffect)
{
    const std::string model = directory.write("box.stl", test::asciiStl(test::box(-10, -10, 0, 10, 10, 20)));
    const auto wirePrint = [&](const std::vector<std::string>& settings, const std::vector<std::string>& options = {})
    {
        std::vector<std::string> all{"wireframe_enabled=true"};
        all.insert(all.end(), settings.begin(), settings.end());
        return slice(all, model, options);
    };
    const std::vector<std::vector<std::string>> variations{
        {"wireframe_strategy=Knot"},
        {"wireframe_strategy=Retract"},
        {"wireframe_height=2"},
        {"wireframe_roof_inset=2"},
        {"wireframe_nozzle_clearance=2"},
        {"machine_nozzle_tip_outer_diameter=2"},
        {"machine_nozzle_expansion_angle=30"},
        {"wireframe_flow_connection=90"},
        {"wireframe_flow_flat=90"},
        {"wireframe_printspeed_bottom=6"},
        {"wireframe_printspeed_up=6"},
        {"wireframe_printspeed_down=6"},
        {"wireframe_printspeed_flat=6"},
        {"wireframe_flat_delay=0.2"},
        {"wireframe_bottom_delay=0.2"},
        {"wireframe_strategy=Knot", "wireframe_top_delay=0.2"},
        {"wireframe_up_half_speed=0.5"},
        {"wireframe_strategy=Knot", "wireframe_top_jump=1"},
        {"wireframe_fall_down=1"},
        {"wireframe_drag_along=1"},
        {"wireframe_straight_before_down=50"},
        {"wireframe_roof_fall_down=1"},
        {"wireframe_roof_drag_along=1"},
        {"wireframe_roof_outer_delay=0.5"},
    };
    const std::string baseline = wirePrint({});
    ASSERT_FALSE(baseline.empty());
    const std::string knot = wirePrint({"wireframe_strategy=Knot"});
    for (const std::vector<std::string>& variation : variations)
    {
        const std::string text = wirePrint(variation);
        const bool knot_based = variation.size() == 2;
        EXPECT_TRUE(text != (knot_based ? knot : baseline)) << variation.back();
    }
    EXPECT_TRUE(wirePrint({"wireframe_strategy=Knot"}) != wirePrint({"wireframe_strategy=Retract"}));
    for (const char* strategy : {"Compensate", "Knot", "Retract"})
    {
        const std::string setting = std::string("wireframe_strategy=") + strategy;
        EXPECT_TRUE(wirePrint({setting}, {"-m1"}) == wirePrint({setting})) << strategy;
    }
}

} // namespace lamira
