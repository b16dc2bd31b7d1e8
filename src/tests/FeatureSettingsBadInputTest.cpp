/*
 * Values of the support, tree support, raft, modifier, infill structure and wire printing settings
 * that cannot work end the engine with status 2 and one error naming the key and the text it holds
 * (in the key's own unit); the edge values that can work still slice.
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

/// A 5 mm stem under a 15 mm cap: overhangs for support, a top for molds and roofs, 7 mm high.
std::string writeMushroom(const test::TemporaryDirectory& directory)
{
    std::vector<test::Triangle> faces = test::box(5, 5, 0, 10, 10, 5);
    const std::vector<test::Triangle> cap = test::box(0, 0, 5, 15, 15, 7);
    faces.insert(faces.end(), cap.begin(), cap.end());
    return directory.write("mushroom.stl", test::binaryStl(faces));
}

/// Slices the model with the settings at four threads, G-code to output ("" for standard output).
test::ProcessResult slice(const std::string& model, const std::vector<std::string>& settings,
                          const std::string& output = "")
{
    std::vector<std::string> arguments = test::sliceArguments(sample_printer, settings, {{model}}, {"slice", "-m4"});
    if (!output.empty())
    {
        arguments.insert(arguments.end(), {"-o", output});
    }
    return test::runEngine(arguments);
}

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
const std::vector<std::string> roofs = {"support_enable=true", "support_roof_enable=true",
                                        "support_bottom_enable=true"};
const std::vector<std::string> tree = {"support_enable=true", "support_tree_enable=true"};
const std::vector<std::string> raft = {"adhesion_type=raft"};
const std::vector<std::string> mold = {"mold_enabled=true"};
const std::vector<std::string> fuzzy = {"magic_fuzzy_skin_enabled=true"};
const std::vector<std::string> spaghetti = {"spaghetti_infill_enabled=true"};
const std::vector<std::string> wire = {"wireframe_enabled=true"};

struct Case
{
    std::vector<std::string> feature;
    std::string key;
    std::string value;
};

std::vector<std::string> settingsOf(const Case& c)
{
    std::vector<std::string> settings = c.feature;
    settings.push_back(c.key + "=" + c.value);
    return settings;
}

/// The first move below the plate, at feed rate 0 or that moves while the E axis goes back; "" if none.
std::string movesThatCannotBePrinted(const std::vector<GcodeLine>& lines)
{
    double e = 0;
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
        const bool below_plate = line.has('Z') && line.get('Z') < 0;
        const bool no_speed = line.has('F') && !(line.get('F') > 0);
        const bool backwards = line.has('E') && line.get('E') < e - 1e-9 && (line.has('X') || line.has('Y'));
        if (below_plate || no_speed || backwards)
        {
            return line.text;
        }
        if (line.has('E'))
        {
            e = line.get('E');
        }
    }
    return "";
}

} // namespace

TEST(FeatureSettingsBadInputTest, ValuesThatCannotWorkAreRefusedNamingTheKey)
{
    test::TemporaryDirectory model_directory;
    const std::string model = writeMushroom(model_directory);
    test::TemporaryDirectory output_directory;
    const std::vector<Case> cases = {
        // Area support.
        {support, "support_angle", "nan"},
        {support, "support_angle", "91"},
        {support, "support_xy_distance", "-1"},
        {support, "support_xy_distance_overhang", "-0.2"},
        {support, "support_top_distance", "-0.1"},
        {support, "support_bottom_distance", "-0.1"},
        {support, "support_bottom_stair_step_height", "-1"},
        {support, "support_join_distance", "-2"},
        {support, "support_offset", "nan"},
        {support, "support_minimal_diameter", "-3"},
        {support, "support_tower_diameter", "-3"},
        {support, "support_tower_roof_angle", "inf"},
        {support, "support_line_width", "0"},
        {support, "support_line_distance", "-1"},
        {support, "support_line_distance", "0.19"}, // below half the line width
        {{"support_enable=true", "adhesion_type=none"}, "support_initial_layer_line_distance", "-2.66"},
        {support, "support_wall_count", "4294967295"},
        {support, "support_infill_angle", "nan"},
        {support, "support_infill_sparse_thickness", "0"},
        {support, "gradual_support_infill_steps", "31"},
        {{"support_enable=true", "gradual_support_infill_steps=2"}, "gradual_support_infill_step_height", "0"},
        {{"support_enable=true", "support_conical_enabled=true"}, "support_conical_angle", "nan"},
        {{"support_enable=true", "support_conical_enabled=true"}, "support_conical_min_width", "-5"},
        {{"support_enable=true", "support_brim_enable=true"}, "support_brim_line_count", "4294967295"},
        {roofs, "support_roof_height", "-1"},
        {roofs, "support_bottom_height", "-1"},
        {roofs, "support_interface_skip_height", "-0.2"},
        {roofs, "support_roof_line_width", "0"},
        {roofs, "support_bottom_distance", "-0.1"},
        {{"support_enable=true", "support_pattern=zigzag", "support_skip_some_zags=true"},
         "support_zag_skip_count",
         "4294967295"},
        // Tree support.
        {tree, "support_tree_angle", "nan"},
        {tree, "support_tree_angle", "-1"},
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
        {raft, "raft_airgap", "-3.6"},
        {raft, "layer_0_z_overlap", "-0.1"},
        {raft, "raft_margin", "-15"},
        {raft, "raft_smoothing", "-5"},
        {raft, "raft_base_line_spacing", "0"},
        {raft, "raft_surface_line_spacing", "0.199"},
        {raft, "raft_base_line_width", "0"},
        {raft, "raft_surface_fan_speed", "150"},
        // Molds, conical overhang and touching meshes.
        {mold, "mold_width", "-1"},
        {mold, "mold_angle", "nan"},
        {mold, "mold_angle", "91"},
        {mold, "mold_roof_height", "-1"},
        {{"conical_overhang_enabled=true"}, "conical_overhang_angle", "nan"},
        // Fuzzy skin, cubic subdivision and spaghetti infill.
        {fuzzy, "magic_fuzzy_skin_thickness", "-0.1"},
        {fuzzy, "magic_fuzzy_skin_point_dist", "0"},
        {fuzzy, "magic_fuzzy_skin_point_dist", "0.099"},
        {{"infill_pattern=cubicsubdiv"}, "sub_div_rad_add", "nan"},
        {spaghetti, "spaghetti_flow", "-20"},
        {spaghetti, "spaghetti_max_infill_angle", "nan"},
        {spaghetti, "spaghetti_max_height", "0"},
        {spaghetti, "spaghetti_inset", "-0.2"},
        {spaghetti, "spaghetti_infill_extra_volume", "-1"},
        {{"infill_pattern=cross"}, "cross_infill_pocket_size", "-4"},
        // Wire printing.
        {wire, "wireframe_height", "0"},
        {wire, "wireframe_height", "-3"},
        {wire, "wireframe_roof_inset", "-3"},
        {wire, "wireframe_nozzle_clearance", "-1"},
        {wire, "machine_nozzle_tip_outer_diameter", "0"},
        {wire, "machine_nozzle_expansion_angle", "90"},
        {wire, "wireframe_flow_connection", "-100"},
        {wire, "wireframe_flow_flat", "-1"},
        {wire, "wireframe_printspeed_bottom", "0"},
        {wire, "wireframe_printspeed_up", "0"},
        {wire, "wireframe_printspeed_down", "0"},
        {wire, "wireframe_printspeed_flat", "0"},
        {wire, "wireframe_flat_delay", "-0.1"},
        {wire, "wireframe_top_delay", "nan"},
        {wire, "wireframe_top_jump", "-0.6"},
        {wire, "wireframe_fall_down", "-0.5"},
        {wire, "wireframe_straight_before_down", "101"},
        {wire, "wireframe_roof_fall_down", "-2"},
    };
    for (const Case& c : cases)
    {
        const test::ProcessResult result = slice(model, settingsOf(c), output_directory.path("out.gcode"));
        const std::string row = c.key + "=" + c.value;
        EXPECT_EQ(result.exit_status, 2) << row << "\n" << result.err;
        EXPECT_EQ(occurrences(result.err, "[ERROR]"), 1u) << row << "\n" << result.err;
        // The message names the key and the text as given, in millimetres, degrees or percent.
        EXPECT_EQ(occurrences(result.err, "[ERROR] Setting '" + c.key + "' must hold"), 1u) << row << "\n"
                                                                                            << result.err;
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
    };
    for (const Case& c : cases)
    {
        const test::ProcessResult result = slice(model, settingsOf(c));
        const std::string row = c.key + "=" + c.value;
        ASSERT_EQ(result.exit_status, 0) << row << "\n" << result.err;
        EXPECT_EQ(result.err.find("[ERROR]"), std::string::npos) << row << "\n" << result.err;
        const std::vector<GcodeLine> lines = readGcode(result.out);
        EXPECT_FALSE(extrusionMoves(lines).empty()) << row;
        EXPECT_EQ(movesThatCannotBePrinted(lines), "") << row;
    }
}

} // namespace lamira
