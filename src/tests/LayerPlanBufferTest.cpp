#include "LayerPlanBuffer.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "gcodeExport.h"
#include "tests/PlanningFixture.h"

namespace lamira
{

namespace
{

/// Records how much G-code had been written each time the front end was asked to pass it on.
class FlushRecordingCommunication : public RecordingCommunication
{
  public:
    explicit FlushRecordingCommunication(const std::ostringstream& output) : output(output) {}
    void flushGCode() override { flushed_sizes.push_back(output.str().size()); }

    const std::ostringstream& output;
    std::vector<size_t> flushed_sizes;
};

} // namespace

/// Three extruder trains, two mesh groups, combing off, an exporter writing into a string.
class LayerPlanBufferTest : public PlanningFixture
{
  protected:
    std::ostringstream output;
    GCodeExport gcode;
    FlushRecordingCommunication* recorder = nullptr;
    const GCodePathConfig extrusion_config{PrintFeatureType::InnerWall, 400, 200, 1.0,
                                           GCodePathConfig::SpeedDerivatives{10, 1000, 10}};

    void SetUp() override
    {
        PlanningFixture::SetUp();
        slice.scene.mesh_groups.emplace_back();
        slice.scene.mesh_groups.back().settings.setParent(&global());
        slice.scene.current_mesh_group = &slice.scene.mesh_groups[0];
        setUpJob(3, 1);
        group().add("retraction_combing", "off");
        meshSettings(0).add("retraction_combing", "off");
        storage->max_print_height_per_extruder = {10, 10, 10};
        delete communication;
        recorder = new FlushRecordingCommunication(output);
        communication = recorder;
        Application::getInstance().communication = communication;
        for (const char* key : {"machine_nozzle_heat_up_speed", "machine_nozzle_cool_down_speed"})
        {
            global().add(key, "2");
        }
        global().add("material_extrusion_cool_down_speed", "0");
        global().add("machine_min_cool_heat_time_window", "15");
        global().add("material_print_temperature", "200");
        global().add("material_print_temperature_layer_0", "0");
        global().add("material_standby_temperature", "150");
        setUpExport("Marlin");
    }

    void setUpExport(const std::string& flavor)
    {
        global().add("machine_gcode_flavor", flavor);
        gcode.preSetup();
        gcode.setOutputStream(&output);
    }

    /// A layer plan printing one 10 mm line from (x, 0): a travel there, then the line.
    LayerPlan* lineLayer(LayerIndex layer_nr, coord_t x = 0)
    {
        LayerPlan* plan = makePlan(layer_nr).release();
        plan->addTravel(Point(x, 0));
        plan->addExtrusionMove(Point(x + 10000, 0), extrusion_config, SpaceFillType::Lines);
        return plan;
    }

    /// Replaces the layer's extruder plans' content: one plan of extruder with extrusion paths of the
    /// given durations (s) extruding flow mm^3/s.
    ExtruderPlan& addExtruderPlan(LayerPlan& layer, unsigned int extruder, const std::vector<double>& path_times,
                                  double flow = 1.0)
    {
        layer.extruder_plans.emplace_back(extruder, layer.layer_nr, false, false, 200,
                                          fan_speed_layer_time_settings[extruder],
                                          storage->retraction_configs[extruder]);
        ExtruderPlan& extruder_plan = layer.extruder_plans.back();
        for (double time : path_times)
        {
            extruder_plan.paths.emplace_back(extrusion_config, "m", SpaceFillType::Lines, 1.0, false);
            extruder_plan.paths.back().points.push_back(Point(1000, 0));
            extruder_plan.paths.back().estimates = TimeMaterialEstimates(time, 0, 0, time * flow);
            extruder_plan.estimates += extruder_plan.paths.back().estimates;
        }
        return extruder_plan;
    }

    /// An empty layer plan for synthetic extruder plans.
    LayerPlan& emptyLayer(LayerPlanBuffer& buffer, LayerIndex layer_nr)
    {
        LayerPlan* plan = makePlan(layer_nr).release();
        plan->extruder_plans.clear();
        buffer.push(*plan);
        return *plan;
    }

    static std::vector<ExtruderPlan*> extruderPlans(LayerPlanBuffer& buffer)
    {
        std::vector<ExtruderPlan*> result;
        for (LayerPlan* layer : buffer.getBuffer())
        {
            for (ExtruderPlan& extruder_plan : layer->extruder_plans)
            {
                result.push_back(&extruder_plan);
            }
        }
        return result;
    }
};

TEST_F(LayerPlanBufferTest, HoldsFivePlansAndWritesTheOldestAfterFlushingTheFrontEnd)
{
    LayerPlanBuffer buffer(gcode);
    for (LayerIndex layer_nr = 0; layer_nr < 5; layer_nr++)
    {
        buffer.handle(*lineLayer(layer_nr), gcode);
    }
    EXPECT_EQ(output.str(), "");
    EXPECT_TRUE(recorder->flushed_sizes.empty());

    buffer.handle(*lineLayer(5), gcode);
    EXPECT_EQ(buffer.getBuffer().size(), 5u);
    EXPECT_NE(output.str().find(";LAYER:0"), std::string::npos);
    EXPECT_EQ(output.str().find(";LAYER:1"), std::string::npos);
    EXPECT_EQ(recorder->flushed_sizes, std::vector<size_t>{0}); // before layer 0 was written

    buffer.flush();
    EXPECT_TRUE(buffer.getBuffer().empty());
    const std::string text = output.str();
    size_t previous = text.find(";LAYER:0");
    for (int layer_nr = 1; layer_nr <= 5; layer_nr++)
    {
        const size_t position = text.find(";LAYER:" + std::to_string(layer_nr));
        ASSERT_NE(position, std::string::npos);
        EXPECT_GT(position, previous);
        previous = position;
    }
    // After each plan written by flush.
    ASSERT_EQ(recorder->flushed_sizes.size(), 6u);
    EXPECT_EQ(recorder->flushed_sizes.back(), text.size());
}

// Writing the oldest plans on a thread of their own (alone, and with the print-time estimate deferred
// behind it as well) gives the text of direct writing; the callback runs once per written plan, after
// the plan's connecting travel: at the start of the next layer's line.
TEST_F(LayerPlanBufferTest, WritingBehindWritesTheSameTextAsDirectWriting)
{
    constexpr LayerIndex layer_count = 12;
    const auto lineStart = [](LayerIndex layer_nr) { return Point(2000 * layer_nr, 0); };
    {
        LayerPlanBuffer buffer(gcode);
        for (LayerIndex layer_nr = 0; layer_nr < layer_count; layer_nr++)
        {
            buffer.handle(*lineLayer(layer_nr, lineStart(layer_nr).X), gcode);
        }
        buffer.flush();
    }
    const std::string direct_text = output.str();
    ASSERT_NE(direct_text.find(";LAYER:11"), std::string::npos);

    for (const bool defer_estimate : {false, true})
    {
        GCodeExport exporter;
        std::ostringstream out;
        exporter.preSetup();
        exporter.setOutputStream(&out);
        if (defer_estimate)
        {
            exporter.startDeferredEstimate();
        }
        LayerPlanBuffer buffer(exporter);
        std::vector<Point> written_positions;
        buffer.startWritingBehind([&]() { written_positions.push_back(exporter.getPositionXY()); });
        for (LayerIndex layer_nr = 0; layer_nr < layer_count; layer_nr++)
        {
            buffer.handle(*lineLayer(layer_nr, lineStart(layer_nr).X), exporter);
            // Nothing is handed over while the buffer fills.
            EXPECT_EQ(buffer.isWritingBehind(), layer_nr >= static_cast<LayerIndex>(LayerPlanBuffer::buffer_size));
        }
        buffer.finishWritingBehind();
        EXPECT_FALSE(buffer.isWritingBehind());
        buffer.flush();
        if (defer_estimate)
        {
            exporter.finishDeferredEstimate();
        }
        EXPECT_EQ(out.str(), direct_text) << (defer_estimate ? "with" : "without") << " the estimate deferred";
        std::vector<Point> expected;
        for (LayerIndex layer_nr = 1; layer_nr + LayerPlanBuffer::buffer_size <= layer_count; layer_nr++)
        {
            expected.push_back(lineStart(layer_nr));
        }
        EXPECT_EQ(written_positions, expected);
    }
}

TEST_F(LayerPlanBufferTest, EmptyLayerIsDroppedAndNotCounted)
{
    LayerPlanBuffer buffer(gcode);
    for (LayerIndex layer_nr = 0; layer_nr < 5; layer_nr++)
    {
        buffer.handle(*lineLayer(layer_nr), gcode);
    }
    buffer.handle(*makePlan(5).release(), gcode); // plans nothing
    EXPECT_EQ(buffer.getBuffer().size(), 5u);
    EXPECT_EQ(output.str(), "");
}

TEST_F(LayerPlanBufferTest, ConnectsEachLayerToThePrevious)
{
    LayerPlanBuffer buffer(gcode);
    LayerPlan* first = lineLayer(0);
    buffer.handle(*first, gcode);
    // The first plan's estimates start at (0, 0): a travel to (5, 0) mm at the travel speed.
    LayerPlan* second = lineLayer(1, 30000);
    buffer.handle(*second, gcode);
    const GCodePath& connection = first->extruder_plans.back().paths.back();
    EXPECT_TRUE(connection.isTravelPath());
    EXPECT_EQ(connection.points.back(), Point(30000, 0));

    // A layer that starts where the previous ended adds nothing to it.
    LayerPlan* third = lineLayer(2, 40000);
    const size_t path_count = second->extruder_plans.back().paths.size();
    buffer.handle(*third, gcode);
    EXPECT_EQ(second->extruder_plans.back().paths.size(), path_count);
    EXPECT_EQ(third->extruder_plans[0].paths[1].estimates.extrude_time, 1.0);
}

// The previous layer ended with extruder 0, which prints nothing on the new layer: the new layer keeps
// its empty plan first and switches to extruder 1, and the travel leads to extruder 1's first point.
TEST_F(LayerPlanBufferTest, ConnectsALayerWhoseFirstExtruderPrintsNothing)
{
    LayerPlanBuffer buffer(gcode);
    LayerPlan* first = lineLayer(0);
    buffer.handle(*first, gcode);
    LayerPlan* second = makePlan(1, 0).release();
    second->setExtruder(1);
    second->addTravel(Point(30000, 0));
    second->addExtrusionMove(Point(40000, 0), extrusion_config, SpaceFillType::Lines);
    buffer.handle(*second, gcode);
    ASSERT_EQ(second->extruder_plans.size(), 2u);
    EXPECT_EQ(second->extruder_plans[0].extruder_nr, 0u);
    EXPECT_TRUE(second->extruder_plans[0].paths.empty());
    const GCodePath& connection = first->extruder_plans.back().paths.back();
    EXPECT_TRUE(connection.isTravelPath());
    EXPECT_EQ(connection.points.back(), Point(30000, 0));

    buffer.flush();
    EXPECT_NE(output.str().find("\nT1\n"), std::string::npos);
}

// Flow-dependent temperature on one extruder: 200 at 1 mm^3/s, 220 at 3 mm^3/s. Heating by 20
// degrees takes 10 s, so the command goes half of that, 5 s, before the end of the earlier plan.
TEST_F(LayerPlanBufferTest, SingleExtruderTemperatureChangeHalfTheHeatingTimeAhead)
{
    train(0).add("material_flow_dependent_temperature", "true");
    train(0).add("material_flow_temp_graph", "[[1,200],[3,220]]");
    LayerPlanBuffer buffer(gcode);
    LayerPlan& first = emptyLayer(buffer, 1);
    addExtruderPlan(first, 0, {4, 4, 4}, 1.0);
    buffer.insertTempCommands();
    LayerPlan& second = emptyLayer(buffer, 2);
    addExtruderPlan(second, 0, {6}, 3.0);
    buffer.insertTempCommands();

    const ExtruderPlan& earlier = first.extruder_plans[0];
    EXPECT_DOUBLE_EQ(earlier.required_start_temperature, 200);
    EXPECT_DOUBLE_EQ(second.extruder_plans[0].required_start_temperature, 220);
    ASSERT_EQ(earlier.inserts.size(), 1u);
    const NozzleTempInsert& insert = earlier.inserts.front();
    EXPECT_EQ(insert.path_idx, 1u); // 4 s into the last path is not enough, 8 s into two is
    EXPECT_DOUBLE_EQ(insert.time_after_path_start, 3);
    EXPECT_DOUBLE_EQ(insert.temperature, 220);
    ASSERT_TRUE(earlier.extrusion_temperature_command);
    EXPECT_EQ(&**earlier.extrusion_temperature_command, &insert);
}

TEST_F(LayerPlanBufferTest, PreheatCommandPlacedWithinItsPath)
{
    LayerPlanBuffer buffer(gcode);
    LayerPlan& layer = emptyLayer(buffer, 1);
    ExtruderPlan& plan = addExtruderPlan(layer, 0, {3, 5});
    buffer.insertPreheatCommand(plan, 2, 1, 210);
    ASSERT_EQ(plan.inserts.size(), 1u);
    EXPECT_EQ(plan.inserts.back().path_idx, 1u);
    EXPECT_DOUBLE_EQ(plan.inserts.back().time_after_path_start, 3);
    EXPECT_EQ(plan.inserts.back().extruder, 1);
    // Further back than the plan is long: at its start.
    buffer.insertPreheatCommand(plan, 20, 1, 210);
    EXPECT_EQ(plan.inserts.back().path_idx, 0u);
    EXPECT_DOUBLE_EQ(plan.inserts.back().time_after_path_start, 0);
}

// Extruder 1 prints, extruder 0 for 10 s, then extruder 1 again: shorter than the 15 s window, so
// extruder 1 stays at its printing temperature during the switch and no preheat is needed.
TEST_F(LayerPlanBufferTest, ShortIdleKeepsThePrintingTemperature)
{
    LayerPlanBuffer buffer(gcode);
    LayerPlan& layer = emptyLayer(buffer, 1);
    addExtruderPlan(layer, 1, {5});
    addExtruderPlan(layer, 0, {10});
    addExtruderPlan(layer, 1, {5});
    buffer.insertTempCommands();
    const std::vector<ExtruderPlan>& plans = layer.extruder_plans;
    ASSERT_TRUE(plans[1].prev_extruder_standby_temp);
    EXPECT_DOUBLE_EQ(*plans[1].prev_extruder_standby_temp, 200); // extruder 1 left at 200
    for (const ExtruderPlan& plan : plans)
    {
        for (const NozzleTempInsert& insert : plan.inserts)
        {
            EXPECT_NE(insert.extruder, 1) << "no preheat of extruder 1";
        }
    }
}

// Extruder 1 idle for 30 s, cooling and heating at 2 degrees/s: 15 s down to 170 and 15 s back up,
// so heating starts 15 s (+1 s) before the switch.
TEST_F(LayerPlanBufferTest, LongIdleCoolsToStandbyAndPreheatsAhead)
{
    LayerPlanBuffer buffer(gcode);
    LayerPlan& layer = emptyLayer(buffer, 1);
    addExtruderPlan(layer, 1, {5});
    addExtruderPlan(layer, 0, {10, 10, 10});
    addExtruderPlan(layer, 1, {5});
    buffer.insertTempCommands();
    const std::vector<ExtruderPlan>& plans = layer.extruder_plans;
    ASSERT_TRUE(plans[1].prev_extruder_standby_temp);
    EXPECT_DOUBLE_EQ(*plans[1].prev_extruder_standby_temp, 170);
    const NozzleTempInsert* preheat = nullptr;
    for (const NozzleTempInsert& insert : plans[1].inserts)
    {
        if (insert.extruder == 1)
        {
            preheat = &insert;
        }
    }
    ASSERT_NE(preheat, nullptr);
    EXPECT_EQ(preheat->path_idx, 1u);
    EXPECT_DOUBLE_EQ(preheat->time_after_path_start, 4); // 16 s before the end of 30 s
    EXPECT_DOUBLE_EQ(preheat->temperature, 200);
}

// An extruder not seen in the buffer before: its preheat lies before everything held.
TEST_F(LayerPlanBufferTest, ExtruderIdleLongerThanTheBufferIsPreheatedInTheFirstPlan)
{
    global().add("machine_min_cool_heat_time_window", "0");
    LayerPlanBuffer buffer(gcode);
    LayerPlan& layer = emptyLayer(buffer, 1);
    addExtruderPlan(layer, 0, {2, 2});
    addExtruderPlan(layer, 1, {5});
    buffer.insertTempCommands();
    const std::list<NozzleTempInsert>& inserts = layer.extruder_plans[0].inserts;
    ASSERT_FALSE(inserts.empty());
    EXPECT_EQ(inserts.back().path_idx, 0u);
    EXPECT_EQ(inserts.back().extruder, 1);
    EXPECT_DOUBLE_EQ(inserts.back().temperature, 200);
}

// An initial print temperature: a switched-to extruder starts at 190 and gets 200 at its first
// extrusion, after the travel leading there.
TEST_F(LayerPlanBufferTest, InitialPrintTemperatureThenPrintTemperature)
{
    train(1).add("material_initial_print_temperature", "190");
    LayerPlanBuffer buffer(gcode);
    LayerPlan& layer = emptyLayer(buffer, 1);
    addExtruderPlan(layer, 1, {5});
    addExtruderPlan(layer, 0, {5});
    ExtruderPlan& again = addExtruderPlan(layer, 1, {});
    const GCodePathConfig& travel_config = layer.configs_storage.travel_config_per_extruder[1];
    again.paths.emplace_back(travel_config, "m", SpaceFillType::None, 1.0, false);
    again.paths.back().estimates = TimeMaterialEstimates(0, 1.5, 0, 0);
    again.paths.emplace_back(extrusion_config, "m", SpaceFillType::Lines, 1.0, false);
    again.paths.back().estimates = TimeMaterialEstimates(4, 0, 0, 4);
    again.estimates = TimeMaterialEstimates(4, 1.5, 0, 4);
    buffer.insertTempCommands();

    EXPECT_DOUBLE_EQ(layer.extruder_plans[0].required_start_temperature, 200); // first use: no early start
    EXPECT_DOUBLE_EQ(again.required_start_temperature, 190);
    ASSERT_TRUE(again.extrusion_temperature);
    EXPECT_DOUBLE_EQ(*again.extrusion_temperature, 200);
    ASSERT_EQ(again.inserts.size(), 1u);
    EXPECT_EQ(again.inserts.front().path_idx, 1u);
    EXPECT_DOUBLE_EQ(again.inserts.front().temperature, 200);
    EXPECT_DOUBLE_EQ(again.heated_pre_travel_time, 5.5);
}

// A final print temperature of 180, reached by cooling 20 degrees in 10 s while printing: the
// command goes 10 s before the end of the plan that is left.
TEST_F(LayerPlanBufferTest, FinalPrintTemperatureBeforeTheSwitch)
{
    train(0).add("material_final_print_temperature", "180");
    LayerPlanBuffer buffer(gcode);
    LayerPlan& layer = emptyLayer(buffer, 1);
    ExtruderPlan& left = addExtruderPlan(layer, 0, {4, 8, 4});
    addExtruderPlan(layer, 1, {5});
    buffer.insertTempCommands();
    const NozzleTempInsert* cool_down = nullptr;
    for (const NozzleTempInsert& insert : left.inserts)
    {
        if (insert.temperature == 180)
        {
            cool_down = &insert;
        }
    }
    ASSERT_NE(cool_down, nullptr);
    EXPECT_EQ(cool_down->extruder, 0);
    EXPECT_EQ(cool_down->path_idx, 1u); // 12 s from its start to the end
    EXPECT_DOUBLE_EQ(cool_down->time_after_path_start, 2);

    // Without a final print temperature: no cool-down command.
    train(0).add("material_final_print_temperature", "0");
    LayerPlanBuffer other(gcode);
    LayerPlan& other_layer = emptyLayer(other, 1);
    ExtruderPlan& other_left = addExtruderPlan(other_layer, 0, {4, 8, 4});
    addExtruderPlan(other_layer, 1, {5});
    other.insertTempCommands();
    for (const NozzleTempInsert& insert : other_left.inserts)
    {
        EXPECT_NE(insert.extruder, 0);
    }
}

// The very first plan of the first group sets the exporter's initial temperatures: its own for
// its extruder, the standby temperature for the others.
TEST_F(LayerPlanBufferTest, FirstPlanOfTheJobSetsInitialTemperatures)
{
    setUpExport("Kestrin");
    train(0).add("material_standby_temperature", "140");
    LayerPlanBuffer buffer(gcode);
    LayerPlan& layer = emptyLayer(buffer, 0);
    addExtruderPlan(layer, 1, {5});
    buffer.insertTempCommands();
    // In this dialect the initial temperatures count as set: commanding them again writes nothing.
    gcode.writeTemperatureCommand(0, 140);
    gcode.writeTemperatureCommand(1, 200);
    gcode.writeTemperatureCommand(2, 150);
    EXPECT_EQ(output.str(), "");
    gcode.writeTemperatureCommand(2, 200);
    EXPECT_EQ(output.str(), "M104 T2 S200\n");
}

// In a later mesh group the first plan takes over from the extruder the exporter is on: that
// extruder's standby temperature, not that of the highest-numbered other one.
TEST_F(LayerPlanBufferTest, LaterGroupGivesTheLeftExtruderItsOwnStandbyTemperature)
{
    train(1).add("material_standby_temperature", "130");
    train(2).add("material_standby_temperature", "120");
    slice.scene.current_mesh_group = &slice.scene.mesh_groups[1];
    gcode.startExtruder(1);
    LayerPlanBuffer buffer(gcode);
    LayerPlan& layer = emptyLayer(buffer, 0);
    ExtruderPlan& first = addExtruderPlan(layer, 0, {5});
    buffer.insertTempCommands();
    ASSERT_TRUE(first.prev_extruder_standby_temp);
    EXPECT_DOUBLE_EQ(*first.prev_extruder_standby_temp, 130);
    slice.scene.current_mesh_group = &slice.scene.mesh_groups[0];
}

} // namespace lamira

namespace lamira
{

// The newest layer's temperatures were planned when it arrived; flushing does not plan them again
// (which would make extruder 1, first used there, start at its initial print temperature).
TEST_F(LayerPlanBufferTest, FlushPlansTheNewestLayersTemperaturesOnce)
{
    train(1).add("material_initial_print_temperature", "190");
    LayerPlanBuffer buffer(gcode);
    addExtruderPlan(emptyLayer(buffer, 1), 0, {5});
    buffer.insertTempCommands();
    LayerPlan& second = emptyLayer(buffer, 2);
    addExtruderPlan(second, 0, {5});
    addExtruderPlan(second, 1, {5});
    buffer.insertTempCommands();
    EXPECT_DOUBLE_EQ(second.extruder_plans[1].required_start_temperature, 200);
    buffer.flush();
    EXPECT_NE(output.str().find("M109 S200"), std::string::npos) << output.str();
    EXPECT_EQ(output.str().find("S190"), std::string::npos) << output.str();
}

} // namespace lamira

namespace lamira
{

// A standby temperature of 0 switches an idle nozzle off at the switch away from it; an extruder
// idle since before the buffer then needs no standby command (a command of 0 is no valid insert).
TEST_F(LayerPlanBufferTest, StandbyOffForAnExtruderIdleSinceBeforeTheBuffer)
{
    train(1).add("material_standby_temperature", "0");
    global().add("machine_min_cool_heat_time_window", "0");
    LayerPlanBuffer buffer(gcode);
    LayerPlan& layer = emptyLayer(buffer, 1);
    addExtruderPlan(layer, 0, {100, 100});
    addExtruderPlan(layer, 1, {5});
    buffer.insertTempCommands();
    // Heating from 0 to 200 takes 100 s (+1 s): the preheat 101 s before the switch, and no standby.
    const std::list<NozzleTempInsert>& inserts = layer.extruder_plans[0].inserts;
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_DOUBLE_EQ(inserts.front().temperature, 200);
    EXPECT_EQ(inserts.front().path_idx, 0u);
    EXPECT_DOUBLE_EQ(inserts.front().time_after_path_start, 99);
}

} // namespace lamira
