#include <gtest/gtest.h>

#include "infill.h"
#include "tests/infill/infillFixtures.h"

namespace lamira
{

namespace
{

/// Cells of the pattern on the outline with 400 um lines 1000 um apart, at height z.
void troctCells(const Polygons& outline, coord_t z, Polygons& polygons, Polygons& lines, double angle = 0)
{
    Infill infill(EFillMethod::Troct, false, false, outline, 0, 400, 1000, 0, 1, angle, z, 0);
    infill.generate(polygons, lines);
}

} // namespace

TEST(TroctInfillTest, SquareFacesFollowTheHeightWave)
{
    // Line distance 1000: t = 61094000, height period 2828, level = |z mod 2828 - 1414| - 707. The faces lie
    // where |level| is within 200 um of t / 86400 = 707: at z = 0 (level 707) and z = 1414 (level -707), not
    // at z = 707 (level 0) nor at z = 2121 (level 0).
    struct Case
    {
        coord_t z;
        bool faces;
    };
    const Case cases[] = {{0, true}, {1414, true}, {707, false}, {2121, false}, {2828, true}, {150, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.z);
        Polygons polygons;
        Polygons lines;
        troctCells(square10mm(), c.z, polygons, lines);
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(!polygons.empty(), c.faces);
    }
}

TEST(TroctInfillTest, CellsLieInsideTheOutlineInBothDirections)
{
    for (const OutlineCase& outline : infillOutlines())
    {
        for (const double angle : {0.0, 30.0})
        {
            SCOPED_TRACE(outline.name + " at " + std::to_string(angle));
            Polygons polygons;
            Polygons lines;
            troctCells(outline.outline, 0, polygons, lines, angle);
            EXPECT_TRUE(lines.empty());
            ASSERT_FALSE(polygons.empty());
            for (const ClipperLib::Path& cell : polygons)
            {
                for (const Point& p : cell)
                {
                    EXPECT_TRUE(insideWithin(p, outline.outline, 5));
                }
            }
            if (angle != 0.0 || outline.name == "thin_strip")
            {
                continue;
            }
            // One run at the angle and one a quarter turn further: strips long in x and strips long in y.
            size_t wide = 0;
            size_t tall = 0;
            for (const ClipperLib::Path& cell : polygons)
            {
                const AABB box(cell);
                wide += (box.max.X - box.min.X > box.max.Y - box.min.Y) ? 1 : 0;
                tall += (box.max.Y - box.min.Y > box.max.X - box.min.X) ? 1 : 0;
            }
            EXPECT_GT(wide, 0u);
            EXPECT_GT(tall, 0u);
        }
    }
}

TEST(TroctInfillTest, AnAreaSmallerThanTheLineDistanceGetsNoCells)
{
    // Box 400 x 500: 900 < 1000. A zero line width must not hang either.
    const Polygons small_area = rectangle(0, 0, 400, 500);
    const Polygons large_area = square10mm();
    for (const coord_t line_width : {coord_t(400), coord_t(0)})
    {
        Polygons polygons;
        Polygons lines;
        Infill small(EFillMethod::Troct, false, false, small_area, 0, line_width, 1000, 0, 1, 0, 0, 0);
        small.generate(polygons, lines);
        EXPECT_TRUE(polygons.empty());
        Infill unprintable(EFillMethod::Troct, false, false, large_area, 0, line_width, 1000, 0, 1, 0, 0, 0);
        unprintable.generate(polygons, lines);
        EXPECT_EQ(polygons.empty(), line_width == 0);
    }
}

} // namespace lamira
