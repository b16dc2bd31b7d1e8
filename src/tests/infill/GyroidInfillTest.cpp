#include "infill/GyroidInfill.h"

#include <gtest/gtest.h>

#include "tests/infill/infillFixtures.h"

namespace lamira
{

namespace
{

/// The most common sample step along the lines: dy of the segments in columns, dx in rows.
coord_t commonStep(const Polygons& lines, bool columns)
{
    std::map<coord_t, size_t> counts;
    for (const ClipperLib::Path& line : lines)
    {
        ++counts[std::abs(columns ? line[1].Y - line[0].Y : line[1].X - line[0].X)];
    }
    coord_t best = 0;
    size_t best_count = 0;
    for (const auto& entry : counts)
    {
        if (entry.second > best_count)
        {
            best = entry.first;
            best_count = entry.second;
        }
    }
    return best;
}

Polygons gyroid(const Polygons& outline, coord_t line_distance, coord_t z, bool zig_zaggify = false)
{
    Polygons lines;
    GyroidInfill::generateTotalGyroidInfill(lines, zig_zaggify, 0, 400, line_distance, outline, z);
    return lines;
}

} // namespace

TEST(GyroidInfillTest, SampleStepFollowsThePitch)
{
    // pitch = distance x 2.41: 830 -> 2000, 4 samples of 500; 832 -> 2005, 8 of 250; 3361 -> 8100, 16 of 506.
    struct Case
    {
        coord_t line_distance;
        coord_t step;
    };
    const Case cases[] = {{830, 500}, {832, 250}, {3361, 506}};
    const Polygons outline = rectangle(0, 0, 40000, 40000);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line_distance);
        const Polygons lines = gyroid(outline, c.line_distance, 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(commonStep(lines, true), c.step);
    }
}

TEST(GyroidInfillTest, OrientationTurnsWithHeight)
{
    // Pitch 2000: at z = 0 the lines run along Y (steps in y), at z = 500 (a quarter pitch) along X.
    const Polygons outline = rectangle(0, 0, 20000, 20000);
    const Polygons at_zero = gyroid(outline, 830, 0);
    const Polygons at_quarter = gyroid(outline, 830, 500);
    EXPECT_EQ(commonStep(at_zero, true), 500);
    EXPECT_EQ(commonStep(at_quarter, false), 500);
    EXPECT_NE(commonStep(at_quarter, true), 500);
}

TEST(GyroidInfillTest, TinyLineDistancesGiveNothing)
{
    const Polygons outline = square10mm();
    for (const coord_t line_distance : {coord_t(1), coord_t(0), coord_t(-500)})
    {
        Polygons lines;
        lines.addLine(Point(1, 1), Point(2, 2));
        GyroidInfill::generateTotalGyroidInfill(lines, true, 0, 400, line_distance, outline, 1234);
        EXPECT_TRUE(lines.empty()) << line_distance;
    }
}

TEST(GyroidInfillTest, ResultReplacesEarlierContent)
{
    Polygons lines;
    lines.addLine(Point(-5000, -5000), Point(-6000, -6000));
    GyroidInfill::generateTotalGyroidInfill(lines, false, 0, 400, 2000, square10mm(), 0);
    ASSERT_FALSE(lines.empty());
    for (const ClipperLib::Path& line : lines)
    {
        EXPECT_GE(line[0].X, 0);
    }
}

TEST(GyroidInfillTest, SegmentsStayInsideAndMatchTheDensity)
{
    for (const OutlineCase& outline : infillOutlines())
    {
        // Heights over one pitch (4820 um): the lines are wavy at z = 0 and straight, pitch / 2 apart, at a
        // quarter pitch, so the density swings around line_width / line_distance.
        double density_sum = 0;
        size_t density_count = 0;
        for (coord_t z = 0; z < 4820; z += 482)
        {
            for (const bool zig_zaggify : {false, true})
            {
                SCOPED_TRACE(outline.name + " at " + std::to_string(z) + (zig_zaggify ? " zig-zaggified" : ""));
                Infill infill = makeInfill(EFillMethod::Gyroid, outline.outline, 400, 2000, 0, z, zig_zaggify);
                Polygons polygons;
                Polygons lines;
                infill.generate(polygons, lines);
                EXPECT_TRUE(polygons.empty());
                ASSERT_FALSE(lines.empty());
                EXPECT_EQ(repeatedLineCount(lines), 0u);
                const Polygons area = zig_zaggify ? outline.outline.offset(-200) : outline.outline;
                for (const ClipperLib::Path& line : lines)
                {
                    ASSERT_EQ(line.size(), 2u);
                    for (const double t : {0.0, 0.5, 1.0})
                    {
                        EXPECT_TRUE(insideWithin(along(line[0], line[1], t), area, 5));
                    }
                }
                if (outline.name == "thin_strip" || zig_zaggify)
                {
                    continue;
                }
                const double length_per_area = lines.polyLineLength() / outline.outline.area();
                EXPECT_GT(length_per_area * 2000, 0.8);
                EXPECT_LT(length_per_area * 2000, 1.25);
                density_sum += length_per_area * 2000;
                ++density_count;
            }
        }
        if (density_count > 0)
        {
            // The pitch of 2.41 line distances puts, on average, one line length per line distance.
            EXPECT_NEAR(density_sum / density_count, 1.0, 0.08) << outline.name;
        }
    }
}

TEST(GyroidInfillTest, ZigZaggifyJoinsTheRunsAlongTheOutline)
{
    const Polygons outline = square10mm();
    const Polygons plain = gyroid(outline, 1000, 0);
    const Polygons joined = gyroid(outline, 1000, 0, true);
    EXPECT_LT(connectedGroupCount(joined) * 3, connectedGroupCount(plain));
    // The connectors run along the outline shrunk by half a line width.
    size_t on_boundary = 0;
    for (const ClipperLib::Path& line : joined)
    {
        const Point middle = along(line[0], line[1], 0.5);
        if (middle.X == 200 || middle.X == 9800 || middle.Y == 200 || middle.Y == 9800)
        {
            ++on_boundary;
        }
    }
    EXPECT_GT(on_boundary, 5u);
}

TEST(GyroidInfillTest, WithoutZigZaggifyNothingRunsAlongTheOutline)
{
    // Without zig-zaggify the runs end where they cross the outline: no segment lies along it.
    const Polygons outline = square10mm();
    const Polygons plain = gyroid(outline, 1000, 0);
    for (const ClipperLib::Path& line : plain)
    {
        const bool along_side = (line[0].X == line[1].X && (line[0].X == 0 || line[0].X == 10000)) ||
                                (line[0].Y == line[1].Y && (line[0].Y == 0 || line[0].Y == 10000));
        EXPECT_FALSE(along_side);
    }
}

} // namespace lamira
