/*
 * Whole slices through the engine binary with the mesh modifiers and the wall overlap flow, read back
 * with the tests' own G-code reader.
 */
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

/// The extrusion moves in XY of the ";LAYER:" block layer_nr (absolute E, as the sample printer writes).
std::vector<GcodeExtrusion> layerExtrusions(const std::string& text, int layer_nr)
{
    std::vector<GcodeExtrusion> result;
    for (const GcodeExtrusion& move : extrusionMoves(text))
    {
        if (move.layer_nr == layer_nr && move.length() > 0)
        {
            result.push_back(move);
        }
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
        // The models are placed in plate coordinates: undo the move to the plate's middle.
        std::vector<std::string> global{"center_object=false", "mesh_position_x=-100", "mesh_position_y=-100"};
        global.insert(global.end(), settings.begin(), settings.end());
        std::vector<test::SliceModel> files;
        for (const auto& model : models)
        {
            files.push_back({model.first, model.second});
        }
        const std::vector<std::string> options = threads.empty() ? std::vector<std::string>{} : std::vector{threads};
        const test::SliceResult result =
            test::runSlice(test::sliceArguments(sample_printer, global, files, options), directory.path("out.gcode"));
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return result.gcode;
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
        for (const GcodeExtrusion& move : layerExtrusions(text, 10))
        {
            if (move.feature != "WALL-OUTER")
            {
                continue;
            }
            const double e_per_mm = move.filament / move.length();
            if (move.length() > 10)
            {
                long_sides.push_back(e_per_mm);
            }
            else
            {
                short_side = e_per_mm;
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
