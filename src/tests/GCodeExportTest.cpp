/*
 * Checks the G-code text that GCodeExport produces by comparing it with literal expected lines,
 * and the two number writers beneath it by comparing them with reference forms built on printf.
 * The exporter tests share a pattern: extruders and settings go into the scene, preSetup reads
 * them, an output stream is attached, and moves or commands are then written and the collected
 * text compared. The exporter remembers position, feed rate, E value, retraction and temperatures
 * between calls, so expected lines depend on what came before. Tests that loop over dialects
 * therefore build a fresh exporter per case. Some tests also look at the planned blocks, the
 * reported lines, the filament totals and the print times.
 */
#include "gcodeExport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "settings/PathConfigs.h"
#include "tests/GcodeFixture.h"

namespace lamira
{

// The number is rounded first and trimmed afterwards: 0.123456 with five decimals becomes 0.12346,
// while 2.000004 becomes 2.00000 and then plain 2. Zeros before the decimal point must survive, as
// 3000 with no decimals shows.
TEST(GCodeNumberFormatTest, TrimmedDecimals)
{
    const struct
    {
        double value;
        unsigned decimals;
        const char* text;
    } cases[] = {
        {12.5, 1, "12.5"},  {3000, 0, "3000"},        {210, 1, "210"},   {0, 5, "0"},
        {1.23, 5, "1.23"},  {0.00049, 5, "0.00049"},  {9000, 1, "9000"}, {-0.5, 5, "-0.5"},
        {2.000004, 5, "2"}, {0.123456, 5, "0.12346"}, {1200, 2, "1200"}, {127.5, 1, "127.5"},
    };
    for (const auto& c : cases)
    {
        std::ostringstream out;
        writeTrimmedDecimal(out, c.value, c.decimals);
        EXPECT_EQ(out.str(), c.text) << c.value << " with " << c.decimals << " decimals";
    }
}

// Micrometres are written as millimetres without going through a rounding step, so all three
// decimals are exact. The values between -1000 and 0 matter because their whole part is 0 and
// cannot carry the minus sign: -50 must give -0.05.
TEST(GCodeNumberFormatTest, Millimetres)
{
    const struct
    {
        int32_t micrometres;
        const char* text;
    } cases[] = {
        {12000, "12"},
        {-3000, "-3"},
        {0, "0"},
        {1500, "1.5"},
        {12345, "12.345"},
        {5, "0.005"},
        {50, "0.05"},
        {-500, "-0.5"},
        {-50, "-0.05"},
        {-1500, "-1.5"},
        {std::numeric_limits<int32_t>::min(), "-2147483.648"},
        {std::numeric_limits<int32_t>::max(), "2147483.647"},
    };
    for (const auto& c : cases)
    {
        std::ostringstream out;
        writeMillimetres(out, c.micrometres);
        EXPECT_EQ(out.str(), c.text) << c.micrometres;
    }
}

/// writeTrimmedDecimal as printf forms it: "%.<n>F", then trailing zeros and point dropped.
static std::string printfTrimmedDecimal(double value, unsigned decimals)
{
    // The character at index 2 is replaced by the digit for the number of decimals, so this
    // reference works for 0 to 9 decimals; 10 would put a character after '9' into the format.
    char format[] = "%.0F";
    format[2] = static_cast<char>('0' + decimals);
    // The longest value tested, -1e308 with nine decimals, needs a sign, 309 digits, a point and
    // nine decimals, 320 characters in all. The string is built from the length snprintf returns,
    // so the text must fit the buffer completely.
    char text[400];
    std::string written(text, static_cast<size_t>(std::snprintf(text, sizeof(text), format, value)));
    // The point is looked for at the exact place where it must stand. INF and NAN have none there
    // and stay as they are, and with no decimals a number such as 3000 must not lose its zeros.
    // The size test comes first because the index is unsigned and would wrap for a text shorter
    // than the decimals.
    if (decimals > 0 && written.size() > decimals && written[written.size() - decimals - 1] == '.')
    {
        // The search stops at the point at the latest, so it finds a character even when all
        // decimals are zero: 12.50 becomes 12.5, and 3.00 becomes "3.", which loses its point
        // below.
        written.erase(written.find_last_not_of('0') + 1);
        if (written.back() == '.')
        {
            written.pop_back();
        }
    }
    return written;
}

static std::string trimmedDecimal(double value, unsigned decimals)
{
    std::ostringstream out;
    writeTrimmedDecimal(out, value, decimals);
    return out.str();
}

// The edges cover exact ties, negative zero, values that round to zero, huge magnitudes and
// non-finite values. 0.125 lies exactly halfway at two decimals, whereas 0.15 has no exact binary
// form and so is no true tie at one decimal. The sign is part of the comparison: -0.000004 with
// five decimals gives -0 in the printf form.
TEST(GCodeNumberFormatTest, TrimmedDecimalsMatchPrintfAtEdges)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double edges[] = {
        0.5,          1.5,
        2.5,          -2.5,
        0.125,        0.375,
        -0.125,       0.05,
        0.15,         0.25,
        1.00005,      2.000005,
        0.0000049,    0.0000051,
        0.00000500,   -0.000004,
        -0.0,         0.0,
        -1e-300,      1e-300,
        4.9e-324,     0.1 + 0.2,
        9.99995,      99999.999995,
        1e15 + 0.5,   123456789.123456789,
        2147483647.5, -2147483648.5,
        1e22,         1e300,
        -1e308,       infinity,
        -infinity,    std::numeric_limits<double>::quiet_NaN(),
    };
    for (const double value : edges)
    {
        for (const unsigned decimals : {0u, 1u, 2u, 5u, 9u})
        {
            EXPECT_EQ(trimmedDecimal(value, decimals), printfTrimmedDecimal(value, decimals))
                << value << " with " << decimals << " decimals";
        }
    }
}

TEST(GCodeNumberFormatTest, TrimmedDecimalsMatchPrintfOverSweep)
{
    // Exact halves of the last decimal (ties), values near them and scattered magnitudes.
    uint64_t state = 12345;
    // Each round checks four values, which makes 800000 comparisons. The generator starts from a
    // constant, so a failing value comes up again on the next run.
    for (int n = 0; n < 200000; n++)
    {
        // The product is meant to exceed 64 bits; unsigned arithmetic wraps around in a defined
        // way.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top four bits select a unit between 1 and 2^-15.
        const double unit = std::ldexp(1.0, -static_cast<int>(state >> 60));
        // The top 24 bits, shifted to the range -8388608 to 8388607, count how many units to take.
        // Both factors are exact in a double, and so is the product, which is what makes real ties
        // possible: 1 x 2^-3 is 0.125, a tie at two decimals.
        const double tie = static_cast<double>(static_cast<int64_t>(state >> 40) - (1 << 23)) * unit;
        // A 53-bit integer fits a double without rounding. The exponent runs from -80 to -17, so
        // the magnitudes stay below 2^36 and reach down to values that vanish at five decimals.
        const double scattered = std::ldexp(static_cast<double>(state >> 11), static_cast<int>(state % 64) - 80);
        // nextafter moves a tie by one representable step towards zero, so a writer that rounds
        // after a lossy multiplication is caught treating it as the tie itself.
        for (const double value : {tie, std::nextafter(tie, 0.0), scattered, -scattered})
        {
            const unsigned decimals = static_cast<unsigned>(n % 6);
            // Stops at the first mismatch, since a systematic difference would otherwise report up
            // to 800000 failures. The hexfloat output gives the exact bits needed to repeat the
            // case.
            ASSERT_EQ(trimmedDecimal(value, decimals), printfTrimmedDecimal(value, decimals))
                << std::hexfloat << value << " with " << decimals << " decimals";
        }
    }
}

TEST(GCodeNumberFormatTest, MillimetresMatchPrintfForm)
{
    const auto printf_form = [](int32_t micrometres)
    {
        // Widened before the sign is dropped, because the magnitude of the smallest int32_t,
        // 2147483648, does not fit into 32 bits.
        const long long magnitude = std::llabs(static_cast<long long>(micrometres));
        char text[32];
        // The sign is written separately from the whole part: for -500 that part is 0, and
        // printing it as a signed number would lose the minus.
        int length = std::snprintf(text, sizeof(text), "%s%lld", micrometres < 0 ? "-" : "", magnitude / 1000);
        if (magnitude % 1000 != 0)
        {
            // The remainder is padded to three digits so that its leading zeros count: 50 gives
            // .050, which is then trimmed to .05.
            length += std::snprintf(text + length, sizeof(text) - length, ".%03lld", magnitude % 1000);
            // The remainder is not zero here, so the loop meets a non-zero digit before it could
            // reach the point.
            while (text[length - 1] == '0')
            {
                length--;
            }
        }
        return std::string(text, static_cast<size_t>(length));
    };
    std::vector<int32_t> values;
    // Covers every micrometre from -30 mm to 30 mm, and with it all remainders under both signs.
    for (int32_t micrometres = -30000; micrometres <= 30000; micrometres++)
    {
        values.push_back(micrometres);
    }
    for (const int32_t extreme : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 1,
                                  std::numeric_limits<int32_t>::max(), 1000000000, -999999999})
    {
        values.push_back(extreme);
    }
    for (const int32_t micrometres : values)
    {
        std::ostringstream out;
        writeMillimetres(out, micrometres);
        ASSERT_EQ(out.str(), printf_form(micrometres)) << micrometres;
    }
}

/// 5 mm at 40 mm/s, primed back at 30 mm/s.
static RetractionConfig fiveMillimetreRetraction()
{
    // The speeds appear in the expected lines as mm/min: 40 mm/s is F2400 for the retraction and
    // 30 mm/s is F1800 for the way back.
    RetractionConfig retraction;
    retraction.distance = 5;
    retraction.speed = 40;
    retraction.prime_speed = 30;
    // Must be above 0, since a maximum of 0 blocks unforced retractions.
    retraction.retraction_count_max = 10;
    return retraction;
}

// Fixture with one exporter and the stream it writes to. There is no SetUp here, so a test picks
// its dialect itself through setUpExport or setUpDialect before it writes. The stream is declared
// before the exporter that holds a pointer to it, and members are destroyed in reverse order, so
// it outlives the exporter.
class GCodeExportTest : public GcodeFixture
{
  protected:
    std::ostringstream output;
    GCodeExport gcode;

    /// One extruder (or more), the dialect's setting text, then preSetup into the string stream.
    void setUpExport(const std::string& flavor_text, size_t extruder_count = 1)
    {
        addExtruders(extruder_count);
        global().add("machine_gcode_flavor", flavor_text);
        // The flavor must be in the settings by now, because preSetup picks the dialect and its
        // line end from them.
        gcode.preSetup();
        gcode.setOutputStream(&output);
    }

    /// A further exporter for the dialect's setting text, writing into out.
    void setUpDialect(GCodeExport& exporter, std::ostringstream& out, const std::string& flavor_text)
    {
        // Adds no extruder, so callers run addExtruders first. A later call with another dialect
        // relies on the new setting text taking the place of the earlier one.
        global().add("machine_gcode_flavor", flavor_text);
        exporter.preSetup();
        exporter.setOutputStream(&out);
    }

    // Returns what was written since the last call and empties the stream. Tests also call it just
    // to drop lines they are not interested in, so that the next comparison starts clean.
    std::string take()
    {
        const std::string text = output.str();
        output.str("");
        return text;
    }
};

// The moves of one short sequence in every dialect that writes its own moves: a travel down to the
// first layer, then two extrusions of 0.08 mm^3/mm (0.5 mm and 1.5 mm long). Filament 1.75 mm has
// an area of 2.40528 mm^2: 0.04 mm^3 is 0.01663 mm, 0.16 mm^3 is 0.06652 mm.
TEST_F(GCodeExportTest, MovesPerDialect)
{
    // The lines also show what is left out: Z appears when the height changes and F when the feed
    // rate changes, so the last move carries neither. E words are absolute: the second is 0.04 +
    // 0.12 = 0.16 mm^3, or 0.06652 mm. The TarvGCode and volumetric dialects write the volume
    // itself, and Mach3 uses the letter A. "Marlin" and "RepRap" select the same flavor.
    const struct
    {
        const char* setting;
        EGCodeFlavor flavor;
        const char* text;
    } cases[] = {
        {"Marlin", EGCodeFlavor::Marlin,
         "G0 F9000 X10 Y20 Z0.2\nG1 F1800 X10.5 Y20 E0.01663\nG1 X10.5 Y21.5 E0.06652\n"},
        {"RepRap", EGCodeFlavor::Marlin,
         "G0 F9000 X10 Y20 Z0.2\nG1 F1800 X10.5 Y20 E0.01663\nG1 X10.5 Y21.5 E0.06652\n"},
        {"TarvGCode", EGCodeFlavor::TarvGCode,
         "G0 F9000 X10 Y20 Z0.2\nG1 F1800 X10.5 Y20 E0.04\nG1 X10.5 Y21.5 E0.16\n"},
        {"Makerbot", EGCodeFlavor::Makerbot,
         "G0 F9000 X10 Y20 Z0.2\nG1 F1800 X10.5 Y20 E0.01663\nG1 X10.5 Y21.5 E0.06652\n"},
        {"Mach3", EGCodeFlavor::Mach3, "G0 F9000 X10 Y20 Z0.2\nG1 F1800 X10.5 Y20 A0.01663\nG1 X10.5 Y21.5 A0.06652\n"},
        {"RepRap (Volumetric)", EGCodeFlavor::MarlinVolumetric,
         "G0 F9000 X10 Y20 Z0.2\nG1 F1800 X10.5 Y20 E0.04\nG1 X10.5 Y21.5 E0.16\n"},
        {"Kestrin", EGCodeFlavor::Kestrin,
         "G0 F9000 X10 Y20 Z0.2\nG1 F1800 X10.5 Y20 E0.01663\nG1 X10.5 Y21.5 E0.06652\n"},
        {"Repetier", EGCodeFlavor::Repetier,
         "G0 F9000 X10 Y20 Z0.2\nG1 F1800 X10.5 Y20 E0.01663\nG1 X10.5 Y21.5 E0.06652\n"},
        {"RepRap (RepRap)", EGCodeFlavor::RepRap,
         "G0 F9000 X10 Y20 Z0.2\nG1 F1800 X10.5 Y20 E0.01663\nG1 X10.5 Y21.5 E0.06652\n"},
    };
    addExtruders(1);
    for (const auto& c : cases)
    {
        // A new exporter per dialect, since a reused one would remember the position and feed rate
        // and leave words out of the first line.
        GCodeExport exporter;
        std::ostringstream out;
        setUpDialect(exporter, out, c.setting);
        EXPECT_EQ(exporter.getFlavor(), c.flavor) << c.setting;
        exporter.setZ(200);
        exporter.writeTravel(Point(10000, 20000), 150);
        exporter.writeExtrusion(Point(10500, 20000), 30, 0.08, PrintFeatureType::OuterWall);
        exporter.writeExtrusion(Point(10500, 21500), 30, 0.08, PrintFeatureType::OuterWall);
        EXPECT_EQ(out.str(), c.text) << c.setting;
    }
}

// The first extruder's letter is A, as in the move table, and counting on from there gives C for
// extruder 2.
TEST_F(GCodeExportTest, Mach3AxisLetterPerExtruder)
{
    setUpExport("Mach3", 3);
    gcode.startExtruder(2);
    take();
    gcode.writeExtrusion(Point(1000, 0), 10, 0.5, PrintFeatureType::Infill);
    EXPECT_NE(take().find(" C"), std::string::npos);
}

// Each coordinate's sign and leading zeros must survive the conversion: -50 um is written as
// -0.05. The skipped first travel does not use up the feed rate either, so F6000 stands on the
// first line really written.
TEST_F(GCodeExportTest, NegativeAndZeroCoordinates)
{
    setUpExport("Marlin");
    gcode.setZ(20000);
    gcode.writeTravel(Point(0, 0), 100); // the remembered start (0, 0, 20 mm): nothing
    gcode.writeTravel(Point(1000, 0), 100);
    gcode.writeTravel(Point(0, 0), 100);
    gcode.writeTravel(Point(5, -1500), 100);
    gcode.writeTravel(Point(-500, -50), 100);
    // Moves at the start height of 20 mm write no Z.
    EXPECT_EQ(take(), "G0 F6000 X1 Y0\nG0 X0 Y0\nG0 X0.005 Y-1.5\nG0 X-0.5 Y-0.05\n");
}

TEST_F(GCodeExportTest, MoveToCurrentPositionWritesAndPlansNothing)
{
    setUpExport("Marlin");
    gcode.setZ(200);
    gcode.writeTravel(Point(1000, 1000), 100);
    take();
    // Counted after the first travel, which plans a block and reports a line of its own. The two
    // calls that follow must leave both counts as they are.
    const size_t blocks = gcode.getEstimator().getBlocks().size();
    const size_t reports = communication->lines.size();
    gcode.writeTravel(Point(1000, 1000), 100);
    gcode.writeExtrusion(Point(1000, 1000), 30, 0.1, PrintFeatureType::Skin);
    EXPECT_EQ(take(), "");
    EXPECT_EQ(gcode.getEstimator().getBlocks().size(), blocks);
    EXPECT_EQ(communication->lines.size(), reports);
}

// The retraction between the two travels reports no line, which is why two are expected. It
// changes the type and width under which the next travel is reported.
TEST_F(GCodeExportTest, TravelReportsRetractedState)
{
    setUpExport("Marlin");
    gcode.setZ(200);
    gcode.writeTravel(Point(1000, 0), 100);
    gcode.writeRetraction(fiveMillimetreRetraction());
    gcode.writeTravel(Point(2000, 0), 100);
    ASSERT_EQ(communication->lines.size(), 2u);
    EXPECT_EQ(communication->lines[0].type, PrintFeatureType::MoveCombing);
    EXPECT_EQ(communication->lines[0].width, 100);
    EXPECT_EQ(communication->lines[1].type, PrintFeatureType::MoveRetraction);
    EXPECT_EQ(communication->lines[1].width, 200);
    EXPECT_EQ(communication->lines[1].to, Point(2000, 0));
    EXPECT_EQ(communication->lines[1].thickness, 200); // layer_height 0.2 mm
}

// The offset is subtracted from what is written: 10 - 1.5 gives X8.5 and 10 - (-2) gives Y12. The
// exporter's own position stays in unshifted coordinates, so planning does not depend on the
// nozzle.
TEST_F(GCodeExportTest, NozzleOffsetShiftsWrittenCoordinatesOnly)
{
    addExtruders(1);
    train(0).add("machine_nozzle_offset_x", "1.5");
    train(0).add("machine_nozzle_offset_y", "-2");
    gcode.preSetup();
    gcode.setOutputStream(&output);
    gcode.setZ(200);
    gcode.writeTravel(Point(10000, 10000), 100);
    EXPECT_EQ(take(), "G0 F6000 X8.5 Y12 Z0.2\n");
    EXPECT_EQ(gcode.getPositionXY(), Point(10000, 10000));

    global().add("machine_use_extruder_offset_to_offset_coords", "false");
    // The changed setting takes effect through another preSetup. The remembered height and feed
    // rate survive it, as the next line has neither Z nor F.
    gcode.preSetup();
    gcode.writeTravel(Point(20000, 10000), 100);
    EXPECT_EQ(take(), "G0 X20 Y10\n");
}

// Retract, hop, then extrude: the hop ends first, then the filament comes back, then the move.
TEST_F(GCodeExportTest, ExtrusionWhileHoppedEndsHopThenUnretracts)
{
    setUpExport("Marlin");
    gcode.setZ(200);
    gcode.writeTravel(Point(0, 1000), 100);
    gcode.writeRetraction(fiveMillimetreRetraction());
    gcode.writeZhopStart(1000);
    gcode.writeTravel(Point(3000, 1000), 100);
    gcode.writeExtrusion(Point(4000, 1000), 100, 0.1, PrintFeatureType::Infill);
    // The hop rises from 0.2 to 1.2 mm and the travel repeats that height. Lowering the nozzle
    // before the filament returns keeps the priming at the layer's height. Absolute E goes from -5
    // back to 0, and the 1 mm extrusion of 0.1 mm^3/mm then adds 0.1 / 2.40528 = 0.04158 mm.
    const std::string expected = "G0 F6000 X0 Y1 Z0.2\n"
                                 "G1 F2400 E-5\n"
                                 "G1 F600 Z1.2\n"
                                 "G0 F6000 X3 Y1 Z1.2\n"
                                 "G1 F600 Z0.2\n"
                                 "G1 F1800 E0\n"
                                 "G1 F6000 X4 Y1 E0.04158\n";
    EXPECT_EQ(take(), expected);
}

// In relative mode each E word is the change since the line before, and the flow-rate offset is
// counted once: the relative words add up to the last absolute word, and a travel extrudes nothing.
TEST_F(GCodeExportTest, RelativeExtrusionCountsFlowOffsetOnce)
{
    // Writes the same moves in absolute or relative mode with a fresh exporter. The setting is in
    // place before preSetup runs, and the second run replaces the value of the first.
    const auto run = [this](bool relative)
    {
        global().add("relative_extrusion", relative ? "true" : "false");
        GCodeExport exporter;
        std::ostringstream out;
        exporter.preSetup();
        exporter.setOutputStream(&out);
        exporter.setZ(200);
        exporter.setFlowRateExtrusionSettings(0.5, 0.1);
        exporter.writeTravel(Point(0, 0), 100);
        exporter.writeExtrusion(Point(10000, 0), 30, 0.08, PrintFeatureType::Infill, true);
        exporter.writeTravel(Point(10000, 5000), 100);
        exporter.writeExtrusion(Point(20000, 5000), 30, 0.08, PrintFeatureType::Infill, true);
        exporter.writeExtrusion(Point(30000, 5000), 30, 0.08, PrintFeatureType::Infill, true);
        return out.str();
    };
    addExtruders(1);
    // Collects the number of each E word in order; lines without one are skipped. A G0 line that
    // has an E word is also recorded in travel_e, since a travel that moves filament is what the
    // test must rule out.
    const auto eWords = [](const std::string& text, std::vector<std::string>* travel_e)
    {
        std::vector<double> words;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
        {
            const size_t e = line.find(" E");
            if (e == std::string::npos)
            {
                continue;
            }
            words.push_back(std::stod(line.substr(e + 2)));
            if (line.rfind("G0", 0) == 0)
            {
                travel_e->push_back(line);
            }
        }
        return words;
    };
    std::vector<std::string> absolute_travels;
    std::vector<std::string> relative_travels;
    const std::vector<double> absolute = eWords(run(false), &absolute_travels);
    const std::vector<double> relative = eWords(run(true), &relative_travels);
    // Guards the back() calls below, which are undefined on an empty vector.
    ASSERT_FALSE(absolute.empty());
    double relative_sum = 0;
    for (double word : relative)
    {
        relative_sum += word;
    }
    // 3 x 10 mm x 0.08 mm^3/mm = 2.4 mm^3 = 0.99781 mm, plus the offset min(0.5, 0.08 * 30 * 0.1) = 0.24.
    EXPECT_NEAR(absolute.back(), 0.99781 + 0.24, 2e-5);
    // The tolerance is wider than for a single word because each written word is rounded to five
    // decimals and the errors add up in the sum.
    EXPECT_NEAR(relative_sum, absolute.back(), 3e-5);
    // The message is evaluated when the expectation fails, and then the vector has a first
    // element.
    EXPECT_TRUE(relative_travels.empty()) << relative_travels.front();
}

// Every extruder overrides the Z feed rate, so none comes from the settings at preSetup; a Z hop
// written before any plan set the override must still have a positive speed.
TEST_F(GCodeExportTest, ZHopHasPositiveFeedrateWhenEveryExtruderOverrides)
{
    setUpExport("Marlin", 2);
    train(0).add("max_feedrate_z_override", "5");
    train(1).add("max_feedrate_z_override", "7");
    // The fixture's exporter ran preSetup before the overrides were added. This one runs it
    // afterwards, which is the situation under test.
    GCodeExport exporter;
    exporter.preSetup();
    exporter.setOutputStream(&output);
    EXPECT_GT(exporter.getCurrentMaxZFeedrate(), 0);
    exporter.setZ(200);
    exporter.writeZhopStart(500);
    EXPECT_EQ(take(), "G1 F600 Z0.7\n"); // machine_max_feedrate_z 10 mm/s
}

TEST_F(GCodeExportTest, PreSetupReadsDialectAndLineEnd)
{
    // The BFB dialect ends lines with CR LF. Running preSetup again for Marlin must bring back the
    // plain line feed rather than keep the old one.
    setUpExport("BFB");
    gcode.writeLine("M84");
    EXPECT_EQ(take(), "M84\r\n");
    global().add("machine_gcode_flavor", "Marlin");
    gcode.preSetup();
    gcode.writeCode("M84");
    EXPECT_EQ(take(), "M84\n");
}

TEST_F(GCodeExportTest, UnitConversions)
{
    setUpExport("Marlin");
    // Cross-section of 1.75 mm filament, whose radius is 0.875 mm. In Marlin E counts millimetres
    // of filament, so this volume is E 1. In the volumetric dialect E counts mm^3, so 1 mm of
    // filament is E equal to the area.
    const double area = 3.141592653589793 * 0.875 * 0.875;
    EXPECT_DOUBLE_EQ(gcode.mm3ToE(area), 1.0);
    EXPECT_DOUBLE_EQ(gcode.mmToE(2.0), 2.0);
    EXPECT_DOUBLE_EQ(gcode.eToMm(3.0), 3.0);
    gcode.setFlavor(EGCodeFlavor::MarlinVolumetric);
    EXPECT_DOUBLE_EQ(gcode.mm3ToE(2.0), 2.0);
    EXPECT_DOUBLE_EQ(gcode.mmToE(1.0), area);
    EXPECT_DOUBLE_EQ(gcode.eToMm(area), 1.0);
}

// At full speed the wall's 100 mm at 100 mm/s take 1 s and the travel's 50 mm at 150 mm/s take
// 0.33 s; speeding up and slowing down can only add to that, which gives the lower bounds. The
// second update must add to the totals of the first instead of replacing them.
TEST_F(GCodeExportTest, PrintTimeAccumulatesPerFeature)
{
    setUpExport("Marlin");
    gcode.setZ(200);
    gcode.writeTravel(Point(0, 0), 100);
    gcode.writeExtrusion(Point(100000, 0), 100, 0.08, PrintFeatureType::OuterWall);
    gcode.writeTravel(Point(100000, 50000), 150);
    gcode.updateTotalPrintTime();
    gcode.writeExtrusion(Point(0, 50000), 100, 0.08, PrintFeatureType::Infill);
    gcode.updateTotalPrintTime();
    const std::vector<Duration> times = gcode.getTotalPrintTimePerFeature();
    // The size is asserted first because the feature types are used as indices below.
    ASSERT_EQ(times.size(), 11u);
    EXPECT_GT(times[static_cast<int>(PrintFeatureType::OuterWall)], 1.0);
    EXPECT_GT(times[static_cast<int>(PrintFeatureType::Infill)], 1.0);
    EXPECT_GT(times[static_cast<int>(PrintFeatureType::MoveCombing)], 0.3);
    EXPECT_EQ(times[static_cast<int>(PrintFeatureType::Skin)], 0.0);
    double total = 0;
    for (const Duration& time : times)
    {
        total += time;
    }
    EXPECT_DOUBLE_EQ(gcode.getSumTotalPrintTimes(), total);
    EXPECT_NE(output.str().find(";TIME_ELAPSED:"), std::string::npos);

    gcode.resetTotalPrintTimeAndFilament();
    EXPECT_EQ(gcode.getSumTotalPrintTimes(), 0.0);
    EXPECT_EQ(gcode.getTotalFilamentUsed(0), 0.0);
}

TEST_F(GCodeExportTest, FilamentUsedCountsCurrentExtrusion)
{
    setUpExport("Marlin");
    gcode.setZ(200);
    gcode.writeTravel(Point(0, 0), 100);
    gcode.writeExtrusion(Point(10000, 0), 30, 0.5, PrintFeatureType::Infill);
    EXPECT_NEAR(gcode.getTotalFilamentUsed(0), 5.0, 1e-9);
    // Setting the E value back to 0 must not lose material: the 10 mm x 0.5 mm^3/mm = 5 mm^3
    // already extruded stay in the total, and the next move brings it to 10.
    gcode.resetExtrusionValue();
    gcode.writeExtrusion(Point(20000, 0), 30, 0.5, PrintFeatureType::Infill);
    EXPECT_NEAR(gcode.getTotalFilamentUsed(0), 10.0, 1e-9);
}

// The index is signed, so both ends of the range are checked. The double backslashes make the
// parentheses literal, since the expected message is a regular expression.
TEST_F(GCodeExportTest, ExtruderIsUsedChecksRange)
{
    setUpExport("Marlin");
    EXPECT_FALSE(gcode.getExtruderIsUsed(0));
    EXPECT_DEATH(gcode.getExtruderIsUsed(16), "extruder_nr < static_cast<int>\\(MAX_EXTRUDERS\\)");
    EXPECT_DEATH(gcode.getExtruderIsUsed(-1), "extruder_nr >= 0");
}

TEST_F(GCodeExportTest, InvalidExtrusionRatesEndTheProcess)
{
    setUpExport("Marlin");
    // A death test runs its statement in a child process, so the exporter here is unchanged and
    // the NaN case starts from the same state.
    EXPECT_DEATH(
        gcode.writeExtrusion(Point(1000, 0), 30, std::numeric_limits<double>::infinity(), PrintFeatureType::Infill),
        "Infinite extrusion move!");
    EXPECT_DEATH(
        gcode.writeExtrusion(Point(1000, 0), 30, std::numeric_limits<double>::quiet_NaN(), PrintFeatureType::Infill),
        "NaN extrusion move!");
}

#ifdef NDEBUG
// Without assertions a scene can hold more trains than the exporter has slots: it refuses them.
TEST_F(GCodeExportTest, MoreThanSixteenExtrudersRefused)
{
    addExtruders(MAX_EXTRUDERS + 1);
    EXPECT_EXIT(gcode.preSetup(), testing::ExitedWithCode(2), "at most 16 are supported");
}
#endif

} // namespace lamira

namespace lamira
{

// The commands that end a job (accelerations, jerk, Z feed rate, fan, waited temperatures) in
// every dialect.
TEST_F(GCodeExportTest, MachineCommandsPerDialect)
{
    // The rows differ in more than letters. RepRap (RepRap) takes jerk and Z feed rate per minute,
    // so 20 becomes 1200 and 5 becomes 300. Repetier has one jerk value and writes no Z feed rate.
    // Makerbot sets the nozzle temperature and waits with M116, and TarvGCode writes nothing for
    // the bed. Full fan speed is S255 where M106 is used.
    const struct
    {
        const char* setting;
        const char* text;
    } cases[] = {
        {"Marlin",
         "M204 S3000\nM204 S2000\nM205 X20 Y20\nM203 Z5\nM106 S255\nM107\nM105\nM109 S210\nM140 S60\nM105\nM190 S60\n"},
        {"TarvGCode", "M204 S3000\nM204 S2000\nM205 X20 Y20\nM203 Z5\nM106 S255\nM107\nM109 S210\n"},
        {"Makerbot", "M204 S3000\nM204 S2000\nM205 X20 Y20\nM203 Z5\nM126 T0\nM127 T0\nM104 S210\nM116\nM190 S60\n"},
        {"BFB",
         "M204 S3000\r\nM204 S2000\r\nM205 X20 Y20\r\nM203 Z5\r\nM106 S255\r\nM107\r\nM109 S210\r\nM190 S60\r\n"},
        {"Mach3", "M204 S3000\nM204 S2000\nM205 X20 Y20\nM203 Z5\nM106 S255\nM107\nM109 S210\nM190 S60\n"},
        {"RepRap (Volumetric)",
         "M204 S3000\nM204 S2000\nM205 X20 Y20\nM203 Z5\nM106 S255\nM107\nM109 S210\nM190 S60\n"},
        {"Kestrin", "M204 S3000\nM204 S2000\nM205 X20 Y20\nM203 Z5\nM106 S255\nM107\nM109 S210\nM190 S60\n"},
        {"Repetier", "M201 X3000 Y3000\nM202 X2000 Y2000\nM207 X20\nM106 S255\nM107\nM109 S210\nM190 S60\n"},
        {"RepRap (RepRap)",
         "M204 P3000\nM204 T2000\nM566 X1200 Y1200\nM203 Z300\nM106 S255\nM107\nM109 S210\nM190 S60\n"},
    };
    addExtruders(1);
    for (const auto& c : cases)
    {
        GCodeExport exporter;
        std::ostringstream out;
        setUpDialect(exporter, out, c.setting);
        exporter.writePrintAcceleration(3000);
        exporter.writeTravelAcceleration(2000);
        exporter.writeJerk(20);
        exporter.writeMaxZFeedrate(5);
        exporter.writeFanCommand(100);
        exporter.writeFanCommand(0);
        exporter.writeTemperatureCommand(0, 210, true);
        exporter.writeBedTemperatureCommand(60, true);
        EXPECT_EQ(out.str(), c.text) << c.setting;
    }
}

} // namespace lamira

namespace lamira
{

// Retraction, priming and extruder switches.

TEST_F(GCodeExportTest, RetractingTwiceWritesOneLineAndCountsOnce)
{
    setUpExport("Marlin");
    RetractionConfig retraction = fiveMillimetreRetraction();
    retraction.retraction_count_max = 2;
    // Nothing is extruded in this test, so all its retractions fall within the window and the
    // maximum of 2 decides.
    retraction.retraction_extrusion_window = 100;
    gcode.writeRetraction(retraction);
    gcode.writeRetraction(retraction);
    EXPECT_EQ(take(), "G1 F2400 E-5\n");
    // The second call did not enter the count: one more retraction fits in the window.
    gcode.writeUnretractionAndPrime();
    gcode.writeRetraction(retraction);
    gcode.writeUnretractionAndPrime();
    gcode.writeRetraction(retraction);
    // One retraction line, not two: the second real retraction still fits and the third is
    // refused. Had the repeated call above been counted, the second would be missing as well.
    EXPECT_EQ(take(), "G1 F1800 E0\nG1 F2400 E-5\nG1 F1800 E0\n");
}

// At most 3 retractions within 1 mm of extruded filament; forced ones always, and they count.
TEST_F(GCodeExportTest, RetractionCountWindow)
{
    setUpExport("Marlin");
    RetractionConfig retraction = fiveMillimetreRetraction();
    retraction.retraction_count_max = 3;
    retraction.retraction_extrusion_window = 1;
    gcode.setZ(200);
    gcode.writeTravel(Point(0, 0), 100);
    take();
    std::vector<bool> written;
    for (int n = 1; n <= 4; n++)
    {
        // One round extrudes 0.08 mm^3, or 0.033 mm of filament, so all four rounds stay well
        // inside the 1 mm window. From the second round on, the extrusion first brings the
        // filament back, which allows the next retraction.
        gcode.writeExtrusion(Point(n * 1000, 0), 10, 0.08, PrintFeatureType::Infill);
        // Drops the unretraction and the extrusion, so that the search below sees what
        // writeRetraction wrote and nothing else.
        take();
        gcode.writeRetraction(retraction);
        written.push_back(take().find("G1 F2400") != std::string::npos);
    }
    EXPECT_EQ(written, (std::vector<bool>{true, true, true, false}));
    gcode.writeRetraction(retraction, true);
    EXPECT_EQ(take(), "G1 F2400 E-4.86696\n"); // 4 mm of 0.08 mm^3/mm extruded: 0.13304 mm

    // A maximum count of 0 stops every unforced retraction.
    retraction.retraction_count_max = 0;
    gcode.writeExtrusion(Point(9000, 0), 10, 0.08, PrintFeatureType::Infill);
    take();
    gcode.writeRetraction(retraction);
    EXPECT_EQ(take(), "");
}

TEST_F(GCodeExportTest, PrimeWithoutRetractionAndCoastedVolume)
{
    setUpExport("Marlin");
    gcode.addPendingPrimeVolume(2.40528); // 1 mm of 1.75 mm filament
    gcode.writeUnretractionAndPrime();
    EXPECT_EQ(take(), "G1 F2700 E1\n"); // no retraction yet: the prime speed of the settings
    RetractionConfig retraction = fiveMillimetreRetraction();
    retraction.prime_volume = 2.40528;
    gcode.writeRetraction(retraction);
    gcode.writeUnretractionAndPrime();
    // From E1 the retraction goes to 1 - 5 = -4. The way back returns the 5 mm plus the prime
    // volume, which is 1 mm of filament, and ends at -4 + 5 + 1 = 2.
    EXPECT_EQ(take(), "G1 F2400 E-4\nG1 F1800 E2\n");
}

TEST_F(GCodeExportTest, RetractionInRelativeMode)
{
    // Set before setUpExport, so that it is in place when preSetup runs. In this mode the way back
    // is written as the change, E5, where absolute mode writes E0.
    global().add("relative_extrusion", "true");
    setUpExport("Marlin");
    gcode.writeRetraction(fiveMillimetreRetraction());
    gcode.writeUnretractionAndPrime();
    EXPECT_EQ(take(), "G1 F2400 E-5\nG1 F1800 E5\n");
}

// After more than 10000 mm^3 the unretraction resets the E axis (not in Makerbot; without the line
// in relative mode), and the material used stays counted.
TEST_F(GCodeExportTest, EAxisResetAfterTenThousandCubicMillimetres)
{
    const struct
    {
        const char* flavor;
        bool relative;
        bool reset_line;
    } cases[] = {{"Marlin", false, true}, {"Marlin", true, false}, {"Makerbot", false, false}};
    addExtruders(1);
    for (const auto& c : cases)
    {
        global().add("relative_extrusion", c.relative ? "true" : "false");
        GCodeExport exporter;
        std::ostringstream out;
        setUpDialect(exporter, out, c.flavor);
        exporter.setZ(200);
        exporter.writeTravel(Point(0, 0), 100);
        // 100 mm at 101 mm^3/mm passes the limit in a single move.
        exporter.writeExtrusion(Point(100000, 0), 10, 101, PrintFeatureType::Infill); // 10100 mm^3
        // The reset belongs to the unretraction, so the filament must be retracted for the next
        // extrusion to trigger it.
        exporter.writeRetraction(fiveMillimetreRetraction());
        out.str("");
        exporter.writeExtrusion(Point(100000, 1000), 10, 1, PrintFeatureType::Infill);
        EXPECT_EQ(out.str().find("G92 E0") != std::string::npos, c.reset_line) << c.flavor << c.relative;
        // 10100 mm^3 from before the reset plus 1 mm x 1 mm^3/mm after it. The total must hold
        // whether or not a G92 line was written.
        EXPECT_NEAR(exporter.getTotalFilamentUsed(0), 10101, 1e-6) << c.flavor << c.relative;
    }
}

// With firmware retraction the distance and speeds of the configuration do not reach the text. A
// retraction for an extruder switch is marked with S1; comparing the start of the text leaves the
// rest of the switch open.
TEST_F(GCodeExportTest, FirmwareRetraction)
{
    addExtruders(2);
    global().add("machine_firmware_retract", "true");
    setUpDialect(gcode, output, "Marlin");
    gcode.writeRetraction(fiveMillimetreRetraction());
    gcode.writeUnretractionAndPrime();
    EXPECT_EQ(take(), "G10\nG11\n");
    gcode.switchExtruder(1, fiveMillimetreRetraction(), Point(0, 0));
    EXPECT_EQ(take().rfind("G10 S1\n", 0), 0u);
}

TEST_F(GCodeExportTest, KestrinPrimeTrain)
{
    addExtruders(1);
    setUpDialect(gcode, output, "Kestrin");
    gcode.setZ(300);
    gcode.writeTravel(Point(1000, 1000), 100);
    take();
    gcode.writePrimeTrain(100);
    gcode.writePrimeTrain(100); // once per extruder
    // After the prime the height is written again although setZ was not called, and the second
    // writePrimeTrain adds nothing.
    EXPECT_EQ(take(), "G280 S1\nG0 Z0.3\n");

    // A second exporter is needed because the first has already primed this extruder. With the
    // blob enabled the S1 is gone, and the nozzle first travels to the absolute prime position.
    GCodeExport blob;
    std::ostringstream blob_out;
    train(0).add("prime_blob_enable", "true");
    train(0).add("extruder_prime_pos_abs", "true");
    train(0).add("extruder_prime_pos_x", "5");
    train(0).add("extruder_prime_pos_y", "6");
    train(0).add("extruder_prime_pos_z", "0.3");
    setUpDialect(blob, blob_out, "Kestrin");
    blob.writePrimeTrain(100);
    EXPECT_EQ(blob_out.str(), "G0 F6000 X5 Y6 Z0.3\nG280\n");
}

// Retract, hop, reset, the old extruder's end code, travel, then the new extruder with its start code.
TEST_F(GCodeExportTest, ExtruderSwitchSequence)
{
    addExtruders(2);
    train(0).add("machine_extruder_end_code", "; end 0");
    train(1).add("machine_extruder_start_code", "; start 1");
    setUpDialect(gcode, output, "Marlin");
    gcode.setZ(200);
    // Switching to the extruder already in use must write nothing, not even the retraction or the
    // hop.
    gcode.switchExtruder(0, fiveMillimetreRetraction(), Point(0, 0), 500);
    EXPECT_EQ(take(), "");
    gcode.switchExtruder(1, fiveMillimetreRetraction(), Point(10000, 0), 500);
    // The hop adds 0.5 mm to the 0.2 mm layer, and the travel keeps that height. E is reset twice:
    // once for the old extruder after its retraction and once for the new one after T1, before its
    // start code.
    EXPECT_EQ(take(), "G1 F2400 E-5\n"
                      "G1 F600 Z0.7\n"
                      "G92 E0\n"
                      "; end 0\n"
                      "G0 F9000 X10 Y0 Z0.7\n"
                      "T1\n"
                      "G92 E0\n"
                      "; start 1\n");
    EXPECT_EQ(gcode.getExtruderNr(), 1);
    EXPECT_TRUE(gcode.getExtruderIsUsed(1));
}

// BFB has no E words: a switch switches the extruder off, and an unretraction writes nothing.
TEST_F(GCodeExportTest, BfbRetractionIsTheExtruderSwitchOnly)
{
    setUpExport("BFB");
    gcode.writeRetraction(fiveMillimetreRetraction());
    EXPECT_EQ(take(), "");
    gcode.writeRetraction(fiveMillimetreRetraction(), true, true);
    gcode.writeRetraction(fiveMillimetreRetraction(), true, true);
    gcode.addPendingPrimeVolume(1.0);
    gcode.writeUnretractionAndPrime();
    // One M103 for two forced switch retractions: an extruder that is off is not switched off
    // again. The pending prime volume writes nothing either.
    EXPECT_EQ(take(), "M103\r\n");
}

// Temperatures, fan, comments and the end of the body.

TEST_F(GCodeExportTest, TemperatureCommandsAreSuppressedWhenNothingChanges)
{
    setUpExport("Marlin", 2);
    gcode.writeTemperatureCommand(0, 200);
    gcode.writeTemperatureCommand(0, 200);
    gcode.writeTemperatureCommand(0, 200, true); // set, but not waited for yet
    gcode.writeTemperatureCommand(0, 200, true);
    gcode.writeTemperatureCommand(1, 180);
    // The repeated plain call is dropped, but the first waiting call is written, since having set
    // a temperature is not the same as having reached it. After that wait the same request has
    // nothing left to do. Extruder 1 is not the current one, so its line names it with T1.
    EXPECT_EQ(take(), "M104 S200\nM105\nM109 S200\nM104 T1 S180\n");
    train(1).add("machine_nozzle_temp_enabled", "false");
    gcode.writeTemperatureCommand(1, 190, true);
    EXPECT_EQ(take(), "");
}

TEST_F(GCodeExportTest, FanCommands)
{
    addExtruders(2);
    // Set before setUpDialect runs preSetup. The fan number appears as P1 once extruder 1 is in
    // use, while fan 0 is written without a P word.
    train(1).add("machine_extruder_cooling_fan_number", "1");
    setUpDialect(gcode, output, "Marlin");
    gcode.writeFanCommand(50);
    gcode.writeFanCommand(50.05);
    gcode.writeFanCommand(0);
    // 50 percent of 255 is 127.5. The step to 50.05 is too small to be written, and 0 has a
    // command of its own.
    EXPECT_EQ(take(), "M106 S127.5\nM107\n");
    gcode.startExtruder(1);
    take();
    gcode.writeFanCommand(100);
    EXPECT_EQ(take(), "M106 S255 P1\n");
}

TEST_F(GCodeExportTest, CommentsAndTimes)
{
    setUpExport("Marlin");
    gcode.writeComment("two\nlines");
    gcode.writeTypeComment(PrintFeatureType::SupportInfill);
    gcode.writeTypeComment(PrintFeatureType::MoveCombing);
    gcode.writeLayerComment(-2);
    gcode.writeDelay(2.5);
    // The line break inside the comment is written as a backslash and an n, because a real one
    // would let "lines" be read as a command. Travels have no type comment, and the delay of 2.5 s
    // is written in milliseconds.
    EXPECT_EQ(take(), ";two\\nlines\n;TYPE:SUPPORT\n;LAYER:-2\nG4 P2500.000000\n");
}

// A job's moves, delays, limits and layer ends, written directly and with the estimate deferred to
// its own thread: the text (including numbers written with the stream's own notation) and every
// per-feature total must be the same, with text after the last layer end kept too.
TEST_F(GCodeExportTest, DeferredEstimateWritesTheSameTextAndTimes)
{
    addExtruders(1);
    global().add("machine_gcode_flavor", "Marlin");
    // Writes one fixed job, so that the two exporters differ in nothing but defer. The remainders
    // by 2, 3 and 4 change acceleration, jerk and Z feed rate at different layers, which makes the
    // estimate depend on limits taking effect at the right place in the text.
    const auto writeJob = [](GCodeExport& exporter, bool defer)
    {
        if (defer)
        {
            exporter.startDeferredEstimate();
        }
        for (int layer = 0; layer < 40; layer++)
        {
            exporter.setZ(200 * (layer + 1));
            exporter.writeLayerComment(layer);
            exporter.writePrintAcceleration(layer % 2 == 0 ? 3000 : 500);
            exporter.writeJerk(layer % 3 == 0 ? 20 : 8);
            exporter.writeMaxZFeedrate(layer % 4 == 0 ? 5 : 10);
            exporter.writeTravel(Point(1000 * layer, 0), 150);
            // Undoes the retraction at the end of the previous layer; on the first layer there is
            // none to undo.
            exporter.writeUnretractionAndPrime();
            for (int step = 1; step <= 25; step++)
            {
                // Steps along a grid of five columns and several rows: step 7 lies 6 mm along X
                // and 2 mm along Y, and step 5 goes back to the first column one row up.
                const Point corner(1000 * layer + 3000 * (step % 5), 2000 * (step / 5));
                exporter.writeExtrusion(corner, 20 + step, 0.05 + 0.001 * step, PrintFeatureType::OuterWall);
            }
            exporter.writeRetraction(fiveMillimetreRetraction());
            exporter.writeTravel(Point(0, 40000), 200);
            // Gives 0, 0.25 and 0.5 s in turn; the last is the P500.000000 looked for at the end.
            exporter.writeDelay(0.25 * (layer % 3));
            exporter.updateTotalPrintTime();
        }
        // Comes after the last updateTotalPrintTime, so finishDeferredEstimate has to carry over
        // text that no layer end follows.
        exporter.writeTravel(Point(5000, 5000), 120);
        exporter.writeComment("after the last layer");
        if (defer)
        {
            EXPECT_TRUE(exporter.isEstimateDeferred());
            exporter.finishDeferredEstimate();
            EXPECT_FALSE(exporter.isEstimateDeferred());
        }
        // Written directly again afterwards.
        exporter.writeDelay(1.5);
        // Accounts for the moves after the last layer as well as the delay, now with the estimate
        // no longer deferred in either exporter.
        exporter.updateTotalPrintTime();
    };
    GCodeExport direct;
    std::ostringstream direct_out;
    setUpDialect(direct, direct_out, "Marlin");
    writeJob(direct, false);
    GCodeExport deferred;
    std::ostringstream deferred_out;
    setUpDialect(deferred, deferred_out, "Marlin");
    writeJob(deferred, true);

    EXPECT_EQ(deferred_out.str(), direct_out.str());
    // Compared without a tolerance, so the deferred estimate has to arrive at exactly the same
    // floating-point totals. The check below that the sum is above 0 keeps two empty estimates
    // from passing as equal.
    EXPECT_EQ(deferred.getTotalPrintTimePerFeature(), direct.getTotalPrintTimePerFeature());
    EXPECT_GT(direct.getSumTotalPrintTimes(), 0.0);
    EXPECT_NE(direct_out.str().find("G4 P500.000000\n"), std::string::npos);
    EXPECT_NE(direct_out.str().find(";after the last layer\n"), std::string::npos);
}

TEST_F(GCodeExportTest, FinalizeSwitchesTheFanOffUnlessItIsOff)
{
    const struct
    {
        double fan; // -1: never set
        const char* end_code;
        // A fan that was never set counts as possibly running and gets its M107, while one set to
        // 0 does not. An empty end code still writes its line end.
        const char* text;
    } cases[] = {{-1, "M84", "M107\nM84\n"}, {0, "M84", "M84\n"}, {40, "", "M107\n\n"}};
    addExtruders(1);
    for (const auto& c : cases)
    {
        GCodeExport exporter;
        std::ostringstream out;
        setUpDialect(exporter, out, "Marlin");
        if (c.fan >= 0)
        {
            exporter.writeFanCommand(c.fan);
            // Removes the fan command's own line, so that the comparison sees the text of finalize
            // alone.
            out.str("");
        }
        exporter.finalize(c.end_code);
        EXPECT_EQ(out.str(), c.text) << c.fan;
    }
}

} // namespace lamira
