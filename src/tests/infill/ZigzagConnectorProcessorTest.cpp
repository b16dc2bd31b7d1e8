/*
 * Tests how zig-zag connectors come out of the reports of the scanline pass, which walks a polygon
 * and announces its vertices, its crossings with scanlines and its end. Some tests play the part
 * of that pass and feed a processor by hand, so that a single decision or piece can be checked.
 * Others run the real pass, once with a processor that just records the calls and once as a
 * complete zig-zag infill. The order of the calls matters throughout: the boundary between two
 * successive crossings is one candidate connector, and its direction follows from which crossing
 * came first.
 */
#include "infill/ZigzagConnectorProcessor.h"

#include <gtest/gtest.h>
#include <map>

#include "infill/NoZigZagConnectorProcessor.h"
#include "tests/infill/infillFixtures.h"

namespace lamira
{

namespace
{

/// Records what the scanline pass reports, in order.
class RecordingProcessor : public ZigzagConnectorProcessor
{
  public:
    struct Report
    {
        char kind; //!< 'v' vertex, 'c' crossing, 'f' polygon finished
        Point point;
        int scanline;
    };
    std::vector<Report> reports;

    // None of the three callbacks below passes its call on to the base class, so they record
    // without adding connectors to the output.
    RecordingProcessor(const PointMatrix& rotation, Polygons& output)
        : ZigzagConnectorProcessor(rotation, output, false, false, false, 0, 0)
    {
    }
    // The scanline of 0 is a mere filler, here and for finished polygons.
    void registerVertex(const Point& vertex) override { reports.push_back({'v', vertex, 0}); }
    void registerScanlineSegmentIntersection(const Point& crossing, int scanline_idx) override
    {
        reports.push_back({'c', crossing, scanline_idx});
    }
    void registerPolyFinished() override { reports.push_back({'f', Point(0, 0), 0}); }

    std::vector<Point> crossingsOn(int scanline) const
    {
        std::vector<Point> result;
        for (const Report& report : reports)
        {
            // The kind has to be tested as well, or the vertices and finished polygons would count
            // as crossings on scanline 0.
            if (report.kind == 'c' && report.scanline == scanline)
            {
                result.push_back(report.point);
            }
        }
        return result;
    }
};

/// Feeds the processor one polygon the way the scanline pass does, with the given crossings after the
/// vertex that precedes them (crossings[i] are reported on the edge that ends at vertex i).
void walkPolygon(ZigzagConnectorProcessor& processor, const std::vector<Point>& vertices,
                 const std::map<size_t, std::vector<std::pair<Point, int>>>& crossings)
{
    // The last vertex goes first, so that the closing edge is walked too: a square gives vertices
    // 3, 0, 1, 2, 3. Crossings under key 0 therefore lie on the edge from the last vertex to the
    // first. The list of vertices must not be empty.
    processor.registerVertex(vertices.back());
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        auto found = crossings.find(i);
        if (found != crossings.end())
        {
            for (const std::pair<Point, int>& crossing : found->second)
            {
                processor.registerScanlineSegmentIntersection(crossing.first, crossing.second);
            }
        }
        // The end of the edge follows its crossings, which keeps all points in the order in which
        // they lie along the boundary.
        processor.registerVertex(vertices[i]);
    }
    processor.registerPolyFinished();
}

} // namespace

TEST(ZigzagConnectorProcessorTest, ConnectorRule)
{
    struct Case
    {
        bool keep_end_pieces;
        bool skip_zags;
        int period;
        int start;
        int end;
        bool added;
    };
    // Without end pieces, a connector has to start on an even scanline and end on another one: 2
    // -> 3 and 4 -> 3 are added, 3 -> 4 and 2 -> 2 are not. Keeping end pieces also lets 2 -> 2
    // and 3 -> 3 through. With a skip period of 3, the connectors dropped are those whose lower
    // scanline is a multiple of 3 (0, 6, and 3 for 4 -> 3), while 2, 4 and -2 stay. A period of 0
    // skips nothing.
    const Case cases[] = {
        {false, false, 0, 2, 3, true}, {false, false, 0, 3, 4, false}, {false, false, 0, 3, 2, false},
        {false, false, 0, 4, 3, true}, {false, false, 0, 2, 2, false}, {true, false, 0, 2, 2, true},
        {true, false, 0, 3, 3, true},  {false, true, 3, 0, 1, false},  {false, true, 3, 6, 7, false},
        {false, true, 3, 2, 3, true},  {false, true, 3, 4, 5, true},   {false, true, 3, 4, 3, false},
        {false, true, 0, 0, 1, true},  {false, true, 3, -2, -1, true},
    };
    const PointMatrix rotation;
    Polygons output;
    for (const Case& c : cases)
    {
        ZigzagConnectorProcessor processor(rotation, output, c.keep_end_pieces, false, c.skip_zags, c.period, 5);
        EXPECT_EQ(processor.shouldAddCurrentConnector(c.start, c.end), c.added)
            << c.start << " -> " << c.end << " keep " << c.keep_end_pieces << " skip " << c.skip_zags << "/"
            << c.period;
    }
}

TEST(ZigzagConnectorProcessorTest, PolygonWithoutCrossingsIsAnEndPiece)
{
    const std::vector<Point> square{Point(0, 0), Point(100, 0), Point(100, 100), Point(0, 100)};
    const PointMatrix rotation;
    struct Case
    {
        bool keep;
        bool join;
        size_t lines;
    };
    // Kept but not joined, the square gives the pieces 3-0, 0-1 and 1-2; joining adds the closing
    // piece 2-3.
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 3}, Case{true, true, 4}})
    {
        Polygons output;
        ZigzagConnectorProcessor processor(rotation, output, c.keep, c.join, false, 0, 5);
        walkPolygon(processor, square, {});
        ASSERT_EQ(output.size(), c.lines) << "keep " << c.keep << " join " << c.join;
        // With no lines there is nothing to index, and the unsigned c.lines - 1 would wrap round.
        if (c.lines > 0)
        {
            // The chain starts and ends at the last vertex.
            EXPECT_EQ(output[0][0], square.back());
            EXPECT_EQ(output[0][1], square[0]);
            // The last piece starts at vertex 1 when there are three lines and at vertex 2 when
            // there are four.
            EXPECT_EQ(output[c.lines - 1][0], square[c.lines - 2]);
        }
    }
}

TEST(ZigzagConnectorProcessorTest, ShortPiecesAreMergedIntoTheNext)
{
    // A connector from scanline 0 at (0, 0) to scanline 1 at (1000, 0) through a vertex 3 um after the
    // first crossing: the 3 um piece is dropped and the next piece starts at the crossing itself.
    const PointMatrix rotation;
    Polygons output;
    ZigzagConnectorProcessor processor(rotation, output, false, false, false, 0, 5);
    // This vertex comes before the first crossing, so it is no part of the connector that starts
    // there.
    processor.registerVertex(Point(-500, 500));
    processor.registerScanlineSegmentIntersection(Point(0, 0), 0);
    processor.registerVertex(Point(3, 0));
    // The second crossing completes the connector, so its line is there without the polygon being
    // finished. It is added because it starts on the even scanline 0.
    processor.registerScanlineSegmentIntersection(Point(1000, 0), 1);
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0][0], Point(0, 0));
    EXPECT_EQ(output[0][1], Point(1000, 0));
}

TEST(ZigzagConnectorProcessorTest, ConnectorsAreUnrotated)
{
    const PointMatrix rotation(90);
    Polygons output;
    ZigzagConnectorProcessor processor(rotation, output, false, false, false, 0, 5);
    // Crossings arrive in the rotated frame of the scanlines, while the output has to be in the
    // frame of the outline. Without the turn back, the line would not end at (0, 1000).
    processor.registerScanlineSegmentIntersection(rotation.apply(Point(0, 0)), 0);
    processor.registerScanlineSegmentIntersection(rotation.apply(Point(0, 1000)), 1);
    ASSERT_EQ(output.size(), 1u);
    // A squared distance of 2 allows for rounding by 1 um in both x and y.
    EXPECT_LE(lengthSquared(output[0][0] - Point(0, 0)), 2);
    EXPECT_LE(lengthSquared(output[0][1] - Point(0, 1000)), 2);
}

TEST(ZigzagConnectorProcessorTest, NoZigZagProcessorOutputsNothing)
{
    const PointMatrix rotation;
    Polygons output;
    NoZigZagConnectorProcessor processor(rotation, output);
    // The stretch from scanline 2 back to 1 along the top starts on an even scanline, so by the
    // connector rule a zig-zag would get a line there. That makes the empty output meaningful.
    walkPolygon(
        processor, {Point(0, 0), Point(3000, 0), Point(3000, 3000), Point(0, 3000)},
        {{1, {{Point(1000, 0), 1}, {Point(2000, 0), 2}}}, {3, {{Point(2000, 3000), 2}, {Point(1000, 3000), 1}}}});
    EXPECT_TRUE(output.empty());
}

TEST(ZigzagConnectorProcessorTest, ScanlinePassReportsEachCrossingOnce)
{
    // A local maximum in x on a scanline gives two equal crossings, a local minimum none, an edge
    // along the scanline none, and any other vertex one.
    Polygons outline;
    outline.paths.push_back(
        {Point(1000, 0), Point(3000, 1000), Point(2000, 2000), Point(2000, 3000), Point(1000, 3000), Point(0, 1500)});
    Infill infill(EFillMethod::Lines, false, false, outline, 0, 400, 1000, 0, 1, 0, 0, 0);
    const PointMatrix rotation;
    Polygons result;
    RecordingProcessor processor(rotation, result);
    // Scanlines lie at multiples of 1000 in x, so scanline 2 is x = 2000. The pass fills
    // infill.edge_crossings as well, which is checked at the end.
    infill.generateLinearBasedInfill(0, result, 1000, rotation, processor, false, 0);
    // The vertex (0, 1500) is the local minimum on scanline 0.
    EXPECT_TRUE(processor.crossingsOn(0).empty());
    EXPECT_EQ(processor.crossingsOn(3), (std::vector<Point>{Point(3000, 1000), Point(3000, 1000)}));
    // x = 2000 runs along the edge (2000,2000)-(2000,3000): its lower end joins an edge from larger x
    // (no crossing), its upper end one from smaller x (one crossing).
    EXPECT_EQ(processor.crossingsOn(2), (std::vector<Point>{Point(2000, 500), Point(2000, 3000)}));
    // The boundary passes straight through x = 1000 at both of these vertices. Each belongs to two
    // edges, but only one of them may report it.
    EXPECT_EQ(processor.crossingsOn(1), (std::vector<Point>{Point(1000, 0), Point(1000, 3000)}));
    ASSERT_FALSE(processor.reports.empty());
    EXPECT_EQ(processor.reports.front().kind, 'v');
    // The walk begins at the last vertex of the outline, the same order that walkPolygon imitates.
    EXPECT_EQ(processor.reports.front().point, Point(0, 1500));
    EXPECT_EQ(processor.reports.back().kind, 'f');
    // The line pieces are recorded under both of their ends.
    size_t listed = 0;
    for (const auto& edge_lists : infill.edge_crossings)
    {
        for (const auto& records : edge_lists)
        {
            listed += records.size();
        }
    }
    // Two pieces, at x = 1000 and x = 2000, are each listed twice. The equal crossings at x = 3000
    // enclose no length and add nothing.
    EXPECT_EQ(listed, 2 * 2u);
}

TEST(ZigzagConnectorProcessorTest, ZigzagIsOneChainAlongTheBoundary)
{
    const coord_t width = 400;
    for (const OutlineCase& outline : infillOutlines())
    {
        for (const double angle : {0.0, 45.0})
        {
            SCOPED_TRACE(outline.name + " at " + std::to_string(angle));
            Infill infill = makeInfill(EFillMethod::Zigzag, outline.outline, width, 1000, angle);
            Polygons polygons;
            Polygons lines;
            infill.generate(polygons, lines);
            ASSERT_FALSE(lines.empty());
            // Lines are printed 400 um wide, so their ends belong half a width inside the outline.
            const Polygons boundary = outline.outline.offset(-width / 2);
            size_t connector_pieces = 0;
            // Counts how many line ends meet at a point. The key is the exact coordinate, so
            // pieces that continue each other have to share the very same point.
            std::map<std::pair<coord_t, coord_t>, int> degree;
            for (const ClipperLib::Path& line : lines)
            {
                ASSERT_EQ(line.size(), 2u);
                EXPECT_LE(distanceToBoundary(line[0], boundary), 5);
                EXPECT_LE(distanceToBoundary(line[1], boundary), 5);
                // Both kinds of line end on the boundary, so the midpoint tells them apart: a
                // connector piece follows the boundary, a scanline piece crosses the interior.
                connector_pieces += distanceToBoundary(along(line[0], line[1], 0.5), boundary) <= 5 ? 1 : 0;
                degree[{line[0].X, line[0].Y}]++;
                degree[{line[1].X, line[1].Y}]++;
            }
            EXPECT_GT(connector_pieces, 0u);
            size_t chain_ends = 0;
            for (const auto& point_degree : degree)
            {
                // More than two ends at one point would mean that the chain branches or that a
                // piece was drawn twice.
                EXPECT_LE(point_degree.second, 2);
                chain_ends += point_degree.second == 1 ? 1 : 0;
            }
            // Only the upright square is held to a single open chain, which has exactly two loose
            // ends. For the other cases the number of chains is left open.
            if (outline.name == "square" && angle == 0)
            {
                EXPECT_EQ(chain_ends, 2u) << "one continuous zig-zag";
            }
        }
    }
}

} // namespace lamira
