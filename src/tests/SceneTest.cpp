/*
 * Runs a small slicing job through its scene and checks what comes out at the far end: the
 * progress and flushes a front end receives, the text on stdout and stderr, and the settings dump.
 * The fixture builds the settings first, then publishes the slice and the front end through the
 * Application singleton, which is where code under test looks for them. Tests add meshes to group
 * 0, call the scene or the slice, and read the front end's counters, which add up over a whole
 * test.
 */
#include "Scene.h"

#include <gtest/gtest.h>
#include <string>

#include "Application.h"
#include "Slice.h"
#include "communication/CommandLine.h"
#include "progress/Progress.h"
#include "tests/settings/BaseDefinitionDefaults.h"

namespace lamira
{

namespace
{

/// A command-line front end that counts what the scene sends after a mesh group.
class RecordingFrontEnd : public CommandLine
{
  public:
    RecordingFrontEnd() : CommandLine({}) {}
    void sendProgress(const float& progress) const override { last_progress = progress; }
    void flushGCode() override { flush_count++; }
    void sendOptimizedLayerData() override { layer_data_count++; }

    // Mutable because sendProgress is const in the interface it overrides. The start value -1 lies
    // outside the progress range, so a test can tell a missing report from a report of 1.
    mutable float last_progress = -1;
    int flush_count = 0;
    int layer_data_count = 0;
};

} // namespace

/// A current job with two mesh groups and one extruder train, on a recording front end.
class SceneTest : public testing::Test
{
  protected:
    Slice slice{2};
    RecordingFrontEnd& front_end = *new RecordingFrontEnd(); // a death test's exit deletes it

    void SetUp() override
    {
        slice.scene.ensureExtruderTrains(1);
        Settings& global = slice.scene.settings;
        // These stand at the global level as defaults; a test overrides one by adding the same key
        // to a group or a mesh.
        for (const char* key : {"infill_mesh", "anti_overhang_mesh", "cutting_mesh", "wireframe_enabled",
                                "machine_center_is_zero", "prime_tower_enable"})
        {
            global.add(key, "false");
        }
        global.add("machine_width", "200");
        global.add("machine_depth", "200");
        global.add("machine_height", "200");
        global.add("material_adhesion_tendency", "0");
        Progress::init();
        Application::getInstance().current_slice = &slice;
        Application::getInstance().communication = &front_end;
    }

    void TearDown() override
    {
        // Both pointers are cleared before the front end is deleted, so the singleton, which
        // outlives the fixture, is not left pointing at destroyed objects.
        Application::getInstance().current_slice = nullptr;
        Application::getInstance().communication = nullptr;
        delete &front_end;
    }

    /// Appends a mesh of one triangle with the given own settings to group 0.
    Mesh& addMesh(const std::vector<std::pair<std::string, std::string>>& own)
    {
        Mesh mesh(slice.scene.extruders[0].settings);
        Point3 a(0, 0, 0), b(1000, 0, 0), c(0, 1000, 1000);
        mesh.addFace(a, b, c);
        for (const auto& [key, value] : own)
        {
            mesh.settings.add(key, value);
        }
        // The group stores a copy, so own settings must be in place before this line, and the
        // returned reference is to the stored mesh, not the local one.
        slice.scene.mesh_groups[0].meshes.push_back(mesh);
        return slice.scene.mesh_groups[0].meshes.back();
    }
};

TEST_F(SceneTest, GroupWithoutPrintedMeshesIsReportedDoneWithoutFlush)
{
    MeshGroup& group = slice.scene.mesh_groups[0];
    slice.scene.processMeshGroup(group);
    EXPECT_FLOAT_EQ(front_end.last_progress, 1.0f);
    EXPECT_EQ(front_end.flush_count, 0);

    addMesh({{"infill_mesh", "true"}});
    addMesh({{"anti_overhang_mesh", "true"}});
    // Back to the start value, or the report of the first run would satisfy the next check by
    // itself.
    front_end.last_progress = -1;
    slice.scene.processMeshGroup(group);
    EXPECT_FLOAT_EQ(front_end.last_progress, 1.0f);
    EXPECT_EQ(front_end.flush_count, 0);
    EXPECT_EQ(front_end.layer_data_count, 0);
}

TEST_F(SceneTest, PrintedGroupsReachTheGcodeStages)
{
    addBaseDefinitionDefaults(slice.scene.settings);
    addMesh({{"cutting_mesh", "true"}}); // a cutting mesh makes the group printable
    MeshGroup& group = slice.scene.mesh_groups[0];
    // GoogleTest allows one stdout capture at a time, so each run's output is fetched before the
    // next capture starts.
    testing::internal::CaptureStdout();
    slice.scene.processMeshGroup(group);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(";LAYER_COUNT:"), std::string::npos);
    EXPECT_EQ(front_end.flush_count, 1);

    // The wire path: a cutting mesh alone has no printed height, so the wire frame has no level and
    // only the start and end of a print are written.
    group.settings.add("wireframe_enabled", "true");
    testing::internal::CaptureStdout();
    slice.scene.processMeshGroup(group);
    const std::string wire_print = testing::internal::GetCapturedStdout();
    EXPECT_NE(wire_print.find(";Generated with Lamira_Forgeline 3.6.18"), std::string::npos) << wire_print;
    EXPECT_NE(wire_print.find(";LAYER:0"), std::string::npos) << wire_print;
    // The search also matches a layer number that merely starts with 1, such as 10, so it rules
    // those out too.
    EXPECT_EQ(wire_print.find(";LAYER:1"), std::string::npos) << wire_print;
    EXPECT_NE(wire_print.find("G4 P300"), std::string::npos) << wire_print;
    // The counter still holds the flush of the first run: 1 + 1 = 2.
    EXPECT_EQ(front_end.flush_count, 2);
}

TEST_F(SceneTest, SettingsDumpReadsLikeACommandLine)
{
    // Drops the values from SetUp so that the dump holds nothing but the keys added below, one
    // distinct key per level.
    slice.scene.settings = Settings();
    addMesh({{"extruder_nr", "0"}}); // before train 0 gets its own value
    slice.scene.settings.add("g", "1");
    slice.scene.extruders[0].settings.add("t", "2");
    slice.scene.mesh_groups[0].settings.add("m", "3");
    slice.scene.mesh_groups[1].settings.add("n", "4");
    // The order is global settings, the train after its -e0, then -g with group 0's own settings
    // and its mesh, and --next before group 1. A value is listed where it was set, not again at
    // the levels that inherit it.
    EXPECT_EQ(slice.scene.getAllSettingsString(),
              " -s g=\"1\" -e0 -s t=\"2\" -g -s m=\"3\" -e0 -l \"0\" -s extruder_nr=\"0\" --next -s n=\"4\"\n");
}

TEST_F(SceneTest, ComputeHangsTheTrainsBelowEachGroupInTurn)
{
    slice.scene.mesh_groups[0].settings.add("group_key", "first");
    slice.scene.mesh_groups[1].settings.add("group_key", "second");
    slice.scene.settings.add("extruder_nr", "0");
    testing::internal::CaptureStderr();
    slice.compute();
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test; a warning further on would give npos.
    EXPECT_EQ(err.rfind("[WARNING] ", 0), 0u) << err;
    EXPECT_EQ(slice.scene.current_mesh_group, &slice.scene.mesh_groups[1]);
    // The train has no group_key of its own. It reads the value through its parent, which after
    // the run is the last group, hence "second" and not "first".
    EXPECT_EQ(slice.scene.extruders[0].settings.get<std::string>("group_key"), "second");

    // The map holds pointers into the extruders, so a reset that emptied the trains but kept this
    // entry would leave it dangling.
    slice.scene.limit_to_extruder["x"] = &slice.scene.extruders[0];
    slice.reset();
    EXPECT_TRUE(slice.scene.extruders.empty());
    EXPECT_TRUE(slice.scene.mesh_groups.empty());
    EXPECT_TRUE(slice.scene.limit_to_extruder.empty());
    EXPECT_EQ(slice.scene.current_mesh_group, nullptr);
    EXPECT_FALSE(slice.scene.settings.has("extruder_nr"));
}

} // namespace lamira
