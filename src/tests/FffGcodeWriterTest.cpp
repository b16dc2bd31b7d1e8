#include "FffGcodeWriter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <omp.h>
#include <sstream>
#include <string>

#include "mesh.h"
#include "progress/Progress.h"
#include "sliceDataStorage.h"
#include "tests/GcodeFixture.h"
#include "tests/LoopsOnEveryThread.h"
#include "utils/gettime.h"
#include "utils/logoutput.h"

namespace lamira
{

class FffGcodeWriterTest : public GcodeFixture
{
  protected:
    std::ostringstream output;
    FffGcodeWriter writer;
    TimeKeeper time_keeper;

    void SetUp() override
    {
        GcodeFixture::SetUp();
        Progress::init();
        addExtruders(2);
        // The storages refer to the group's meshes: their addresses must stay.
        slice.scene.current_mesh_group->meshes.reserve(8);
        writer.gcode.setOutputStream(&output);
    }

    std::string take()
    {
        const std::string text = output.str();
        output.str("");
        return text;
    }

    /// A storage with one printed mesh of layer_count layers, whose top is at top_z.
    void addMesh(SliceDataStorage& storage, unsigned layer_count, coord_t top_z)
    {
        slice.scene.current_mesh_group->meshes.emplace_back(group());
        storage.meshes.emplace_back(&slice.scene.current_mesh_group->meshes.back(), layer_count);
        storage.layer_count = std::max(storage.layer_count, layer_count);
        storage.model_max.z = top_z;
    }
};

TEST_F(FffGcodeWriterTest, RetractionRecordsPerExtruder)
{
    train(0).add("retraction_amount", "6.5");
    train(0).add("retraction_hop", "0.4");
    train(1).add("retraction_enable", "false");
    train(1).add("retraction_retract_speed", "35");
    train(1).add("switch_extruder_retraction_amount", "12");
    SliceDataStorage storage;
    writer.setConfigRetraction(storage);

    const RetractionConfig& first = storage.retraction_configs[0];
    EXPECT_EQ(first.distance, 6.5);
    EXPECT_EQ(first.z_hop, 400);
    EXPECT_EQ(first.speed, 45);
    EXPECT_EQ(first.prime_speed, 45);
    EXPECT_EQ(first.retraction_min_travel_distance, 1500);
    EXPECT_EQ(first.retraction_extrusion_window, 4.5);
    EXPECT_EQ(first.retraction_count_max, 90u);

    // Disabled retraction moves nothing but keeps the rest; the switch record still retracts.
    const RetractionConfig& second = storage.retraction_configs[1];
    EXPECT_EQ(second.distance, 0);
    EXPECT_EQ(second.speed, 35);
    EXPECT_EQ(second.z_hop, 200);
    const RetractionConfig& second_switch = storage.switch_retraction_configs[1];
    EXPECT_EQ(second_switch.distance, 12);
    EXPECT_EQ(second_switch.speed, 20);
    EXPECT_EQ(second_switch.prime_speed, 20);
    EXPECT_EQ(second_switch.prime_volume, 0);

    for (const RetractionConfig& switch_retraction : storage.switch_retraction_configs)
    {
        EXPECT_EQ(switch_retraction.retraction_min_travel_distance, 0);
        EXPECT_EQ(switch_retraction.retraction_extrusion_window, 99999.9);
        EXPECT_EQ(switch_retraction.retraction_count_max, 9999999u);
    }
    EXPECT_EQ(storage.switch_retraction_configs[0].z_hop, 400); // the ordinary record's hop
}

TEST_F(FffGcodeWriterTest, CoolingRecordsPerExtruder)
{
    train(0).add("cool_fan_speed_0", "20");
    train(0).add("cool_fan_speed_min", "60");
    train(0).add("cool_fan_speed_max", "90");
    train(0).add("cool_fan_full_layer", "1");
    train(0).add("cool_min_layer_time", "7");
    train(1).add("cool_fan_enabled", "false");
    train(1).add("cool_min_speed", "12");
    writer.setConfigFanSpeedLayerTime();
    ASSERT_EQ(writer.fan_speed_layer_time_settings_per_extruder.size(), 2u);
    const FanSpeedLayerTimeSettings& first = writer.fan_speed_layer_time_settings_per_extruder[0];
    EXPECT_DOUBLE_EQ(first.cool_fan_speed_0, 20);
    EXPECT_DOUBLE_EQ(first.cool_fan_speed_min, 60);
    EXPECT_DOUBLE_EQ(first.cool_fan_speed_max, 90);
    EXPECT_EQ(first.cool_fan_full_layer, 0);
    EXPECT_EQ(first.cool_min_layer_time, 7);
    EXPECT_EQ(first.cool_min_layer_time_fan_speed_max, 10);

    // Without the fan every speed is 0; the layer times and the minimum speed stay.
    const FanSpeedLayerTimeSettings& second = writer.fan_speed_layer_time_settings_per_extruder[1];
    EXPECT_EQ(second.cool_fan_speed_0, 0);
    EXPECT_EQ(second.cool_fan_speed_min, 0);
    EXPECT_EQ(second.cool_fan_speed_max, 0);
    EXPECT_EQ(second.cool_min_layer_time, 10);
    EXPECT_EQ(second.cool_min_speed, 12);
    EXPECT_EQ(second.cool_fan_full_layer, 1);

    // Rebuilt for the next group, not appended to.
    train(0).add("cool_min_layer_time", "3");
    writer.setConfigFanSpeedLayerTime();
    ASSERT_EQ(writer.fan_speed_layer_time_settings_per_extruder.size(), 2u);
    EXPECT_EQ(writer.fan_speed_layer_time_settings_per_extruder[0].cool_min_layer_time, 3);
}

// Without printed layers the group still gets its start code and layer count and ends retracted
// (by the start code already, so the final retraction adds nothing).
TEST_F(FffGcodeWriterTest, GroupWithoutLayersEndsRetracted)
{
    SliceDataStorage storage;
    writer.writeGCode(storage, time_keeper);
    const std::string text = take();
    const std::string ending = "G92 E0\nG1 F2700 E-5\n;LAYER_COUNT:0\n";
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    EXPECT_EQ(text.find("E-5"), text.rfind("E-5"));
    EXPECT_EQ(communication->begin_gcode_count, 1);
    EXPECT_TRUE(communication->progress_reports.empty());
}

// Layers are handed on in order at any thread count: the export progress only rises, one report
// per layer, the last at 100 %.
TEST_F(FffGcodeWriterTest, LayersConsumedInOrderWithOneAndEightThreads)
{
    const LoopsOnEveryThread every_thread;
    for (const int thread_count : {1, 8})
    {
        communication->progress_reports.clear();
        SliceDataStorage storage;
        addMesh(storage, 40, 8000);
        const int previous_thread_count = omp_get_max_threads();
        omp_set_num_threads(thread_count);
        writer.writeGCode(storage, time_keeper);
        omp_set_num_threads(previous_thread_count);
        const std::vector<float>& reports = communication->progress_reports;
        ASSERT_EQ(reports.size(), 40u) << thread_count << " threads";
        for (size_t n = 1; n < reports.size(); n++)
        {
            EXPECT_LT(reports[n - 1], reports[n]) << "layer " << n;
        }
        EXPECT_FLOAT_EQ(reports.back(), Progress::calcOverallProgress(Progress::Stage::EXPORT, 1.0));
        EXPECT_NE(take().find(";LAYER_COUNT:40\n"), std::string::npos);
    }
}

// Layer producers read the position through a snapshot that the consumer refreshes per layer.
TEST_F(FffGcodeWriterTest, PositionSnapshotFollowsTheConsumer)
{
    SliceDataStorage storage;
    addMesh(storage, 3, 600);
    writer.gcode.preSetup();
    writer.gcode.setZ(200);
    writer.gcode.writeTravel(Point(5000, 7000), 100);
    EXPECT_EQ(writer.getLastConsumedPositionXY(), Point(0, 0));
    writer.writeGCode(storage, time_keeper);
    EXPECT_EQ(writer.getLastConsumedPositionXY(), Point(5000, 7000));
}

// Infill meshes change other meshes and add no layers of their own; the highest top is kept.
TEST_F(FffGcodeWriterTest, LayerCountFromPrintedMeshesAndHighestTopKept)
{
    SliceDataStorage storage;
    addMesh(storage, 10, 2000);
    Mesh& infill_mesh = slice.scene.current_mesh_group->meshes.emplace_back(group());
    infill_mesh.settings.add("infill_mesh", "true");
    storage.meshes.emplace_back(&infill_mesh, 25);
    writer.writeGCode(storage, time_keeper);
    EXPECT_NE(take().find(";LAYER_COUNT:10\n"), std::string::npos);
    EXPECT_EQ(writer.max_object_height, 2000);

    SliceDataStorage lower;
    lower.model_max.z = 1000;
    writer.writeGCode(lower, time_keeper);
    EXPECT_EQ(writer.max_object_height, 2000);
}

TEST_F(FffGcodeWriterTest, FinalizeOnTheCommandLineLogsTheHeader)
{
    SliceDataStorage storage;
    writer.writeGCode(storage, time_keeper);
    take();
    testing::internal::CaptureStderr();
    increaseVerboseLevel();
    writer.finalize();
    const std::string log_text = testing::internal::GetCapturedStderr();
    EXPECT_NE(log_text.find("Gcode header after slicing:\n;FLAVOR:Marlin\n"), std::string::npos);
    EXPECT_NE(log_text.find("End of gcode header.\n"), std::string::npos);
    EXPECT_TRUE(communication->prefixes.empty());
    // Bed off, fan off (it was never set), the end code, absolute extrusion, the nozzle that the start
    // code heated off (the unused one was never heated), the closing comment.
    EXPECT_EQ(take(), "M140 S0\nM107\nM84\nM82 ;absolute extrusion mode\nM104 S0\n;End of Gcode\n");
}

TEST_F(FffGcodeWriterTest, FinalizeForTheSocketSendsTheHeaderAndEndsInTheDialectsMode)
{
    communication->sequential = false;
    global().add("machine_gcode_flavor", "RepRap (RepRap)");
    global().add("relative_extrusion", "true");
    global().add("machine_heated_bed", "false");
    SliceDataStorage storage;
    writer.writeGCode(storage, time_keeper);
    take();
    writer.finalize();
    ASSERT_EQ(communication->prefixes.size(), 1u);
    EXPECT_EQ(communication->prefixes[0].rfind(";FLAVOR:RepRap\n", 0), 0u);
    EXPECT_EQ(take(),
              "M82 ;absolute extrusion mode\nM107\nM84\nM83 ;relative extrusion mode\nM104 S0\n;End of Gcode\n");

    // An empty end code needs no switch to absolute extrusion before it.
    global().add("machine_end_gcode", "");
    writer.finalize();
    EXPECT_EQ(take(), "\nM83 ;relative extrusion mode\n;End of Gcode\n");
}

} // namespace lamira
