#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "LayerPlanBuffer.h"
#include "gcodeExport.h"
#include "tests/GcodeReader.h"
#include "tests/PlanningFixture.h"

namespace lamira
{

/// Two extruder trains that retract 1 mm (2 mm at switches) with a 0.2 mm Z hop, combing off, and an
/// exporter writing into a string.
class LayerPlanWriteTest : public PlanningFixture
{
  protected:
    std::ostringstream output;
    GCodeExport gcode;
    const GCodePathConfig wall_config{PrintFeatureType::OuterWall, 400, 200, 1.0,
                                      GCodePathConfig::SpeedDerivatives{30, 1000, 10}};
    const GCodePathConfig wall_config_copy{wall_config};
    const GCodePathConfig infill_config{PrintFeatureType::Infill, 400, 200, 1.0,
                                        GCodePathConfig::SpeedDerivatives{60, 2000, 20}};

    void SetUp() override
    {
        PlanningFixture::SetUp();
        setUpJob(2, 1);
        meshSettings(0).add("retraction_combing", "off");
        group().add("retraction_combing", "off");
        group().add("retraction_hop_enabled", "true");
        for (size_t extruder_nr = 0; extruder_nr < 2; extruder_nr++)
        {
            storage->retraction_configs[extruder_nr] = RetractionConfig{1.0, 25, 20, 0, 200, 1000, 1.0, 10};
            storage->switch_retraction_configs[extruder_nr] = RetractionConfig{2.0, 30, 20, 0, 200, 0, 99999.9, 9999999};
        }
        storage->max_print_height_per_extruder = {4, 4};
        fan_speed_layer_time_settings.resize(2);
        for (FanSpeedLayerTimeSettings& fan : fan_speed_layer_time_settings)
        {
            fan.cool_fan_speed_min = 50;
            fan.cool_fan_speed_max = 100;
            fan.cool_fan_full_layer = 1;
        }
    }

    void setUpExport(const std::string& flavor)
    {
        global().add("machine_gcode_flavor", flavor);
        gcode.preSetup();
        gcode.setOutputStream(&output);
    }

    /// A 10 mm square wall at (10, 10) mm, a retracted and hopped travel, two infill lines.
    void planSquareAndInfill(LayerPlan& plan, coord_t offset = 0)
    {
        plan.setMesh("cube");
        plan.addTravel(Point(10000 + offset, 10000));
        for (const Point& corner : {Point(20000, 10000), Point(20000, 20000), Point(10000, 20000), Point(10000, 10000)})
        {
            plan.addExtrusionMove(corner + Point(offset, 0), wall_config, SpaceFillType::Polygons);
        }
        plan.setIsInside(false);
        plan.addTravel(Point(40000 + offset, 10000));
        plan.addExtrusionMove(Point(50000 + offset, 10000), infill_config, SpaceFillType::Lines);
        plan.addTravel(Point(50000 + offset, 12000));
        plan.addExtrusionMove(Point(40000 + offset, 12000), infill_config, SpaceFillType::Lines);
    }

    /// Three layers, two extruders: 0 then 1, 1 then 0, 0 alone; through the buffer.
    void writeThreeLayers(GCodeExport& exporter)
    {
        LayerPlanBuffer buffer(exporter);
        const unsigned int order[3][2] = {{0, 1}, {1, 0}, {0, 0}};
        for (LayerIndex layer_nr = 0; layer_nr < 3; layer_nr++)
        {
            std::unique_ptr<LayerPlan> plan = makePlan(layer_nr, order[layer_nr][0]);
            planSquareAndInfill(*plan);
            if (order[layer_nr][1] != order[layer_nr][0])
            {
                plan->setExtruder(order[layer_nr][1]);
                plan->setIsInside(true);
                planSquareAndInfill(*plan, 50000);
            }
            buffer.handle(*plan.release(), exporter);
        }
        buffer.flush();
        exporter.writeRetraction(storage->retraction_configs[exporter.getExtruderNr()], true);
        exporter.finalize("M84");
    }

    std::string take()
    {
        const std::string text = output.str();
        output.str("");
        return text;
    }
};

struct DialectCase
{
    const char* setting;
    const char* golden; //!< file under src/tests/golden
};

const DialectCase dialects[] = {
    {"Marlin", "layer_plans_marlin.gcode"},
    {"TarvGCode", "layer_plans_tarvgcode.gcode"},
    {"Makerbot", "layer_plans_makerbot.gcode"},
    {"BFB", "layer_plans_bfb.gcode"},
    {"Mach3", "layer_plans_mach3.gcode"},
    {"RepRap (Volumetric)", "layer_plans_marlin_volumetric.gcode"},
    {"Kestrin", "layer_plans_kestrin.gcode"},
    {"Repetier", "layer_plans_repetier.gcode"},
    {"RepRap (RepRap)", "layer_plans_reprap.gcode"},
};

static std::string goldenPath(const char* name)
{
    return std::string(LAMIRA_SOURCE_DIR) + "/src/tests/golden/" + name;
}

// Three hand-built layers of two extruders in every dialect, compared with files reviewed by hand.
// LAMIRA_UPDATE_GOLDEN=1 rewrites the files instead (review the difference before committing).
class LayerPlanGoldenTest : public LayerPlanWriteTest, public testing::WithParamInterface<DialectCase>
{
};

TEST_P(LayerPlanGoldenTest, MatchesReviewedFile)
{
    setUpExport(GetParam().setting);
    group().add("acceleration_enabled", "true");
    group().add("jerk_enabled", "true");
    train(0).add("material_standby_temperature", "150");
    writeThreeLayers(gcode);
    const std::string text = take();
    const std::string path = goldenPath(GetParam().golden);
    if (std::getenv("LAMIRA_UPDATE_GOLDEN"))
    {
        std::ofstream(path, std::ios::binary) << text;
        GTEST_SKIP() << "rewrote " << path;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.is_open()) << path;
    std::ostringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(text, expected.str()) << GetParam().setting;
}

INSTANTIATE_TEST_SUITE_P(Dialects, LayerPlanGoldenTest, testing::ValuesIn(dialects),
                         [](const testing::TestParamInfo<DialectCase>& info)
                         {
                             std::string name = info.param.golden;
                             name = name.substr(12, name.size() - 12 - 6);
                             return name;
                         });

// The properties every dialect with E words keeps, in absolute and relative extrusion, with and
// without firmware retraction: no extrusion while retracted, every extrusion at its layer's height
// (so every Z hop came back down) and fan values within 0-255.
TEST_F(LayerPlanWriteTest, RetractionsUndoneAndHopsEndedBeforeExtrusion)
{
    struct Case
    {
        const char* flavor;
        bool relative;
        bool firmware_retract;
    };
    const Case cases[] = {{"Marlin", false, false},  {"Marlin", true, false},       {"Marlin", false, true},
                          {"Mach3", false, false},   {"RepRap (RepRap)", true, false}, {"TarvGCode", false, false},
                          {"Makerbot", false, false}, {"Kestrin", true, true},        {"Repetier", false, false}};
    for (const Case& test_case : cases)
    {
        GCodeExport exporter;
        std::ostringstream out;
        global().add("machine_gcode_flavor", test_case.flavor);
        global().add("relative_extrusion", test_case.relative ? "true" : "false");
        global().add("machine_firmware_retract", test_case.firmware_retract ? "true" : "false");
        exporter.preSetup();
        exporter.setOutputStream(&out);
        writeThreeLayers(exporter);
        GcodeReplay replay;
        replay.expected_layer_z = {{0, 0.2}, {1, 0.4}, {2, 0.6}};
        replay.run(readGcode(out.str()), test_case.relative);
        const std::string label = std::string(test_case.flavor) + (test_case.relative ? " relative" : "") +
                                  (test_case.firmware_retract ? " firmware" : "");
        for (const std::string& fault : replay.faults)
        {
            ADD_FAILURE() << label << ": " << fault;
        }
        EXPECT_GE(replay.extrusion_count, 30) << label;
        EXPECT_GE(replay.retraction_count, 4) << label;
        EXPECT_EQ(replay.fan_values.empty(), std::string(test_case.flavor) == "Makerbot") << label; // M126 there
    }
}

} // namespace lamira
