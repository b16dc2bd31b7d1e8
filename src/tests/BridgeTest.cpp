#include <gtest/gtest.h>
#include <vector>

#include "bridge.h"
#include "tests/PlanningFixture.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

/// One printed mesh whose layer 0 the tests fill with parts below a skin on layer 1.
class BridgeTest : public PlanningFixture
{
  protected:
    void SetUp() override
    {
        PlanningFixture::SetUp();
        setUpJob(1, 1, 2);
        meshSettings(0).add("bridge_settings_enabled", "false");
    }

    /// Adds a part (outline paths, outer boundary first) to layer 0.
    void addPartBelow(const std::vector<ClipperLib::Path>& paths)
    {
        SliceLayerPart part;
        for (const ClipperLib::Path& path : paths)
        {
            part.outline.paths.push_back(path);
        }
        part.print_outline = part.outline;
        part.boundary_box.calculate(part.outline);
        storage->meshes[0].layers[0].parts.push_back(part);
    }

    int angle(const Polygons& skin, const SupportLayer* support = nullptr)
    {
        return bridgeAngle(meshSettings(0), skin, *storage, 0, support, supported_regions);
    }

    void enableBridgeSettings(const char* threshold_percent)
    {
        meshSettings(0).add("bridge_settings_enabled", "true");
        meshSettings(0).add("bridge_skin_support_threshold", threshold_percent);
    }

    /// A 20 x 5 mm skin.
    Polygons skin() const
    {
        Polygons result;
        result.paths.push_back(squarePath(0, 0, 20000, 5000));
        return result;
    }

    Polygons supported_regions;
};

TEST_F(BridgeTest, TwoIslandsGiveTheLineThroughTheirCentroids)
{
    addPartBelow({squarePath(0, 0, 5000, 5000)});
    addPartBelow({squarePath(15000, 0, 20000, 5000)});
    EXPECT_EQ(angle(skin()), 90); // 0 degrees is +Y: from the first island to the second is +X
    EXPECT_DOUBLE_EQ(supported_regions.area(), 2 * 25e6);
}

TEST_F(BridgeTest, OfEqualIslandsTheEarlierRanksFirst)
{
    addPartBelow({squarePath(15000, 0, 20000, 5000)});
    addPartBelow({squarePath(0, 0, 5000, 5000)});
    EXPECT_EQ(angle(skin()), 270);
}

TEST_F(BridgeTest, TheLargestTwoIslandsDecide)
{
    addPartBelow({squarePath(0, 0, 1000, 1000)});      // smallest, first
    addPartBelow({squarePath(0, 4000, 5000, 5000)});   // second largest, middle (2500, 4500)
    addPartBelow({squarePath(15000, 0, 20000, 5000)}); // largest, middle (17500, 2500)
    // From (17500, 2500) to (2500, 4500): atan2(-15000, 2000) = 277.59 degrees.
    EXPECT_EQ(angle(skin()), 277);
}

TEST_F(BridgeTest, OneIslandOrMoreThanFiveIsNoBridge)
{
    addPartBelow({squarePath(0, 0, 5000, 5000)});
    EXPECT_EQ(angle(skin()), -1);
    for (coord_t x = 6000; x < 20000; x += 3000)
    {
        addPartBelow({squarePath(x, 0, x + 1000, 5000)});
    }
    ASSERT_EQ(storage->meshes[0].layers[0].parts.size(), 6u);
    EXPECT_EQ(angle(skin()), -1);
}

TEST_F(BridgeTest, HolesOfIslandsAreNotIslands)
{
    // A ring whose hole (64 mm2) is larger than the second island (50 mm2): counted as an island, the
    // hole would pair with its own ring, whose centroid it shares.
    addPartBelow({squarePath(0, 0, 10000, 10000), squareHolePath(1000, 1000, 9000, 9000)});
    addPartBelow({squarePath(25000, 0, 30000, 10000)});
    Polygons wide_skin;
    wide_skin.paths.push_back(squarePath(0, 0, 30000, 10000));
    EXPECT_EQ(angle(wide_skin), 90);
}

TEST_F(BridgeTest, PartsOfMeshesThatAreNotPrintedCarryNothing)
{
    addPartBelow({squarePath(0, 0, 5000, 5000)});
    addPartBelow({squarePath(15000, 0, 20000, 5000)});
    meshSettings(0).add("infill_mesh", "true");
    EXPECT_EQ(angle(skin()), -1);
    EXPECT_TRUE(supported_regions.empty());
}

TEST_F(BridgeTest, BelowTheThresholdTheLongestEdgeOverAirDecides)
{
    addPartBelow({squarePath(0, 0, 5000, 5000)});
    addPartBelow({squarePath(15000, 0, 20000, 5000)});
    enableBridgeSettings("60"); // half the skin is supported
    const int result = angle(skin());
    // The two long edges between the pillars lie over air; either runs along X.
    EXPECT_TRUE(result == 90 || result == 270) << result;

    enableBridgeSettings("40");
    EXPECT_EQ(angle(skin()), -1); // enough is supported: not a bridge at all
}

TEST_F(BridgeTest, WithoutEdgesOverAirTheIslandsDecide)
{
    // Skin inside the outline of a ring whose hole it spans: no edge of the skin lies over air.
    addPartBelow({squarePath(0, 0, 20000, 5000), squareHolePath(5000, 1000, 15000, 4000)});
    addPartBelow({squarePath(30000, 0, 35000, 5000)}); // outside the skin's box: not an island
    enableBridgeSettings("90");
    EXPECT_EQ(angle(skin()), -1); // one island: no direction
}

TEST_F(BridgeTest, SupportCountsAsSupportedButNotAsAnIsland)
{
    addPartBelow({squarePath(0, 0, 5000, 5000)});
    const Polygons support_area = []
    {
        Polygons area;
        area.paths.push_back(squarePath(15000, 0, 20000, 5000));
        return area;
    }();
    PolygonsPart support_part;
    support_part.paths = support_area.paths;

    SupportLayer roof_layer;
    roof_layer.support_roof = support_area;
    SupportLayer walled_layer; // walls: only the area inside them carries the skin
    walled_layer.support_infill_parts.emplace_back(support_part, 400, 1);
    walled_layer.support_infill_parts.back().infill_area.paths.push_back(squarePath(15000, 0, 17000, 5000));
    SupportLayer wall_free_layer;
    wall_free_layer.support_infill_parts.emplace_back(support_part, 400, 0);

    struct Case
    {
        const SupportLayer* support;
        double supported_area;
    };
    const Case cases[] = {{&roof_layer, 50e6}, {&walled_layer, 35e6}, {&wall_free_layer, 50e6}};
    for (const Case& test_case : cases)
    {
        EXPECT_EQ(angle(skin(), test_case.support), -1); // one island only
        EXPECT_DOUBLE_EQ(supported_regions.area(), test_case.supported_area);
    }

    // Supported by support, the skin is not a bridge once the threshold is met.
    enableBridgeSettings("40");
    EXPECT_EQ(angle(skin(), &roof_layer), -1);
    enableBridgeSettings("60");
    const int result = angle(skin(), &roof_layer);
    EXPECT_TRUE(result == 90 || result == 270) << result;
}

} // namespace lamira
