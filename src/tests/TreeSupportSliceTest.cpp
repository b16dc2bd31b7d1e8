/*
 * Tree support through the engine binary, read back from the G-code: under a slab held up by a cone
 * that widens upwards and by a leaning column, no support line comes closer to a model outline than the
 * X/Y distance less half a support line on any layer, and a mesh with tree support gets no area support
 * besides its branches.
 */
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

/// A closed frustum around (cx, cy): radius r0 at z0, its centre moved by lean in X and its radius r1 at z1.
std::vector<test::Triangle> frustum(float cx, float cy, float r0, float r1, float lean, float z0, float z1)
{
    constexpr int sides = 32;
    std::vector<test::Triangle> faces;
    for (int side = 0; side < sides; side++)
    {
        const double a0 = 2 * M_PI * side / sides;
        const double a1 = 2 * M_PI * (side + 1) / sides;
        const auto at = [&](float r, double a, float z, float shift) -> std::array<float, 3> {
            return {cx + shift + static_cast<float>(r * std::cos(a)), cy + static_cast<float>(r * std::sin(a)), z};
        };
        faces.push_back({{at(r0, a0, z0, 0), at(r1, a1, z1, lean), at(r0, a1, z0, 0)}});
        faces.push_back({{at(r0, a0, z0, 0), at(r1, a0, z1, lean), at(r1, a1, z1, lean)}});
        faces.push_back({{{cx, cy, z0}, at(r0, a1, z0, 0), at(r0, a0, z0, 0)}});
        faces.push_back({{{cx + lean, cy, z1}, at(r1, a0, z1, lean), at(r1, a1, z1, lean)}});
    }
    return faces;
}

/// A 40 x 30 x 3 mm slab at 20 mm on a cone widening from 2 to 6 mm radius and on a 2.5 mm column that
/// leans by 70 degrees from the horizontal: the branches under the slab have to pass both.
std::vector<test::Triangle> slabOnLegs()
{
    std::vector<test::Triangle> faces = frustum(0, 0, 2, 6, 0, 0, 20);
    const std::vector<test::Triangle> column =
        frustum(12, 5, 2.5f, 2.5f, static_cast<float>(20 / std::tan(70 * M_PI / 180)), 0, 20);
    faces.insert(faces.end(), column.begin(), column.end());
    const std::vector<test::Triangle> slab = test::box(-15, -15, 20, 25, 15, 23);
    faces.insert(faces.end(), slab.begin(), slab.end());
    return faces;
}

/// The settings of a user's slice with support: 0.2 mm layers, a 0.6 mm roof, skirt.
std::vector<std::string> supportSettings(bool area, bool tree)
{
    return {"layer_height=0.2",
            "support_angle=45",
            "support_line_distance=2.5",
            "support_top_distance=0.2",
            "support_bottom_distance=0.2",
            "support_roof_enable=true",
            "support_roof_height=0.6",
            "adhesion_type=skirt",
            std::string("support_enable=") + (area ? "true" : "false"),
            std::string("support_tree_enable=") + (tree ? "true" : "false")};
}

/// Distance from (px, py) to the segment.
double distanceToSegment(double px, double py, const GcodeExtrusion& s)
{
    const double dx = s.x - s.from_x;
    const double dy = s.y - s.from_y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 == 0 ? 0 : std::clamp(((px - s.from_x) * dx + (py - s.from_y) * dy) / length2, 0.0, 1.0);
    return std::hypot(px - (s.from_x + t * dx), py - (s.from_y + t * dy));
}

/// Whether (px, py) lies inside the closed outer wall loops (even-odd crossings of a ray to +X).
bool insideWalls(double px, double py, const std::vector<GcodeExtrusion>& walls)
{
    bool inside = false;
    for (const GcodeExtrusion& s : walls)
    {
        if ((s.from_y > py) != (s.y > py) && s.from_x + (py - s.from_y) * (s.x - s.from_x) / (s.y - s.from_y) > px)
        {
            inside = !inside;
        }
    }
    return inside;
}

/// What the support lines of a slice do relative to the model's outer walls on their layer.
struct SupportClearance
{
    double closest = 1e9;   //!< smallest distance (mm) of a support line point from an outer wall's centre line
    int layers_inside = 0;  //!< layers with a support line point inside the outer walls
    int support_layers = 0; //!< layers with support lines next to model walls
    double support_filament = 0;
};

/// Every support line sampled each 0.1 mm against the outer walls of its layer.
SupportClearance supportClearance(const std::string& gcode)
{
    std::map<int, std::vector<GcodeExtrusion>> walls;
    std::map<int, std::vector<GcodeExtrusion>> support;
    SupportClearance result;
    for (const GcodeExtrusion& move : extrusionMoves(gcode))
    {
        if (move.feature == "WALL-OUTER" && move.movesXY())
        {
            walls[move.layer_nr].push_back(move);
        }
        else if (move.feature.rfind("SUPPORT", 0) == 0)
        {
            result.support_filament += move.filament;
            support[move.layer_nr].push_back(move);
        }
    }
    for (const auto& layer : support)
    {
        const std::vector<GcodeExtrusion>& layer_walls = walls[layer.first];
        if (layer_walls.empty())
        {
            continue;
        }
        result.support_layers++;
        bool inside = false;
        for (const GcodeExtrusion& line : layer.second)
        {
            const int samples = std::max(1, static_cast<int>(line.length() / 0.1));
            for (int sample = 0; sample <= samples; sample++)
            {
                const double px = line.from_x + (line.x - line.from_x) * sample / samples;
                const double py = line.from_y + (line.y - line.from_y) * sample / samples;
                inside = inside || insideWalls(px, py, layer_walls);
                for (const GcodeExtrusion& wall : layer_walls)
                {
                    result.closest = std::min(result.closest, distanceToSegment(px, py, wall));
                }
            }
        }
        result.layers_inside += inside ? 1 : 0;
    }
    return result;
}

class TreeSupportSliceTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;
    const std::string model = directory.write("legs.stl", test::binaryStl(slabOnLegs()));

    std::string slice(const std::vector<std::string>& settings, const std::vector<std::string>& options = {})
    {
        const test::SliceResult result = test::runSlice(
            test::sliceArguments(sample_printer, settings, {{model}}, options), directory.path("out.gcode"));
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return result.gcode;
    }
};

} // namespace

// Branches that pass a widening cone and a leaning column keep the X/Y distance on every layer, as area
// support does; the support of a layer never crosses the legs' cross-sections. So they do on a printer
// whose origin is the plate's centre.
TEST_F(TreeSupportSliceTest, SupportKeepsOutOfTheLegs)
{
    struct Case
    {
        bool area;
        bool tree;
        std::vector<std::string> extra;
    };
    const std::vector<Case> cases{
        {true, false, {}},
        {true, true, {}},
        {false, true, {}},
        {false, true, {"support_type=buildplate"}},
        {false, true, {"support_tree_branch_diameter=4", "support_tree_wall_count=0"}},
        // The plate's centre as origin: the slab's many roof circles lie on all sides of X = 0 and Y = 0.
        {false, true, {"machine_center_is_zero=true"}},
    };
    // Outer wall centre to model outline: half an outer wall (0.4 mm); the X/Y distance (0.7 mm) less
    // half a support line (0.2 mm); 0.01 mm for the G-code's rounding.
    const double least = 0.2 + 0.7 - 0.2 - 0.01;
    for (const Case& row : cases)
    {
        std::vector<std::string> settings = supportSettings(row.area, row.tree);
        settings.insert(settings.end(), row.extra.begin(), row.extra.end());
        const std::string label = settings.back() + " area " + std::to_string(row.area);
        const SupportClearance clearance = supportClearance(slice(settings));
        EXPECT_GT(clearance.support_layers, 80) << label << ": support next to the legs up to the slab";
        EXPECT_EQ(clearance.layers_inside, 0) << label;
        EXPECT_GE(clearance.closest, least) << label;
    }
}

// With area support enabled too, a mesh with tree support is held up by its branches alone: the same
// support filament as tree support without area support, and the same G-code at one thread and at many.
TEST_F(TreeSupportSliceTest, TreeSupportReplacesAreaSupport)
{
    const std::string both = slice(supportSettings(true, true), {"-m8"});
    EXPECT_TRUE(both == slice(supportSettings(true, true), {"-m1"}));
    const double tree_only = supportClearance(slice(supportSettings(false, true))).support_filament;
    EXPECT_GT(tree_only, 100.0);
    EXPECT_NEAR(supportClearance(both).support_filament, tree_only, 1e-6);
}

} // namespace lamira
