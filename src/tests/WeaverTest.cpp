#include "Weaver.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "tests/WireFixture.h"

namespace lamira
{

class WeaverTest : public WireFixture
{
  protected:
    Weaver weaver;

    /// Weaves the group, returning what it wrote on standard error.
    std::string weave()
    {
        testing::internal::CaptureStderr();
        weaver.weave(&meshGroup());
        return testing::internal::GetCapturedStderr();
    }

    static std::vector<Point> points(ConstPolygonRef polygon)
    {
        return std::vector<Point>(polygon.begin(), polygon.end());
    }
};

// Points one spacing (5 mm, straight-line) apart from the vertex that begins the segment closest to
// the start point; the last point found is not kept, so the closing gap is 10 mm here. The next
// polygon starts near the last kept point, and a polygon within one spacing of its start vertex
// gives no chain.
TEST_F(WeaverTest, ChainsStepOneSpacingAndStartNearThePreviousChain)
{
    Polygons outlines = rectangle(0, 0, 10000, 10000);
    outlines.add(rectangle(20000, 5000, 30000, 15000)[0]);
    outlines.add(rectangle(40000, 0, 42000, 2000)[0]);
    Polygons chains;
    weaver.chainify_polygons(outlines, Point(2000, -100), chains);

    ASSERT_EQ(chains.size(), 2u);
    const std::vector<Point> first{{0, 0},         {5000, 0},     {10000, 0}, {10000, 5000},
                                   {10000, 10000}, {5000, 10000}, {0, 10000}};
    EXPECT_EQ(points(chains[0]), first);
    // Closest to (0, 10000) is the left edge of the second square, which begins at its top-left vertex.
    const std::vector<Point> second{{20000, 15000}, {20000, 10000}, {20000, 5000}, {25000, 5000},
                                    {30000, 5000},  {30000, 10000}, {30000, 15000}};
    EXPECT_EQ(points(chains[1]), second);

    Polygons nothing;
    weaver.chainify_polygons(Polygons(), Point(0, 0), nothing);
    EXPECT_TRUE(nothing.empty());
}

// A spacing below the 100 um short-edge rule of the walk finds the midpoint of a short edge again and
// again; the chain ends there instead of growing without end.
TEST_F(WeaverTest, ChainOfASpacingBelowTheShortEdgeRuleEnds)
{
    group().add("machine_nozzle_tip_outer_diameter", "0.03");
    group().add("wireframe_nozzle_clearance", "0");
    Polygons chains;
    weaver.chainify_polygons(rectangle(0, 0, 80, 80), Point(40, -10), chains);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(points(chains[0]), (std::vector<Point>{{0, 0}, {40, 0}}));
}

// Per upper point: the first gives from (the closest lower point), every later one a DOWN to its
// closest lower point; each is followed by an UP to the point itself.
TEST_F(WeaverTest, ConnectionZigZagsBetweenUpperPointsAndTheirClosestLowerPoints)
{
    const Polygons lower = rectangle(0, 0, 10000, 10000);
    Polygons upper;
    upper.paths.push_back({Point(5000, 1000), Point(9000, 5000), Point(5000, 9000)});
    WeaveConnection connection;
    weaver.connect_polygons(lower, 100, upper, 3100, connection);

    EXPECT_EQ(connection.z0, 100);
    EXPECT_EQ(connection.z1, 3100);
    ASSERT_EQ(connection.connections.size(), 1u);
    const WeaveConnectionPart& part = connection.connections[0];
    EXPECT_EQ(part.supported_index, 0);
    EXPECT_EQ(part.from, Point3(5000, 0, 100));
    const std::vector<std::pair<Point3, WeaveSegmentType>> expected{
        {{5000, 1000, 3100}, WeaveSegmentType::UP}, {{10000, 5000, 100}, WeaveSegmentType::DOWN},
        {{9000, 5000, 3100}, WeaveSegmentType::UP}, {{5000, 10000, 100}, WeaveSegmentType::DOWN},
        {{5000, 9000, 3100}, WeaveSegmentType::UP},
    };
    ASSERT_EQ(part.segments.size(), expected.size());
    for (size_t idx = 0; idx < expected.size(); idx++)
    {
        EXPECT_EQ(part.segments[idx].to, expected[idx].first) << idx;
        EXPECT_EQ(part.segments[idx].segmentType, expected[idx].second) << idx;
    }
}

TEST_F(WeaverTest, ConnectionWithoutLowerPartsOnlyComplains)
{
    WeaveConnection connection;
    connection.z0 = 7;
    connection.z1 = 8;
    testing::internal::CaptureStderr();
    weaver.connect_polygons(Polygons(), 100, rectangle(0, 0, 10000, 10000), 3100, connection);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "lower layer has zero parts!\n");
    EXPECT_EQ(connection.z0, 7);
    EXPECT_EQ(connection.z1, 8);
    EXPECT_TRUE(connection.connections.empty());

    // connect chains the upper outline even without a lower one, but joins nothing.
    weaver.connect(Polygons(), 0, rectangle(0, 0, 10000, 10000), 0, connection);
    EXPECT_EQ(connection.supported.size(), 1u);
    EXPECT_TRUE(connection.connections.empty());
}

namespace
{

struct LevelCase
{
    const char* tolerance;
    const char* initial_layer_height; //!< mm
    coord_t box_height;
    int32_t z_bottom;
    std::vector<int32_t> tops; //!< z1 of every layer
};

} // namespace

// Heights of the levels: the first layer's strands start at the slicing height of the lowest level,
// every other height is measured from that same height (middle: 150 um, then 300 + 1500 + n * 3000;
// inclusive: max(0, 4000 - 3000), then 4000 + (n - 1) * 3000). The count truncates toward zero.
TEST_F(WeaverTest, OneLayerPerWireHeightMeasuredFromTheLowestLevel)
{
    const LevelCase cases[] = {
        {"middle", "0.3", 20000, 150, {1650, 4650, 7650, 10650, 13650, 16650}},
        {"middle", "0.3", 6300, 150, {1650, 4650}}, // exactly 300 + 2 * 3000: three levels
        {"middle", "0.3", 299, 150, {}},            // (299 - 300) / 3000 + 1 = 1: the bottom only
        {"inclusive", "4", 20000, 1000, {3000, 6000, 9000, 12000, 15000}},
    };
    for (const LevelCase& level_case : cases)
    {
        SCOPED_TRACE(std::string(level_case.tolerance) + " " + std::to_string(level_case.box_height));
        meshGroup().meshes.clear();
        weaver.wireFrame = WireFrame();
        group().add("slicing_tolerance", level_case.tolerance);
        group().add("layer_height_0", level_case.initial_layer_height);
        addBox(Point3(0, 0, 0), Point3(20000, 20000, level_case.box_height));
        weave();

        const WireFrame& frame = weaver.wireFrame;
        EXPECT_EQ(frame.meshgroup, &meshGroup());
        EXPECT_EQ(frame.z_bottom, level_case.z_bottom);
        EXPECT_EQ(frame.bottom_outline.size(), 1u);
        std::vector<int32_t> tops;
        for (const WeaveLayer& layer : frame.layers)
        {
            tops.push_back(layer.z1);
        }
        EXPECT_EQ(tops, level_case.tops);
        if (!frame.layers.empty())
        {
            EXPECT_EQ(frame.layers.front().z0, level_case.z_bottom);
        }
        EXPECT_EQ(frame.bottom_infill.roof_insets.empty(), frame.layers.empty());
    }
}

// The woven cube: strands alternate UP (at the layer's top) and DOWN (at the one below), each chain
// begins and ends with UP, every layer supports its chains and its roof outlines, only the top and
// the bottom get rings, and each chain starts at the vertex beginning the outline segment that holds
// the last point of the chain below.
TEST_F(WeaverTest, CubeIsWovenLevelByLevelAndClosedAtTheTop)
{
    addBox(Point3(0, 0, 0), Point3(20000, 20000, 20000));
    weave();
    const WireFrame& frame = weaver.wireFrame;
    ASSERT_EQ(frame.layers.size(), 6u);

    int32_t below = frame.z_bottom;
    for (size_t layer_idx = 0; layer_idx < frame.layers.size(); layer_idx++)
    {
        SCOPED_TRACE(layer_idx);
        const WeaveLayer& layer = frame.layers[layer_idx];
        EXPECT_EQ(layer.z0, below);
        below = layer.z1;
        ASSERT_EQ(layer.connections.size(), 1u);
        EXPECT_EQ(layer.supported.size(), layer.connections.size() + layer.roofs.roof_outlines.size());
        const WeaveConnectionPart& part = layer.connections[0];
        EXPECT_EQ(part.from.z, layer.z0);
        ASSERT_EQ(part.segments.size() % 2, 1u);
        for (size_t segment_idx = 0; segment_idx < part.segments.size(); segment_idx++)
        {
            const WeaveConnectionSegment& segment = part.segments[segment_idx];
            const bool up = segment_idx % 2 == 0;
            EXPECT_EQ(segment.segmentType, up ? WeaveSegmentType::UP : WeaveSegmentType::DOWN);
            EXPECT_EQ(segment.to.z, up ? layer.z1 : layer.z0);
        }
        const bool is_top = layer_idx + 1 == frame.layers.size();
        EXPECT_EQ(layer.roofs.roof_insets.empty(), !is_top);
        if (layer_idx == 0)
        {
            continue;
        }
        // The square's segments run counter-clockwise from (0, 0); find the one holding the point.
        const Point last = frame.layers[layer_idx - 1].supported[0].back();
        const std::vector<Point> corners{{0, 0}, {20000, 0}, {20000, 20000}, {0, 20000}};
        Point segment_start = corners[0];
        for (size_t corner = 0; corner < corners.size(); corner++)
        {
            const Point a = corners[corner];
            const Point b = corners[(corner + 1) % corners.size()];
            const bool on_segment = (a.X == b.X && last.X == a.X) || (a.Y == b.Y && last.Y == a.Y);
            if (on_segment && last != b)
            {
                segment_start = a;
            }
        }
        EXPECT_EQ(layer.supported[0][0], segment_start);
    }
    EXPECT_FALSE(frame.bottom_infill.roof_insets.empty());
    EXPECT_FALSE(frame.bottom_infill.roof_outlines.empty());
}

// Two bodies stacked with a gap: the level in the gap adds no layer and the next layer's strands
// start at the top of the last layer made. Every level is sent for preview with the same placeholder
// line, the bottom unchained and the gap level empty.
TEST_F(WeaverTest, LevelInAGapIsSkippedAndSpanned)
{
    addBox(Point3(0, 0, 0), Point3(20000, 20000, 6000));
    addBox(Point3(0, 0, 9500), Point3(20000, 20000, 20000));
    weave();
    const WireFrame& frame = weaver.wireFrame;
    std::vector<int32_t> tops;
    for (const WeaveLayer& layer : frame.layers)
    {
        tops.push_back(layer.z1);
    }
    EXPECT_EQ(tops, (std::vector<int32_t>{1650, 4650, 10650, 13650, 16650}));
    ASSERT_EQ(frame.layers.size(), 5u);
    EXPECT_EQ(frame.layers[2].z0, 4650);

    const auto& previews = communication->previews;
    ASSERT_EQ(previews.size(), 7u); // the bottom and six levels above it
    EXPECT_EQ(previews[0].polygons.paths, frame.bottom_outline.paths);
    EXPECT_TRUE(previews[3].polygons.empty()); // the level at 7.8 mm
    for (const auto& preview : previews)
    {
        EXPECT_EQ(preview.type, PrintFeatureType::OuterWall);
        EXPECT_EQ(preview.width, 1);
        EXPECT_EQ(preview.thickness, 1);
        EXPECT_EQ(preview.speed, 1.0);
    }
}

// Outlines within one chain spacing of their start get no strands. When every outline above some level
// is that narrow the print ends there, below the model's top, and a warning says so, naming the
// nozzle cone; where the spacing lets the narrow top be woven there is no word.
TEST_F(WeaverTest, PrintEndingBelowTheTopForWantOfStrandsIsWarnedOf)
{
    // A 50 mm block up to 19 mm under a 20 mm column up to 51 mm (diagonals 70.7 and 28.3 mm).
    addBox(Point3(0, 0, 0), Point3(50000, 50000, 19000));
    addBox(Point3(15000, 15000, 19000), Point3(35000, 35000, 51000));
    struct Case
    {
        const char* angle;
        int32_t top;         //!< z1 of the last layer, from the level at 0.15 mm
        const char* warning; //!< empty: none
    };
    // Spacings 3 mm x tan(angle) + 5 mm: 8.0, 39.3 and 176.9 mm. Levels at 1.8 + 3 n mm up to 46.8 mm.
    const Case cases[] = {
        {"45", 46650, ""},
        {"85", 16650,
         "[WARNING] Wire printing ends with the level at 16.80 mm, below the model's top at 51.00 mm: the outlines "
         "above lie within one chain spacing (39.29 mm) of their start and get no strands. The spacing grows with "
         "machine_nozzle_expansion_angle (85 degrees)"},
        {"89", 0, "Wire printing ends with the level at 0.15 mm, below the model's top at 51.00 mm"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        weaver.wireFrame = WireFrame();
        group().add("machine_nozzle_expansion_angle", c.angle);
        const std::string err = weave();
        const std::vector<WeaveLayer>& layers = weaver.wireFrame.layers;
        EXPECT_EQ(layers.empty() ? 0 : layers.back().z1, c.top);
        if (*c.warning == '\0')
        {
            EXPECT_EQ(err.find("Wire printing ends"), std::string::npos) << err;
            continue;
        }
        EXPECT_NE(err.find(c.warning), std::string::npos) << err;
    }
}

namespace
{

struct EmptyCase
{
    const char* label;
    std::vector<std::pair<const char*, const char*>> settings;
    Point3 box_min;
    Point3 box_max;
    const char* message; //!< expected on standard error
};

} // namespace

// Groups that give nothing to print leave the wire frame empty instead of reading levels that do not
// exist or looping without end: no level with polygons, fewer than one level, a wire height or a
// chain spacing of 0.
TEST_F(WeaverTest, GroupsWithoutAPrintableLevelGiveAnEmptyWireFrame)
{
    const EmptyCase cases[] = {
        {"plate above every level", {}, {0, 0, 10000}, {20000, 20000, 10200}, "First 4 layers are empty!"},
        {"count 0", {{"layer_height_0", "10"}}, {0, 0, 0}, {20000, 20000, 5000}, ""},
        {"count below 0", {{"layer_height_0", "20"}}, {0, 0, 0}, {20000, 20000, 5000}, ""},
    };
    for (const EmptyCase& empty_case : cases)
    {
        SCOPED_TRACE(empty_case.label);
        meshGroup().meshes.clear();
        meshGroup().settings = Settings();
        meshGroup().settings.setParent(&global());
        for (const auto& [key, value] : empty_case.settings)
        {
            group().add(key, value);
        }
        weaver.wireFrame = WireFrame();
        addBox(empty_case.box_min, empty_case.box_max);
        const std::string err = weave();
        EXPECT_NE(err.find(empty_case.message), std::string::npos) << err;
        EXPECT_TRUE(weaver.wireFrame.layers.empty());
        EXPECT_TRUE(weaver.wireFrame.bottom_outline.empty());
        EXPECT_EQ(weaver.wireFrame.z_bottom, 0);
        EXPECT_TRUE(weaver.wireFrame.bottom_infill.roof_insets.empty());
    }
}

// A level height or a chain spacing of 0 cannot be woven: the job ends as for a bad setting.
TEST_F(WeaverTest, LevelHeightOrSpacingOfZeroIsRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"wireframe_height", "0"}, {"wireframe_height", "-1"}, {"machine_nozzle_tip_outer_diameter", "0"}};
    for (const auto& [key, value] : cases)
    {
        meshGroup().meshes.clear();
        group().add(key, value);
        addBox({0, 0, 0}, {20000, 20000, 5000});
        EXPECT_EXIT(weaver.weave(&meshGroup()), testing::ExitedWithCode(2),
                    std::string("Setting '") + key + "' must hold")
            << key;
        meshGroup().settings = Settings();
        meshGroup().settings.setParent(&global());
    }
}

} // namespace lamira
