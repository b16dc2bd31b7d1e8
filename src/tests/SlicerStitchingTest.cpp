#include <gtest/gtest.h>

#include "mesh.h"
#include "slicer.h"
#include "tests/SlicingFixture.h"

namespace lamira
{

namespace
{

using Terminus = SlicerLayer::Terminus;
using PossibleStitch = SlicerLayer::PossibleStitch;

ClipperLib::Path path(std::initializer_list<Point> points)
{
    return ClipperLib::Path(points);
}

/// A layer whose segments are unlinked (no neighbouring faces): each starts a chain of its own.
SlicerLayer layerOfSegments(std::initializer_list<std::pair<Point, Point>> pieces)
{
    SlicerLayer layer;
    for (const auto& [start, end] : pieces)
    {
        SlicerSegment segment;
        segment.start = start;
        segment.end = end;
        layer.segments.push_back(segment);
    }
    return layer;
}

} // namespace

TEST(SlicerStitchingTest, StitchPriority)
{
    const Terminus end_0(0, true), start_0(0, false), end_1(1, true), start_1(1, false), end_2(2, true);
    struct Case
    {
        PossibleStitch worse, better;
    };
    const Case cases[] = {
        {{101, end_0, start_1}, {100, start_0, start_1}}, // nearer wins, in order or not
        {{100, end_0, end_1}, {100, end_1, start_0}},     // equal distance: in order wins
        {{100, end_1, start_0}, {100, end_0, start_1}},   // then the smaller first terminus
        {{100, end_0, end_2}, {100, end_0, end_1}},       // then the smaller second terminus
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(c.worse < c.better);
        EXPECT_FALSE(c.better < c.worse);
    }
    const PossibleStitch same{100, end_0, start_1};
    EXPECT_FALSE(same < same);
    EXPECT_EQ(Terminus(3, true).asIndex(), 7U);
    EXPECT_EQ(Terminus(7).getPolylineIdx(), 3U);
    EXPECT_EQ(Terminus::INVALID_TERMINUS.asIndex(), 0xFFFFFFFFU);
}

TEST(SlicerStitchingTest, TrackingMapFollowsAJoin)
{
    // Chain 1 is reversed and appended to chain 0: 0's end and 1's end are gone, 1's start is 0's end.
    SlicerLayer::TerminusTrackingMap map(4);
    const Terminus current[4] = {Terminus(0U), Terminus(1U), Terminus(2U), Terminus(3U)};
    const Terminus targets[4] = {Terminus(0U), Terminus::INVALID_TERMINUS, Terminus(1U), Terminus::INVALID_TERMINUS};
    const Terminus removed[2] = {Terminus(2U), Terminus(3U)};
    map.updateMap(4, current, targets, 2, removed);
    EXPECT_EQ(map.getCurFromOld(Terminus(0U)), Terminus(0U));
    EXPECT_EQ(map.getCurFromOld(Terminus(1U)), Terminus::INVALID_TERMINUS);
    EXPECT_EQ(map.getCurFromOld(Terminus(2U)), Terminus(1U));
    EXPECT_EQ(map.getCurFromOld(Terminus(3U)), Terminus::INVALID_TERMINUS);
    EXPECT_EQ(map.current_to_old[1], Terminus(2U));
    EXPECT_EQ(map.current_to_old[2], Terminus::INVALID_TERMINUS);

    map.markRemoved(Terminus(1U));
    EXPECT_EQ(map.getCurFromOld(Terminus(2U)), Terminus::INVALID_TERMINUS);
    EXPECT_EQ(map.current_to_old[1], Terminus::INVALID_TERMINUS);
}

using SlicerStitchingFixture = SlicingFixture;

TEST_F(SlicerStitchingFixture, TightPassClosesGapsBelow20Micrometres)
{
    Mesh mesh(group().settings);
    mesh.settings.add("magic_mesh_surface_mode", "surface"); // no wide pass
    for (const coord_t gap : {0, 19, 20})
    {
        SlicerLayer layer = layerOfSegments({{Point(0, 0), Point(8000, 0)},
                                             {Point(8000, 0), Point(8000, 8000)},
                                             {Point(8000, 8000), Point(0, 8000)},
                                             {Point(0, 8000), Point(0, gap)}});
        layer.makePolygons(&mesh, false);
        if (gap < 20)
        {
            ASSERT_EQ(layer.polygons.size(), 1U) << gap;
            EXPECT_NEAR(layer.polygons.area(), 64e6, 8000.0 * gap) << gap;
            EXPECT_TRUE(layer.open_polylines.empty()) << gap;
            continue;
        }
        EXPECT_TRUE(layer.polygons.empty());
        ASSERT_EQ(layer.open_polylines.size(), 1U);
        EXPECT_EQ(layer.open_polylines[0].size(), 8U); // four chains of two points joined in order
    }
}

TEST_F(SlicerStitchingFixture, WidePassReversesTheShorterChain)
{
    Mesh mesh(group().settings);
    // Three sides in order, the fourth drawn the wrong way round.
    const auto pieces = {std::make_pair(Point(0, 0), Point(8000, 0)), std::make_pair(Point(8000, 0), Point(8000, 8000)),
                         std::make_pair(Point(8000, 8000), Point(0, 8000)),
                         std::make_pair(Point(0, 0), Point(0, 8000))};
    SlicerLayer layer = layerOfSegments(pieces);
    layer.makePolygons(&mesh, false);
    ASSERT_EQ(layer.polygons.size(), 1U);
    EXPECT_DOUBLE_EQ(layer.polygons.area(), 64e6);
    EXPECT_TRUE(layer.open_polylines.empty());

    mesh.settings.add("magic_mesh_surface_mode", "both");
    SlicerLayer surface = layerOfSegments(pieces);
    surface.makePolygons(&mesh, false);
    EXPECT_TRUE(surface.polygons.empty());
    EXPECT_EQ(surface.open_polylines.size(), 2U);
}

TEST_F(SlicerStitchingFixture, InOrderStitchWinsAtEqualDistance)
{
    // A's end is 3 mm from B's start (in order) and from C's end (needs a reversal).
    SlicerLayer layer;
    Polygons chains;
    chains.paths = {path({Point(-20000, 0), Point(0, 0)}), path({Point(0, 3000), Point(0, 30000)}),
                    path({Point(3000, -30000), Point(3000, 0)})};
    layer.stitch(chains);
    EXPECT_EQ(chains.paths[0], path({Point(-20000, 0), Point(0, 0), Point(0, 3000), Point(0, 30000)}));
    EXPECT_TRUE(chains.paths[1].empty());
    // C's end is now 4.2 mm from the start that was consumed: that stitch is stale and skipped.
    EXPECT_EQ(chains.paths[2], path({Point(3000, -30000), Point(3000, 0)}));
    EXPECT_TRUE(layer.polygons.empty());
}

TEST_F(SlicerStitchingFixture, SegmentEndingOnAVertexContinuesIntoAnyFaceOfIt)
{
    MeshVertex vertex(Point3(1000, 0, 0));
    vertex.connected_faces = {0, 1, 2};
    SlicerLayer layer = layerOfSegments(
        {{Point(0, 0), Point(1000, 0)}, {Point(1000, 0), Point(1000, 1000)}, {Point(1005, 3), Point(2000, 0)}});
    for (int32_t face = 0; face < 3; ++face)
    {
        layer.face_to_segment[face] = face;
        layer.segments[face].face_index = face;
    }
    layer.segments[0].end_vertex = &vertex;
    // Faces 1 and 2 both hold a segment starting within 10 um of the end: the last one wins...
    EXPECT_EQ(layer.getNextSegmentIdx(layer.segments[0], 0), 2);
    // ...unless one of them is the start segment, which closes the loop.
    EXPECT_EQ(layer.getNextSegmentIdx(layer.segments[0], 1), 1);
    layer.segments[2].added_to_polygon = true;
    EXPECT_EQ(layer.getNextSegmentIdx(layer.segments[0], 0), 1);

    // Without a vertex only the face across the end edge is tried.
    layer.segments[0].end_vertex = nullptr;
    layer.segments[0].end_other_face_index = -1;
    EXPECT_EQ(layer.getNextSegmentIdx(layer.segments[0], 0), -1);
    layer.segments[0].end_other_face_index = 1;
    EXPECT_EQ(layer.getNextSegmentIdx(layer.segments[0], 0), 1);
}

TEST_F(SlicerStitchingFixture, CleanupRemovesWhatSimplifiesAway)
{
    Mesh mesh(group().settings);
    // A sliver whose tip is 3 um off its base: simplified to two points, then removed.
    SlicerLayer sliver = layerOfSegments(
        {{Point(0, 0), Point(10000, 0)}, {Point(10000, 0), Point(5000, 3)}, {Point(5000, 3), Point(0, 0)}});
    sliver.makePolygons(&mesh, false);
    EXPECT_TRUE(sliver.polygons.empty());

    // A 0.4 mm perimeter square goes below the 1 mm minimum, but stays when the minimum is 0.
    const auto small = {std::make_pair(Point(0, 0), Point(100, 0)), std::make_pair(Point(100, 0), Point(100, 100)),
                        std::make_pair(Point(100, 100), Point(0, 100)), std::make_pair(Point(0, 100), Point(0, 0))};
    SlicerLayer dropped = layerOfSegments(small);
    dropped.makePolygons(&mesh, false);
    EXPECT_TRUE(dropped.polygons.empty());
    mesh.settings.add("minimum_polygon_circumference", "0");
    SlicerLayer kept = layerOfSegments(small);
    kept.makePolygons(&mesh, false);
    ASSERT_EQ(kept.polygons.size(), 1U);
    EXPECT_DOUBLE_EQ(kept.polygons.area(), 10000.0);
}

TEST_F(SlicerStitchingFixture, ExtensivePassBridgesAlongAnOutline)
{
    const ClipperLib::Path square = path({Point(0, 0), Point(8000, 0), Point(8000, 8000), Point(0, 8000)});

    // Both ends on the right edge (segment 2): the chain becomes an outline as it is.
    SlicerLayer same_segment;
    same_segment.polygons.paths = {square};
    Polygons chains;
    chains.paths = {path({Point(8000, 2000), Point(12000, 2000), Point(12000, 6000), Point(8000, 6000)})};
    const ClipperLib::Path chain = chains.paths[0];
    same_segment.stitch_extensive(chains);
    ASSERT_EQ(same_segment.polygons.size(), 2U);
    EXPECT_EQ(same_segment.polygons.paths[1], chain);
    EXPECT_TRUE(chains.paths[0].empty());

    // From the right edge to the top edge: the short way round passes vertex 2 only (10 mm against 22 mm).
    SlicerLayer two_segments;
    two_segments.polygons.paths = {square};
    const SlicerLayer::GapCloserInfo bridge = two_segments.findPolygonGapCloser(Point(8000, 2000), Point(4000, 8000));
    EXPECT_EQ(bridge.length, 10000);
    EXPECT_EQ(bridge.point_index_a, 2);
    EXPECT_EQ(bridge.point_index_b, 3);
    EXPECT_TRUE(bridge.a_to_b);
    chains.paths = {
        path({Point(8000, 2000), Point(12000, 2000), Point(12000, 10000), Point(4000, 10000), Point(4000, 8000)})};
    two_segments.stitch_extensive(chains);
    ASSERT_EQ(two_segments.polygons.size(), 2U);
    EXPECT_EQ(two_segments.polygons.paths[1], path({Point(8000, 8000), Point(4000, 8000), Point(4000, 10000),
                                                    Point(12000, 10000), Point(12000, 2000), Point(8000, 2000)}));

    // A bridge of length 0 and outlines of 1 um segments are ignored.
    SlicerLayer nothing;
    nothing.polygons.paths = {square, path({Point(20000, 0), Point(20001, 0), Point(20001, 1)})};
    chains.paths = {path({Point(4000, 0), Point(4000, 500), Point(4000, 0)}),
                    path({Point(20000, 0), Point(25000, 5000), Point(20001, 1)})};
    nothing.stitch_extensive(chains);
    EXPECT_EQ(nothing.polygons.size(), 2U);
    EXPECT_EQ(chains.paths[0].size(), 3U);
    EXPECT_EQ(chains.paths[1].size(), 3U);
}

} // namespace lamira
