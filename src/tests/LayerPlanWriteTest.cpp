/*
 * Plans small layers by hand, writes them as g-code into a string stream and checks the text. The
 * checks take three forms: comparison with a stored file per dialect, a replay that collects
 * faults, and searches for particular lines. One fixture sets up the job and its retraction
 * values, and a second one derived from it picks one dialect and cuts the output into lines. A
 * plan is filled first, then written, and only then is the stream read, which also empties it for
 * the next plan.
 */
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "LayerPlanBuffer.h"
#include "gcodeExport.h"
#include "tests/GcodeReader.h"
#include "tests/PlanningFixture.h"
#include "tests/TextSearch.h"

namespace lamira
{

/// Two extruder trains that retract 1 mm (2 mm at switches) with a 0.2 mm Z hop, combing off, and an
/// exporter writing into a string.
class LayerPlanWriteTest : public PlanningFixture
{
  protected:
    // Declared before gcode so that it is destroyed after the exporter, which is handed its
    // address in setUpExport().
    std::ostringstream output;
    GCodeExport gcode;
    // The expected feedrates follow from the speed: 30 mm/s x 60 is the F1800 that the tests look
    // for.
    const GCodePathConfig wall_config{PrintFeatureType::OuterWall, 400, 200, 1.0,
                                      GCodePathConfig::SpeedDerivatives{30, 1000, 10}};
    // Equal to wall_config in its values but a separate object, for the case where the feature
    // type stays the same and the configuration does not.
    const GCodePathConfig wall_config_copy{wall_config};
    const GCodePathConfig infill_config{PrintFeatureType::Infill, 400, 200, 1.0,
                                        GCodePathConfig::SpeedDerivatives{60, 2000, 20}};

    // The base class goes first, then setUpJob(), because the settings and storage entries filled
    // in below belong to the job it creates.
    void SetUp() override
    {
        PlanningFixture::SetUp();
        setUpJob(2, 1);
        meshSettings(0).add("retraction_combing", "off");
        group().add("retraction_combing", "off");
        group().add("retraction_hop_enabled", "true");
        for (size_t extruder_nr = 0; extruder_nr < 2; extruder_nr++)
        {
            // The 25 and 20 mm/s come back in the output as F1500 for a retraction and F1200 for
            // undoing it (x 60). The 200 is the hop in um, which lifts layer 1 from Z0.4 to Z0.6.
            storage->retraction_configs[extruder_nr] = RetractionConfig{1.0, 25, 20, 0, 200, 1000, 1.0, 10};
            storage->switch_retraction_configs[extruder_nr] =
                RetractionConfig{2.0, 30, 20, 0, 200, 0, 99999.9, 9999999};
        }
        storage->max_print_height_per_extruder = {4, 4};
        // One entry per train; the resize has to come before the loop, which changes the entries
        // in place.
        fan_speed_layer_time_settings.resize(2);
        for (FanSpeedLayerTimeSettings& fan : fan_speed_layer_time_settings)
        {
            fan.cool_fan_speed_min = 50;
            fan.cool_fan_speed_max = 100;
            fan.cool_fan_full_layer = 1;
        }
    }

    // Call before writing through gcode, which gets its stream only here. The dialect is stored
    // ahead of preSetup(), an order that the tests with their own exporter keep too.
    void setUpExport(const std::string& flavor)
    {
        global().add("machine_gcode_flavor", flavor);
        gcode.preSetup();
        gcode.setOutputStream(&output);
    }

    /// A 10 mm square wall at (10, 10) mm, a retracted and hopped travel, two infill lines.
    void planSquareAndInfill(LayerPlan& plan, coord_t offset = 0)
    {
        // The pattern reaches from 10 to 50 mm in X. With an offset of 50000 it covers 60 to 100
        // mm instead, so the squares and lines of two extruders on one layer do not overlap.
        plan.setMesh("cube");
        plan.addTravel(Point(10000 + offset, 10000));
        // The last corner is the start point again, which closes the wall: four extrusion moves
        // for the square.
        for (const Point& corner : {Point(20000, 10000), Point(20000, 20000), Point(10000, 20000), Point(10000, 10000)})
        {
            plan.addExtrusionMove(corner + Point(offset, 0), wall_config, SpaceFillType::Polygons);
        }
        // Has to precede the 30 mm travel from (10, 10) to (40, 10), and stays in effect when the
        // function returns.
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
        // First and second extruder of each layer; an equal pair means a layer without a switch.
        // Each layer starts with the extruder that ended the one before, so the only switches are
        // 0 to 1 inside layer 0 and 1 to 0 inside layer 1.
        const unsigned int order[3][2] = {{0, 1}, {1, 0}, {0, 0}};
        for (LayerIndex layer_nr = 0; layer_nr < 3; layer_nr++)
        {
            std::unique_ptr<LayerPlan> plan = makePlan(layer_nr, order[layer_nr][0]);
            planSquareAndInfill(*plan);
            if (order[layer_nr][1] != order[layer_nr][0])
            {
                plan->setExtruder(order[layer_nr][1]);
                // The first square left this at false; the second extruder starts its part with
                // true again.
                plan->setIsInside(true);
                planSquareAndInfill(*plan, 50000);
            }
            // release() gives up ownership: the plan goes to the buffer by reference and is not
            // deleted here.
            buffer.handle(*plan.release(), exporter);
        }
        // Must come before the two calls below. They write to the exporter directly, so plans
        // still waiting in the buffer would otherwise end up behind the final retraction, and
        // getExtruderNr() could name the wrong train.
        buffer.flush();
        exporter.writeRetraction(storage->retraction_configs[exporter.getExtruderNr()], true);
        exporter.finalize("M84");
    }

    // Returns what was written since the last call and empties the stream, so successive plans in
    // one test are checked separately. Calling it without using the result throws set-up output
    // away.
    std::string take()
    {
        const std::string text = output.str();
        output.str("");
        return text;
    }
};

namespace
{

// One row of the dialect table. The test's name is cut out of the file name, so golden must start
// with "layer_plans_", end in ".gcode" and be unique in the table.
struct DialectCase
{
    // Value given to machine_gcode_flavor; it also labels a failed comparison.
    const char* setting;
    const char* golden; //!< file under src/tests/golden
};

} // namespace

// Each row becomes a test of its own, so a new row needs a golden file as well.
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
    // Acceleration and jerk are switched on so that the compared text covers them too; the fixture
    // itself does not set them.
    group().add("acceleration_enabled", "true");
    group().add("jerk_enabled", "true");
    train(0).add("material_standby_temperature", "150");
    writeThreeLayers(gcode);
    const std::string text = take();
    const std::string path = goldenPath(GetParam().golden);
    // Only the presence of the variable is tested, so any value triggers the rewrite, even 0.
    if (std::getenv("LAMIRA_UPDATE_GOLDEN"))
    {
        // Binary mode here and on reading keeps line ends untouched, so the comparison is byte for
        // byte on every platform.
        std::ofstream(path, std::ios::binary) << text;
        // Leaves the test at once: a rewriting run is reported as skipped, not as passed, and
        // compares nothing.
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
                             // Drops the 12 characters of "layer_plans_" and the 6 of ".gcode":
                             // "layer_plans_bfb.gcode" has 21, so 3 remain and the test is called
                             // "bfb". The test framework accepts only letters, digits and
                             // underscores here.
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
    const Case cases[] = {{"Marlin", false, false},   {"Marlin", true, false},          {"Marlin", false, true},
                          {"Mach3", false, false},    {"RepRap (RepRap)", true, false}, {"TarvGCode", false, false},
                          {"Makerbot", false, false}, {"Kestrin", true, true},          {"Repetier", false, false}};
    for (const Case& test_case : cases)
    {
        // A new exporter and stream per case, so that no position, extrusion amount or retraction
        // carries over from the previous dialect.
        GCodeExport exporter;
        std::ostringstream out;
        global().add("machine_gcode_flavor", test_case.flavor);
        // Both switches are written in every round, also when false, because the settings outlive
        // the round and would otherwise keep the last case's value.
        global().add("relative_extrusion", test_case.relative ? "true" : "false");
        global().add("machine_firmware_retract", test_case.firmware_retract ? "true" : "false");
        exporter.preSetup();
        exporter.setOutputStream(&out);
        writeThreeLayers(exporter);
        GcodeReplay replay;
        // Layer height in mm, 200 um x (layer + 1).
        replay.expected_layer_z = {{0, 0.2}, {1, 0.4}, {2, 0.6}};
        replay.run(readGcode(out.str()), test_case.relative);
        const std::string label = std::string(test_case.flavor) + (test_case.relative ? " relative" : "") +
                                  (test_case.firmware_retract ? " firmware" : "");
        // Reported without stopping, so one run shows the faults of every case.
        for (const std::string& fault : replay.faults)
        {
            ADD_FAILURE() << label << ": " << fault;
        }
        // Six extrusions per pattern, four wall sides and two infill lines, times five patterns
        // (two on layers 0 and 1, one on layer 2) make 30.
        EXPECT_GE(replay.extrusion_count, 30) << label;
        EXPECT_GE(replay.retraction_count, 4) << label;
        EXPECT_EQ(replay.fan_values.empty(), std::string(test_case.flavor) == "Makerbot") << label; // M126 there
    }
}

} // namespace lamira

namespace lamira
{

/// One extruder plan written straight from the plan (no buffer), in the Marlin dialect.
class SingleLayerWriteTest : public LayerPlanWriteTest
{
  protected:
    void SetUp() override
    {
        LayerPlanWriteTest::SetUp();
        setUpExport("Marlin");
    }

    // Empties the stream as it reads, so the result holds this plan's output plus whatever was
    // written before and not yet taken. Comment lines such as ";LAYER:2" are included and count in
    // the indices.
    std::vector<std::string> writtenLines(LayerPlan& plan)
    {
        plan.writeGCode(gcode);
        std::vector<std::string> lines;
        for (const GcodeLine& line : readGcode(take()))
        {
            lines.push_back(line.text);
        }
        return lines;
    }

    // Index of the first line that starts with prefix, or lines.size() if there is none. Check the
    // result before using it as an index; in an "A before B" check a missing A fails by itself, as
    // its index is the largest.
    static size_t indexOf(const std::vector<std::string>& lines, const std::string& prefix)
    {
        for (size_t idx = 0; idx < lines.size(); idx++)
        {
            // Starting at position 0, rfind can match only at the beginning of the line and does
            // not search the rest.
            if (lines[idx].rfind(prefix, 0) == 0)
            {
                return idx;
            }
        }
        return lines.size();
    }
};

TEST_F(SingleLayerWriteTest, BacklashCompensationFadesOverItsDistance)
{
    // With a distance of 2 mm, layer 1 lies at 0.4 mm and 1 - 0.4 / 2 gives F0.8. Layer 10 at 2.2
    // mm is past the distance and stays at 0.0 instead of going negative. The first layer gets the
    // full 1.0.
    const struct
    {
        const char* distance;
        LayerIndex layer_nr; // z = 200 um x (layer + 1)
        const char* line;    // nullptr: none
    } cases[] = {{"2", 0, "M425 F1.0"}, {"2", 1, "M425 F0.8"}, {"2", 10, "M425 F0.0"}, {"0.5", 1, nullptr}};
    for (const auto& c : cases)
    {
        group().add("backlash_fading_distance", c.distance);
        std::unique_ptr<LayerPlan> plan = makePlan(c.layer_nr);
        const std::vector<std::string> lines = writtenLines(*plan);
        if (c.line)
        {
            // The command directly follows the layer comment at index 0.
            EXPECT_EQ(lines.at(1), c.line) << c.distance << " on layer " << c.layer_nr;
        }
        else
        {
            EXPECT_EQ(indexOf(lines, "M425"), lines.size()) << c.distance;
        }
    }
}

TEST_F(SingleLayerWriteTest, BedTemperatureAndFlowsOnTheSecondLayerOnly)
{
    group().add("machine_heated_bed", "true");
    group().add("material_bed_temperature", "65");
    train(0).add("material_flow", "97.5");
    // The three layers go through the same exporter in order, so layer 2 also shows that the
    // commands are not repeated.
    for (LayerIndex layer_nr = 0; layer_nr < 3; layer_nr++)
    {
        std::unique_ptr<LayerPlan> plan = makePlan(layer_nr);
        const std::vector<std::string> lines = writtenLines(*plan);
        EXPECT_EQ(contains(lines, "M140 S65"), layer_nr == 1) << layer_nr;
        EXPECT_EQ(contains(lines, "M221 S97.5 T0"), layer_nr == 1) << layer_nr;
        EXPECT_EQ(contains(lines, "M221 S100 T1"), layer_nr == 1) << layer_nr;
    }
}

TEST_F(SingleLayerWriteTest, OneFeatureCommentPerConfigurationAndMeshCommentsOnTravels)
{
    std::unique_ptr<LayerPlan> plan = makePlan(1);
    plan->addTravel(Point(0, 0));
    plan->setMesh("a");
    plan->addExtrusionMove(Point(1000, 0), wall_config, SpaceFillType::Polygons);
    plan->addTravel(Point(1500, 0));
    plan->addExtrusionMove(Point(2000, 0), wall_config, SpaceFillType::Polygons);
    plan->addExtrusionMove(Point(3000, 0), wall_config_copy, SpaceFillType::Polygons); // same type, other object
    plan->setMesh("NONMESH");
    plan->addTravel(Point(3500, 0));
    const std::vector<std::string> lines = writtenLines(*plan);
    // Three extrusions but two comments: the travel between the first two does not bring a new
    // one, while the change to wall_config_copy does, although the type is equal.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), ";TYPE:WALL-OUTER"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), ";MESH:a"), 1);
    EXPECT_LT(indexOf(lines, ";MESH:a"), indexOf(lines, "G1 F1800 X1 Y0"));
    const size_t nonmesh = indexOf(lines, ";MESH:NONMESH");
    // Guards the access to the following line and also fails if the comment is absent.
    ASSERT_LT(nonmesh + 1, lines.size());
    EXPECT_EQ(lines[nonmesh + 1].rfind("G0 ", 0), 0u) << "the comment precedes the travel";
}

TEST_F(SingleLayerWriteTest, TravelToTheCurrentPositionWritesNothing)
{
    group().add("acceleration_enabled", "true");
    group().add("jerk_enabled", "true");
    // The exporter is put at the plan's height and position beforehand; a difference in either
    // would call for a move.
    gcode.setZ(600);
    gcode.writeTravel(Point(5000, 5000), 100);
    // Discards the text of the preparatory travel, which would otherwise be counted below.
    take();
    std::unique_ptr<LayerPlan> plan = makePlan(2); // z = 600
    plan->addTravel(Point(5000, 5000));
    const std::vector<std::string> lines = writtenLines(*plan);
    ASSERT_EQ(lines.size(), 3u); // no acceleration, jerk or move
    EXPECT_EQ(lines[0], ";LAYER:2");
    EXPECT_EQ(lines[1], "M107");
    EXPECT_EQ(lines[2].rfind(";TIME_ELAPSED:", 0), 0u);
}

// After a switch the first retraction does not hop (the switch hopped) and the first extrusion
// ends the hop.
TEST_F(SingleLayerWriteTest, ExtruderSwitchHopsOnceAndEndsTheHopBeforeExtruding)
{
    std::unique_ptr<LayerPlan> plan = makePlan(1);
    plan->addTravel(Point(0, 0));
    plan->addExtrusionMove(Point(10000, 0), wall_config, SpaceFillType::Polygons);
    plan->setExtruder(1);
    plan->setIsInside(false);
    plan->addTravel(Point(40000, 0));
    plan->addExtrusionMove(Point(50000, 0), wall_config, SpaceFillType::Polygons);
    // Set by hand on the plan that setExtruder() began; it is the temperature the M109 below must
    // wait for.
    plan->extruder_plans[1].required_start_temperature = 205;
    const std::vector<std::string> lines = writtenLines(*plan);
    const size_t switch_idx = indexOf(lines, "T1");
    ASSERT_LT(switch_idx, lines.size());
    // The layer is at 0.4 mm and the hop adds 0.2. A second hop by the retraction before the
    // travel to X40 would raise the count to 2.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "G1 F600 Z0.6"), 1) << "one hop, by the switch";
    const size_t hop_end = indexOf(lines, "G1 F600 Z0.4");
    const size_t extrusion = indexOf(lines, "G1 F1800 X50 Y0");
    EXPECT_GT(hop_end, switch_idx);
    EXPECT_LT(hop_end, extrusion);
    EXPECT_TRUE(contains(lines, "M109 S205"));
}

TEST_F(SingleLayerWriteTest, CoastingTravelsTheEndOfAPath)
{
    train(0).add("coasting_enable", "true");
    train(0).add("coasting_volume", "0.012"); // 150 um of a 400 x 200 um line
    train(0).add("coasting_min_volume", "0");
    // Percentage of the path's speed: half of 30 mm/s is 15 mm/s, the F900 of the coasting move.
    // For the 1200 um path coasting starts 150 um before the end, at X1.05, where E is 1.05 x
    // 0.03326 = 0.03492.
    train(0).add("coasting_speed", "50");
    const struct
    {
        coord_t last_x;
        std::vector<std::string> moves;
    } cases[] = {
        // 0.08 mm^3/mm of 1.75 mm filament: 0.03326 mm of filament per mm.
        {1200, {"G1 F1800 X1 Y0 E0.03326", "G1 X1.05 Y0 E0.03492", "G0 F900 X1.2 Y0"}},
        {1080, {"G1 F1800 X1 Y0 E0.03326", "G1 X1.08 Y0 E0.03592"}}, // 80 um: not coasted
    };
    for (const auto& c : cases)
    {
        // A new exporter per case lets E count from zero, as the expected values assume.
        GCodeExport exporter;
        std::ostringstream out;
        exporter.preSetup();
        exporter.setOutputStream(&out);
        std::unique_ptr<LayerPlan> plan = makePlan(1);
        plan->addTravel(Point(0, 0));
        plan->addExtrusionMove(Point(1000, 0), wall_config, SpaceFillType::Polylines);
        plan->addExtrusionMove(Point(c.last_x, 0), wall_config, SpaceFillType::Polylines);
        plan->addTravel(Point(1500, 0));
        plan->writeGCode(exporter);
        std::vector<std::string> moves;
        for (const GcodeLine& line : readGcode(out.str()))
        {
            // Keeps the moves around the end of the path; the limits exclude the first travel to
            // X0 and the last one to X1.5.
            if ((line.command == "G0" || line.command == "G1") && line.has('X') && line.get('X') > 0.5 &&
                line.get('X') < 1.25)
            {
                moves.push_back(line.text);
            }
        }
        EXPECT_EQ(moves, c.moves) << c.last_x;
    }
}

TEST_F(SingleLayerWriteTest, MinimalLayerTimeWait)
{
    // The wait depends on lift_head alone. The lift is left out in one further case, when an
    // absolute end position is set and another extruder plan follows.
    const struct
    {
        bool lift_head;
        bool end_pos_abs;
        bool second_plan_follows;
        bool expect_wait;
        bool expect_lift;
    } cases[] = {
        {true, false, false, true, true},
        {true, true, false, true, true}, // the last plan of the layer always lifts
        {true, true, true, true, false},
        {true, false, true, true, true}, // lifted, and the next extruder comes back down
        {false, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        train(0).add("cool_lift_head", c.lift_head ? "true" : "false");
        train(0).add("machine_extruder_end_pos_abs", c.end_pos_abs ? "true" : "false");
        std::unique_ptr<LayerPlan> plan = makePlan(1);
        plan->addTravel(Point(100000, 100000));
        plan->addExtrusionMove(Point(110000, 100000), wall_config, SpaceFillType::Polygons);
        if (c.second_plan_follows)
        {
            plan->setExtruder(1);
            plan->addTravel(Point(120000, 100000));
            plan->addExtrusionMove(Point(130000, 100000), wall_config, SpaceFillType::Polygons);
        }
        // Given directly, in seconds, instead of arising from a short layer: 2.5 s is the P2500 in
        // milliseconds.
        plan->extruder_plans[0].extra_time = 2.5;
        plan->writeGCode(gcode);
        const std::string text = take();
        std::vector<std::string> lines;
        for (const GcodeLine& line : readGcode(text))
        {
            lines.push_back(line.text);
        }
        // Three digits in the order of the flags: "110" is lift on, absolute end position, no
        // second plan.
        const std::string label =
            std::to_string(c.lift_head) + std::to_string(c.end_pos_abs) + std::to_string(c.second_plan_follows);
        EXPECT_EQ(contains(lines, ";Small layer, adding delay"), c.expect_wait) << label;
        EXPECT_EQ(contains(lines, "G4 P2500.000000"), c.expect_wait) << label;
        // Lifted 3 mm, then 20 mm towards the middle of the 200 x 200 mm machine from (110, 100).
        EXPECT_EQ(contains(lines, "G0 F7500 X110 Y100 Z3.4"), c.expect_lift) << label;
        EXPECT_EQ(contains(lines, "G0 X90 Y100"), c.expect_lift) << label;
        // Every extrusion, including the next extruder's, at the layer's height.
        GcodeReplay replay;
        // A lift to Z3.4 that was not taken back before the second extruder's line would show up
        // here as a fault.
        replay.expected_layer_z = {{1, 0.4}};
        replay.run(readGcode(text), false);
        EXPECT_TRUE(replay.faults.empty()) << label << ": " << testing::PrintToString(replay.faults);
        EXPECT_EQ(replay.extrusion_count, c.second_plan_follows ? 2 : 1) << label;
    }
}

} // namespace lamira

namespace lamira
{

// A spiralized wall rises by one layer thickness along its length: 0.4 mm to 0.6 mm over a square.
TEST_F(SingleLayerWriteTest, SpiralizedWallRisesOneLayerAlongItsLength)
{
    std::unique_ptr<LayerPlan> plan = makePlan(1);
    plan->addTravel(Point(0, 0));
    for (const Point& corner : {Point(10000, 0), Point(10000, 10000), Point(0, 10000), Point(0, 0)})
    {
        // The final argument marks the move as spiralized. Each side is a quarter of the 40 mm
        // loop and so adds 0.05 mm, from 0.45 at the first corner to 0.6 at the last.
        plan->addExtrusionMove(corner, wall_config, SpaceFillType::Polygons, 1.0, true);
    }
    std::vector<double> z_values;
    // The comma operator makes writeGCode() finish before take() reads the stream.
    for (const GcodeLine& line : readGcode((plan->writeGCode(gcode), take())))
    {
        if (line.command == "G1" && line.has('X'))
        {
            ASSERT_TRUE(line.has('Z')) << line.text;
            z_values.push_back(line.get('Z'));
        }
    }
    EXPECT_EQ(z_values, (std::vector<double>{0.45, 0.5, 0.55, 0.6}));
}

// A prime path writes the prime train once (Kestrin: "G280 S1" and the height) and retracts.
TEST_F(SingleLayerWriteTest, PrimeBeforeItsPath)
{
    // Uses its own exporter because the fixture has already run preSetup() on gcode with another
    // dialect.
    GCodeExport exporter;
    std::ostringstream out;
    global().add("machine_gcode_flavor", "Kestrin");
    exporter.preSetup();
    exporter.setOutputStream(&out);
    std::unique_ptr<LayerPlan> plan = makePlan(1);
    plan->addTravel(Point(0, 0));
    plan->planPrime();
    plan->addExtrusionMove(Point(0, 20000), wall_config, SpaceFillType::Lines);
    plan->writeGCode(exporter);
    const std::string text = out.str();
    // One string, so the lines must follow each other directly: prime, layer 1's height, then 1 mm
    // of retraction at 25 mm/s. The searches below start from this place and so also check the
    // order.
    const size_t prime = text.find("G280 S1\nG0 Z0.4\nG1 F1500 E-1\n");
    ASSERT_NE(prime, std::string::npos) << text;
    EXPECT_NE(text.find("G0 F7500 X0 Y10\n", prime), std::string::npos) << text;
    // The nozzle is at Y10 by then, so 10 mm are left to extrude up to Y20: 10 x 0.03326 = 0.3326.
    EXPECT_NE(text.find("G1 F1200 E0\nG1 F1800 X0 Y20 E0.3326\n", prime), std::string::npos) << text;
}

} // namespace lamira
