// The cross-infill provider: the fractal's size for a footprint, and cross infill of one outline.
#include "infill/SierpinskiFillProvider.h"

#include <gtest/gtest.h>

#include "infill.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

namespace
{

/// A box of the given footprint in mm, 10 mm high.
AABB3D modelBox(double x0, double y0, double x1, double y1)
{
    const auto um = [](double mm) { return static_cast<coord_t>(mm * 1000); };
    return AABB3D(Point3(um(x0), um(y0), 0), Point3(um(x1), um(y1), 10000));
}

double totalLengthMm(const Polygons& lines)
{
    double total = 0;
    for (ConstPolygonRef line : lines)
    {
        for (size_t idx = 1; idx < line.size(); ++idx)
        {
            total += static_cast<double>(length(line[idx] - line[idx - 1])) / 1000.0;
        }
    }
    return total;
}

/// Cross infill of the outline with the provider: 0.4 mm lines, 4 mm apart.
void crossInfill(const SierpinskiFillProvider& provider, const Polygons& outline, EFillMethod pattern,
                 bool connect_line_ends, Polygons& polygons, Polygons& lines)
{
    Infill infill(pattern, connect_line_ends, false, outline, 0, 400, 4000, 0, 1, 0, 1000, 0);
    infill.generate(polygons, lines, &provider);
}

} // namespace

// The square doubles from the line distance until it covers the footprint, and is cut back by sqrt 2
// when that still covers it.
TEST(SierpinskiFillProviderTest, FractalSquareCoversTheFootprint)
{
    struct Case
    {
        AABB3D model;
        coord_t line_distance;
        coord_t side;
        int depth;
    };
    const Case cases[] = {
        {modelBox(0, 0, 200, 100), 10000, 226274, 9},
        {modelBox(0, 0, 9, 4), 10000, 10000, 0},
        {modelBox(0, 0, 5, 5), 10000, 7071, 0}, // would be depth -1
        {modelBox(-10, -10, 10, 10), 4000, 22627, 5},
    };
    for (const Case& c : cases)
    {
        const SierpinskiFillProvider::FractalConfig config =
            SierpinskiFillProvider::getFractalConfig(c.model, c.line_distance);
        EXPECT_EQ(config.depth_limit, c.depth) << c.side;
        EXPECT_EQ(config.square.max.X - config.square.min.X, c.side / 2 * 2);
        EXPECT_EQ(config.square.max.Y - config.square.min.Y, c.side / 2 * 2);
        EXPECT_EQ(config.square.getMiddle(), c.model.flatten().getMiddle());
    }
}

// Without connecting the line ends the closed curve is cut to the outline as a chain of two-point
// lines, each starting where the one before ended (but where it is cut), about as long as the density
// asks for.
TEST(SierpinskiFillProviderTest, CrossInfillIsOneChainOfLines)
{
    const Polygons outline = rectangle(-10000, -10000, 10000, 10000);
    const SierpinskiFillProvider provider(modelBox(-10, -10, 10, 10), 4000, 400);
    for (const EFillMethod pattern : {EFillMethod::Cross, EFillMethod::Cross3D})
    {
        Polygons polygons;
        Polygons lines;
        crossInfill(provider, outline, pattern, false, polygons, lines);
        EXPECT_TRUE(polygons.empty());
        ASSERT_GT(lines.size(), 20u);
        size_t breaks = 0;
        for (size_t idx = 0; idx < lines.size(); ++idx)
        {
            ASSERT_EQ(lines[idx].size(), 2u);
            EXPECT_TRUE(outline.inside(lines[idx][0], true) && outline.inside(lines[idx][1], true));
            breaks += idx > 0 && lines[idx][0] != lines[idx - 1][1] ? 1 : 0;
        }
        if (pattern == EFillMethod::Cross)
        {
            EXPECT_EQ(breaks, 0u) << "the flat curve lies inside the square: one unbroken chain";
        }
        else
        {
            EXPECT_LT(breaks, lines.size() / 4) << "the leaning curve is cut where it reaches the outline";
        }
        // 400 mm2 at 0.4 mm lines 4 mm apart ask for 100 mm; at the depth limit the curve is a little
        // shorter.
        EXPECT_GT(totalLengthMm(lines), 70.0);
        EXPECT_LT(totalLengthMm(lines), 110.0);
    }
}

// Connecting the line ends gives the closed polygons of the curve within the outline, which shrinks by
// half a line width on every call; a curve outside the outline gives nothing.
TEST(SierpinskiFillProviderTest, ConnectedCrossInfillIsClosedAndShrinks)
{
    const SierpinskiFillProvider provider(modelBox(-10, -10, 10, 10), 4000, 400);
    const Polygons outline = rectangle(-8000, -8000, 8000, 8000);
    Polygons polygons;
    Polygons lines;
    Infill infill(EFillMethod::Cross, true, false, outline, 0, 400, 4000, 0, 1, 0, 1000, 0);
    infill.generateCrossInfill(provider, polygons, lines);
    EXPECT_TRUE(lines.empty());
    ASSERT_FALSE(polygons.empty());
    EXPECT_EQ(infill.area_offset, -200);
    const Polygons shrunk_once = outline.offset(-200);
    EXPECT_NEAR(polygons.difference(shrunk_once).area(), 0.0, 1000.0) << "within the shrunk outline";
    Polygons second;
    infill.generateCrossInfill(provider, second, lines);
    EXPECT_EQ(infill.area_offset, -400);
    EXPECT_LT(second.area(), polygons.area());

    const Polygons far_away = rectangle(50000, 50000, 60000, 60000);
    for (const bool connect : {false, true})
    {
        Polygons far_polygons;
        Polygons far_lines;
        crossInfill(provider, far_away, EFillMethod::Cross, connect, far_polygons, far_lines);
        EXPECT_TRUE(far_polygons.empty() && far_lines.empty()) << connect;
    }
}

TEST(SierpinskiFillProviderTest, ProviderWithoutFractalEndsTheProcess)
{
    const SierpinskiFillProvider empty;
    EXPECT_EXIT(empty.generate(EFillMethod::Cross, 0, 400, 0), testing::ExitedWithCode(255), "without a fractal");
}

} // namespace lamira
