#include <gtest/gtest.h>

#include "infill.h"
#include "tests/infill/infillFixtures.h"

namespace lamira
{

namespace
{

using Segment = std::pair<Point, Point>;

/// The square A (0, 0), B (3000, 0), C (3000, 3000), D (0, 3000): edge 0 runs D-A, 1 A-B, 2 B-C, 3 C-D.
Polygons square3mm()
{
    Polygons result;
    result.paths.push_back({Point(0, 0), Point(3000, 0), Point(3000, 3000), Point(0, 3000)});
    return result;
}

/// A vertical scanline piece from the bottom edge (1) to the top edge (3) of the square.
void addVerticalLine(Infill& infill, coord_t x)
{
    InfillLineSegment* line = new InfillLineSegment(Point(x, 0), 1, 0, Point(x, 3000), 3, 0);
    infill.edge_crossings[0][1].push_back(line);
    infill.edge_crossings[0][3].push_back(line);
}

std::set<std::pair<std::pair<coord_t, coord_t>, std::pair<coord_t, coord_t>>> undirected(const Polygons& lines)
{
    std::set<std::pair<std::pair<coord_t, coord_t>, std::pair<coord_t, coord_t>>> result;
    for (const ClipperLib::Path& line : lines)
    {
        std::pair<coord_t, coord_t> a(line[0].X, line[0].Y);
        std::pair<coord_t, coord_t> b(line[1].X, line[1].Y);
        result.emplace(std::min(a, b), std::max(a, b));
    }
    return result;
}

/// Every line of the result starts where the one before ends, except where a new chain starts.
size_t chainBreaks(const Polygons& lines)
{
    size_t breaks = 0;
    for (size_t i = 1; i < lines.size(); ++i)
    {
        breaks += lines[i][0] == lines[i - 1][1] ? 0 : 1;
    }
    return breaks;
}

} // namespace

TEST(LineConnectingTest, ChainsFollowTheOutlineFromLineEnds)
{
    struct Case
    {
        const char* name;
        std::vector<coord_t> xs;
        std::vector<Segment> expected;
    };
    const Case cases[] = {
        {"one line: follows the outline past its own top end to D",
         {1000},
         {{Point(1000, 0), Point(1000, 3000)},
          {Point(1000, 0), Point(3000, 0)},
          {Point(3000, 0), Point(3000, 3000)},
          {Point(3000, 3000), Point(0, 3000)}}},
        {"two lines: joined at the bottom, the open end runs on to D",
         {1000, 2000},
         {{Point(1000, 0), Point(1000, 3000)},
          {Point(2000, 0), Point(2000, 3000)},
          {Point(1000, 0), Point(2000, 0)},
          {Point(2000, 3000), Point(0, 3000)}}},
        {"no lines: nothing", {}, {}},
    };
    const Polygons outline = square3mm();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Infill infill(EFillMethod::Lines, true, false, outline, 0, 400, 1000, 0, 1, 0, 0, 0);
        infill.edge_crossings.assign(1, std::vector<std::vector<InfillLineSegment*>>(4));
        for (const coord_t x : c.xs)
        {
            addVerticalLine(infill, x);
        }
        Polygons lines;
        infill.connectLines(lines);
        Polygons expected;
        for (const Segment& segment : c.expected)
        {
            expected.addLine(segment.first, segment.second);
        }
        EXPECT_EQ(undirected(lines), undirected(expected));
        EXPECT_EQ(lines.size(), c.expected.size());
        EXPECT_EQ(chainBreaks(lines), 0u);
    }
}

TEST(LineConnectingTest, AChainEndingOnACornerStopsThere)
{
    // A piece from the corner C (filed on the right edge 2, which ends at C) to (1500, 3000) on the top
    // edge. At the end of edge 2 the open chain already ends on the corner, so it is not carried on along
    // the top over the piece itself; the piece's other end then starts the chain that runs on to D.
    const Polygons outline = square3mm();
    Infill infill(EFillMethod::Lines, true, false, outline, 0, 400, 1000, 0, 1, 0, 0, 0);
    infill.edge_crossings.assign(1, std::vector<std::vector<InfillLineSegment*>>(4));
    InfillLineSegment* piece = new InfillLineSegment(Point(3000, 3000), 2, 0, Point(1500, 3000), 3, 0);
    infill.edge_crossings[0][2].push_back(piece);
    infill.edge_crossings[0][3].push_back(piece);
    Polygons lines;
    infill.connectLines(lines);
    Polygons expected;
    expected.addLine(Point(3000, 3000), Point(1500, 3000));
    expected.addLine(Point(1500, 3000), Point(0, 3000));
    EXPECT_EQ(undirected(lines), undirected(expected));
    EXPECT_EQ(lines.size(), 2u);
}

TEST(LineConnectingTest, ZigZaggifiedLinePatternsBecomeFewChainsInsideTheOutline)
{
    const EFillMethod patterns[] = {EFillMethod::Lines,       EFillMethod::Grid,         EFillMethod::Cubic,
                                    EFillMethod::Tetrahedral, EFillMethod::QuarterCubic, EFillMethod::Triangles,
                                    EFillMethod::Trihexagon};
    for (const EFillMethod pattern : patterns)
    {
        for (const OutlineCase& outline : infillOutlines())
        {
            SCOPED_TRACE(std::to_string(static_cast<int>(pattern)) + " on " + outline.name);
            // The same lines unconnected, on the area shrunk by the half line width that connecting takes.
            Infill plain(pattern, false, false, outline.outline, -200, 400, 1000, 0, 1, 20, 300, 0);
            Polygons plain_polygons;
            Polygons plain_lines;
            plain.generate(plain_polygons, plain_lines);

            Infill connected = makeInfill(pattern, outline.outline, 400, 1000, 20, 300, true);
            Polygons polygons;
            Polygons lines;
            testing::internal::CaptureStderr();
            connected.generate(polygons, lines);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_TRUE(polygons.empty());
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(repeatedLineCount(lines), 0u);
            // Everything lies inside the outline shrunk by half a line width (within rounding).
            const Polygons inner = outline.outline.offset(-200);
            for (const ClipperLib::Path& line : lines)
            {
                for (const double t : {0.0, 0.5, 1.0})
                {
                    EXPECT_TRUE(insideWithin(along(line[0], line[1], t), inner, 10));
                }
            }
            EXPECT_LT(connectedGroupCount(lines) * 3, connectedGroupCount(plain_lines));
            // The connectors add length along the boundary, but the lines themselves stay.
            EXPECT_GT(lines.polyLineLength(), plain_lines.polyLineLength());
        }
    }
}

TEST(LineConnectingTest, ConnectedGridOnTheSquareFollowsItsBoundary)
{
    // Grid 1 mm apart on the 10 mm square, ends joined: the scanline lines end on the square shrunk by
    // 200 um, so every connector lies on one of its sides x or y = 200 or 9800.
    const Polygons outline = square10mm();
    Infill infill = makeInfill(EFillMethod::Grid, outline, 400, 1000, 0, 0, true);
    Polygons polygons;
    Polygons lines;
    infill.generate(polygons, lines);
    size_t along_boundary = 0;
    for (const ClipperLib::Path& line : lines)
    {
        // The quarter turn of the second family leaves a micrometre of rounding.
        const bool vertical = std::abs(line[0].X - line[1].X) <= 1;
        const bool horizontal = std::abs(line[0].Y - line[1].Y) <= 1;
        ASSERT_TRUE(vertical || horizontal);
        const coord_t across = vertical ? line[0].X : line[0].Y;
        if (std::abs(across - 200) <= 1 || std::abs(across - 9800) <= 1)
        {
            ++along_boundary;
        }
    }
    EXPECT_GT(along_boundary, 10u);
    EXPECT_LE(connectedGroupCount(lines), 4u);
}

} // namespace lamira
