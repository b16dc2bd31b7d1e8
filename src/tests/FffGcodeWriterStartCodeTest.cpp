#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FffGcodeWriter.h"
#include "mesh.h"
#include "sliceDataStorage.h"
#include "tests/GcodeFixture.h"

namespace lamira
{

class FffGcodeWriterStartCodeTest : public GcodeFixture
{
  protected:
    std::ostringstream output;
    FffGcodeWriter writer;
    std::unique_ptr<SliceDataStorage> storage;

    /// extruder_count trains; one mesh per entry of mesh_extruders, printed by that extruder.
    void setUpJob(size_t extruder_count, const std::vector<int>& mesh_extruders, const char* flavor = "Marlin")
    {
        addExtruders(extruder_count);
        global().add("machine_gcode_flavor", flavor);
        std::vector<Mesh>& meshes = slice.scene.mesh_groups[0].meshes;
        meshes.reserve(mesh_extruders.size());
        storage.reset(new SliceDataStorage());
        for (const int extruder_nr : mesh_extruders)
        {
            meshes.emplace_back();
            meshes.back().settings.setParent(&train(extruder_nr));
            meshes.back().settings.add("extruder_nr", std::to_string(extruder_nr));
        }
        for (Mesh& mesh : meshes)
        {
            storage->meshes.emplace_back(&mesh, 1);
        }
        writer.gcode.setOutputStream(&output);
        writer.gcode.preSetup();
        writer.setConfigRetraction(*storage);
    }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream text(output.str());
        for (std::string line; std::getline(text, line);)
        {
            result.push_back(line);
        }
        return result;
    }

    /// The lines that start with one of the prefixes, in order.
    std::vector<std::string> linesStartingWith(const std::vector<std::string>& prefixes) const
    {
        std::vector<std::string> result;
        for (const std::string& line : lines())
        {
            for (const std::string& prefix : prefixes)
            {
                if (line.rfind(prefix, 0) == 0)
                {
                    result.push_back(line);
                    break;
                }
            }
        }
        return result;
    }
};

// On the command line the file opens with the provisional header; the socket front end gets the
// header later, so there the generator comment comes first.
TEST_F(FffGcodeWriterStartCodeTest, HeaderFirstOnlyOnTheCommandLine)
{
    setUpJob(1, {0});
    writer.processStartingCode(*storage, 0);
    const std::vector<std::string> command_line = lines();
    ASSERT_GE(command_line.size(), 6u);
    EXPECT_EQ(command_line[0], ";FLAVOR:Marlin");
    EXPECT_EQ(command_line[1], ";TIME:6666");
    EXPECT_EQ(command_line[5], ";Generated with Lamira_Forgeline 3.6.18");

    output.str("");
    communication->sequential = false;
    writer.processStartingCode(*storage, 0);
    EXPECT_EQ(lines().at(0), ";Generated with Lamira_Forgeline 3.6.18");
}

// Two used extruders: the start extruder's tool line, then both nozzles without waiting (the start
// extruder at its first-layer temperature, the other at standby), then the same with waiting.
TEST_F(FffGcodeWriterStartCodeTest, TwoExtruderTemperaturesBeforeTheStartCode)
{
    setUpJob(2, {0, 1});
    train(0).add("material_print_temperature_layer_0", "215");
    train(1).add("material_standby_temperature", "150");
    writer.processStartingCode(*storage, 0);
    const std::vector<std::string> expected{"T0", "M104 S215", "M104 T1 S150", "M109 S215", "M109 T1 S150"};
    EXPECT_EQ(linesStartingWith({"T", "M104", "M109"}), expected);
}

// The tool line: with several extruders or the RepRap dialect only.
TEST_F(FffGcodeWriterStartCodeTest, ToolLineWithSeveralExtrudersOrRepRap)
{
    setUpJob(1, {0});
    writer.processStartingCode(*storage, 0);
    EXPECT_TRUE(linesStartingWith({"T"}).empty());

    output.str("");
    global().add("machine_gcode_flavor", "RepRap (RepRap)");
    writer.gcode.preSetup();
    writer.processStartingCode(*storage, 0);
    EXPECT_EQ(linesStartingWith({"T"}), std::vector<std::string>{"T0"});
}

// A first-layer temperature of 0 falls back to the printing temperature; a first-layer bed
// temperature of 0 writes no bed command.
TEST_F(FffGcodeWriterStartCodeTest, ZeroFirstLayerTemperaturesFallBackOrAreLeftOut)
{
    setUpJob(1, {0});
    train(0).add("material_print_temperature_layer_0", "0");
    train(0).add("material_print_temperature", "207");
    global().add("material_bed_temperature_layer_0", "0");
    writer.processStartingCode(*storage, 0);
    EXPECT_EQ(linesStartingWith({"M104", "M109", "M140", "M190"}),
              (std::vector<std::string>{"M104 S207", "M109 S207"}));
}

// One flow line per extruder of the scene, used or not, with the setting text as it stands.
TEST_F(FffGcodeWriterStartCodeTest, FlowLinesForEveryExtruderCarryTheSettingText)
{
    setUpJob(3, {0});
    train(1).add("material_flow_layer_0", "97.50");
    writer.processStartingCode(*storage, 0);
    EXPECT_EQ(linesStartingWith({"M221"}),
              (std::vector<std::string>{"M221 S100 T0", "M221 S97.50 T1", "M221 S100 T2"}));
    // The start code comes after absolute extrusion and before the flows.
    const std::vector<std::string> all = lines();
    const auto start_code = std::find(all.begin(), all.end(), "G28 ;home");
    ASSERT_NE(start_code, all.end());
    EXPECT_EQ(*(start_code - 1), "M82 ;absolute extrusion mode");
    EXPECT_EQ(*(start_code + 1), "M221 S100 T0");
}

// BFB: auto-retraction with the retraction amount in um times 2560 / 1000.
TEST_F(FffGcodeWriterStartCodeTest, BfbAutoRetraction)
{
    setUpJob(1, {0}, "BFB");
    global().add("retraction_amount", "4.5");
    writer.processStartingCode(*storage, 0);
    EXPECT_NE(output.str().find(";enable auto-retraction\r\nM227 S11520 P11520\r\n"), std::string::npos);
}

// Kestrin: the tool line first; after the start code the extruder is started, heated, primed and
// retracted, and counts as primed.
TEST_F(FffGcodeWriterStartCodeTest, KestrinPrimesTheStartExtruder)
{
    setUpJob(1, {0}, "Kestrin");
    writer.processStartingCode(*storage, 0);
    const std::vector<std::string> all = lines();
    const auto generated = std::find(all.begin(), all.end(), ";Generated with Lamira_Forgeline 3.6.18");
    ASSERT_NE(generated, all.end());
    EXPECT_EQ(*(generated + 1), "T0");
    EXPECT_EQ(linesStartingWith({"G280", "M109"}), (std::vector<std::string>{"M109 S200", "G280 S1"}));
    EXPECT_EQ(writer.extruder_prime_layer_nr[0], std::numeric_limits<int32_t>::min());
    EXPECT_EQ(writer.extruder_prime_layer_nr[1], std::numeric_limits<int32_t>::max());
}

// A later mesh group: fan off, up to 5 mm above everything printed, over the group's corner.
TEST_F(FffGcodeWriterStartCodeTest, NextMeshGroupLiftsAndMovesToItsCorner)
{
    setUpJob(1, {0});
    writer.max_object_height = 20000;
    storage->model_min = Point3(30000, 40000, 0);
    writer.gcode.setZ(20200);
    writer.processNextMeshGroupCode(*storage);
    const std::vector<std::string> moves = linesStartingWith({"G0", "M107", "M106"});
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0], "M107");
    EXPECT_NE(moves[1].find("Z25"), std::string::npos) << moves[1];
    EXPECT_NE(moves[2].find("X30 Y40"), std::string::npos) << moves[2];
}

TEST_F(FffGcodeWriterStartCodeTest, DefaultAnglesByPattern)
{
    setUpJob(1, {0});
    Settings& mesh_settings = slice.scene.mesh_groups[0].meshes[0].settings;
    const struct
    {
        const char* pattern;
        std::vector<double> infill_angles;
    } cases[] = {{"grid", {45}}, {"lines", {45, 135}}, {"zigzag", {45, 135}}, {"cross", {22}}, {"cross_3d", {22}}};
    for (const auto& c : cases)
    {
        mesh_settings.add("infill_pattern", c.pattern);
        SliceMeshStorage& mesh = storage->meshes[0];
        mesh.infill_angles.clear();
        writer.setInfillAndSkinAngles(mesh);
        std::vector<double> angles(mesh.infill_angles.begin(), mesh.infill_angles.end());
        EXPECT_EQ(angles, c.infill_angles) << c.pattern;
    }
    SliceMeshStorage& mesh = storage->meshes[0];
    EXPECT_EQ(std::vector<double>(mesh.skin_angles.begin(), mesh.skin_angles.end()), (std::vector<double>{45, 135}));
    EXPECT_EQ(std::vector<double>(mesh.roofing_angles.begin(), mesh.roofing_angles.end()),
              (std::vector<double>{45, 135}));

    // The mesh's own lists win; filled lists stay as they are.
    mesh.infill_angles.clear();
    mesh_settings.add("infill_angles", "[10, 370]");
    writer.setInfillAndSkinAngles(mesh);
    EXPECT_EQ(std::vector<double>(mesh.infill_angles.begin(), mesh.infill_angles.end()), (std::vector<double>{10, 10}));
    mesh_settings.add("infill_angles", "[30]");
    writer.setInfillAndSkinAngles(mesh);
    EXPECT_EQ(mesh.infill_angles.size(), 2u);
}

} // namespace lamira
