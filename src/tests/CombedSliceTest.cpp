/*
 * Whole slices of models with holes and of several parts on the sample printer, combed and not,
 * read back with the tests' own G-code reader: combed travels retract far less often and spend no
 * more distance outside the model than straight ones.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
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
const std::string sample_cube = std::string(LAMIRA_SOURCE_DIR) + "/examples/calibration_cube.stl";

/// An axis-aligned rectangle of the model's footprint (mm) up to a height.
struct Block
{
    double x0, y0, x1, y1, top;
};

/// A model's footprint as blocks in its own coordinates (the corner of its box at the origin).
using Footprint = std::vector<Block>;

/// Two triangles of the quad a b c d (in order round it), wound counter-clockwise seen from outside
/// (outward is the quad's outward normal).
void addQuad(std::vector<test::Triangle>& faces, std::array<std::array<float, 3>, 4> corners,
             const std::array<float, 3>& outward)
{
    const auto& a = corners[0];
    const auto& b = corners[1];
    const auto& c = corners[2];
    const float normal[3] = {(b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
                             (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
                             (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])};
    if (normal[0] * outward[0] + normal[1] * outward[1] + normal[2] * outward[2] < 0)
    {
        std::reverse(corners.begin(), corners.end());
    }
    faces.push_back({{corners[0], corners[1], corners[2]}});
    faces.push_back({{corners[0], corners[2], corners[3]}});
}

/// A 35 x 35 x 2 mm plate of 5 mm cells with the nine cells at odd row and column cut out: nine
/// square holes. Every edge is shared by two triangles.
std::vector<test::Triangle> plateWithHoles(Footprint& footprint)
{
    constexpr int grid = 7;
    constexpr float cell = 5;
    constexpr float height = 2;
    const auto present = [](int i, int j) { return i >= 0 && j >= 0 && i < grid && j < grid && !(i % 2 && j % 2); };
    std::vector<test::Triangle> faces;
    for (int i = 0; i < grid; i++)
    {
        for (int j = 0; j < grid; j++)
        {
            if (!present(i, j))
            {
                continue;
            }
            const float x0 = cell * i, x1 = x0 + cell, y0 = cell * j, y1 = y0 + cell;
            footprint.push_back({x0, y0, x1, y1, height});
            addQuad(faces, {{{x0, y0, height}, {x1, y0, height}, {x1, y1, height}, {x0, y1, height}}}, {0, 0, 1});
            addQuad(faces, {{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}}, {0, 0, -1});
            if (!present(i - 1, j))
            {
                addQuad(faces, {{{x0, y0, 0}, {x0, y1, 0}, {x0, y1, height}, {x0, y0, height}}}, {-1, 0, 0});
            }
            if (!present(i + 1, j))
            {
                addQuad(faces, {{{x1, y0, 0}, {x1, y1, 0}, {x1, y1, height}, {x1, y0, height}}}, {1, 0, 0});
            }
            if (!present(i, j - 1))
            {
                addQuad(faces, {{{x0, y0, 0}, {x1, y0, 0}, {x1, y0, height}, {x0, y0, height}}}, {0, -1, 0});
            }
            if (!present(i, j + 1))
            {
                addQuad(faces, {{{x0, y1, 0}, {x1, y1, 0}, {x1, y1, height}, {x0, y1, height}}}, {0, 1, 0});
            }
        }
    }
    return faces;
}

/// Four 8 x 8 x 2 mm blocks 6 mm apart, in a square.
std::vector<test::Triangle> fourBlocks(Footprint& footprint)
{
    std::vector<test::Triangle> faces;
    for (const float x : {0.0f, 14.0f})
    {
        for (const float y : {0.0f, 14.0f})
        {
            const std::vector<test::Triangle> block = test::box(x, y, 0, x + 8, y + 8, 2);
            faces.insert(faces.end(), block.begin(), block.end());
            footprint.push_back({x, y, x + 8.0, y + 8.0, 2});
        }
    }
    return faces;
}

/// The sample cube: 20 mm with a 10 x 10 mm pocket from 15 mm up.
Footprint cubeFootprint()
{
    Footprint footprint;
    for (int i = 0; i < 4; i++)
    {
        for (int j = 0; j < 4; j++)
        {
            const bool pocket = i >= 1 && i <= 2 && j >= 1 && j <= 2;
            footprint.push_back({5.0 * i, 5.0 * j, 5.0 * i + 5, 5.0 * j + 5, pocket ? 15.0 : 20.0});
        }
    }
    return footprint;
}

/// What the travels of a file do.
struct TravelReading
{
    int retractions = 0;
    double travel_length = 0;  //!< mm
    double outside_length = 0; //!< mm of travel more than 0.5 mm away from the model
};

/// Reads the travels of text: the model's footprint is placed by the smallest X and Y extruded
/// (the outer wall lies half a line width, 0.2 mm, inside the outline).
TravelReading readTravels(const std::string& text, const Footprint& footprint)
{
    const std::vector<GcodeLine> lines = readGcode(text);
    GcodeReplay replay;
    replay.run(lines, false);
    EXPECT_TRUE(replay.faults.empty()) << replay.faults.front();

    double min_x = std::numeric_limits<double>::max(), min_y = min_x;
    for (const GcodeExtrusion& extrusion : extrusionMoves(lines))
    {
        min_x = std::min(min_x, extrusion.x);
        min_y = std::min(min_y, extrusion.y);
    }
    const double origin_x = min_x - 0.2, origin_y = min_y - 0.2;
    const auto outside = [&](double px, double py, double pz)
    {
        constexpr double margin = 0.5;
        return std::none_of(footprint.begin(), footprint.end(),
                            [&](const Block& block)
                            {
                                // A layer is cut at half its 0.2 mm height below its print height.
                                return pz - 0.1 <= block.top + 1e-6 && px >= origin_x + block.x0 - margin &&
                                       px <= origin_x + block.x1 + margin && py >= origin_y + block.y0 - margin &&
                                       py <= origin_y + block.y1 + margin;
                            });
    };

    TravelReading reading;
    reading.retractions = replay.retraction_count;
    double x = 0, y = 0, z = 0, e = 0;
    bool extruded = false; // the travel from the start position to the first extrusion is not counted
    for (const GcodeLine& line : lines)
    {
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
        z = line.has('Z') ? line.get('Z') : z;
        extruded = extruded || (line.has('E') && line.get('E') > e);
        e = line.has('E') ? line.get('E') : e;
        if (extruded && line.command == "G0")
        {
            const double length = std::hypot(next_x - x, next_y - y);
            reading.travel_length += length;
            const int steps = static_cast<int>(length / 0.05) + 1;
            for (int step = 0; step < steps; step++)
            {
                const double t = (step + 0.5) / steps;
                if (outside(x + t * (next_x - x), y + t * (next_y - y), z))
                {
                    reading.outside_length += length / steps;
                }
            }
        }
        x = next_x;
        y = next_y;
    }
    return reading;
}

} // namespace

class CombedSliceTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;

    /// "slice" of the model on the sample printer with the settings and options.
    std::string slice(const std::string& model, const std::vector<std::string>& settings,
                      const std::vector<std::string>& options = {})
    {
        const test::SliceResult result = test::runSlice(
            test::sliceArguments(sample_printer, settings, {{model}}, options), directory.path("out.gcode"));
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return result.gcode;
    }

    /// The travels of the model sliced with combing and without; both files must be complete.
    void compare(const std::string& model, const Footprint& footprint, TravelReading& combed, TravelReading& straight)
    {
        // Without a brim every extrusion belongs to the model.
        combed = readTravels(slice(model, {"adhesion_type=none", "retraction_combing=all"}), footprint);
        straight = readTravels(slice(model, {"adhesion_type=none", "retraction_combing=off"}), footprint);
        ASSERT_GT(straight.retractions, 0);
        ASSERT_GT(straight.travel_length, 0);
    }
};

TEST_F(CombedSliceTest, TravelsInsideAPartWithHolesStayInsideWithoutRetracting)
{
    Footprint footprint;
    const std::string model = directory.write("plate.stl", test::asciiStl(plateWithHoles(footprint)));
    TravelReading combed, straight;
    compare(model, footprint, combed, straight);
    EXPECT_LT(combed.retractions * 4, straight.retractions) << combed.retractions << " vs " << straight.retractions;
    EXPECT_GT(straight.outside_length, 10) << "straight travels cross the holes";
    EXPECT_LT(combed.outside_length, straight.outside_length / 10) << combed.outside_length;

    // The cube's pocket is one hole in its top layers.
    TravelReading combed_cube, straight_cube;
    compare(sample_cube, cubeFootprint(), combed_cube, straight_cube);
    EXPECT_LT(combed_cube.retractions * 4, straight_cube.retractions)
        << combed_cube.retractions << " vs " << straight_cube.retractions;
    EXPECT_LE(combed_cube.outside_length, straight_cube.outside_length);
}

TEST_F(CombedSliceTest, TravelsBetweenPartsRetractButSpendNoMoreTimeOutside)
{
    Footprint footprint;
    const std::string model = directory.write("blocks.stl", test::asciiStl(fourBlocks(footprint)));
    TravelReading combed, straight;
    compare(model, footprint, combed, straight);
    EXPECT_LT(combed.retractions, straight.retractions);
    EXPECT_GT(combed.retractions, 0) << "leaving a part retracts";
    EXPECT_LE(combed.outside_length, straight.outside_length);

    // Combing round the other parts is planned in parallel: one thread or all give the same file.
    EXPECT_EQ(slice(model, {}, {"-m1"}), slice(model, {}));
}

} // namespace lamira
