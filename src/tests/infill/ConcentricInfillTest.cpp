/*
 * Checks that concentric infill yields rings ordered from the innermost outwards, and that rings
 * and reported gaps share out the outline between them. Four tests go through generate, which puts
 * the rings in its first collection. The other two hand a ready outermost ring to
 * generateConcentricInfill to pin down its ordering and its stop condition. Lengths are in
 * micrometres.
 */
#include "infill.h"

#include <gtest/gtest.h>

#include "tests/infill/infillFixtures.h"

namespace lamira
{

TEST(ConcentricInfillTest, RingsOfASquareInnermostFirst)
{
    const Polygons outline = square10mm();
    Polygons gaps;
    Infill infill(EFillMethod::Concentric, false, false, outline, 0, 400, 1000, 0, 1, 0, 0, 0, 0, Point(0, 0), &gaps);
    Polygons rings;
    Polygons lines;
    infill.generate(rings, lines);
    EXPECT_TRUE(lines.empty());
    // Centre lines 0.8, 1.8, 2.8, 3.8 and 4.8 mm inside the outline.
    ASSERT_EQ(rings.size(), 5u);
    for (size_t i = 0; i < rings.size(); ++i)
    {
        // The inset falls as i grows: 800 + 1000 * 4 = 4800 for ring 0 and 800 for ring 4. The 800
        // is the line distance of 1000 less half the line width of 400.
        const coord_t inset = 800 + 1000 * static_cast<coord_t>(rings.size() - 1 - i);
        const AABB box(rings[static_cast<unsigned int>(i)]);
        EXPECT_EQ(box.min, Point(inset, inset)) << "ring " << i;
        EXPECT_EQ(box.max, Point(10000 - inset, 10000 - inset)) << "ring " << i;
    }

    // The gaps stay clear of the printed rings and, with them, cover the outline up to the 15 um margins.
    ASSERT_FALSE(gaps.empty());
    Polygons closed_rings;
    for (const ClipperLib::Path& ring : rings)
    {
        // A ring leaves out the edge from its last point back to its first. offsetOpenLines takes
        // paths as open, so without the repeated first point the band would miss that edge.
        ClipperLib::Path closed = ring;
        closed.push_back(ring.front());
        closed_rings.paths.push_back(closed);
    }
    const Polygons bands = closed_rings.offsetOpenLines(200).unionPolygons();
    EXPECT_LT(gaps.unionPolygons().intersection(bands).area(), 1e-3 * outline.area());
    const double covered = gaps.unionPolygons().unionPolygons(bands).area();
    // The ring centre lines add up to 88 mm. Margins of 15 um on both sides take at most 88000 *
    // 30 = 2.64 million square um, or 2.64 % of the outline, hence the limit of 0.97.
    EXPECT_GT(covered, 0.97 * outline.area());
    EXPECT_LE(covered, outline.area() * 1.0001);
}

TEST(ConcentricInfillTest, RingsStayInsideEveryOutline)
{
    for (const OutlineCase& outline : infillOutlines())
    {
        SCOPED_TRACE(outline.name);
        Polygons gaps;
        Infill infill(EFillMethod::Concentric, false, false, outline.outline, 0, 400, 800, 0, 1, 0, 0, 0, 0,
                      Point(0, 0), &gaps);
        Polygons rings;
        Polygons lines;
        infill.generate(rings, lines);
        ASSERT_FALSE(rings.empty());
        EXPECT_FALSE(gaps.empty());
        // A printed line reaches 200 um, half its width, to either side of its centre line.
        const Polygons inner_area = outline.outline.offset(-200);
        for (const ClipperLib::Path& ring : rings)
        {
            for (const Point& p : ring)
            {
                EXPECT_TRUE(insideWithin(p, inner_area, 2));
            }
        }
    }
}

TEST(ConcentricInfillTest, TooSmallAnOutlineIsAllGap)
{
    Polygons outline;
    // The first ring would lie 800 um inside, but the centre of this square is only 500 um from
    // its sides.
    outline.paths.push_back(squarePath(0, 0, 1000, 1000));
    Polygons gaps;
    Infill infill(EFillMethod::Concentric, false, false, outline, 0, 400, 1000, 0, 1, 0, 0, 0, 0, Point(0, 0), &gaps);
    Polygons rings;
    Polygons lines;
    infill.generate(rings, lines);
    EXPECT_TRUE(rings.empty());
    EXPECT_DOUBLE_EQ(gaps.area(), outline.area());
}

TEST(ConcentricInfillTest, WithoutGapOutputOnlyRings)
{
    const Polygons outline = squareWithHole();
    Infill infill = makeInfill(EFillMethod::Concentric, outline, 400, 1000);
    Polygons rings;
    Polygons lines;
    infill.generate(rings, lines);
    EXPECT_FALSE(rings.empty());
    EXPECT_TRUE(lines.empty());
}

TEST(ConcentricInfillTest, EarlierEntriesEndUpReversedBehindTheRings)
{
    const Polygons outline = square10mm();
    Infill infill = makeInfill(EFillMethod::Concentric, outline, 400, 1000);
    Polygons result;
    result.addLine(Point(-1, 0), Point(-1, 1));
    result.addLine(Point(-2, 0), Point(-2, 1));
    Polygons outermost;
    outermost.paths.push_back(squarePath(800, 800, 9200, 9200));
    infill.generateConcentricInfill(outermost, result, 1000);
    // The collection is reversed as a whole: entries added as -1, -2 come out as -2, -1 behind the
    // five rings.
    ASSERT_EQ(result.size(), 7u);
    EXPECT_EQ(result[5][0], Point(-2, 0));
    EXPECT_EQ(result[6][0], Point(-1, 0));
    EXPECT_EQ(AABB(result[4]).min, Point(800, 800));
}

TEST(ConcentricInfillTest, NonPositiveRingSpacingGivesOnlyTheOutermostRing)
{
    const Polygons outline = square10mm();
    Infill infill = makeInfill(EFillMethod::Concentric, outline, 400, 1000);
    Polygons outermost;
    outermost.paths.push_back(squarePath(800, 800, 9200, 9200));
    // Shrinking by zero or a negative amount would never use up the area, so the rings must stop
    // after the first.
    for (const int ring_spacing : {0, -500})
    {
        Polygons result;
        infill.generateConcentricInfill(outermost, result, ring_spacing);
        EXPECT_EQ(result.size(), 1u);
    }
}

} // namespace lamira
