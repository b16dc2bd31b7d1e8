#include <gtest/gtest.h>
#include <vector>

#include "support.h"
#include "tests/SupportFixture.h"

namespace lamira
{

/// Struts and towers with a 3 mm minimal diameter and 3 mm towers on 0.2 mm layers.
class SupportTowersTest : public SupportFixture
{
  protected:
    void SetUp() override
    {
        SupportFixture::SetUp();
        set("support_minimal_diameter", "3");
        set("support_tower_diameter", "3");
    }

    /// The tower support of every layer of a 20-layer model, walking down from the top as the
    /// support areas do, with the given overhang points.
    std::vector<double> towerAreas(std::vector<std::vector<Polygons>>& overhang_points,
                                   std::vector<Polygons>* tower_roofs_out = nullptr)
    {
        const unsigned int layers = static_cast<unsigned int>(overhang_points.size());
        std::vector<double> areas(layers, 0.0);
        std::vector<Polygons> tower_roofs;
        for (int layer_idx = static_cast<int>(layers) - 1; layer_idx >= 0; layer_idx--)
        {
            Polygons layer_support;
            AreaSupport::handleTowers(group(), layer_support, tower_roofs, overhang_points, layer_idx, layers);
            areas[layer_idx] = layer_support.area();
        }
        if (tower_roofs_out)
        {
            *tower_roofs_out = tower_roofs;
        }
        return areas;
    }
};

// A 10 x 1 mm support area is thinner than 3 mm across its longest side: a 3 mm square strut is
// added at the middle of its first longest edge (centre (5, 0) mm): 10 + 9 - 3 mm2 in all.
TEST_F(SupportTowersTest, ThinSupportGetsAStrut)
{
    Polygons support = rectangle(0, 0, 10000, 1000);
    AreaSupport::handleWallStruts(group(), support);
    EXPECT_NEAR(support.area(), 16e6, 1.0);
    EXPECT_TRUE(support.inside(Point(5000, -1400)));
    EXPECT_FALSE(support.inside(Point(5000, 2000))); // not at the opposite side's middle
}

TEST_F(SupportTowersTest, NoStrutForWideOrShortAreas)
{
    // 5 mm across: wide enough.
    Polygons wide = rectangle(0, 0, 10000, 5000);
    AreaSupport::handleWallStruts(group(), wide);
    EXPECT_NEAR(wide.area(), 50e6, 1.0);

    // A triangle whose longest edge is shorter than 3 mm stops the search for the whole layer: the
    // thin area after it gets no strut.
    Polygons layer;
    layer.paths.push_back({Point(0, 0), Point(2000, 0), Point(0, 1000)});
    layer.add(rectangle(20000, 0, 30000, 1000));
    const double area_before = layer.area();
    AreaSupport::handleWallStruts(group(), layer);
    EXPECT_NEAR(layer.area(), area_before, 1.0);
}

// A 1 mm overhang point on layer 15 starts a tower on layer 14. At a 90 degree roof angle the tower
// keeps its size down to the plate.
TEST_F(SupportTowersTest, VerticalTowerRoofKeepsTheSize)
{
    set("support_tower_roof_angle", "90");
    std::vector<std::vector<Polygons>> points(20);
    points[15].push_back(rectangle(0, 0, 1000, 1000));
    const std::vector<double> areas = towerAreas(points);
    for (int layer_idx = 15; layer_idx < 20; layer_idx++)
    {
        EXPECT_EQ(areas[layer_idx], 0.0) << layer_idx;
    }
    for (int layer_idx = 0; layer_idx <= 14; layer_idx++)
    {
        EXPECT_NEAR(areas[layer_idx], 1e6, 1.0) << layer_idx;
    }
}

// At 45 degrees the tower widens by 200 um per layer on every side until it reaches the tower's
// 9 mm2; that layer still gets it, the layers below get nothing more. A roof angle of 0 (a flat
// roof) reaches the full size at once instead of dividing by zero.
TEST_F(SupportTowersTest, TowersWidenUntilTheirDiameter)
{
    for (const char* angle : {"45", "0"})
    {
        set("support_tower_roof_angle", angle);
        std::vector<std::vector<Polygons>> points(20);
        points[15].push_back(rectangle(0, 0, 1000, 1000));
        const std::vector<double> areas = towerAreas(points);
        int last_tower_layer = 14;
        while (last_tower_layer > 0 && areas[last_tower_layer - 1] > 0)
        {
            EXPECT_GT(areas[last_tower_layer - 1], areas[last_tower_layer]) << angle;
            last_tower_layer--;
        }
        EXPECT_GT(last_tower_layer, 0) << angle;
        EXPECT_GE(areas[last_tower_layer], 9e6) << angle;
        EXPECT_LT(areas[last_tower_layer + 1], 9e6) << angle;
        if (std::string(angle) == "45")
        {
            // 1 mm + 2 x 200 um per layer: 3 mm (9 mm2) after 5 steps.
            EXPECT_EQ(last_tower_layer, 14 - 5) << angle;
            EXPECT_NEAR(areas[last_tower_layer], 9e6, 1.0) << angle;
        }
        else
        {
            EXPECT_EQ(last_tower_layer, 13) << angle;
        }
    }
}

// An overhang point that continues one layer lower is started once, from the lower layer.
TEST_F(SupportTowersTest, ConsecutiveOverhangPointsStartOneTower)
{
    set("support_tower_roof_angle", "90");
    std::vector<std::vector<Polygons>> points(20);
    points[15].push_back(rectangle(0, 0, 1000, 1000));
    points[14].push_back(rectangle(0, 0, 1000, 1000));
    std::vector<Polygons> tower_roofs;
    const std::vector<double> areas = towerAreas(points, &tower_roofs);
    EXPECT_EQ(tower_roofs.size(), 1u);
    EXPECT_EQ(areas[14], 0.0);
    EXPECT_NEAR(areas[13], 1e6, 1.0);
}

// Many towers on one layer, two of them overlapping: the layer's support is their union (900 disjoint
// 1 mm squares of which one overlaps a further square by half: 900.5 mm2), and an overhang point
// continues downwards only where a lower point lies within twice the minimal diameter.
TEST_F(SupportTowersTest, ManyTowersJoinTheLayerTogether)
{
    set("support_tower_roof_angle", "90");
    std::vector<std::vector<Polygons>> points(20);
    for (int i = 0; i < 30; i++)
    {
        for (int j = 0; j < 30; j++)
        {
            points[15].push_back(rectangle(i * 20000, j * 20000, i * 20000 + 1000, j * 20000 + 1000));
        }
    }
    points[15].push_back(rectangle(500, 0, 1500, 1000));
    points[14].push_back(rectangle(300000, 300000, 301000, 301000)); // under the point at (15, 15)
    std::vector<Polygons> tower_roofs;
    const std::vector<double> areas = towerAreas(points, &tower_roofs);
    EXPECT_EQ(tower_roofs.size(), 901u); // 900 started on layer 15, the continued one on layer 14
    EXPECT_NEAR(areas[14], 900.5e6 - 1e6, 1.0);
    EXPECT_NEAR(areas[13], 900.5e6, 1.0);
}

// A small support area that has stood for 6 layers above no model becomes a tower roof; with the
// model under it, or within 6 layers of the top or of the bottom distance, it does not.
TEST_F(SupportTowersTest, TowerRoofDetection)
{
    const Polygons small = rectangle(50000, 50000, 52000, 52000);
    struct Case
    {
        int layer_idx;
        bool model_below;
        bool becomes_roof;
    };
    const Case cases[] = {
        {10, false, true}, {10, true, false}, {14, false, false}, {6, false, false}, {7, false, true}};
    for (const Case& c : cases)
    {
        removeMeshes();
        const size_t mesh_idx = addMesh(20);
        if (c.model_below)
        {
            addArea(mesh_idx, static_cast<unsigned int>(c.layer_idx - 1 - 6),
                    static_cast<unsigned int>(c.layer_idx - 1 - 6), rectangle(49000, 49000, 53000, 53000));
        }
        SliceDataStorage& store = makeStorage();
        std::vector<Polygons> support_areas(20);
        if (c.layer_idx + 6 < 20)
        {
            support_areas[c.layer_idx + 6] = small; // the part stood there 6 layers higher
        }
        std::vector<Polygons> tower_roofs;
        AreaSupport::detectTowerRoofs(store, small, support_areas, 3000, c.layer_idx, 1, 20, tower_roofs);
        EXPECT_EQ(tower_roofs.size(), c.becomes_roof ? 1u : 0u) << c.layer_idx << " " << c.model_below;
    }
}

// A tiny 2 mm part floating on layers 20-22: without towers its support keeps its own 4 mm2 down
// to the plate; with towers it stands on a tower that grew to the 3 mm tower diameter.
TEST_F(SupportTowersTest, TinyOverhangStandsOnATower)
{
    for (const bool towers : {false, true})
    {
        set("support_use_towers", towers ? "true" : "false");
        removeMeshes();
        const size_t mesh_idx = addMesh(30);
        addArea(mesh_idx, 20, 22, rectangle(100000, 100000, 102000, 102000));
        SliceDataStorage& store = makeStorage();
        AreaSupport::generateOverhangAreasForMesh(store, store.meshes[0]);
        std::vector<Polygons> support(30);
        const Settings& settings = meshSettings(mesh_idx);
        AreaSupport::generateSupportAreasForMesh(store, settings, settings, settings, 0, 30, support);
        if (towers)
        {
            EXPECT_GE(support[0].area(), 9e6);
        }
        else
        {
            EXPECT_NEAR(support[0].area(), 4e6, 1.0);
        }
        EXPECT_NEAR(support[18].area(), 4e6, 1.0) << towers;
    }
}

} // namespace lamira
