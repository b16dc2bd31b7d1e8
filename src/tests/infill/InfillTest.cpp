/*
 * Runs Infill over small outlines and compares the lines and polygons it returns with positions,
 * lengths and counts worked out by hand. A typical case builds an Infill, calls generate with two
 * collections and inspects them: scanline patterns fill the lines, while walls, rings and
 * multiplied copies arrive in the polygons. Results are appended, so some cases put an entry in
 * beforehand to see that it survives. Where log output matters, the call sits inside gtest's
 * stderr capture, which has to be read back before the next capture starts. Lengths are in
 * micrometres and angles in degrees.
 */
#include "infill.h"

#include <gtest/gtest.h>
#include <set>

#include "tests/infill/infillFixtures.h"

namespace lamira
{

namespace
{

// A row of the density check. Line length per area times the spacing gives the number of families:
// grid at 500 um prints 2 / 500 = 0.004 um per square um, and 0.004 * 500 = 2.
struct LinePatternCase
{
    EFillMethod pattern;
    const char* name;
    double families_per_spacing; //!< printed length per area, in units of 1 / line_spacing
};

/// Families of one line spacing: tetrahedral and quarter cubic print two families per direction at twice the
/// spacing, so they match grid.
const LinePatternCase line_patterns[] = {
    {EFillMethod::Lines, "lines", 1},
    {EFillMethod::Grid, "grid", 2},
    {EFillMethod::Cubic, "cubic", 3},
    {EFillMethod::Tetrahedral, "tetrahedral", 2},
    {EFillMethod::QuarterCubic, "quarter_cubic", 2},
    {EFillMethod::Triangles, "triangles", 3},
    {EFillMethod::Trihexagon, "trihexagon", 3},
};

// Used by the density check alone. At a spacing of 500 um a 10 mm side takes about 20 scanlines,
// enough for the effects at the edges to stay within the 10 % tolerance.
constexpr coord_t width = 200;
constexpr coord_t spacing = 500;

double lineLength(const Polygons& lines)
{
    return static_cast<double>(lines.polyLineLength());
}

} // namespace

TEST(InfillTest, LinePatternsStayInsideAndMatchTheirDensity)
{
    for (const LinePatternCase& pattern : line_patterns)
    {
        for (const OutlineCase& outline : infillOutlines())
        {
            for (const double angle : {0.0, 30.0})
            {
                SCOPED_TRACE(std::string(pattern.name) + " on " + outline.name + " at " + std::to_string(angle));
                // A height of 700 um moves the sliding families of the cubic patterns away from
                // where they lie at height 0.
                Infill infill = makeInfill(pattern.pattern, outline.outline, width, spacing, angle, 700);
                Polygons polygons;
                Polygons lines;
                infill.generate(polygons, lines);
                EXPECT_TRUE(polygons.empty());
                ASSERT_FALSE(lines.empty());
                EXPECT_EQ(repeatedLineCount(lines), 0u);
                for (const ClipperLib::Path& line : lines)
                {
                    ASSERT_EQ(line.size(), 2u);
                    // The ends alone would not reveal a segment that runs across a hole or a
                    // notch, so points between them are tested too.
                    for (const double t : {0.0, 0.25, 0.5, 0.75, 1.0})
                    {
                        EXPECT_TRUE(insideWithin(along(line[0], line[1], t), outline.outline, 10));
                    }
                }
                if (outline.name == "thin_strip")
                {
                    continue; // too few scanlines across 1.5 mm for the density to show
                }
                const double length_per_area = lineLength(lines) / outline.outline.area();
                // The tolerance grows with the expected value: 1.8 to 2.2 for grid, 2.7 to 3.3 for
                // cubic.
                EXPECT_NEAR(length_per_area * spacing, pattern.families_per_spacing,
                            0.1 * pattern.families_per_spacing);
            }
        }
    }
}

TEST(InfillTest, ScanlinesOfASmallSquare)
{
    struct Case
    {
        const char* name;
        coord_t shift;
        Point origin;
        std::vector<coord_t> xs;
    };
    // Scanlines sit at shift plus origin plus multiples of 1000, and those on the sides at 0 and
    // 3000 give no line. A shift of -100 therefore gives 900, 1900 and 2900, while -1000 is one
    // full spacing and changes nothing.
    const Case cases[] = {
        {"no shift", 0, Point(0, 0), {1000, 2000}},
        {"shift -100", -100, Point(0, 0), {900, 1900, 2900}},
        {"shift -1000", -1000, Point(0, 0), {1000, 2000}},
        {"origin 300", 0, Point(300, 0), {300, 1300, 2300}},
    };
    Polygons outline;
    outline.paths.push_back(squarePath(0, 0, 3000, 3000));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Infill infill(EFillMethod::Lines, false, false, outline, 0, 400, 1000, 0, 1, 0, 0, c.shift, 0, c.origin);
        Polygons polygons;
        Polygons lines;
        infill.generate(polygons, lines);
        ASSERT_EQ(lines.size(), c.xs.size());
        for (size_t i = 0; i < c.xs.size(); ++i)
        {
            // Lines come in order of rising x, each from low to high y, and reach the edge because
            // the outline offset is 0.
            EXPECT_EQ(lines[i][0], Point(c.xs[i], 0));
            EXPECT_EQ(lines[i][1], Point(c.xs[i], 3000));
        }
    }
}

TEST(InfillTest, ShiftFromOriginAcrossTheLines)
{
    const Polygons outline = square10mm();
    Infill at_origin(EFillMethod::Lines, false, false, outline, 0, 400, 1000, 0, 1, 0, 0, 0);
    EXPECT_EQ(at_origin.getShiftOffsetFromInfillOriginAndRotation(0), 0);
    EXPECT_EQ(at_origin.getShiftOffsetFromInfillOriginAndRotation(37), 0);
    Infill shifted(EFillMethod::Lines, false, false, outline, 0, 400, 1000, 0, 1, 0, 0, 0, 0, Point(1000, 0));
    // The shift is the part of the origin that lies across the lines. At 0 degrees the lines run
    // along y, so an origin of (1000, 0) counts in full; at 90 degrees it lies along the lines and
    // contributes 0.
    EXPECT_EQ(shifted.getShiftOffsetFromInfillOriginAndRotation(0), 1000);
    EXPECT_EQ(shifted.getShiftOffsetFromInfillOriginAndRotation(90), 0);
}

TEST(InfillTest, CubicAndTetrahedralFamiliesSlideWithHeight)
{
    // At layer_z 700: cubic shifts its lines by 700 / sqrt 2 = 494; a half-tetrahedral pair with spacing
    // 2000 sits at +-494, and quarter cubic's second pair (phase 0.5) at +-max(min(1909, 800, 91), 200).
    struct Case
    {
        EFillMethod pattern;
        const char* name;
        std::vector<coord_t> along_x; //!< positions of the vertical lines
        std::vector<coord_t> along_y; //!< positions of the horizontal lines
    };
    // A pair at +-494 with spacing 2000 shows up at 494 and 2000 - 494 = 1506, then again every
    // 2000. A pair at +-200 gives 200 and 1800 in the same way.
    const Case cases[] = {
        {EFillMethod::Cubic, "cubic", {494, 1494, 2494, 3494, 4494, 5494, 6494, 7494, 8494, 9494}, {}},
        {EFillMethod::Tetrahedral,
         "tetrahedral",
         {494, 1506, 2494, 3506, 4494, 5506, 6494, 7506, 8494, 9506},
         {494, 1506, 2494, 3506, 4494, 5506, 6494, 7506, 8494, 9506}},
        {EFillMethod::QuarterCubic,
         "quarter cubic",
         {494, 1506, 2494, 3506, 4494, 5506, 6494, 7506, 8494, 9506},
         {200, 1800, 2200, 3800, 4200, 5800, 6200, 7800, 8200, 9800}},
    };
    const Polygons outline = square10mm();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Infill infill = makeInfill(c.pattern, outline, 400, 1000, 0, 700);
        Polygons polygons;
        Polygons lines;
        infill.generate(polygons, lines);
        std::set<coord_t> xs;
        std::set<coord_t> ys;
        for (const ClipperLib::Path& line : lines)
        {
            if (line[0].X == line[1].X)
            {
                xs.insert(line[0].X);
            }
            // Vertical lines are matched exactly, but turned ones may tilt by 1 um. The condition
            // on x keeps vertical and point-like segments out of this set.
            if (std::abs(line[0].Y - line[1].Y) <= 1 && std::abs(line[0].X - line[1].X) > 1)
            {
                // The quarter turn leaves a micrometre of rounding.
                const coord_t y = (line[0].Y + 1) / 10 * 10;
                // Adding 1 before cutting to tens puts 199, 200 and 201 all at 200; without it 199
                // would fall to 190.
                ys.insert(y);
            }
        }
        EXPECT_EQ(xs, std::set<coord_t>(c.along_x.begin(), c.along_x.end()));
        // Cubic leaves along_y empty, so its horizontal positions go unchecked.
        if (!c.along_y.empty())
        {
            std::set<coord_t> expected;
            for (const coord_t y : c.along_y)
            {
                // The expected values need the same rounding: 494 becomes 490 and 1506 becomes
                // 1500.
                expected.insert((y + 1) / 10 * 10);
            }
            EXPECT_EQ(ys, expected);
        }
    }
}

// A fifth of the 400 um width is 80 um. Scanlines at x = 1000 and 2000 cross the strip over its
// full height, so at 79 both are dropped and at 80, exactly the limit, both stay.
TEST(InfillTest, PairsCloserThanAFifthOfTheWidthAreDropped)
{
    for (const coord_t height : {79, 80})
    {
        Polygons outline;
        outline.paths.push_back(squarePath(0, 0, 3000, height));
        Infill infill(EFillMethod::Lines, false, false, outline, 0, 400, 1000, 0, 1, 0, 0, 0);
        Polygons polygons;
        Polygons lines;
        infill.generate(polygons, lines);
        EXPECT_EQ(lines.size(), height == 79 ? 0u : 2u) << "height " << height;
    }
}

TEST(InfillTest, DegenerateRequestsProduceNothing)
{
    struct Case
    {
        const char* name;
        Polygons outline;
        coord_t line_width;
        coord_t line_spacing;
    };
    const Case cases[] = {
        {"line distance 0", square10mm(), 400, 0},
        {"negative line distance", square10mm(), 400, -1000},
        {"empty outline", Polygons(), 400, 1000},
    };
    for (const Case& c : cases)
    {
        for (int pattern = 0; pattern <= 15; ++pattern)
        {
            for (const size_t multiplier : {1, 2, 3})
            {
                SCOPED_TRACE(std::string(c.name) + ", pattern " + std::to_string(pattern) + ", multiplier " +
                             std::to_string(multiplier));
                Infill infill(static_cast<EFillMethod>(pattern), true, false, c.outline, 0, c.line_width,
                              c.line_spacing, 0, multiplier, 0, 0, 0);
                Polygons polygons;
                // One entry in each collection makes a cleared result as visible as an added one.
                polygons.addLine(Point(1, 1), Point(2, 2));
                Polygons lines = polygons;
                testing::internal::CaptureStderr();
                infill.generate(polygons, lines);
                // Empty requests have to be turned away before the pattern is looked at; otherwise
                // cubic subdivision would complain about its missing mesh.
                EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
                EXPECT_EQ(polygons.size(), 1u);
                EXPECT_EQ(lines.size(), 1u);
                EXPECT_TRUE(infill.edge_crossings.empty());
            }
        }
    }
}

// A line width of 0 (the raft's interface and surface layers ask for it) takes nothing off the
// outline: the pattern still fills the area, every point inside it or on its edge.
TEST(InfillTest, ZeroLineWidthFillsTheWholeOutline)
{
    const Polygons outline = squareWithHole();
    for (int pattern = 0; pattern <= 9; ++pattern)
    {
        if (static_cast<EFillMethod>(pattern) == EFillMethod::CubicSubdiv)
        {
            continue; // needs a mesh
        }
        Infill infill = makeInfill(static_cast<EFillMethod>(pattern), outline, 0, 1000);
        Polygons polygons;
        Polygons lines;
        infill.generate(polygons, lines);
        // Which collection is filled depends on the pattern: concentric rings are polygons,
        // scanlines are lines.
        EXPECT_FALSE(polygons.empty() && lines.empty()) << "pattern " << pattern;
        for (const Polygons* result : {&polygons, &lines})
        {
            for (const ClipperLib::Path& path : *result)
            {
                for (const Point& p : path)
                {
                    EXPECT_TRUE(insideWithin(p, outline, 10)) << "pattern " << pattern << " " << p;
                }
            }
        }
    }
}

TEST(InfillTest, UnavailableInputsAndUnknownPatternsLogOnceAndKeepTheWalls)
{
    struct Case
    {
        EFillMethod pattern;
        const char* message;
    };
    const Case cases[] = {
        {EFillMethod::None, "[ERROR] Fill pattern has unknown value.\n"},
        {static_cast<EFillMethod>(20), "[ERROR] Fill pattern has unknown value.\n"},
        {EFillMethod::CubicSubdiv, "[ERROR] Cannot generate Cubic Subdivision infill without a mesh!\n"},
        {EFillMethod::Cross, "[ERROR] Cannot generate Cross infill without a cross fill provider!\n"},
        {EFillMethod::Cross3D, "[ERROR] Cannot generate Cross infill without a cross fill provider!\n"},
    };
    const Polygons outline = square10mm();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        Infill infill(c.pattern, false, false, outline, 0, 400, 1000, 0, 1, 0, 0, 0, 2);
        Polygons polygons;
        Polygons lines;
        testing::internal::CaptureStderr();
        infill.generate(polygons, lines);
        // The comparison takes in the whole output, so a second message would fail the test.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_TRUE(lines.empty());
        ASSERT_EQ(polygons.size(), 2u);
        // Wall centre lines start half a width inside and follow one width apart: 200, then 200 +
        // 400 = 600.
        EXPECT_EQ(AABB(polygons[0]).min, Point(200, 200));
        EXPECT_EQ(AABB(polygons[1]).min, Point(600, 600));
    }
}

TEST(InfillTest, ExtraWallsAndTheFillInsideThem)
{
    const Polygons outline = square10mm();
    Infill infill(EFillMethod::Lines, false, false, outline, -200, 400, 1000, 0, 1, 0, 0, 0, 1);
    Polygons polygons;
    Polygons lines;
    infill.generate(polygons, lines);
    ASSERT_EQ(polygons.size(), 1u);
    // The area starts 200 um inside the outline and the wall's centre lies another 200 um further,
    // at 400. The wall takes up 400 um in all, so the fill begins at 200 + 400 = 600 and ends at
    // 10000 - 600 = 9400.
    EXPECT_EQ(AABB(polygons[0]).min, Point(400, 400));
    EXPECT_EQ(AABB(polygons[0]).max, Point(9600, 9600));
    ASSERT_FALSE(lines.empty());
    for (const ClipperLib::Path& line : lines)
    {
        EXPECT_EQ(line[0].Y, 600);
        EXPECT_EQ(line[1].Y, 9400);
        EXPECT_GE(line[0].X, 600);
        EXPECT_LE(line[0].X, 9400);
    }
}

TEST(InfillTest, WallsAreDrawnEvenWithoutAPattern)
{
    const Polygons outline = square10mm();
    // A line distance of 0 turns off the pattern alone. The one requested wall is still drawn,
    // whereas the same distance without walls leaves both collections untouched.
    Infill infill(EFillMethod::Grid, false, false, outline, 0, 400, 0, 0, 1, 0, 0, 0, 1);
    Polygons polygons;
    Polygons lines;
    infill.generate(polygons, lines);
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(AABB(polygons[0]).min, Point(200, 200));
}

TEST(InfillTest, ResultsAreAppendedBehindExistingEntries)
{
    const Polygons outline = square10mm();
    Polygons polygons;
    polygons.addLine(Point(-1, -1), Point(-2, -2));
    Polygons lines = polygons;
    // Grid adds to the lines and the rings to the polygons, so both collections gain entries
    // behind the old one. This order is a promise of generate: generateConcentricInfill called
    // directly puts earlier entries behind its rings.
    Infill grid = makeInfill(EFillMethod::Grid, outline, 400, 1000);
    grid.generate(polygons, lines);
    Infill rings = makeInfill(EFillMethod::Concentric, outline, 400, 1000);
    rings.generate(polygons, lines);
    ASSERT_GT(lines.size(), 1u);
    ASSERT_GT(polygons.size(), 1u);
    EXPECT_EQ(lines[0][0], Point(-1, -1));
    EXPECT_EQ(polygons[0][0], Point(-1, -1));
}

TEST(InfillTest, MultiplierParityDecidesWhetherLineEndsAreConnected)
{
    const Polygons outline = square10mm();
    // With an even multiplier the scanline lines are kept unconnected and dropped for their copies; with an
    // odd one they are connected along the outline before the copies are made, and stay.
    Infill even(EFillMethod::Grid, true, false, outline, 0, 400, 1000, 0, 2, 0, 0, 0);
    Polygons even_polygons;
    Polygons even_lines;
    testing::internal::CaptureStderr();
    even.generate(even_polygons, even_lines);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(even_polygons.empty());
    EXPECT_TRUE(even_lines.empty());
    // The even case runs without connecting, yet the member must still read true afterwards, or a
    // later call on the same object would behave differently.
    EXPECT_TRUE(even.connect_line_ends);

    Infill odd(EFillMethod::Grid, true, false, outline, 0, 400, 1000, 0, 3, 0, 0, 0);
    Polygons odd_polygons;
    Polygons odd_lines;
    testing::internal::CaptureStderr();
    odd.generate(odd_polygons, odd_lines);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(odd_polygons.empty());
    ASSERT_FALSE(odd_lines.empty());
    // Joined ends chain the lines into a few runs, so a low group count shows that the connecting
    // took place.
    EXPECT_LE(connectedGroupCount(odd_lines), 4u);
}

TEST(InfillTest, JoiningDropsPolygonsShorterThanTwoLineWidths)
{
    Polygons outline = square10mm();
    // A line distance of 300 puts the first ring 300 - 200 = 100 um inside, which leaves 300 - 2 *
    // 100 = 100 um of this square.
    outline.paths.push_back(squarePath(20000, 0, 20300, 300)); // a ring of 100 x 100 um inside it
    const coord_t line_width = 400;
    // Tells whether any polygon is shorter than two line widths, here 800 um. The small ring
    // measures 4 * 100 = 400 um and falls below that.
    auto shortest = [line_width](const Polygons& polygons)
    {
        bool any_short = false;
        for (const ClipperLib::Path& path : polygons)
        {
            any_short = any_short || ConstPolygonRef(path).shorterThan(2 * line_width);
        }
        return any_short;
    };
    Polygons plain_polygons;
    Polygons plain_lines;
    Infill plain(EFillMethod::Concentric, false, false, outline, 0, line_width, 300, 0, 1, 0, 0, 0);
    plain.generate(plain_polygons, plain_lines);
    // Without a short ring here the check on the joined result would prove nothing.
    ASSERT_TRUE(shortest(plain_polygons));

    Polygons joined_polygons;
    Polygons joined_lines;
    Infill joined(EFillMethod::Concentric, false, true, outline, 0, line_width, 300, 0, 1, 0, 0, 0);
    testing::internal::CaptureStderr();
    joined.generate(joined_polygons, joined_lines);
    // Reading the captured text ends the capture; what was logged is not judged here.
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(joined_polygons.empty());
    EXPECT_FALSE(shortest(joined_polygons));
}

TEST(InfillTest, JoiningConnectsConcentricRingsOneLineWidthApart)
{
    // Rings 400 um apart with 400 um lines lie within the connector's reach of each other.
    const Polygons outline = square10mm();
    const coord_t line_width = 400;
    Polygons plain_polygons;
    Polygons plain_lines;
    Infill plain(EFillMethod::Concentric, false, false, outline, 0, line_width, line_width, 0, 1, 0, 0, 0);
    plain.generate(plain_polygons, plain_lines);
    ASSERT_GT(plain_polygons.size(), 2u);

    Polygons joined_polygons;
    Polygons joined_lines;
    Infill joined(EFillMethod::Concentric, false, true, outline, 0, line_width, line_width, 0, 1, 0, 0, 0);
    testing::internal::CaptureStderr();
    joined.generate(joined_polygons, joined_lines);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(joined_polygons.empty());
    // Connecting two rings merges them into one polygon, so the count has to drop.
    EXPECT_LT(joined_polygons.size(), plain_polygons.size());
}

TEST(InfillTest, GyroidGivesLinesAndTruncatedOctahedraGivePolygons)
{
    const Polygons outline = square10mm();
    struct Case
    {
        EFillMethod pattern;
        bool gives_lines;
    };
    for (const Case c : {Case{EFillMethod::Gyroid, true}, Case{EFillMethod::Troct, false}})
    {
        Infill infill = makeInfill(c.pattern, outline, 400, 1000);
        Polygons polygons;
        Polygons lines;
        testing::internal::CaptureStderr();
        infill.generate(polygons, lines);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(lines.empty(), !c.gives_lines);
        EXPECT_EQ(polygons.empty(), c.gives_lines);
    }
}

TEST(InfillTest, InsetScanlineAreaReportsItsGap)
{
    // Offset -500 with 400 um lines: the gap is the strip outside -500 + 200 + 15 = -285 um.
    const Polygons outline = square10mm();
    Polygons gaps;
    Infill infill(EFillMethod::Lines, false, false, outline, -500, 400, 1000, 0, 1, 0, 0, 0, 0, Point(0, 0), &gaps);
    Polygons polygons;
    Polygons lines;
    infill.generate(polygons, lines);
    // The inner edge of the strip is a square of 10000 - 2 * 285 = 9430 um a side, so the gap
    // covers 11,075,100 square um.
    EXPECT_DOUBLE_EQ(gaps.area(), 10000.0 * 10000.0 - 9430.0 * 9430.0);
    EXPECT_FALSE(lines.empty());
}

} // namespace lamira
