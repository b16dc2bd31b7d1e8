// Slices through the engine binary with settings that push what the engine adds around a model past
// the machine: every move stays on the plate. A model or a height that does not fit the machine is
// refused before any G-code is written.
#include <algorithm>
#include <cmath>
#include <fstream>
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

const std::string definitions = std::string(LAMIRA_SOURCE_DIR) + "/definitions/";
const std::string single_printer = definitions + "lamira_sample_printer.def.json";
const std::string dual_printer = definitions + "lamira_sample_printer_dual.def.json";
const std::string sample_cube = std::string(LAMIRA_SOURCE_DIR) + "/examples/calibration_cube.stl";

/// The plate the moves must stay on (mm): a rectangle, or the ellipse inscribed in it.
struct Plate
{
    double min_x, min_y, max_x, max_y;
    bool elliptic;

    bool holds(double x, double y) const
    {
        constexpr double tolerance = 0.001; // the G-code's last digit
        if (!elliptic)
        {
            return x >= min_x - tolerance && x <= max_x + tolerance && y >= min_y - tolerance && y <= max_y + tolerance;
        }
        const double dx = (x - (min_x + max_x) / 2) / ((max_x - min_x) / 2);
        const double dy = (y - (min_y + max_y) / 2) / ((max_y - min_y) / 2);
        return std::sqrt(dx * dx + dy * dy) <= 1 + tolerance / ((max_x - min_x) / 2);
    }
};

/// How far a point lies inside the plate (mm, negative outside). On an elliptic plate a lower bound:
/// the point lies on the ellipse scaled by some ratio about its centre, and the plate reaches at least
/// 1 - ratio times its smaller half-axis beyond it; on a round plate that is the distance itself.
double distanceInside(const Plate& plate, double x, double y)
{
    const double half_width = (plate.max_x - plate.min_x) / 2;
    const double half_depth = (plate.max_y - plate.min_y) / 2;
    const double dx = x - (plate.min_x + half_width);
    const double dy = y - (plate.min_y + half_depth);
    if (!plate.elliptic)
    {
        return std::min(half_width - std::abs(dx), half_depth - std::abs(dy));
    }
    const double ratio = std::sqrt(dx * dx / (half_width * half_width) + dy * dy / (half_depth * half_depth));
    return (1 - ratio) * std::min(half_width, half_depth);
}

/// The runs of extrusion moves of the feature on the layer, one per closed line printed.
size_t linesPrinted(const std::string& gcode, int layer_nr, const std::string& feature)
{
    size_t runs = 0;
    for (const GcodeExtrusion& move : extrusionMoves(gcode))
    {
        runs += move.layer_nr == layer_nr && move.feature == feature && move.starts_run ? 1 : 0;
    }
    return runs;
}

/// The G0/G1 lines that leave the head off the plate; the position starts at the plate's minimum.
std::vector<std::string> movesOffPlate(const std::string& gcode, const Plate& plate)
{
    std::vector<std::string> off;
    double x = plate.min_x, y = plate.min_y;
    for (const GcodeLine& line : readGcode(gcode))
    {
        if (line.command != "G0" && line.command != "G1")
        {
            continue;
        }
        if (!line.has('X') && !line.has('Y'))
        {
            continue; // where the head starts is not known
        }
        x = line.has('X') ? line.get('X') : x;
        y = line.has('Y') ? line.get('Y') : y;
        if (!plate.holds(x, y))
        {
            off.push_back(line.text);
        }
    }
    return off;
}

/// Expects every move of the G-code to stay on the plate.
void expectMovesOnPlate(const std::string& gcode, const Plate& plate)
{
    const std::vector<std::string> off = movesOffPlate(gcode, plate);
    EXPECT_TRUE(off.empty()) << off.size() << " moves leave the plate, the first: " << off.front();
}

/// A table: a 4 mm post under a 20 mm square slab (10 mm up), so that the slab needs support. In one
/// file, and the two in files of their own (placed as they are), so that they can go to two extruders.
struct TableModel
{
    test::TemporaryDirectory directory;
    const std::vector<test::Triangle> post_faces = test::box(-2, -2, 0, 2, 2, 10.2f);
    const std::vector<test::Triangle> slab_faces = test::box(-10, -10, 10, 10, 10, 12);
    std::string post = directory.write("post.stl", test::asciiStl(post_faces));
    std::string slab = directory.write("slab.stl", test::asciiStl(slab_faces));
    std::string table = directory.write("table.stl", test::asciiStl(joined()));

    std::vector<test::Triangle> joined() const
    {
        std::vector<test::Triangle> faces = post_faces;
        faces.insert(faces.end(), slab_faces.begin(), slab_faces.end());
        return faces;
    }
};

bool hasSetting(const std::vector<std::string>& settings, const std::string& setting)
{
    return std::find(settings.begin(), settings.end(), setting) != settings.end();
}

/// The plate of the sample printers with the machine_shape and machine_center_is_zero of the settings.
Plate plateOf(const std::vector<std::string>& settings)
{
    const bool elliptic = hasSetting(settings, "machine_shape=elliptic");
    return hasSetting(settings, "machine_center_is_zero=true") ? Plate{-100, -100, 100, 100, elliptic}
                                                               : Plate{0, 0, 200, 200, elliptic};
}

/// A slice whose added lines reach the plate's edge.
struct LineJob
{
    std::string name;
    std::string printer;
    std::vector<std::string> settings;
    std::vector<test::SliceModel> models;
    std::string edge_feature; //!< the ";TYPE:" of the lines that reach the edge
};

struct BorderCase
{
    const char* name;
    std::vector<std::string> settings;
    const char* printed_feature; //!< a ";TYPE:" that must still be printed, or nullptr
};

} // namespace

// Each structure that the engine adds, with a value that would take it far past the 200 x 200 mm
// plate: the job still ends well and every move stays on the plate.
TEST(MachineBorderSliceTest, AddedStructuresStopAtTheMachineBorder)
{
    const TableModel model;
    const std::vector<BorderCase> cases = {
        {"support offset", {"support_enable=true", "support_offset=150"}, "SUPPORT"},
        {"conical support offset",
         {"support_enable=true", "support_offset=150", "support_conical_enabled=true"},
         "SUPPORT"},
        {"support on an elliptic plate",
         {"support_enable=true", "support_offset=150", "machine_shape=elliptic"},
         "SUPPORT"},
        {"support with the origin in the middle",
         {"support_enable=true", "support_offset=150", "machine_center_is_zero=true"},
         "SUPPORT"},
        {"support with a raft of a huge margin",
         {"support_enable=true", "support_offset=150", "adhesion_type=raft", "raft_margin=100000"},
         "SUPPORT"},
        {"tree support near the edge",
         {"support_enable=true", "support_tree_enable=true", "mesh_position_x=88"},
         "SUPPORT"},
        {"raft margin", {"adhesion_type=raft", "raft_margin=100000"}, nullptr},
        {"raft margin on an elliptic plate",
         {"adhesion_type=raft", "raft_margin=1000", "machine_shape=elliptic"},
         nullptr},
        {"mold width", {"mold_enabled=true", "mold_width=1000"}, "WALL-OUTER"},
        {"skirt gap", {"adhesion_type=skirt", "skirt_gap=500"}, nullptr},
        {"skirt line count", {"adhesion_type=skirt", "skirt_line_count=1000"}, "SKIRT"},
        {"brim line count", {"adhesion_type=brim", "brim_line_count=1000"}, "SKIRT"},
        {"brim line count on an elliptic plate",
         {"adhesion_type=brim", "brim_line_count=1000", "machine_shape=elliptic"},
         "SKIRT"},
        {"skirt minimal length", {"adhesion_type=skirt", "skirt_brim_minimal_length=1000000"}, "SKIRT"},
        {"draft shield distance", {"draft_shield_enabled=true", "draft_shield_dist=500"}, nullptr},
        {"draft shield and skirt",
         {"draft_shield_enabled=true", "draft_shield_dist=150", "adhesion_type=skirt"},
         "SKIRT"},
        {"brim of a model near the plate's edge",
         {"adhesion_type=brim", "brim_line_count=60", "mesh_position_x=80"},
         "SKIRT"},
    };
    for (const BorderCase& border_case : cases)
    {
        SCOPED_TRACE(border_case.name);
        const test::SliceResult result =
            test::runSlice(test::sliceArguments(single_printer, border_case.settings, {{model.table}}),
                           model.directory.path("out.gcode"));
        ASSERT_EQ(result.exit_status, 0) << result.err;
        const bool centred = hasSetting(border_case.settings, "machine_center_is_zero=true");
        const bool elliptic = hasSetting(border_case.settings, "machine_shape=elliptic");
        const Plate plate = centred ? Plate{-100, -100, 100, 100, elliptic} : Plate{0, 0, 200, 200, elliptic};
        expectMovesOnPlate(result.gcode, plate);
        if (border_case.printed_feature)
        {
            EXPECT_NE(result.gcode.find(std::string(";TYPE:") + border_case.printed_feature), std::string::npos);
        }
    }
}

// The prime tower of the two-extruder printer placed or sized past the plate: cut to it, or left out
// (with a warning) when nothing of it is on the plate; the job ends well either way. The ooze shield,
// which needs two extruders, likewise.
TEST(MachineBorderSliceTest, PrimeTowerAndOozeShieldStayOnThePlate)
{
    const TableModel model;
    const struct
    {
        const char* name;
        std::vector<std::string> settings;
        bool tower_left_out;
    } cases[] = {
        {"tower at its place", {}, false},
        {"tower at the right edge", {"prime_tower_position_x=200"}, false},
        {"tower past the corner", {"prime_tower_position_x=210", "prime_tower_position_y=190"}, false},
        // The uncut tower's middle, X 205 mm, is off the plate: the old nozzle wipes on what is left.
        {"tower cut by the right edge", {"prime_tower_position_x=215"}, false},
        {"tower wholly off the plate", {"prime_tower_position_x=1000", "prime_tower_position_y=1000"}, true},
        {"tower past an elliptic plate", {"machine_shape=elliptic"}, false},
        {"ooze shield distance", {"ooze_shield_enabled=true", "ooze_shield_dist=500"}, false},
        {"large tower past the right edge",
         {"prime_tower_size=60", "prime_tower_circular=false", "prime_tower_position_x=215",
          "prime_tower_position_y=120"},
         false},
    };
    for (const auto& tower_case : cases)
    {
        SCOPED_TRACE(tower_case.name);
        const test::SliceResult result =
            test::runSlice(test::sliceArguments(dual_printer, tower_case.settings,
                                                {{model.post, {"extruder_nr=0", "center_object=false"}},
                                                 {model.slab, {"extruder_nr=1", "center_object=false"}}}),
                           model.directory.path("out.gcode"));
        ASSERT_EQ(result.exit_status, 0) << result.err;
        const Plate plate{0, 0, 200, 200, hasSetting(tower_case.settings, "machine_shape=elliptic")};
        expectMovesOnPlate(result.gcode, plate);
        EXPECT_EQ(result.err.find("The prime tower lies wholly outside the machine") != std::string::npos,
                  tower_case.tower_left_out);
    }
}

// Lines that the engine adds round a model, pushed to the edge of the 200 x 200 mm plate: every
// extrusion keeps all of its width on the plate, not only its centre, on a rectangular and a round
// plate and with the origin in the middle; and the feature does reach the edge. All lines are 0.4 mm
// wide, on the first layer times initial_layer_line_width_factor.
TEST(MachineBorderSliceTest, AddedLinesKeepTheirWholeWidthOnThePlate)
{
    const TableModel model;
    const std::vector<test::SliceModel> one_model = {{sample_cube}};
    const std::vector<test::SliceModel> two_extruders = {{model.post, {"extruder_nr=0", "center_object=false"}},
                                                         {model.slab, {"extruder_nr=1", "center_object=false"}}};
    // Each feature on each plate.
    std::vector<LineJob> jobs;
    const std::vector<LineJob> features = {
        // Moved by 0.1 mm, so that the brim's rings do not end at whole line widths from the edge.
        {"brim",
         single_printer,
         {"adhesion_type=brim", "brim_line_count=10000", "mesh_position_x=0.1", "mesh_position_y=0.1"},
         one_model,
         "SKIRT"},
        {"wide first-layer brim",
         single_printer,
         {"adhesion_type=brim", "brim_line_count=10000", "initial_layer_line_width_factor=150", "mesh_position_x=0.1",
          "mesh_position_y=0.1"},
         one_model,
         "SKIRT"},
        {"skirt", single_printer, {"adhesion_type=skirt", "skirt_line_count=1000"}, one_model, "SKIRT"},
        {"draft shield",
         single_printer,
         {"adhesion_type=none", "draft_shield_enabled=true", "draft_shield_dist=500"},
         one_model,
         "SKIRT"},
        {"draft shield with a wide first layer",
         single_printer,
         {"adhesion_type=skirt", "draft_shield_enabled=true", "draft_shield_dist=500",
          "initial_layer_line_width_factor=150"},
         one_model,
         "SKIRT"},
        {"mold",
         single_printer,
         {"adhesion_type=none", "mold_enabled=true", "mold_width=1000"},
         one_model,
         "WALL-OUTER"},
        {"mold in surface mode",
         single_printer,
         {"adhesion_type=none", "mold_enabled=true", "mold_width=1000", "magic_mesh_surface_mode=surface",
          "initial_layer_line_width_factor=150"},
         one_model,
         "WALL-OUTER"},
        {"ooze shield",
         dual_printer,
         {"ooze_shield_enabled=true", "ooze_shield_dist=500", "initial_layer_line_width_factor=150"},
         two_extruders,
         "SKIRT"},
        // The wire print's skirt, 5 mm round the cube, which ends 3 mm before the plate's edge; it is
        // printed before any ";TYPE:" comment.
        {"wire print's skirt",
         single_printer,
         {"wireframe_enabled=true", "mesh_position_x=87", "initial_layer_line_width_factor=150"},
         one_model,
         ""},
        {"second extruder's skirt",
         dual_printer,
         {"skirt_brim_minimal_length=1000000", "prime_tower_enable=false"},
         two_extruders,
         "SKIRT"},
    };
    for (const LineJob& feature : features)
    {
        for (const char* plate : {"machine_shape=rectangular", "machine_shape=elliptic", "machine_center_is_zero=true"})
        {
            LineJob job = feature;
            job.name += std::string(", ") + plate;
            job.settings.push_back(plate);
            jobs.push_back(job);
        }
    }
    // The prime tower of the two-extruder printer, at X 160 to 180 and Y 160 to 180 mm, past the edge.
    jobs.push_back(
        {"tower past the right edge", dual_printer, {"prime_tower_position_x=215"}, two_extruders, "SUPPORT"});
    jobs.push_back({"tower past the round plate", dual_printer, {"machine_shape=elliptic"}, two_extruders, "SUPPORT"});
    jobs.push_back({"tower past the right edge, origin in the middle",
                    dual_printer,
                    {"machine_center_is_zero=true", "prime_tower_position_x=115", "prime_tower_position_y=60"},
                    two_extruders,
                    "SUPPORT"});

    for (const LineJob& job : jobs)
    {
        SCOPED_TRACE(job.name);
        const double first_layer_factor = hasSetting(job.settings, "initial_layer_line_width_factor=150") ? 1.5 : 1;
        const test::SliceResult result = test::runSlice(test::sliceArguments(job.printer, job.settings, job.models),
                                                        model.directory.path("out.gcode"));
        EXPECT_EQ(result.exit_status, 0) << result.err;
        if (result.exit_status != 0)
        {
            continue; // the other jobs still run
        }
        const Plate plate = plateOf(job.settings);
        constexpr double tolerance = 0.001; // the G-code's last digit
        double edge_feature_inside = 1e9;
        size_t off_count = 0;
        std::string first_off;
        for (const GcodeExtrusion& extrusion : extrusionMoves(result.gcode))
        {
            // The wire print's skirt comes before the first ";LAYER:" comment.
            const bool first_layer = extrusion.layer_nr == 0 || extrusion.layer_nr == -1000;
            const double half_width = 0.2 * (first_layer ? first_layer_factor : 1.0);
            const double inside = std::min(distanceInside(plate, extrusion.from_x, extrusion.from_y),
                                           distanceInside(plate, extrusion.x, extrusion.y));
            if (inside < half_width - tolerance && off_count++ == 0)
            {
                first_off = extrusion.feature + " on layer " + std::to_string(extrusion.layer_nr) + " to X " +
                            std::to_string(extrusion.x) + " Y " + std::to_string(extrusion.y);
            }
            if (extrusion.feature == job.edge_feature)
            {
                edge_feature_inside = std::min(edge_feature_inside, inside - half_width);
            }
        }
        EXPECT_EQ(off_count, 0u) << "lines partly off the plate, the first: " << first_off;
        EXPECT_LT(edge_feature_inside, 1.5) << job.edge_feature << " does not reach the plate's edge";
    }
}

// The 20 brim lines of the sample printer round the 20 mm cube moved towards the right edge: the
// warning counts every line that is left out, also those further out than the first ring that left
// the plate, which are never made; with the printed ones they are the 20.
TEST(MachineBorderSliceTest, BrimWarningCountsEveryLineLeftOut)
{
    const struct
    {
        const char* name;
        std::vector<std::string> settings;
        size_t left_out;
    } cases[] = {
        // The cube's right side at X 197.9 mm: ring n's centre at 197.9 + 0.4 n - 0.2 mm, its edge
        // 0.2 mm further; five rings end at 199.9 mm or before.
        {"rectangular plate", {"mesh_position_x=87.9"}, 15},
        // The cube's far corner (198, 110) lies 98.51 mm from the centre of the round plate, whose
        // outline of 50 points is 99.88 mm from it in that direction: ring n reaches 98.51 + 0.4 n
        // mm, and its outer edge is within the outline for n up to 3.
        {"round plate", {"mesh_position_x=88", "machine_shape=elliptic"}, 17},
    };
    test::TemporaryDirectory directory;
    for (const auto& brim_case : cases)
    {
        SCOPED_TRACE(brim_case.name);
        const test::SliceResult result = test::runSlice(
            test::sliceArguments(single_printer, brim_case.settings, {{sample_cube}}), directory.path("out.gcode"));
        ASSERT_EQ(result.exit_status, 0) << result.err;
        const std::string warning =
            "The skirt or brim stops at the machine's border: " + std::to_string(brim_case.left_out) +
            " of its lines would leave it.\n";
        EXPECT_NE(result.err.find(warning), std::string::npos) << result.err;
        EXPECT_EQ(linesPrinted(result.gcode, 0, "SKIRT") + brim_case.left_out, 20u);
    }
}

// A model or a height that does not fit the machine ends the job with status 1 and a message saying
// what does not fit by how much; no G-code file is left, and an older one stays as it was.
TEST(MachineBorderSliceTest, JobThatDoesNotFitIsRefused)
{
    const struct
    {
        const char* name;
        std::vector<std::string> settings;
        const char* message;
    } cases[] = {
        // The 20 mm cube is centred on the plate, then moved: X 185 to 205 mm.
        {"past the right edge",
         {"mesh_position_x=95"},
         "reaches X 205.0 mm, 5.0 mm past the plate; the machine is 200 mm wide (X 0 to 200 mm)"},
        {"past the front edge",
         {"mesh_position_y=-91.5"},
         "reaches Y -1.5 mm, 1.5 mm past the plate; the machine is 200 mm deep (Y 0 to 200 mm)"},
        {"a machine narrower than the cube",
         {"machine_width=15"},
         "reaches X -2.5 mm, 2.5 mm past the plate; the machine is 15 mm wide (X 0 to 15 mm)"},
        {"origin in the middle",
         {"machine_center_is_zero=true", "mesh_position_x=-95"},
         "reaches X -105.0 mm, 5.0 mm past the plate; the machine is 200 mm wide (X -100 to 100 mm)"},
        // Corner (200, 200) of a cube at X and Y 180 to 200 mm: 141.4 mm from the centre, 41.4 mm
        // past the circle of radius 100 mm.
        {"corner off an elliptic plate",
         {"machine_shape=elliptic", "mesh_position_x=90", "mesh_position_y=90"},
         "reaches X 200.0 Y 200.0 mm, 41.4 mm past the elliptic plate of 200 x 200 mm"},
        {"a machine lower than the cube", {"machine_height=15"}, "above the machine's height of 15 mm"},
        // The top layer at 0.3 + 99 x 0.2 = 20.1 mm, 0.01 mm above the machine; plus a 5 mm hop.
        {"top layer just above the machine's height",
         {"machine_height=20.09"},
         "its highest layer (raft and mold included) reaches Z 20.1 mm, 0.0 mm above the machine's height of 20.09 mm"},
        {"top layer and Z hop just above the machine's height",
         {"machine_height=25.09", "retraction_hop_enabled=true", "retraction_hop=5"},
         "lifted by a Z hop of 5 mm reaches Z 25.1 mm, 0.0 mm above the machine's height of 25.09 mm"},
        // Raft 0.36 + 0.3 + 1000 x 0.2 mm and an air gap: the cube's layers start above 200 mm.
        {"a raft taller than the machine",
         {"adhesion_type=raft", "raft_surface_layers=1000"},
         "above the machine's height of 200 mm"},
        // The top layer at 0.3 + 99 x 0.2 = 20.1 mm, a travel above it 5 mm higher.
        {"a Z hop above the machine's height",
         {"machine_height=21", "retraction_hop_enabled=true", "retraction_hop=5"},
         "lifted by a Z hop of 5 mm reaches Z 25.1 mm, 4.1 mm above the machine's height of 21 mm"},
        {"wire print past the right edge",
         {"wireframe_enabled=true", "mesh_position_x=95"},
         "reaches X 205.0 mm, 5.0 mm past the plate; the machine is 200 mm wide (X 0 to 200 mm)"},
        {"wire print off an elliptic plate",
         {"wireframe_enabled=true", "machine_shape=elliptic", "mesh_position_x=90", "mesh_position_y=90"},
         "41.4 mm past the elliptic plate of 200 x 200 mm"},
        {"wire print taller than the machine",
         {"wireframe_enabled=true", "machine_height=10"},
         "its highest wire level reaches Z"},
    };
    test::TemporaryDirectory directory;
    const auto sliceCube = [](const std::vector<std::string>& settings, const std::string& output)
    {
        std::vector<std::string> arguments = test::sliceArguments(single_printer, settings, {{sample_cube}});
        arguments.insert(arguments.begin(), "slice");
        arguments.push_back("-o");
        arguments.push_back(output);
        return test::runEngine(arguments);
    };
    for (const auto& refused : cases)
    {
        SCOPED_TRACE(refused.name);
        const std::string output = directory.write("out.gcode", "older G-code\n");
        const test::ProcessResult result = sliceCube(refused.settings, output);
        EXPECT_EQ(result.exit_status, 1) << result.err;
        EXPECT_NE(result.err.find(refused.message), std::string::npos) << result.err;
        EXPECT_EQ(test::readFile(output), "older G-code\n");
        EXPECT_EQ(result.out, "");
    }
    // Without an older file none is made.
    EXPECT_EQ(sliceCube({"mesh_position_x=95"}, directory.path("new.gcode")).exit_status, 1);
    EXPECT_FALSE(std::ifstream(directory.path("new.gcode")).good());
}

// A wire print standing on the plate that leans past its edge higher up: a box 20 mm tall whose
// sides lean 45 degrees towards +X, from X 170-190 mm at the plate to X 190-210 mm at its top. Its
// upper levels do not fit; on a plate 20 mm wider all of it does.
TEST(MachineBorderSliceTest, WirePrintLeaningPastThePlateIsRefused)
{
    test::TemporaryDirectory directory;
    std::vector<test::Triangle> faces = test::box(70, -10, 0, 90, 10, 20);
    for (test::Triangle& face : faces)
    {
        for (std::array<float, 3>& corner : face)
        {
            corner[0] += corner[2];
        }
    }
    const std::string leaning = directory.write("leaning.stl", test::asciiStl(faces));
    const auto slice = [&](const std::string& width)
    {
        return test::runSlice(test::sliceArguments(single_printer, {"wireframe_enabled=true", "machine_width=" + width},
                                                   {{leaning, {"center_object=false"}}}),
                              directory.path("out.gcode"));
    };
    const test::SliceResult refused = slice("200");
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_NE(refused.err.find("Model " + leaning + " does not fit the machine: it reaches X 2"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("past the plate; the machine is 200 mm wide (X 0 to 200 mm)"), std::string::npos);
    EXPECT_EQ(slice("220").exit_status, 0);
}

// A print whose top, lifted by the Z hop that is done, reaches the machine's height exactly fits; a
// Z hop counts only when it is done: without retraction_hop_enabled a single extruder does not hop.
// The cube's top layer is at 0.3 + 99 x 0.2 = 20.1 mm.
TEST(MachineBorderSliceTest, JobThatJustFitsIsSliced)
{
    const struct
    {
        const char* name;
        std::vector<std::string> settings;
    } cases[] = {
        {"top layer at the machine's height", {"machine_height=20.1"}},
        {"top layer and Z hop at the machine's height",
         {"machine_height=25.1", "retraction_hop_enabled=true", "retraction_hop=5"}},
        {"a Z hop that is not done", {"machine_height=21", "retraction_hop_enabled=false", "retraction_hop=5"}},
    };
    test::TemporaryDirectory directory;
    for (const auto& fitting : cases)
    {
        SCOPED_TRACE(fitting.name);
        const test::SliceResult result = test::runSlice(
            test::sliceArguments(single_printer, fitting.settings, {{sample_cube}}), directory.path("out.gcode"));
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_NE(result.gcode.find(";LAYER:99\n"), std::string::npos);
    }
}

// With two extruders every switch hops by retraction_hop, hop enabled or not: two 10 mm boxes (top
// layer at 0.3 + 49 x 0.2 = 10.1 mm), one per extruder, and a 5 mm hop do not fit 10.5 mm, and fit 16 mm.
TEST(MachineBorderSliceTest, SwitchHopAboveTheMachineIsRefused)
{
    test::TemporaryDirectory directory;
    const std::string left = directory.write("left.stl", test::asciiStl(test::box(-20, -20, 0, -5, -5, 10)));
    const std::string right = directory.write("right.stl", test::asciiStl(test::box(5, 5, 0, 20, 20, 10)));
    const auto slice = [&](const std::string& height)
    {
        return test::runSlice(
            test::sliceArguments(
                dual_printer, {"machine_height=" + height, "retraction_hop_enabled=false", "retraction_hop=5"},
                {{left, {"extruder_nr=0", "center_object=false"}}, {right, {"extruder_nr=1", "center_object=false"}}}),
            directory.path("out.gcode"));
    };
    const test::SliceResult refused = slice("10.5");
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_NE(refused.err.find("lifted by a Z hop of 5 mm reaches Z 15.1 mm, 4.6 mm above the machine's height of "
                               "10.5 mm"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(slice("16").exit_status, 0);
}

/// The highest Z of the G0/G1 lines, or 0 when none has a Z.
double highestZ(const std::string& gcode)
{
    double highest = 0;
    for (const GcodeLine& line : readGcode(gcode))
    {
        if ((line.command == "G0" || line.command == "G1") && line.has('Z'))
        {
            highest = std::max(highest, line.get('Z'));
        }
    }
    return highest;
}

// A wire print that fits, at the edges of the plate and just under the machine's height: the aimed
// strands (sag and pull compensation, knots, break-off overshoots), the travels over the top and the
// skirt stay in the machine under every strategy.
TEST(MachineBorderSliceTest, WirePrintMovesStayInTheMachine)
{
    // The 20 mm cube's highest wire level is below 16.7 mm, its compensated strands aim above it.
    const std::vector<std::string> placements[] = {
        {"mesh_position_x=90"}, {"mesh_position_x=-90"}, {"mesh_position_y=90"}, {"mesh_position_y=-90"}};
    test::TemporaryDirectory directory;
    for (const char* strategy : {"Compensate", "Knot", "Retract"})
    {
        for (const std::vector<std::string>& placement : placements)
        {
            SCOPED_TRACE(std::string(strategy) + " " + placement.front());
            std::vector<std::string> settings = {"wireframe_enabled=true", "machine_height=16.7",
                                                 std::string("wireframe_strategy=") + strategy};
            settings.insert(settings.end(), placement.begin(), placement.end());
            const test::SliceResult result = test::runSlice(
                test::sliceArguments(single_printer, settings, {{sample_cube}}), directory.path("out.gcode"));
            ASSERT_EQ(result.exit_status, 0) << result.err;
            expectMovesOnPlate(result.gcode, Plate{0, 0, 200, 200, false});
            EXPECT_LE(highestZ(result.gcode), 16.7 + 0.001);
        }
    }
}

/// The number of a ";LAYER_COUNT:" line of the G-code, or -1 without one.
long layerCount(const std::string& gcode)
{
    const std::string key = ";LAYER_COUNT:";
    const size_t at = gcode.find(key);
    return at == std::string::npos ? -1 : std::stol(gcode.substr(at + key.size()));
}

// A mesh of any kind that is not printed as a model and reaches 99 m above a 30 mm machine,
// beside the 20 mm cube: the job ends (its cost follows the machine, not the mesh), with no more
// layers than the machine's height holds and no move above it. A support mesh's support is cut at
// the machine's height, with a warning naming it.
TEST(MachineBorderSliceTest, MeshesFarAboveTheMachineAreSlicedOnlyUpToItsHeight)
{
    test::TemporaryDirectory directory;
    // Over the whole plate and far beyond it, and over the cube only.
    const std::string wide = directory.write("wide.stl", test::asciiStl(test::box(-99000, -99000, 0, 99000, 99000, 99000)));
    const std::string narrow = directory.write("narrow.stl", test::asciiStl(test::box(-5, -5, 0, 5, 5, 99000)));
    const struct
    {
        const char* name;
        std::string mesh;
        std::vector<std::string> mesh_settings;
        std::vector<std::string> settings;
    } cases[] = {
        {"support mesh", wide, {"support_mesh=true"}, {}},
        {"support mesh, adaptive layers", wide, {"support_mesh=true"}, {"adaptive_layer_height_enabled=true"}},
        {"support mesh over a raft", wide, {"support_mesh=true"}, {"adhesion_type=raft"}},
        {"support mesh without drop-down", wide, {"support_mesh=true", "support_mesh_drop_down=false"}, {}},
        {"support mesh under Z hops", wide, {"support_mesh=true"}, {"retraction_hop_enabled=true", "retraction_hop=1"}},
        {"infill mesh", narrow, {"infill_mesh=true"}, {}},
        {"cutting mesh", narrow, {"cutting_mesh=true"}, {}},
        {"anti-overhang mesh", wide, {"anti_overhang_mesh=true"}, {"support_enable=true"}},
    };
    constexpr double machine_height = 30;
    constexpr double layer_height = 0.2;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> settings = {"machine_height=30", "layer_height=0.2"};
        settings.insert(settings.end(), c.settings.begin(), c.settings.end());
        std::vector<std::string> mesh_settings = {"center_object=false"};
        mesh_settings.insert(mesh_settings.end(), c.mesh_settings.begin(), c.mesh_settings.end());
        const test::SliceResult result = test::runSlice(
            test::sliceArguments(single_printer, settings, {{sample_cube}, {c.mesh, mesh_settings}}),
            directory.path("out.gcode"));
        ASSERT_EQ(result.exit_status, 0) << result.err;
        EXPECT_GT(layerCount(result.gcode), 0);
        EXPECT_LE(layerCount(result.gcode), static_cast<long>(machine_height / layer_height) + 3);
        EXPECT_LE(highestZ(result.gcode), machine_height + 0.001);
        const bool cut = c.mesh_settings.front() == "support_mesh=true";
        const bool hops = !c.settings.empty() && c.settings.front() == "retraction_hop_enabled=true";
        const std::string warning = "Support mesh " + c.mesh + " reaches above the machine's height; its support is cut " +
                                    (hops ? "1 mm below it, by the largest Z hop.\n" : "there.\n");
        EXPECT_EQ(result.err.find(warning) != std::string::npos, cut) << result.err;
        if (cut)
        {
            EXPECT_NE(result.gcode.find(";TYPE:SUPPORT\n"), std::string::npos);
        }
    }
}

// A model 99 m tall does not fit a 200 mm machine: refused before it is sliced, naming it, with any
// layer heights and with wire printing (which prints a support mesh as a model too).
TEST(MachineBorderSliceTest, ModelFarAboveTheMachineIsRefusedBeforeSlicing)
{
    test::TemporaryDirectory directory;
    const std::string tower = directory.write("tower.stl", test::asciiStl(test::box(-5, -5, 0, 5, 5, 99000)));
    const struct
    {
        const char* name;
        std::vector<std::string> settings;
        std::vector<test::SliceModel> models;
    } cases[] = {
        {"fixed layers", {}, {{tower}}},
        {"adaptive layers", {"adaptive_layer_height_enabled=true"}, {{tower}}},
        {"over a raft", {"adhesion_type=raft"}, {{tower}}},
        {"wire print", {"wireframe_enabled=true"}, {{tower}}},
        {"wire-printed support mesh", {"wireframe_enabled=true"}, {{sample_cube}, {tower, {"support_mesh=true"}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const test::SliceResult result = test::runSlice(
            test::sliceArguments(single_printer, c.settings, c.models, {"-v"}), directory.path("out.gcode"));
        EXPECT_EQ(result.exit_status, 1) << result.err;
        EXPECT_NE(result.err.find("[ERROR] Model " + tower + " does not fit the machine: it reaches Z 9"),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("mm above the machine's height of 200 mm.\n"), std::string::npos);
        EXPECT_EQ(result.err.find("slice of mesh took"), std::string::npos);
    }
}

// A support mesh that reaches past the plate is cut at the border with a warning naming it, on a line
// of its own; one on the plate gets none. Every move stays on the plate.
TEST(MachineBorderSliceTest, SupportMeshPastTheBorderIsCutWithAWarning)
{
    test::TemporaryDirectory directory;
    const struct
    {
        const char* name;
        std::vector<test::Triangle> faces;
        bool warned;
    } cases[] = {
        {"past the right edge", test::box(190, 90, 0, 230, 110, 10), true},
        {"wholly off the plate", test::box(300, 300, 0, 320, 320, 10), true},
        {"on the plate", test::box(20, 20, 0, 40, 40, 10), false},
    };
    for (const auto& support_case : cases)
    {
        SCOPED_TRACE(support_case.name);
        const std::string support = directory.write("support.stl", test::asciiStl(support_case.faces));
        const test::SliceResult result = test::runSlice(
            test::sliceArguments(single_printer, {},
                                 {{sample_cube}, {support, {"support_mesh=true", "center_object=false"}}}),
            directory.path("out.gcode"));
        ASSERT_EQ(result.exit_status, 0) << result.err;
        const std::string warning =
            "Support mesh " + support + " reaches past the machine border; its support is cut at the border.\n";
        EXPECT_EQ(result.err.find(warning) != std::string::npos, support_case.warned) << result.err;
        expectMovesOnPlate(result.gcode, Plate{0, 0, 200, 200, false});
    }
}

} // namespace lamira
