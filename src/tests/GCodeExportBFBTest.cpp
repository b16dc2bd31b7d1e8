#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>

#include "gcodeExport.h"
#include "tests/GcodeFixture.h"

namespace lamira
{

// The BFB dialect writes moves without E words: a motor speed "M108 S<rpm>", the extruder switched
// on by "M101" (extruder 0; M201 for extruder 1) and off by "M103", and every move with all of X, Y,
// Z and F, each line ended by CR LF.
class GCodeExportBFBTest : public GcodeFixture
{
  protected:
    std::ostringstream output;
    GCodeExport gcode;

    void SetUp() override
    {
        GcodeFixture::SetUp();
        addExtruders(2);
        global().add("machine_gcode_flavor", "BFB");
        gcode.preSetup();
        gcode.setOutputStream(&output);
        gcode.setZ(200);
    }

    std::string take()
    {
        const std::string text = output.str();
        output.str("");
        return text;
    }
};

// 0.08 mm^3/mm on filament of 1.75 mm (2.40528 mm^2) is 0.0332601 mm of filament per mm; at 30 mm/s
// that is 30 x 0.0332601 x 60 / 4 = 14.967 rpm, written with one decimal as 15. The firmware runs
// the motor at 14.97 rpm, so the feed rate becomes 1800 x 14.967 / 14.97 = 1799.6 mm/min.
TEST_F(GCodeExportBFBTest, ExtruderOnBeforeExtrusionsAndOffBeforeTravels)
{
    gcode.writeTravel(Point(10000, 20000), 150);
    EXPECT_EQ(take(), "M103\r\nG1 X10 Y20 Z0.2 F9000\r\n");

    gcode.writeExtrusion(Point(10500, 20000), 30, 0.08, PrintFeatureType::OuterWall);
    gcode.writeExtrusion(Point(10500, 21500), 30, 0.08, PrintFeatureType::OuterWall);
    EXPECT_EQ(take(), "M108 S15\r\nM101\r\nG1 X10.5 Y20 Z0.2 F1799.6\r\nG1 X10.5 Y21.5 Z0.2 F1799.6\r\n");

    gcode.writeTravel(Point(0, 0), 150);
    gcode.writeTravel(Point(0, 0), 150); // a move to where the nozzle is is still written
    EXPECT_EQ(take(), "M103\r\nG1 X0 Y0 Z0.2 F9000\r\nG1 X0 Y0 Z0.2 F9000\r\n");

    // The same motor speed again: only the extruder goes on.
    gcode.writeExtrusion(Point(1000, 0), 30, 0.08, PrintFeatureType::Infill);
    EXPECT_EQ(take(), "M101\r\nG1 X1 Y0 Z0.2 F1799.6\r\n");
    // Three millimetres of 0.08 mm^3/mm were extruded: 0.24 mm^3.
    EXPECT_NEAR(gcode.getTotalFilamentUsed(0), 0.24, 1e-6);
}

TEST_F(GCodeExportBFBTest, MotorSpeedChangesAndSecondExtruder)
{
    gcode.writeTravel(Point(0, 0), 150);
    gcode.writeExtrusion(Point(1000, 0), 30, 0.08, PrintFeatureType::Infill);
    gcode.writeTravel(Point(2000, 0), 150);
    // Twice the flow: 29.934 rpm, written as 29.9; the motor runs at 29.93 rpm.
    gcode.writeExtrusion(Point(3000, 0), 30, 0.16, PrintFeatureType::Infill);
    const std::string text = take();
    EXPECT_NE(text.find("M103\r\nG1 X2 Y0 Z0.2 F9000\r\nM108 S29.9\r\nM101\r\nG1 X3 Y0 Z0.2 F1800.2\r\n"),
              std::string::npos)
        << text;

    gcode.resetExtrusionValue(); // as a tool change does before the new extruder starts
    gcode.startExtruder(1);
    take();
    gcode.writeTravel(Point(4000, 0), 150);
    gcode.writeExtrusion(Point(5000, 0), 30, 0.16, PrintFeatureType::Infill);
    const std::string second = take();
    EXPECT_NE(second.find("M201\r\nG1 X5 Y0 Z0.2 F1800.2\r\n"), std::string::npos) << second;
    EXPECT_EQ(second.find("M101"), std::string::npos) << second;
}

// A travel lifted by a Z hop comes down before the next extrusion instead of descending along it.
TEST_F(GCodeExportBFBTest, ZHopEndsBeforeTheExtrusion)
{
    gcode.writeZhopStart(200);
    gcode.writeTravel(Point(0, 0), 150);
    gcode.writeExtrusion(Point(1000, 0), 30, 0.08, PrintFeatureType::Infill);
    const std::string text = take();
    EXPECT_NE(text.find("G1 X0 Y0 Z0.4 F9000\r\nG1 F600 Z0.2\r\nM108 S15\r\nM101\r\nG1 X1 Y0 Z0.2 F1799.6\r\n"),
              std::string::npos)
        << text;
}

// A motor speed that the firmware rounds to 0 would divide the feed rate by 0: it stays the speed.
TEST_F(GCodeExportBFBTest, MotorSpeedRoundingToZeroKeepsTheFeedRate)
{
    gcode.writeTravel(Point(0, 0), 150);
    take();
    gcode.writeExtrusion(Point(1000, 0), 30, 0.00001, PrintFeatureType::Infill);
    EXPECT_EQ(take(), "M108 S0\r\nM101\r\nG1 X1 Y0 Z0.2 F1800\r\n");
}

TEST_F(GCodeExportBFBTest, InvalidExtrusionRatesEndTheProcess)
{
    EXPECT_DEATH(
        gcode.writeExtrusion(Point(1000, 0), 30, std::numeric_limits<double>::infinity(), PrintFeatureType::Infill),
        "Infinite extrusion move!");
    EXPECT_DEATH(
        gcode.writeExtrusion(Point(1000, 0), 30, std::numeric_limits<double>::quiet_NaN(), PrintFeatureType::Infill),
        "NaN extrusion move!");
}

} // namespace lamira
