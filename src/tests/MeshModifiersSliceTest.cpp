/*
 * Whole slices through the engine binary with the mesh modifiers and the wall overlap flow, read back
 * with the tests' own G-code reader.
 */
#include <cmath>
#include <gtest/gtest.h>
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

/// One extrusion move of a layer: its feature, length and filament per millimetre.
struct Extrusion
{
    std::string feature;
    double x0, y0, x1, y1;
    double length;
    double e_per_mm;
};

/// The extrusion moves of the ";LAYER:" block layer_nr (absolute E, as the sample printer writes).
std::vector<Extrusion> layerExtrusions(const std::string& text, int layer_nr)
{
    std::vector<Extrusion> result;
    double x = 0, y = 0, e = 0;
    int layer = -1;
    std::string feature;
    for (const GcodeLine& line : readGcode(text))
    {
        if (line.comment.rfind("LAYER:", 0) == 0)
        {
            layer = std::stoi(line.comment.substr(6));
        }
        else if (line.comment.rfind("TYPE:", 0) == 0)
        {
            feature = line.comment.substr(5);
        }
        if (line.command == "G92" && line.has('E'))
        {
            e = line.get('E');
        }
        if (line.command != "G0" && line.command != "G1")
        {
            continue;
        }
        const double next_x = line.has('X') ? line.get('X') : x;
        const double next_y = line.has('Y') ? line.get('Y') : y;
        const double length = std::hypot(next_x - x, next_y - y);
        if (line.has('E') && line.get('E') > e && length > 0 && layer == layer_nr)
        {
            result.push_back({feature, x, y, next_x, next_y, length, (line.get('E') - e) / length});
        }
        if (line.has('E'))
        {
            e = line.get('E');
        }
        x = next_x;
        y = next_y;
    }
    return result;
}

} // namespace

class MeshModifiersSliceTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;

    /// "slice" with the sample printer, the global settings and the models, each with its own settings.
    std::string slice(const std::vector<std::string>& settings,
                      const std::vector<std::pair<std::string, std::vector<std::string>>>& models,
                      const std::string& threads = "")
    {
        const std::string output = directory.path("out.gcode");
        std::vector<std::string> arguments{"slice"};
        if (!threads.empty())
        {
            arguments.push_back(threads);
        }
        arguments.insert(arguments.end(), {"-j", sample_printer, "-s", "center_object=false"});
        for (const std::string& setting : settings)
        {
            arguments.insert(arguments.end(), {"-s", setting});
        }
        for (const auto& model : models)
        {
            arguments.insert(arguments.end(), {"-l", model.first});
            for (const std::string& setting : model.second)
            {
                arguments.insert(arguments.end(), {"-s", setting});
            }
        }
        arguments.insert(arguments.end(), {"-o", output});
        const test::ProcessResult result = test::runEngine(arguments);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return test::readFile(output);
    }

    std::string box(const std::string& name, float x0, float y0, float z0, float x1, float y1, float z1)
    {
        return directory.write(name, test::binaryStl(test::box(x0, y0, z0, x1, y1, z1)));
    }
};

// A wall 0.6 mm thin: the outer wall's two long sides lie 0.2 mm apart, half a line width. The side
// printed first gets full flow, the one that passes it afterwards half; without compensation both
// get full flow.
TEST_F(MeshModifiersSliceTest, SecondOfTwoCloseWallsGetsReducedFlow)
{
    const std::string model = box("thin.stl", 90, 90, 0, 110, 90.6, 4);
    for (const bool compensate : {true, false})
    {
        SCOPED_TRACE(compensate);
        const std::string text =
            slice({"adhesion_type=none",
                   std::string("travel_compensate_overlapping_walls_0_enabled=") + (compensate ? "true" : "false")},
                  {{model, {}}});
        std::vector<double> long_sides; //!< filament per mm of the outer wall's sides along X, in order
        double short_side = 0;
        for (const Extrusion& move : layerExtrusions(text, 10))
        {
            if (move.feature != "WALL-OUTER")
            {
                continue;
            }
            if (move.length > 10)
            {
                long_sides.push_back(move.e_per_mm);
            }
            else
            {
                short_side = move.e_per_mm;
            }
        }
        ASSERT_EQ(long_sides.size(), 2u);
        EXPECT_NEAR(long_sides[0], short_side, 0.001); // the first side and the ends: full flow
        EXPECT_NEAR(long_sides[1] / long_sides[0], compensate ? 0.5 : 1.0, 0.01);
    }
}

// The modifiers run before the parallel stages: one thread and all threads give the same file.
TEST_F(MeshModifiersSliceTest, ModifiedMeshesGiveTheSameFileAtAnyThreadCount)
{
    const std::string stem = directory.write("overhang.stl", test::binaryStl(
                                                                 []
                                                                 {
                                                                     std::vector<test::Triangle> faces =
                                                                         test::box(97, 97, 0, 103, 103, 6);
                                                                     const std::vector<test::Triangle> cap =
                                                                         test::box(90, 90, 6, 110, 110, 8);
                                                                     faces.insert(faces.end(), cap.begin(), cap.end());
                                                                     return faces;
                                                                 }()));
    const std::string cube = box("cube.stl", 90, 90, 0, 110, 110, 6);
    const std::string other = box("other.stl", 100, 85, 0, 120, 115, 6);
    const std::vector<
        std::pair<std::vector<std::string>, std::vector<std::pair<std::string, std::vector<std::string>>>>>
        jobs = {
            {{}, {{stem, {"conical_overhang_enabled=true"}}}},
            {{}, {{stem, {"mold_enabled=true", "mold_roof_height=0.6"}}}},
            {{}, {{cube, {}}, {other, {"cutting_mesh=true"}}}},
            {{}, {{cube, {}}, {other, {"infill_mesh=true"}}}},
            {{"carve_multiple_volumes=true", "alternate_carve_order=true"}, {{cube, {}}, {other, {}}}},
        };
    for (const auto& job : jobs)
    {
        const std::string one_thread = slice(job.first, job.second, "-m1");
        const std::string all_threads = slice(job.first, job.second);
        EXPECT_FALSE(one_thread.empty());
        EXPECT_TRUE(one_thread == all_threads) << job.second.back().first;
    }
}

} // namespace lamira
