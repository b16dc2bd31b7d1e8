// The socket front end's path buffer and layer-message store: what a front end's layer preview
// receives for the paths that the G-code writer reports.
#include <gtest/gtest.h>
#include <vector>

#include "communication/NexilCommunicationPrivate.h"
#include "communication/NexilPathCompiler.h"
#include "utils/LittleEndian.h"
#include "utils/polygon.h"

namespace lamira
{

namespace
{

// Undoes the packing of the message's byte fields, four little-endian bytes to a float. Bytes left
// over at the end that don't fill a float are ignored.
std::vector<float> floatsOf(const std::string& bytes)
{
    std::vector<float> values;
    for (size_t offset = 0; offset + 4 <= bytes.size(); offset += 4)
    {
        values.push_back(readLittleEndianFloat(reinterpret_cast<const unsigned char*>(bytes.data()) + offset));
    }
    return values;
}

// Widens each byte to an int, so that a failed comparison prints numbers instead of control
// characters.
std::vector<int> bytesOf(const std::string& bytes)
{
    return std::vector<int>(bytes.begin(), bytes.end());
}

Polygon polygonOf(const std::vector<Point>& points)
{
    Polygon polygon;
    for (const Point& point : points)
    {
        polygon.add(point);
    }
    return polygon;
}

class PathCompilerTest : public testing::Test
{
  protected:
    // The store has to be declared before the compiler, whose initialiser uses it: members are
    // constructed in the order of their declaration.
    NexilCommunication::Private store;
    NexilCommunication::PathCompiler compiler{store};

    /// The segments that the store holds for layer_nr after flushing the buffer.
    std::vector<proto::PathSegment> segmentsOf(LayerIndex layer_nr)
    {
        // Lines stay in the compiler's buffer until a flush, so without this the newest ones would
        // be missing from the store. The segments are returned as copies, so a later change to the
        // store doesn't affect them.
        compiler.flushPathSegments();
        const auto& segments = store.getOptimizedLayerById(layer_nr)->path_segment();
        return std::vector<proto::PathSegment>(segments.begin(), segments.end());
    }
};

constexpr PrintFeatureType wall = PrintFeatureType::OuterWall;
// Coordinates are in micrometres; the messages carry millimetres, so 1000 here is expected as 1
// there.
const std::vector<Point> square = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};

} // namespace

// The polygon is closed by the compiler. If the corners already end at the first point, the
// closing line has no length and is dropped, so both inputs must give the same five points.
TEST_F(PathCompilerTest, ClosedSquareGivesFivePointsAndFourLinesWithOrWithoutRepeatedEnd)
{
    std::vector<Point> repeated_end = square;
    repeated_end.push_back(square.front());
    for (const std::vector<Point>& corners : {square, repeated_end})
    {
        // A store and compiler for each input; with shared ones the second square would add to the
        // result of the first.
        NexilCommunication::Private own_store;
        NexilCommunication::PathCompiler own_compiler(own_store);
        own_compiler.sendPolygon(wall, polygonOf(corners), 400, 200, 30.0);
        own_compiler.flushPathSegments();
        const auto& segments = own_store.getOptimizedLayerById(0)->path_segment();
        ASSERT_EQ(segments.size(), 1);
        EXPECT_EQ(floatsOf(segments[0].points()), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1, 0, 0}));
        // Types, widths, thicknesses and feedrates are kept for each line, not for each point:
        // five points make four entries. Widths and thicknesses are scaled to millimetres like the
        // points, the feedrate is passed on as it is.
        EXPECT_EQ(bytesOf(segments[0].line_type()), (std::vector<int>{1, 1, 1, 1}));
        EXPECT_EQ(floatsOf(segments[0].line_width()), (std::vector<float>(4, 0.4f)));
        EXPECT_EQ(floatsOf(segments[0].line_thickness()), (std::vector<float>(4, 0.2f)));
        EXPECT_EQ(floatsOf(segments[0].line_feedrate()), (std::vector<float>(4, 30.0f)));
        EXPECT_EQ(segments[0].point_type(), proto::PathSegment::Point2D);
    }
}

TEST_F(PathCompilerTest, TravelsJoinPathsAndRepeatedPointsAreDropped)
{
    compiler.handleCurrentPosition({5000, 5000}); // the start point: no line
    compiler.handleCurrentPosition({5000, 5000}); // not moved: nothing
    compiler.sendLineTo(PrintFeatureType::Infill, {6000, 5000}, 500, 100, 60.0);
    compiler.sendLineTo(PrintFeatureType::Infill, {6000, 5000}, 500, 100, 60.0); // to the current point
    // Starts where the line ended: no travel before it.
    compiler.sendPolygon(wall, polygonOf({{6000, 5000}, {7000, 5000}, {7000, 5000}, {7000, 6000}}), 400, 200, 30.0);
    compiler.handleCurrentPosition({0, 0});                                // a travel
    compiler.sendPolygon(wall, polygonOf({{3000, 3000}}), 400, 200, 30.0); // one point: nothing

    const std::vector<proto::PathSegment> segments = segmentsOf(0);
    ASSERT_EQ(segments.size(), 1u);
    // Six points and five lines remain: the infill line to (6, 5), the wall to (7, 5), (7, 6) and
    // back to (6, 5), then the travel to (0, 0). The single point (3, 3) is absent, so a polygon
    // without a line doesn't even cause a travel to it.
    EXPECT_EQ(floatsOf(segments[0].points()), (std::vector<float>{5, 5, 6, 5, 7, 5, 7, 6, 6, 5, 0, 0}));
    // 6 is infill, 1 the outer wall and 0 the travel, which gets a token width of 0.001 mm with no
    // thickness or feedrate.
    EXPECT_EQ(bytesOf(segments[0].line_type()), (std::vector<int>{6, 1, 1, 1, 0}));
    EXPECT_EQ(floatsOf(segments[0].line_width()), (std::vector<float>{0.5f, 0.4f, 0.4f, 0.4f, 0.001f}));
    EXPECT_EQ(floatsOf(segments[0].line_thickness()), (std::vector<float>{0.1f, 0.2f, 0.2f, 0.2f, 0.0f}));
    EXPECT_EQ(floatsOf(segments[0].line_feedrate()), (std::vector<float>{60, 30, 30, 30, 0}));
}

// A segment carries one extruder number and lies in one layer, so a change of either has to close
// the current run. Setting the value that already holds must not split it.
TEST_F(PathCompilerTest, LayerAndExtruderChangesStartNewSegments)
{
    compiler.handleCurrentPosition({0, 0});
    compiler.sendLineTo(wall, {1000, 0}, 400, 200, 30.0);
    compiler.setLayer(0); // the same layer: the run goes on
    compiler.setExtruder(0);
    compiler.sendLineTo(wall, {2000, 0}, 400, 200, 30.0);
    // The flush leaves the buffer without a start point, which is why a position has to be given
    // before the next line.
    compiler.setLayer(3);                      // flushes both lines into layer 0
    compiler.handleCurrentPosition({2000, 0}); // a new run starts where the writer says it is
    compiler.sendLineTo(wall, {3000, 0}, 400, 200, 30.0);
    compiler.setExtruder(1); // flushes one line into layer 3
    compiler.handleCurrentPosition({3000, 0});
    compiler.sendLineTo(wall, {4000, 0}, 400, 200, 30.0);

    // The flush inside segmentsOf files the pending line of extruder 1 under layer 3, where it was
    // made, even though layer 0 is asked for here.
    const std::vector<proto::PathSegment> layer_0 = segmentsOf(0);
    ASSERT_EQ(layer_0.size(), 1u);
    EXPECT_EQ(floatsOf(layer_0[0].points()), (std::vector<float>{0, 0, 1, 0, 2, 0}));
    EXPECT_EQ(layer_0[0].extruder(), 0);

    const std::vector<proto::PathSegment> layer_3 = segmentsOf(3);
    ASSERT_EQ(layer_3.size(), 2u);
    EXPECT_EQ(floatsOf(layer_3[0].points()), (std::vector<float>{2, 0, 3, 0}));
    EXPECT_EQ(layer_3[0].extruder(), 0);
    EXPECT_EQ(floatsOf(layer_3[1].points()), (std::vector<float>{3, 0, 4, 0}));
    EXPECT_EQ(layer_3[1].extruder(), 1);
}

TEST_F(PathCompilerTest, LineWithoutStartPointStopsTheProcess)
{
    // The statement runs in a child process, so the abort doesn't end the test program; the
    // message it prints must match the text.
    EXPECT_DEATH(compiler.sendLineTo(wall, {1000, 0}, 400, 200, 30.0), "A point must already be in the buffer");
}

TEST(LayerMessageStoreTest, GroupsContinueLayerIdsAndAllLayersLeaveAfterTheLastGroup)
{
    NexilCommunication::Private store;
    // The store needs the number of groups beforehand, to know which call of finishMeshGroup is
    // the last and may release the layers.
    store.mesh_group_count = 2;
    std::vector<std::shared_ptr<proto::LayerOptimized>> sent;
    for (int group = 0; group < 2; group++)
    {
        // Checked at the start of both groups: in the second pass it proves that finishing the
        // first group handed over nothing.
        EXPECT_TRUE(sent.empty()) << "layers sent before the last group";
        for (int layer_nr = 0; layer_nr < 10; layer_nr++)
        {
            store.setLayerHeight(layer_nr, 200 * layer_nr + 600, 200);
        }
        store.finishMeshGroup(sent);
    }
    ASSERT_EQ(sent.size(), 20u);
    for (size_t message_nr = 0; message_nr < sent.size(); message_nr++)
    {
        const proto::LayerOptimized& message = *sent[message_nr];
        // Both groups number their layers 0 to 9, and the second group's IDs go on from 10.
        // Heights aren't shifted: message 13 is layer 3 of the second group, with height 200 * 3 +
        // 600 = 1200.
        EXPECT_EQ(message.id(), static_cast<int>(message_nr));
        // Micrometres, not millimetres; a layer without paths has no segments.
        EXPECT_EQ(message.height(), 200.0f * static_cast<float>(message_nr % 10) + 600.0f);
        EXPECT_EQ(message.thickness(), 200.0f);
        EXPECT_EQ(message.path_segment_size(), 0);
    }
    // The store starts over for the next job.
    EXPECT_EQ(store.layer_message_count, 0);
    // Layer 0 gets ID 0 again and not 20, so the shift collected from the finished groups is gone.
    EXPECT_EQ(store.getOptimizedLayerById(0)->id(), 0);
}

TEST(LayerMessageStoreTest, RaftLayersKeepNegativeIds)
{
    NexilCommunication::Private store;
    store.mesh_group_count = 1;
    // Layer -1 is never reported, and no message is made up to fill the gap: two layers leave, in
    // ascending order of their IDs.
    store.setLayerHeight(-2, 300, 300);
    store.setLayerHeight(0, 900, 200);
    std::vector<std::shared_ptr<proto::LayerOptimized>> sent;
    ASSERT_TRUE(store.finishMeshGroup(sent));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->id(), -2);
    EXPECT_EQ(sent[1]->id(), 0);
}

} // namespace lamira
