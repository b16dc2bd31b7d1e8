#include "infill.h"

#include <gtest/gtest.h>
#include <map>

#include "tests/infill/infillFixtures.h"

namespace lamira
{

namespace
{

/// A 2 x 3 mm rectangle that line infill at 1 mm fills with the one line x = 1000.
Polygons oneLineOutline()
{
    return rectangle(0, 0, 2000, 3000);
}

/// Printed length per x of the vertical lines; a line that is not vertical counts under -1.
std::map<coord_t, coord_t> verticalLengthByX(const Polygons& lines)
{
    std::map<coord_t, coord_t> result;
    for (const ClipperLib::Path& line : lines)
    {
        const bool vertical = line.size() == 2 && line[0].X == line[1].X;
        result[vertical ? line[0].X : -1] += vertical ? std::abs(line[1].Y - line[0].Y) : 1;
    }
    return result;
}

} // namespace

TEST(MultiplyInfillTest, LinesSideBySide)
{
    struct Case
    {
        size_t multiplier;
        std::map<coord_t, coord_t> expected;
    };
    const Case cases[] = {
        {1, {{1000, 3000}}},
        // Even: the line itself goes; copies half a line width to either side.
        {2, {{800, 3000}, {1200, 3000}}},
        // Odd: the line stays, with the sides of a band two line widths wide.
        {3, {{600, 3000}, {1000, 3000}, {1400, 3000}}},
    };
    const Polygons outline = oneLineOutline();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.multiplier);
        Infill infill(EFillMethod::Lines, false, false, outline, 0, 400, 1000, 0, c.multiplier, 0, 0, 0);
        Polygons polygons;
        Polygons lines;
        infill.generate(polygons, lines);
        EXPECT_TRUE(polygons.empty());
        EXPECT_EQ(verticalLengthByX(lines), c.expected);
    }
}

TEST(MultiplyInfillTest, ZigZaggifiedEvenMultiplierKeepsClosedCopiesAndInsets)
{
    // One line at x = 2000 in a 4 x 3 mm rectangle. The area shrinks by half a width, the copies are the
    // two rectangles that the band around the line leaves free, and each is inset once by a line width.
    Polygons outline;
    outline.paths.push_back(squarePath(0, 0, 4000, 3000));
    Infill infill(EFillMethod::Lines, true, false, outline, 0, 400, 2000, 0, 4, 0, 0, 0);
    Polygons polygons;
    Polygons lines;
    infill.generate(polygons, lines);
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(polygons.size(), 4u);
    // The even-odd clip to the area turns each inset into a hole of its copy.
    double absolute_area = 0;
    for (const ClipperLib::Path& polygon : polygons)
    {
        absolute_area += std::abs(ClipperLib::Area(polygon));
    }
    EXPECT_NEAR(absolute_area, 2.0 * 1600 * 2600 + 2.0 * 800 * 1800, 1.0);
    EXPECT_NEAR(polygons.area(), 2.0 * 1600 * 2600 - 2.0 * 800 * 1800, 1.0);
}

TEST(MultiplyInfillTest, ZigZaggifiedOddMultiplierKeepsTheGivenLines)
{
    const Polygons outline = square10mm();
    Infill plain(EFillMethod::Zigzag, true, false, outline, 0, 400, 1000, 0, 1, 0, 0, 0);
    Polygons plain_polygons;
    Polygons plain_lines;
    plain.generate(plain_polygons, plain_lines);

    Infill tripled(EFillMethod::Zigzag, true, false, outline, 0, 400, 1000, 0, 3, 0, 0, 0);
    Polygons polygons;
    Polygons lines;
    tripled.generate(polygons, lines);
    EXPECT_FALSE(polygons.empty());
    EXPECT_EQ(lines.paths, plain_lines.paths);
    for (const ClipperLib::Path& polygon : polygons)
    {
        for (const Point& p : polygon)
        {
            EXPECT_TRUE(insideWithin(p, outline, 2));
        }
    }
}

TEST(MultiplyInfillTest, ConcentricCopiesFollowEveryRing)
{
    const Polygons outline = square10mm();
    Infill plain = makeInfill(EFillMethod::Concentric, outline, 400, 1000);
    Polygons rings;
    Polygons no_lines;
    plain.generate(rings, no_lines);
    ASSERT_EQ(rings.size(), 5u);

    Infill tripled(EFillMethod::Concentric, false, false, outline, 0, 400, 1000, 0, 3, 0, 0, 0);
    Polygons polygons;
    Polygons lines;
    tripled.generate(polygons, lines);
    EXPECT_TRUE(polygons.empty());
    ASSERT_FALSE(lines.empty());
    // Every ring keeps a line on it, and gets copies one line width away on both sides (the innermost ring
    // is too small for an inner copy).
    for (size_t ring_idx = 0; ring_idx < rings.size(); ++ring_idx)
    {
        Polygons ring;
        ring.add(rings[static_cast<unsigned int>(ring_idx)]);
        size_t on_ring = 0;
        size_t one_width_away = 0;
        for (const ClipperLib::Path& line : lines)
        {
            const double distance = distanceToBoundary(along(line[0], line[1], 0.5), ring);
            on_ring += distance <= 2 ? 1 : 0;
            one_width_away += std::abs(distance - 400) <= 2 ? 1 : 0;
        }
        EXPECT_GT(on_ring, 0u) << "ring " << ring_idx;
        EXPECT_GT(one_width_away, 0u) << "ring " << ring_idx;
    }
}

} // namespace lamira
