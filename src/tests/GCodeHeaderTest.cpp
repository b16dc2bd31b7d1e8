#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gcodeExport.h"
#include "tests/GcodeFixture.h"
#include "utils/Date.h"

namespace lamira
{

class GCodeHeaderTest : public GcodeFixture
{
  protected:
    std::ostringstream output;
    GCodeExport gcode;

    void setUpDialect(const char* flavor, size_t extruder_count = 1)
    {
        addExtruders(extruder_count);
        global().add("machine_gcode_flavor", flavor);
        gcode.setOutputStream(&output);
        gcode.preSetup();
    }
};

// Every dialect but Kestrin: the dialect's name and the print time (6666 when not yet known), then
// the dialect's own lines.
TEST_F(GCodeHeaderTest, PlainHeaderOfEveryDialect)
{
    const struct
    {
        const char* setting;
        const char* header;
    } cases[] = {
        {"Marlin", ";FLAVOR:Marlin\n;TIME:6666\n;Filament used: 0m\n;Layer height: 0.2\n"},
        {"RepRap (RepRap)", ";FLAVOR:RepRap\n;TIME:6666\n;Filament used: 0m\n;Layer height: 0.2\n"},
        {"RepRap", ";FLAVOR:Marlin\n;TIME:6666\n;Filament used: 0m\n;Layer height: 0.2\n"},
        {"TarvGCode", ";FLAVOR:TarvGCode\n;TIME:6666\n;MATERIAL:6666\n;MATERIAL2:0\n;NOZZLE_DIAMETER:0.4\n"},
        {"Makerbot", ";FLAVOR:Makerbot\n;TIME:6666\n"},
        {"BFB", ";FLAVOR:BFB\r\n;TIME:6666\r\n"},
        {"Mach3", ";FLAVOR:Mach3\n;TIME:6666\n"},
        {"RepRap (Volumetric)", ";FLAVOR:Marlin(Volumetric)\n;TIME:6666\n"},
        {"Repetier", ";FLAVOR:Repetier\n;TIME:6666\n"},
    };
    addExtruders(1);
    gcode.setOutputStream(&output);
    for (const auto& c : cases)
    {
        global().add("machine_gcode_flavor", c.setting);
        gcode.preSetup();
        EXPECT_EQ(gcode.getFileHeader({true}), c.header) << c.setting;
    }
}

// 1000 mm3 of 1.75 mm filament is 1000 / (pi * 0.875^2) mm = 0.415752 m.
TEST_F(GCodeHeaderTest, MarlinFilamentInMetresPerExtruder)
{
    setUpDialect("Marlin", 2);
    const Duration print_time(125.9);
    EXPECT_EQ(gcode.getFileHeader({true, true}, &print_time, {1000, 1000}),
              ";FLAVOR:Marlin\n;TIME:125\n;Filament used: 0.415752m, 0.415752m\n;Layer height: 0.2\n");
}

TEST_F(GCodeHeaderTest, TarvGCodeMaterialLines)
{
    setUpDialect("TarvGCode", 2);
    const Duration print_time(60);
    EXPECT_EQ(gcode.getFileHeader({true, true}, &print_time, {1234.9, 56.2}),
              ";FLAVOR:TarvGCode\n;TIME:60\n;MATERIAL:1234\n;MATERIAL2:56\n;NOZZLE_DIAMETER:0.4\n");
}

// The Kestrin block: used extruders only, the material lines only with complete lists, no print time
// before it is known, and a print box of 0 to 0.01 mm when nothing moved.
TEST_F(GCodeHeaderTest, KestrinKeyValueBlock)
{
    setUpDialect("Kestrin", 2);
    train(1).add("machine_nozzle_id", "BB 0.8");
    train(1).add("machine_nozzle_size", "0.8");
    gcode.setInitialTemps(0); // the bed temperature of the first layer
    gcode.setInitialTemp(0, 205);
    gcode.setInitialTemp(1, 212.5);

    const std::string provisional = gcode.getFileHeader({false, true});
    const std::string expected_start = ";START_OF_HEADER\n;HEADER_VERSION:0.1\n;FLAVOR:Kestrin\n"
                                       ";GENERATOR.NAME:Lamira_Forgeline\n;GENERATOR.VERSION:3.6.18\n";
    EXPECT_EQ(provisional.rfind(expected_start, 0), 0u);
    EXPECT_TRUE(std::regex_search(provisional, std::regex(";GENERATOR.BUILD_DATE:\\d{4}-\\d{2}-\\d{2}\n")));
    const std::string expected_rest = ";TARGET_MACHINE.NAME:Lamira base printer\n"
                                      ";EXTRUDER_TRAIN.1.INITIAL_TEMPERATURE:212.5\n"
                                      ";EXTRUDER_TRAIN.1.NOZZLE.DIAMETER:0.8\n"
                                      ";EXTRUDER_TRAIN.1.NOZZLE.NAME:BB 0.8\n"
                                      ";BUILD_PLATE.TYPE:glass\n"
                                      ";BUILD_PLATE.INITIAL_TEMPERATURE:60\n"
                                      ";PRINT.SIZE.MIN.X:0\n;PRINT.SIZE.MIN.Y:0\n;PRINT.SIZE.MIN.Z:0\n"
                                      ";PRINT.SIZE.MAX.X:0.01\n;PRINT.SIZE.MAX.Y:0.01\n;PRINT.SIZE.MAX.Z:0.01\n"
                                      ";END_OF_HEADER\n";
    EXPECT_NE(provisional.find(expected_rest), std::string::npos) << provisional;
    EXPECT_EQ(provisional.find("EXTRUDER_TRAIN.0"), std::string::npos);
    EXPECT_EQ(provisional.find("PRINT.TIME"), std::string::npos);

    // A material list shorter than the extruder count writes no volumes; complete lists do.
    const Duration print_time(3600.7);
    const std::string partial = gcode.getFileHeader({true, true}, &print_time, {10}, {"a", "b"});
    EXPECT_EQ(partial.find("VOLUME_USED"), std::string::npos);
    EXPECT_NE(partial.find(";EXTRUDER_TRAIN.0.MATERIAL.GUID:a\n"), std::string::npos);
    EXPECT_NE(partial.find(";PRINT.TIME:3600\n"), std::string::npos);
    const std::string complete = gcode.getFileHeader({true, true}, &print_time, {10.9, 2000}, {"", "b"});
    EXPECT_NE(complete.find(";EXTRUDER_TRAIN.0.MATERIAL.VOLUME_USED:10\n;EXTRUDER_TRAIN.0.NOZZLE"), std::string::npos);
    EXPECT_NE(complete.find(";EXTRUDER_TRAIN.1.MATERIAL.VOLUME_USED:2000\n;EXTRUDER_TRAIN.1.MATERIAL.GUID:b\n"),
              std::string::npos);
}

TEST_F(GCodeHeaderTest, KestrinPrintSizeOfTheMoves)
{
    setUpDialect("Kestrin");
    gcode.setZ(300);
    gcode.writeTravel(Point(12000, 34500), 100);
    gcode.writeTravel(Point(2000, 4000), 100);
    const std::string header = gcode.getFileHeader({true});
    EXPECT_NE(header.find(";PRINT.SIZE.MIN.X:2\n;PRINT.SIZE.MIN.Y:4\n"), std::string::npos) << header;
    EXPECT_NE(header.find(";PRINT.SIZE.MAX.X:12\n;PRINT.SIZE.MAX.Y:34.5\n;PRINT.SIZE.MAX.Z:0.3\n"), std::string::npos)
        << header;
}

TEST(DateTest, CompilerDates)
{
    const struct
    {
        const char* text;
        const char* dashed;
    } cases[] = {
        {"Aug 16 2019", "2019-08-16"},
        {"Jan  3 2024", "2024-01-03"},
        {"Dec 31 1999", "1999-12-31"},
        {"Foo 12 2019", "-001--1--1"},
        {"", "-001--1--1"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Date::fromCompilerDate(c.text).toStringDashed(), c.dashed) << c.text;
    }
    const Date build = Date::getDate();
    EXPECT_GE(build.year, 2019);
    EXPECT_GE(build.month, 1);
    EXPECT_LE(build.month, 12);
}

} // namespace lamira
