#include "Wireframe2gcode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "gcodeExport.h"
#include "tests/WireFixture.h"

namespace lamira
{

using Type = WeaveSegmentType;

class Wireframe2gcodeTest : public WireFixture
{
  protected:
    Weaver weaver;
    std::unique_ptr<Wireframe2gcode> writer;

    void SetUp() override
    {
        WireFixture::SetUp();
        global().add("retraction_hop", "0");
        global().add("wireframe_printspeed_bottom", "1");
        global().add("wireframe_printspeed_up", "2");
        global().add("wireframe_printspeed_down", "3");
        global().add("wireframe_printspeed_flat", "4");
        global().add("wireframe_flat_delay", "0.1");
        global().add("wireframe_roof_outer_delay", "0.2");
        global().add("wireframe_bottom_delay", "0.25");
        global().add("wireframe_top_delay", "0.5");
        global().add("wireframe_top_jump", "1");
        global().add("wireframe_up_half_speed", "0");
        global().add("wireframe_straight_before_down", "0");
        global().add("wireframe_fall_down", "0");
        global().add("wireframe_drag_along", "0");
        global().add("wireframe_roof_fall_down", "0");
        global().add("wireframe_roof_drag_along", "0");
    }

    /// The writer over the weaver, with the settings as they are now.
    Wireframe2gcode& makeWriter()
    {
        gcode.preSetup();
        writer = std::make_unique<Wireframe2gcode>(weaver, gcode);
        return *writer;
    }

    /// Puts the nozzle at p, unretracted, and forgets the G-code written so far.
    void placeNozzle(const Point3& p)
    {
        gcode.writeTravel(Point3(p.x + 1, p.y, p.z), Velocity(40));
        gcode.writeExtrusion(p, Velocity(40), 0.01, PrintFeatureType::Skin, false);
        events();
    }

    /*
     * The G-code written since the last call as short events: "E x y z Ff" for an extrusion, "T x y z
     * Ff" for a travel (micrometres, mm/min), "R" for a retraction, "P ms" for a pause and the ";TYPE:"
     * comments; primes are left out.
     */
    std::vector<std::string> events() { return events(takeLines()); }

    std::vector<std::string> events(const std::vector<GcodeLine>& lines)
    {
        std::vector<std::string> result;
        for (const GcodeLine& line : lines)
        {
            if (line.comment.rfind("TYPE:", 0) == 0)
            {
                result.push_back(";" + line.comment);
            }
            else if (line.command == "G4")
            {
                result.push_back("P " + number(line.get('P')));
            }
            else if (line.command == "G0" || line.command == "G1")
            {
                move(line, result);
            }
            else if (line.command == "G92" && line.has('E'))
            {
                e = line.get('E');
            }
        }
        return result;
    }

    static std::string number(double value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }

    static WeaveConnectionPart chain(const Point3& from, const std::vector<WeaveConnectionSegment>& segments)
    {
        WeaveConnectionPart part(0);
        part.from = from;
        part.segments = segments;
        return part;
    }

  private:
    double x = 0, y = 0, z = 20, e = 0, f = 0;

    void move(const GcodeLine& line, std::vector<std::string>& result)
    {
        if (line.has('F'))
        {
            f = line.get('F');
        }
        const bool moves = line.has('X') || line.has('Y') || line.has('Z');
        x = line.has('X') ? line.get('X') : x;
        y = line.has('Y') ? line.get('Y') : y;
        z = line.has('Z') ? line.get('Z') : z;
        const double e_before = e;
        e = line.has('E') ? line.get('E') : e;
        const auto um = [](double mm) { return number(std::round(mm * 1000)); };
        const std::string where = um(x) + " " + um(y) + " " + um(z) + " F" + number(f);
        if (moves)
        {
            result.push_back((e > e_before ? "E " : "T ") + where);
        }
        else if (e < e_before)
        {
            result.push_back("R");
        }
    }
};

namespace
{

struct StrandCase
{
    const char* label;
    std::vector<std::pair<const char*, const char*>> settings;
    Point3 nozzle;
    std::vector<WeaveConnectionSegment> segments; //!< of a chain from (0, 0, 0)
    unsigned int segment_idx;
    std::vector<std::string> expected;
};

} // namespace

// Every kind of move between two levels: the three strategies of an upward strand (with a zero-length
// strand or next direction leaving out the correction that would divide by it), downward strands
// with a horizontal first stretch and a slow start of the next strand, and the kinds that cannot
// occur between levels.
TEST_F(Wireframe2gcodeTest, StrandsBetweenLevels)
{
    const std::vector<WeaveConnectionSegment> up_then_right{{{0, 0, 3000}, Type::UP}, {{1000, 0, 0}, Type::DOWN}};
    const std::vector<WeaveConnectionSegment> up_then_below{{{0, 0, 3000}, Type::UP}, {{0, 0, 0}, Type::DOWN}};
    const std::vector<WeaveConnectionSegment> up_then_down{{{0, 0, 3000}, Type::UP}, {{2000, 0, 0}, Type::DOWN}};
    const StrandCase cases[] = {
        {"knot",
         {{"wireframe_strategy", "Knot"}},
         {0, 0, 0},
         up_then_right,
         0,
         {"E 0 0 3000 F120", "T -500 0 4000 F120", "P 500", "T 1000 0 3000 F120"}},
        {"knot before a move straight down",
         {{"wireframe_strategy", "Knot"}},
         {0, 0, 0},
         up_then_below,
         0,
         {"E 0 0 3000 F120", "T 0 0 4000 F120", "P 500", "T 0 0 3000 F120"}},
        {"retract",
         {{"wireframe_strategy", "Retract"}},
         {0, 0, 0},
         up_then_right,
         0,
         {"E 0 0 2500 F120", "R", "T 0 0 3500 F120", "P 2000"}},
        {"retract without length",
         {{"wireframe_strategy", "Retract"}},
         {0, 0, 3000},
         {{{0, 0, 3000}, Type::UP}, {{0, 0, 3000}, Type::UP}},
         1,
         {"R", "P 2000"}},
        {"compensate without sag or pull",
         {{"wireframe_strategy", "Compensate"}},
         {0, 0, 0},
         up_then_right,
         0,
         {"E 0 0 3000 F120"}},
        {"compensate for sag: one level raised by it", // 120 * (3500 + 3640 + 1) / (3000 + 3162 + 1)
         {{"wireframe_strategy", "Other"}, {"wireframe_fall_down", "0.5"}},
         {0, 0, 0},
         up_then_right,
         0,
         {"E 0 0 3500 F139"}},
        {"compensate for pull", // 120 * (3649 + 3939 + 1) / (3000 + 3162 + 1)
         {{"wireframe_drag_along", "0.6"}},
         {0, 0, 0},
         up_then_right,
         0,
         {"E -600 0 3600 F147.8"}},
        {"compensate without length",
         {{"wireframe_fall_down", "0.5"}, {"wireframe_drag_along", "0.6"}},
         {0, 0, 3000},
         {{{0, 0, 3000}, Type::UP}, {{0, 0, 3000}, Type::UP}},
         1,
         {}},
        {"down", {}, {0, 0, 3000}, up_then_down, 1, {"E 2000 0 0 F180", "P 250"}},
        {"down, half of it straight first",
         {{"wireframe_straight_before_down", "50"}},
         {0, 0, 3000},
         up_then_down,
         1,
         {"E 1000 0 3000 F180", "E 2000 0 0 F180", "P 250"}},
        {"down, then a slow start up",
         {{"wireframe_up_half_speed", "0.3"}},
         {0, 0, 3000},
         up_then_down,
         1,
         {"E 2000 0 0 F180", "P 250", "E 2000 0 300 F60"}},
        {"down without length", {{"wireframe_straight_before_down", "50"}}, {2000, 0, 0}, up_then_down, 1, {"P 250"}},
        {"flat", {}, {0, 0, 0}, {{{0, 0, 0}, Type::UP}, {{1000, 0, 0}, Type::FLAT}}, 1, {}},
        {"down and flat", {}, {0, 0, 0}, {{{0, 0, 0}, Type::UP}, {{1000, 0, 0}, Type::DOWN_AND_FLAT}}, 1, {}},
        {"move", {}, {0, 0, 0}, {{{0, 0, 0}, Type::UP}, {{1000, 0, 500}, Type::MOVE}}, 1, {"T 1000 0 500 F2400"}},
    };
    for (const StrandCase& strand_case : cases)
    {
        SCOPED_TRACE(strand_case.label);
        for (const auto& [key, value] : strand_case.settings)
        {
            global().add(key, value);
        }
        Wireframe2gcode& wire_writer = makeWriter();
        placeNozzle(strand_case.nozzle);
        WeaveConnectionPart part = chain(Point3(0, 0, 0), strand_case.segments);
        testing::internal::CaptureStderr();
        wire_writer.handle_segment(part, strand_case.segment_idx);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(events(), strand_case.expected);
        for (const auto& [key, value] : strand_case.settings)
        {
            global().add(key, key == std::string("wireframe_strategy") ? "Compensate" : "0");
        }
    }
}

// A travel of at least two nozzle top diameters (10 mm here) retracts first, in 3D or in XY.
TEST_F(Wireframe2gcodeTest, LongTravelsRetract)
{
    struct Case
    {
        Point3 to;
        bool in_xy;
        bool retracts;
    };
    const Case cases[] = {
        {{10000, 0, 3000}, false, true},  {{9999, 0, 3000}, false, false}, {{6000, 0, 11000}, false, true},
        {{6000, 0, 10999}, false, false}, {{10000, 0, 3000}, true, true},  {{9999, 0, 3000}, true, false},
    };
    Wireframe2gcode& wire_writer = makeWriter();
    for (const Case& travel : cases)
    {
        SCOPED_TRACE(std::to_string(travel.to.x) + " " + std::to_string(travel.to.z));
        gcode.setZ(3000);
        placeNozzle(Point3(0, 0, 3000));
        if (travel.in_xy)
        {
            wire_writer.writeMoveWithRetract(Point(travel.to.x, travel.to.y));
        }
        else
        {
            wire_writer.writeMoveWithRetract(travel.to);
        }
        const std::string travel_event =
            "T " + std::to_string(travel.to.x) + " 0 " + std::to_string(travel.to.z) + " F2400";
        const std::vector<std::string> expected =
            travel.retracts ? std::vector<std::string>{"R", travel_event} : std::vector<std::string>{travel_event};
        EXPECT_EQ(events(), expected);
    }
}

namespace
{

struct FillCase
{
    const char* label;
    bool roof; //!< the roof handlers, else the bottom ones
    std::vector<WeaveConnectionSegment> segments;
    std::vector<std::string> expected;
};

} // namespace

// One ring of a fill: a zig-zag pass and a flat pass. The roof handlers pause after each return to
// the outer ring and after each flat point, and skip the travel into a collapsed run; the bottom
// handlers print everything at the bottom speed without pauses and travel through the run.
TEST_F(Wireframe2gcodeTest, FillRingsByHandler)
{
    const std::vector<WeaveConnectionSegment> collapsed{
        {{0, 2000, 3000}, Type::UP},      {{1000, 0, 3000}, Type::DOWN},
        {{1500, 2000, 3000}, Type::MOVE}, {{2000, 0, 3000}, Type::DOWN_AND_FLAT},
        {{3000, 2000, 3000}, Type::UP},
    };
    const FillCase cases[] = {
        {"roof",
         true,
         collapsed,
         {";TYPE:FILL", ";TYPE:SUPPORT", "E 0 2000 3000 F120", "E 1000 0 3000 F180", "P 200", "T 2000 0 3000 F2400",
          "E 3000 2000 3000 F120", ";TYPE:WALL-INNER", "E 0 2000 3000 F240", "P 100", "T 1500 2000 3000 F2400",
          "E 3000 2000 3000 F240", "P 100", ";TYPE:WALL-OUTER"}},
        {"bottom",
         false,
         collapsed,
         {";TYPE:FILL", ";TYPE:SUPPORT", "E 0 2000 3000 F60", "E 1000 0 3000 F60", "T 1500 2000 3000 F2400",
          "T 2000 0 3000 F2400", "E 3000 2000 3000 F60", ";TYPE:WALL-INNER", "E 0 2000 3000 F60",
          "T 1500 2000 3000 F2400", "E 3000 2000 3000 F60", ";TYPE:WALL-OUTER"}},
        {"leading travel",
         true,
         {{{1000, 1000, 3000}, Type::MOVE}, {{2000, 0, 3000}, Type::DOWN_AND_FLAT}, {{3000, 2000, 3000}, Type::UP}},
         {";TYPE:FILL", ";TYPE:SUPPORT", "T 1000 1000 3000 F2400", "T 2000 0 3000 F2400", "E 3000 2000 3000 F120",
          ";TYPE:WALL-INNER", "T 1000 1000 3000 F2400", "E 3000 2000 3000 F240", "P 100", ";TYPE:WALL-OUTER"}},
        {"roof strand without length",
         true,
         {{{0, 0, 3000}, Type::UP}},
         {";TYPE:FILL", ";TYPE:SUPPORT", ";TYPE:WALL-INNER", "P 100", ";TYPE:WALL-OUTER"}},
        {"chain without moves", true, {}, {";TYPE:FILL", ";TYPE:SUPPORT", ";TYPE:WALL-OUTER"}},
    };
    Wireframe2gcode& wire_writer = makeWriter();
    for (const FillCase& fill_case : cases)
    {
        SCOPED_TRACE(fill_case.label);
        std::vector<WeaveRoofPart> rings(2); // the second ring has no chains
        rings[0].connections.push_back(chain(Point3(0, 0, 3000), fill_case.segments));
        Polygons no_outlines;
        gcode.setZ(3000);
        placeNozzle(Point3(0, 0, 3000));
        if (fill_case.roof)
        {
            wire_writer.writeFill(rings, no_outlines, Wireframe2gcode::roof_connection_handler,
                                  Wireframe2gcode::roof_flat_handler);
        }
        else
        {
            wire_writer.writeFill(rings, no_outlines, Wireframe2gcode::bottom_connection_handler,
                                  Wireframe2gcode::bottom_flat_handler);
        }
        EXPECT_EQ(events(), fill_case.expected);
    }
}

// The outlines of a fill are closed flat loops at the current height; an empty one is skipped.
TEST_F(Wireframe2gcodeTest, FillOutlinesAreClosedFlatLoops)
{
    Wireframe2gcode& wire_writer = makeWriter();
    gcode.setZ(3000);
    placeNozzle(Point3(0, 0, 3000));
    Polygons outlines;
    outlines.paths.push_back({});
    outlines.paths.push_back({Point(1000, 0), Point(2000, 0), Point(1000, 1000)});
    std::vector<WeaveRoofPart> no_rings;
    wire_writer.writeFill(no_rings, outlines, Wireframe2gcode::roof_connection_handler,
                          Wireframe2gcode::roof_flat_handler);
    const std::vector<std::string> expected{
        ";TYPE:FILL",
        ";TYPE:WALL-OUTER",
        "T 1000 1000 3000 F2400",
        "E 1000 0 3000 F240",
        "P 100",
        "E 2000 0 3000 F240",
        "P 100",
        "E 1000 1000 3000 F240",
        "P 100",
    };
    EXPECT_EQ(events(), expected);
}

namespace
{

struct DialectCase
{
    const char* flavor;
    bool sequential;
    std::vector<std::string> before_start_code; //!< lines in this order before "G28 ;home"
    std::vector<std::string> absent;
    std::vector<std::string> after_start_code; //!< lines in this order after it, before ";LAYER:0"
};

/// Whether every line of wanted occurs in lines, in that order, between first and last.
bool inOrder(const std::vector<GcodeLine>& lines, const std::vector<std::string>& wanted, size_t first, size_t last)
{
    size_t at = first;
    for (const std::string& text : wanted)
    {
        while (at < last && lines[at].text != text)
        {
            at++;
        }
        if (at == last)
        {
            return false;
        }
        at++;
    }
    return true;
}

size_t indexOf(const std::vector<GcodeLine>& lines, const std::string& text)
{
    for (size_t idx = 0; idx < lines.size(); idx++)
    {
        if (lines[idx].text == text)
        {
            return idx;
        }
    }
    return lines.size();
}

} // namespace

// A wire frame without layers is still a whole file: header (command line only), the dialect's
// temperatures and additions around the start code, the first layer's comment, then the final
// retraction, pause, fan off and the end code.
TEST_F(Wireframe2gcodeTest, FileOfEachDialect)
{
    global().add("retraction_amount", "6.5");
    const DialectCase cases[] = {
        {"Marlin",
         true,
         {";FLAVOR:Marlin", ";Generated with Lamira_Forgeline 3.6.18", "M140 S60", "M190 S60", "M104 S200",
          "M109 S200"},
         {},
         {}},
        {"Marlin", false, {";Generated with Lamira_Forgeline 3.6.18"}, {";FLAVOR:Marlin"}, {}},
        {"TarvGCode", true, {";Generated with Lamira_Forgeline 3.6.18"}, {"M190 S60", "M104 S200", "M109 S200"}, {}},
        {"Kestrin", true, {";Generated with Lamira_Forgeline 3.6.18"}, {"M190 S60", "M104 S200"}, {"T0"}},
        {"BFB",
         true,
         {";Generated with Lamira_Forgeline 3.6.18"},
         {},
         {";enable auto-retraction", "M227 S16640 P16640"}},
    };
    for (const DialectCase& dialect : cases)
    {
        SCOPED_TRACE(std::string(dialect.flavor) + (dialect.sequential ? "" : " socket"));
        global().add("machine_gcode_flavor", dialect.flavor);
        communication->sequential = dialect.sequential;
        makeWriter().writeGCode();
        const std::vector<GcodeLine> lines = takeLines();
        const size_t start_code = indexOf(lines, "G28 ;home");
        const size_t layer0 = indexOf(lines, ";LAYER:0");
        ASSERT_LT(start_code, layer0);
        EXPECT_TRUE(inOrder(lines, dialect.before_start_code, 0, start_code));
        for (const std::string& text : dialect.absent)
        {
            EXPECT_EQ(indexOf(lines, text), lines.size()) << text;
        }
        EXPECT_TRUE(inOrder(lines, dialect.after_start_code, start_code, layer0));
        EXPECT_EQ(indexOf(lines, ";LAYER:1"), lines.size());
        const auto pause =
            std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(layer0), lines.end(),
                         [](const GcodeLine& line) { return line.command == "G4" && line.get('P') == 300; });
        ASSERT_NE(pause, lines.end());
        EXPECT_TRUE(inOrder(lines, {"M84"}, static_cast<size_t>(pause - lines.begin()), lines.size()));
    }
    EXPECT_EQ(communication->begin_gcode_count, 5);
}

// A hand-made frame: a bottom outline ending at (10, 10) mm, then one layer whose chain starts 60 um
// (or 50 um) from there. Beyond the unsquared wire height of 3000 um^2 the nozzle first passes 0.1 mm
// over the layer's top. The first layer's fan comes from the minimum speed, the next from the maximum.
TEST_F(Wireframe2gcodeTest, LayersLiftToDistantChainsAndSetTheirFans)
{
    global().add("cool_fan_speed_min", "40");
    global().add("cool_fan_speed_max", "80");
    for (const coord_t offset : {60, 50})
    {
        SCOPED_TRACE(offset);
        WireFrame& frame = weaver.wireFrame;
        frame = WireFrame();
        frame.bottom_infill.roof_outlines.paths.push_back({Point(0, 0), Point(10000, 0), Point(10000, 10000)});
        for (int layer_idx = 0; layer_idx < 2; layer_idx++)
        {
            frame.layers.emplace_back();
            WeaveLayer& layer = frame.layers.back();
            layer.z1 = 3000 * (layer_idx + 1);
            layer.connections.push_back(
                chain(Point3(10000 + offset, 10000, layer.z1 - 3000), {{{10000 + offset, 12000, layer.z1}, Type::UP}}));
        }
        makeWriter().writeGCode();
        const std::vector<GcodeLine> lines = takeLines();
        const std::vector<std::string> written = events(lines);
        const bool lifted = std::find(written.begin(), written.end(),
                                      "T " + std::to_string(10000 + offset) + " 10000 3100 F2400") != written.end();
        EXPECT_EQ(lifted, offset == 60);
        EXPECT_TRUE(inOrder(lines, {";LAYER:1", "M106 S102", ";LAYER:2", "M106 S204", "M107"}, 0, lines.size()));
    }
}

} // namespace lamira
