/*
 * Values of the support, tree support, raft, modifier, infill structure and wire printing settings
 * that cannot work end the engine with status 2 and one error naming the key and the text it holds
 * (in the key's own unit); the edge values that can work still slice.
 */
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

// The definition is read from the source tree at run time, so the sources must still be in place
// when the tests run, not just when they are built. Wrapping the macro in std::string is what lets
// the path be joined to it with +.
const std::string sample_printer = std::string(LAMIRA_SOURCE_DIR) + "/definitions/lamira_sample_printer.def.json";

/// A 5 mm stem under a 15 mm cap: overhangs for support, a top for molds and roofs, 7 mm high.
/// With a pin: beside it a 1 mm square pin floating from 4 mm, a tiny overhang that a tower holds.
std::string writeMushroom(const test::TemporaryDirectory& directory, bool with_pin = false)
{
    // The stem spans 5 to 10 mm in X and Y and the cap 0 to 15 mm, so the cap overhangs by 5 mm on
    // each side. The boxes meet at a height of 5 mm without overlapping.
    std::vector<test::Triangle> faces = test::box(5, 5, 0, 10, 10, 5);
    const std::vector<test::Triangle> cap = test::box(0, 0, 5, 15, 15, 7);
    faces.insert(faces.end(), cap.begin(), cap.end());
    if (with_pin)
    {
        // The pin starts 5 mm beyond the cap's edge at X 15 and ends at the same height of 7 mm,
        // so the model is no higher with it. Nothing lies below its underside at 4 mm.
        const std::vector<test::Triangle> pin = test::box(20, 5, 4, 21, 6, 7);
        faces.insert(faces.end(), pin.begin(), pin.end());
    }
    // The two variants get different file names so that both can lie in one directory, as they do
    // in ValuesWithAMeaningSliceLikeTheValueTheyStandFor.
    return directory.write(with_pin ? "pinned_mushroom.stl" : "mushroom.stl", test::binaryStl(faces));
}

/// A 3 mm post holding two 2 mm slabs 1 mm apart at 8 mm, over a staircase of 0.5 mm steps that
/// narrows by 2 mm a step: support that stands on the model, near its edges, in two parts close
/// enough to be joined.
std::string writeSlabsOverStairs(const test::TemporaryDirectory& directory)
{
    std::vector<test::Triangle> faces = test::box(0, 0, 0, 3, 20, 10);
    // The first slab starts at X 0 and so runs through the post, which holds it. The second starts
    // at X 10, leaving the 1 mm gap from 9 to 10, and touches neither the post nor the first slab.
    for (const std::vector<test::Triangle>& part : {test::box(0, 0, 8, 9, 20, 10), test::box(10, 0, 8, 20, 20, 10)})
    {
        faces.insert(faces.end(), part.begin(), part.end());
    }
    // Each step is a box from the post to a shorter end: step 0 reaches X 20 and lies from 0 to
    // 0.5 mm high, step 7 reaches X 6 and lies from 3.5 to 4 mm. That leaves 4 mm free under the
    // slabs at the post and more further out.
    for (int step = 0; step < 8; step++)
    {
        const std::vector<test::Triangle> stair =
            test::box(3, 0, 0.5f * static_cast<float>(step), 20 - 2 * static_cast<float>(step), 20,
                      0.5f * static_cast<float>(step + 1));
        faces.insert(faces.end(), stair.begin(), stair.end());
    }
    return directory.write("slabs.stl", test::binaryStl(faces));
}

/// Slices the model with the settings at four threads, G-code to output ("" for standard output).
test::ProcessResult slice(const std::string& model, const std::vector<std::string>& settings,
                          const std::string& output = "")
{
    std::vector<std::string> arguments = test::sliceArguments(sample_printer, settings, {{model}}, {"slice", "-m4"});
    // Without an output path no -o is passed and the G-code comes back in the result's out, which
    // the tests that compare or read G-code rely on.
    if (!output.empty())
    {
        arguments.insert(arguments.end(), {"-o", output});
    }
    // The exit status is not checked here because refused jobs run through this helper too; each
    // caller judges the result itself.
    return test::runEngine(arguments);
}

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa". The error texts counted here cannot overlap themselves, so for them it is
// a plain count.
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++found;
    }
    return found;
}

/// The settings that turn on each feature.
const std::vector<std::string> support = {"support_enable=true"};
// Roofs and bottoms are turned on together, so one feature serves the keys of either and those of
// the interface between support and model.
const std::vector<std::string> roofs = {"support_enable=true", "support_roof_enable=true",
                                        "support_bottom_enable=true"};
const std::vector<std::string> tree = {"support_enable=true", "support_tree_enable=true"};
const std::vector<std::string> raft = {"adhesion_type=raft"};
// Gradual steps have to be on for the step height to matter; the row that uses this expects a
// height of 1 to slice differently from 0.05.
const std::vector<std::string> gradual_support = {"support_enable=true", "gradual_support_infill_steps=2"};
const std::vector<std::string> mold = {"mold_enabled=true"};
const std::vector<std::string> fuzzy = {"magic_fuzzy_skin_enabled=true"};
const std::vector<std::string> spaghetti = {"spaghetti_infill_enabled=true"};
const std::vector<std::string> wire = {"wireframe_enabled=true"};

// One row of a table: the settings that bring a feature into play, then the one key under test and
// its value as text. The value stays text because the error message must repeat it exactly, and
// because "nan" and "-inf" are tested as well.
struct Case
{
    std::vector<std::string> feature;
    std::string key;
    std::string value;
};

// The tested setting goes last. A feature may already set the same key: in
// RefusalsOfferWhatIsAccepted gradual_support_infill_steps=2 is followed by
// gradual_support_infill_steps=-1, and that row expects the -1 to be the value refused.
std::vector<std::string> settingsOf(const Case& c)
{
    std::vector<std::string> settings = c.feature;
    settings.push_back(c.key + "=" + c.value);
    return settings;
}

/// The first move below the plate, at feed rate 0 or that moves while the E axis goes back; "" if none.
std::string movesThatCannotBePrinted(const std::vector<GcodeLine>& lines)
{
    // The E position before the line at hand. E values are compared as absolute positions, so a
    // G92 that sets E has to be followed or the next move after a reset would look like one going
    // back.
    double e = 0;
    for (const GcodeLine& line : lines)
    {
        if (line.command == "G92" && line.has('E'))
        {
            e = line.get('E');
        }
        // Other commands move nothing that is judged here. G92 also leaves the loop at this point,
        // after its E has been taken over above.
        if (line.command != "G0" && line.command != "G1")
        {
            continue;
        }
        // A height of exactly 0 passes; only negative heights count as below the plate.
        const bool below_plate = line.has('Z') && line.get('Z') < 0;
        // Written as "not above 0" so that a feed rate that is not a number is caught as well,
        // which a test for "0 or less" would let through.
        const bool no_speed = line.has('F') && !(line.get('F') > 0);
        // A retraction on the spot is allowed, so going back counts only together with X or Y.
        // With E at 5, "G1 X1 E4.5" is reported, while "G1 E4.5" passes and sets E to 4.5. The
        // small tolerance ignores rounding in the comparison.
        const bool backwards = line.has('E') && line.get('E') < e - 1e-9 && (line.has('X') || line.has('Y'));
        if (below_plate || no_speed || backwards)
        {
            return line.text;
        }
        // E is updated after the checks, since they need the position from before this move. Moves
        // without E leave it as it was.
        if (line.has('E'))
        {
            e = line.get('E');
        }
    }
    return "";
}

} // namespace

// Each row is one engine run that must fail in the same way: status 2, a single error with the key
// and the given text, and nothing written. The checks are EXPECTs, so one run of the test reports
// every failing row.
TEST(FeatureSettingsBadInputTest, ValuesThatCannotWorkAreRefusedNamingTheKey)
{
    // The model gets a directory of its own because the output directory must be found empty after
    // each row; the STL file in it would break that check.
    test::TemporaryDirectory model_directory;
    const std::string model = writeMushroom(model_directory);
    test::TemporaryDirectory output_directory;
    // Many values lie just past an edge that EdgeValuesThatCanWorkStillSlice accepts: 91 against
    // 90 degrees, a line distance of 0.19 against 0.2, a point distance of 0.099 against 0.1. Move
    // both tables together when a limit changes. 4294967295 is 2^32 - 1, the value that -1 becomes
    // in an unsigned 32-bit integer, so it is refused like -1.
    const std::vector<Case> cases = {
        // Area support.
        {support, "support_angle", "nan"},
        {support, "support_angle", "91"},
        {support, "support_xy_distance", "-1"},
        {support, "support_xy_distance_overhang", "-0.2"},
        {support, "support_top_distance", "100001"},
        {support, "support_bottom_distance", "-0.1"},
        {support, "support_bottom_stair_step_height", "100001"},
        {support, "support_join_distance", "200000"},
        {support, "support_offset", "nan"},
        {support, "support_minimal_diameter", "100001"},
        {support, "support_tower_diameter", "-3"},
        {support, "support_tower_roof_angle", "inf"},
        {support, "support_line_width", "0"},
        {support, "support_line_distance", "100001"},
        {support, "support_line_distance", "0.19"}, // below half the line width
        {{"support_enable=true", "adhesion_type=none"}, "support_initial_layer_line_distance", "0.1"},
        {support, "support_wall_count", "4294967295"},
        {support, "support_wall_count", "-1"},
        {support, "support_infill_angle", "nan"},
        {support, "support_infill_sparse_thickness", "100001"},
        {support, "gradual_support_infill_steps", "31"},
        {{"support_enable=true", "gradual_support_infill_steps=2"}, "gradual_support_infill_step_height", "-0.1"},
        {{"support_enable=true", "support_conical_enabled=true"}, "support_conical_angle", "nan"},
        {{"support_enable=true", "support_conical_enabled=true"}, "support_conical_min_width", "-5"},
        {{"support_enable=true", "support_brim_enable=true"}, "support_brim_line_count", "4294967295"},
        {roofs, "support_roof_height", "inf"},
        {roofs, "support_bottom_height", "100001"},
        {roofs, "support_interface_skip_height", "-0.2"},
        {roofs, "support_roof_line_width", "0"},
        {roofs, "support_bottom_distance", "-0.1"},
        {{"support_enable=true", "support_pattern=zigzag", "support_skip_some_zags=true"},
         "support_zag_skip_count",
         "4294967295"},
        // Tree support.
        {tree, "support_tree_angle", "nan"},
        {tree, "support_tree_angle", "-inf"},
        {tree, "support_tree_branch_diameter", "0"},
        {tree, "support_tree_branch_diameter_angle", "inf"},
        {tree, "support_tree_collision_resolution", "0"},
        {tree, "support_tree_branch_distance", "-1"},
        {tree, "support_tree_wall_count", "4294967295"},
        // Raft.
        {raft, "raft_base_thickness", "-1"},
        {raft, "raft_interface_thickness", "0"},
        {raft, "raft_surface_thickness", "nan"},
        {raft, "raft_surface_layers", "4294967295"},
        {raft, "raft_surface_layers", "1001"},
        {raft, "raft_airgap", "100001"},
        {raft, "layer_0_z_overlap", "-0.1"},
        {raft, "raft_margin", "-15"},
        {raft, "raft_smoothing", "-5"},
        {raft, "raft_base_line_spacing", "-1"},
        {raft, "raft_base_line_spacing", "0.39"},
        {raft, "raft_surface_line_spacing", "0.199"},
        {raft, "raft_base_line_width", "0"},
        {raft, "raft_surface_fan_speed", "nan"},
        // Molds, conical overhang and touching meshes.
        {mold, "mold_width", "-1"},
        {mold, "mold_angle", "nan"},
        {mold, "mold_angle", "-inf"},
        {mold, "mold_roof_height", "201"}, // above 1000 layers
        {{"conical_overhang_enabled=true"}, "conical_overhang_angle", "nan"},
        // Fuzzy skin, cubic subdivision and spaghetti infill.
        {fuzzy, "magic_fuzzy_skin_thickness", "-0.1"},
        {fuzzy, "magic_fuzzy_skin_point_dist", "0"},
        {fuzzy, "magic_fuzzy_skin_point_dist", "0.099"},
        {{"infill_pattern=cubicsubdiv"}, "sub_div_rad_add", "nan"},
        {spaghetti, "spaghetti_flow", "nan"},
        {spaghetti, "spaghetti_max_infill_angle", "nan"},
        {spaghetti, "spaghetti_max_height", "100001"},
        {spaghetti, "spaghetti_inset", "-0.2"},
        {spaghetti, "spaghetti_infill_extra_volume", "inf"},
        {{"infill_pattern=cross_3d"}, "cross_infill_pocket_size", "100001"},
        // Wire printing.
        {wire, "wireframe_height", "0"},
        {wire, "wireframe_height", "-3"},
        {wire, "wireframe_roof_inset", "-3"},
        {wire, "wireframe_nozzle_clearance", "-1"},
        {wire, "machine_nozzle_tip_outer_diameter", "0"},
        {wire, "machine_nozzle_expansion_angle", "90"},
        {wire, "wireframe_flow_connection", "inf"},
        {wire, "wireframe_flow_flat", "nan"},
        {wire, "wireframe_printspeed_bottom", "0"},
        {wire, "wireframe_printspeed_up", "0"},
        {wire, "wireframe_printspeed_down", "0"},
        {wire, "wireframe_printspeed_flat", "0"},
        {wire, "wireframe_flat_delay", "inf"},
        {wire, "wireframe_top_delay", "nan"},
        {wire, "wireframe_top_jump", "-0.6"},
        {wire, "wireframe_fall_down", "-0.5"},
        {wire, "wireframe_straight_before_down", "101"},
        {wire, "wireframe_straight_before_down", "nan"},
        {wire, "wireframe_roof_fall_down", "-2"},
    };
    for (const Case& c : cases)
    {
        const test::ProcessResult result = slice(model, settingsOf(c), output_directory.path("out.gcode"));
        const std::string row = c.key + "=" + c.value;
        EXPECT_EQ(result.exit_status, 2) << row << "\n" << result.err;
        // Counting all errors first rules out a second, unrelated one; the next check then ties
        // the single error to this key.
        EXPECT_EQ(occurrences(result.err, "[ERROR]"), 1u) << row << "\n" << result.err;
        // The message names the key and the text as given, in millimetres, degrees or percent.
        EXPECT_EQ(occurrences(result.err, "[ERROR] Setting '" + c.key + "' must hold"), 1u) << row << "\n"
                                                                                            << result.err;
        // The text must come back as it was typed, so a value converted to another unit or
        // reformatted, such as "0.10" for "0.1", would fail here.
        EXPECT_NE(result.err.find("but holds \"" + c.value + "\""), std::string::npos) << row << "\n" << result.err;
        // Neither the G-code nor its temporary file is left.
        EXPECT_EQ(test::directoryEntries(output_directory.path("")), std::vector<std::string>()) << row;
    }
}

// The edge values that can work: the job slices, every layer above the plate.
TEST(FeatureSettingsBadInputTest, EdgeValuesThatCanWorkStillSlice)
{
    test::TemporaryDirectory directory;
    const std::string model = writeMushroom(directory);
    // A line distance of 0 is accepted although 0.19 is refused: 0 stands for no lines, while
    // values between 0 and half the line width do not work. Fan speeds of 150 and -10 are in the
    // table because values outside 0 to 100 must slice too.
    const std::vector<Case> cases = {
        {support, "support_angle", "0"},
        {support, "support_angle", "90"},
        {support, "support_xy_distance", "0"},
        {support, "support_top_distance", "0"},
        {support, "support_line_distance", "0"},
        {support, "support_line_distance", "0.2"},
        {raft, "raft_surface_line_spacing", "0.2"},
        {{"support_enable=true", "support_conical_enabled=true"}, "support_conical_angle", "-90"},
        {tree, "support_tree_angle", "90"},
        {tree, "support_tree_branch_distance", "0"},
        {tree, "support_tree_branch_diameter", "0.002"},
        {raft, "raft_airgap", "0"},
        {raft, "layer_0_z_overlap", "0"},
        {raft, "raft_surface_layers", "0"},
        {raft, "raft_margin", "0"},
        {mold, "mold_angle", "90"},
        {mold, "mold_width", "0"},
        {mold, "mold_roof_height", "0"},
        {fuzzy, "magic_fuzzy_skin_thickness", "0"},
        {fuzzy, "magic_fuzzy_skin_point_dist", "0.1"},
        {wire, "wireframe_flow_flat", "0"},
        {wire, "machine_nozzle_expansion_angle", "0"},
        {wire, "wireframe_straight_before_down", "100"},
        {raft, "raft_surface_fan_speed", "150"},
        {raft, "raft_base_fan_speed", "-10"},
    };
    for (const Case& c : cases)
    {
        const test::ProcessResult result = slice(model, settingsOf(c));
        const std::string row = c.key + "=" + c.value;
        // This stops the test at the first row that fails, because the checks below read the
        // G-code and would say nothing useful about a failed run.
        ASSERT_EQ(result.exit_status, 0) << row << "\n" << result.err;
        EXPECT_EQ(result.err.find("[ERROR]"), std::string::npos) << row << "\n" << result.err;
        const std::vector<GcodeLine> lines = readGcode(result.out);
        // Needed before the next check, which finds nothing wrong in G-code without moves and
        // would pass on empty output.
        EXPECT_FALSE(extrusionMoves(lines).empty()) << row;
        // Comparing with the empty string makes a failure print the offending G-code line.
        EXPECT_EQ(movesThatCannotBePrinted(lines), "") << row;
    }
}

// Values that the engine reads with a meaning of their own (a negative length taken as 0, an angle
// read modulo 360 degrees, "0 % or less: straight down", a negative pause as none) slice exactly
// like the value they stand for; a third value shows that the key acts on the model at all.
TEST(FeatureSettingsBadInputTest, ValuesWithAMeaningSliceLikeTheValueTheyStandFor)
{
    test::TemporaryDirectory directory;
    const std::string slabs = writeSlabsOverStairs(directory);
    const std::string mushroom = writeMushroom(directory);
    const std::string pinned = writeMushroom(directory, true);
    // The stair step width is tested with a step height set here to 1 mm, so that its row does not
    // depend on the height in the printer definition.
    const std::vector<std::string> stairs = {"support_enable=true", "support_bottom_stair_step_height=1"};
    const std::vector<std::string> tree_roofs = {"support_enable=true", "support_tree_enable=true",
                                                 "support_roof_enable=true"};
    struct Meaning
    {
        // A reference to one of the paths declared above, which outlive the table. A path built
        // inside a row would be gone once the vector is filled.
        const std::string& model;
        Case taken;            //!< the value with a meaning of its own
        std::string same_as;   //!< the value it stands for
        std::string different; //!< a value that slices otherwise
    };
    // The model is chosen per row so that the key shows an effect on it. Angles are read modulo
    // 360 degrees: 400 slices as 40, while -10, which is 350, slices as 90 just like 100. A sparse
    // thickness of 0 slices as 0.2, one layer, and a gradual step height of 0 like 0.05.
    const std::vector<Meaning> cases = {
        {slabs, {support, "support_bottom_stair_step_height", "-0.1"}, "0", "1"},
        {slabs, {stairs, "support_bottom_stair_step_width", "-1"}, "0", "3"},
        {slabs, {support, "support_join_distance", "-1"}, "0", "1"},
        {slabs, {support, "support_top_distance", "-0.1"}, "0", "0.3"},
        {slabs, {tree, "support_top_distance", "-0.1"}, "0", "0.3"},
        {slabs, {roofs, "support_roof_height", "-1"}, "0", "1"},
        {slabs, {roofs, "support_bottom_height", "-1"}, "0", "1"},
        {slabs, {tree_roofs, "support_roof_height", "-1"}, "0", "1"},
        {slabs, {support, "support_line_distance", "-1"}, "0", "2"},
        {pinned, {support, "support_minimal_diameter", "-3"}, "0", "3"},
        {mushroom, {support, "support_infill_sparse_thickness", "-1"}, "0", "0.6"},
        {mushroom, {support, "support_infill_sparse_thickness", "0"}, "0.2", "0.6"}, // the layer height
        {mushroom, {tree, "support_tree_angle", "-1"}, "90", "40"},
        {mushroom, {tree, "support_tree_angle", "100"}, "90", "40"},
        {mushroom,
         {{"support_enable=true", "adhesion_type=none"}, "support_initial_layer_line_distance", "-2.66"},
         "0",
         "2"},
        {mushroom, {support, "support_infill_angle", "400"}, "40", "30"},
        {mushroom, {raft, "raft_airgap", "-0.1"}, "0", "0.3"},
        {mushroom, {mold, "mold_angle", "100"}, "90", "45"},
        {mushroom, {mold, "mold_angle", "-10"}, "90", "45"},
        {mushroom, {mold, "mold_angle", "400"}, "40", "45"},
        {mushroom, {mold, "mold_roof_height", "-1"}, "0", "0.5"},
        {mushroom, {spaghetti, "spaghetti_flow", "-20"}, "0", "20"},
        {mushroom,
         {{"spaghetti_infill_enabled=true", "spaghetti_flow=0"}, "spaghetti_infill_extra_volume", "-1"},
         "0",
         "1"},
        {mushroom, {spaghetti, "spaghetti_max_infill_angle", "100"}, "90", "30"},
        {mushroom, {spaghetti, "spaghetti_max_height", "-1"}, "0", "2"},
        {mushroom, {{"infill_pattern=cross_3d"}, "cross_infill_pocket_size", "-4"}, "0", "4"},
        {mushroom, {wire, "wireframe_up_half_speed", "-0.3"}, "0", "0.3"},
        {mushroom, {wire, "wireframe_straight_before_down", "-20"}, "0", "20"},
        {mushroom, {wire, "wireframe_flat_delay", "-0.1"}, "0", "0.1"},
        {mushroom, {wire, "wireframe_bottom_delay", "-0.1"}, "0", "0.1"},
        {mushroom, {gradual_support, "gradual_support_infill_step_height", "0"}, "0.05", "1"}, // below half a layer
        {mushroom, {{}, "max_feedrate_z_override", "-1"}, "0", "5"},
        {mushroom, {{}, "cool_min_speed", "-5"}, "0", "30"},
        {mushroom, {{"wireframe_enabled=true", "wireframe_strategy=Knot"}, "wireframe_top_delay", "-0.1"}, "0", "0.1"},
    };
    for (const Meaning& c : cases)
    {
        const std::string row = c.taken.key + "=" + c.taken.value;
        // Three runs per row differ in nothing but the value of the key: the one with a meaning,
        // the one it stands for and one that must slice otherwise.
        const test::ProcessResult taken = slice(c.model, settingsOf(c.taken));
        EXPECT_EQ(taken.exit_status, 0) << row << "\n" << taken.err;
        const test::ProcessResult same = slice(c.model, settingsOf({c.taken.feature, c.taken.key, c.same_as}));
        const test::ProcessResult different = slice(c.model, settingsOf({c.taken.feature, c.taken.key, c.different}));
        // The G-code is compared character by character, so the output at four threads has to be
        // the same on every run. Comparing a bool keeps a failure from printing two whole G-code
        // texts.
        EXPECT_EQ(taken.out == same.out, true) << row << " does not slice like " << c.same_as;
        // Without this check a row would also pass if the key had no effect on the model, for
        // example because its feature is not turned on.
        EXPECT_EQ(different.out == same.out, false) << c.taken.key << " makes no difference on this model";
    }
}

// A raft layer with a line spacing of 0 gets no lines: the interface layer, which has no border,
// prints nothing, and every other layer is as with the usual spacing.
TEST(FeatureSettingsBadInputTest, RaftLineSpacingOfZeroPrintsNoLines)
{
    test::TemporaryDirectory directory;
    const std::string model = writeMushroom(directory);
    /// The number of extrusion moves per layer number (";LAYER:<n>").
    const auto extrusionsPerLayer = [](const std::string& gcode)
    {
        // Ordered by layer number, so that the first entry is the lowest layer; the interface
        // layer is found from it below.
        std::map<int, size_t> counts;
        int layer_nr = 0;
        for (const GcodeLine& line : readGcode(gcode))
        {
            // Searching backwards from position 0 tests for a prefix, so a comment that holds
            // "LAYER:" further on does not count.
            if (line.comment.rfind("LAYER:", 0) == 0)
            {
                // "LAYER:" is 6 characters long, and std::stoi reads a sign too: "LAYER:-3" gives
                // layer -3.
                layer_nr = std::stoi(line.comment.substr(6));
                // The entry is made even if no extrusion follows, so an empty layer appears with a
                // count of 0 instead of being absent when the maps are compared.
                counts[layer_nr] = 0;
            }
            else if (line.command == "G1" && line.has('E') && (line.has('X') || line.has('Y')))
            {
                // Moves that extrude on the spot are left out, so undoing a retraction does not
                // count as a printed line.
                ++counts[layer_nr];
            }
        }
        return counts;
    };
    const std::map<int, size_t> usual = extrusionsPerLayer(slice(model, raft).out);
    const test::ProcessResult no_lines = slice(model, {"adhesion_type=raft", "raft_interface_line_spacing=0"});
    ASSERT_EQ(no_lines.exit_status, 0) << no_lines.err;
    std::map<int, size_t> counts = extrusionsPerLayer(no_lines.out);
    // The usual run's exit status is not checked, so this is what stops the test if that run gave
    // no layers; begin() below needs an entry.
    ASSERT_FALSE(usual.empty());
    const int interface_layer = usual.begin()->first + 1; // above the base
    // Shows that the interface layer does print lines at the usual spacing, so the 0 expected next
    // comes from the setting.
    ASSERT_GT(usual.at(interface_layer), 0u);
    EXPECT_EQ(counts[interface_layer], 0u);
    // The one expected difference is evened out, so that comparing the whole maps then covers
    // every other layer and the set of layer numbers.
    counts[interface_layer] = usual.at(interface_layer);
    EXPECT_EQ(counts, usual);
}

// A refusal names the range that is accepted, and the values it names at its ends slice.
TEST(FeatureSettingsBadInputTest, RefusalsOfferWhatIsAccepted)
{
    test::TemporaryDirectory directory;
    const std::string model = writeMushroom(directory);
    struct Offer
    {
        // Its feature and key are used again for the offered values, so these slice under the same
        // conditions as the refused one.
        Case refused;
        std::string expected;             //!< what the message says the key must hold
        std::vector<std::string> offered; //!< values the message names, which slice
    };
    // The limits in the messages follow from other settings: half the line width is 0.4 mm for the
    // raft base and 0.2 mm for support. Where a range is open below, a far negative value such as
    // -200000 is tried. The angles 360 and 450 are accepted because modulo 360 they are 0 and 90.
    const std::vector<Offer> cases = {
        {{support, "support_wall_count", "-1"}, "a whole number from 0 to 10000", {"0", "10000"}},
        {{{"support_enable=true", "support_brim_enable=true"}, "support_brim_line_count", "-2"},
         "a whole number from 0 to 10000",
         {"0"}},
        {{tree, "support_tree_wall_count", "10001"}, "a whole number from 0 to 10000", {"0"}},
        {{raft, "raft_surface_layers", "-1"}, "a whole number from 0 to 1000", {"0"}},
        {{{"support_enable=true", "gradual_support_infill_steps=2"}, "gradual_support_infill_steps", "-1"},
         "a whole number from 0 to 30",
         {"0", "30"}},
        {{raft, "raft_base_line_spacing", "0.39"},
         "a distance of 0 (no lines) or from 0.4 mm (half the line width) to 100000 mm",
         {"0", "0.4"}},
        {{support, "support_line_distance", "0.19"},
         "a distance of 0 or less (no lines) or from 0.2 mm (half the line width) to 100000 mm",
         {"-1", "0", "0.2"}},
        {{support, "support_join_distance", "100000.001"}, "a length of at most 100000 mm", {"-200000"}},
        {{wire, "wireframe_straight_before_down", "100.5"}, "a percentage of at most 100 %", {"-1000", "100"}},
        {{support, "support_angle", "-1"}, "an angle from 0 to 90 degrees", {"0", "90", "360", "450"}},
    };
    for (const Offer& c : cases)
    {
        const std::string row = c.refused.key + "=" + c.refused.value;
        const test::ProcessResult refused = slice(model, settingsOf(c.refused));
        EXPECT_EQ(refused.exit_status, 2) << row;
        // The whole sentence is matched, from the key through the accepted range to the refused
        // text, so rewording the engine's message means changing this table.
        EXPECT_NE(refused.err.find("[ERROR] Setting '" + c.refused.key + "' must hold " + c.expected +
                                   ", but holds \"" + c.refused.value + "\""),
                  std::string::npos)
            << row << "\n"
            << refused.err;
        for (const std::string& value : c.offered)
        {
            // The result goes to standard output and just the exit status is checked; whether such
            // G-code can be printed is the concern of EdgeValuesThatCanWorkStillSlice.
            const test::ProcessResult offered = slice(model, settingsOf({c.refused.feature, c.refused.key, value}));
            EXPECT_EQ(offered.exit_status, 0) << c.refused.key << "=" << value << "\n" << offered.err;
        }
    }
}

} // namespace lamira
