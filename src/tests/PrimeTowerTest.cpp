#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "PrimeTower.h"
#include "tests/AdhesionFixture.h"

namespace lamira
{

/// Two extruders and a 15 mm square tower whose largest X and smallest Y lie at (100, 50) mm.
class PrimeTowerTest : public AdhesionFixture
{
  protected:
    void SetUp() override
    {
        AdhesionFixture::SetUp();
        set("prime_tower_enable", "true");
        set("prime_tower_size", "15");
        set("prime_tower_position_x", "100");
        set("prime_tower_position_y", "50");
        set("prime_tower_circular", "false");
        set("prime_tower_line_width", "0.4");
        set("prime_tower_flow", "100");
        set("prime_tower_min_volume", "6");
        set("layer_height", "0.2");
        set("initial_layer_line_width_factor", "100");
        set("adhesion_type", "skirt");
    }

    PrimeTower& tower() { return storage->prime_tower; }

    /// A job of extruder_count extruders whose tower is built with the second-highest extruder
    /// printing up to layer second_max_print_height.
    void buildTower(size_t extruder_count = 2, int32_t second_max_print_height = 4)
    {
        setUpAdhesionJob(extruder_count, extruder_count, 12);
        storage->second_max_print_height = second_max_print_height;
        tower().generateGroundpoly();
        tower().generatePaths(*storage);
    }

    /// The side of the square ring.
    static coord_t side(ConstPolygonRef ring) { return AABB(ring).max.X - AABB(ring).min.X; }

    /// The number of paths with a prime tower configuration.
    static size_t towerPathCount(const LayerPlan& plan)
    {
        size_t count = 0;
        for (const GCodePathConfig& config : plan.configs_storage.prime_tower_config_per_extruder)
        {
            count += pathCount(plan, config);
        }
        return count;
    }
};

TEST_F(PrimeTowerTest, SquareGroundPolygonAndWipeTarget)
{
    buildTower();
    ASSERT_EQ(tower().outline.size(), 1u);
    const ClipperLib::Path expected = {{100000, 50000}, {100000, 65000}, {85000, 65000}, {85000, 50000}};
    EXPECT_EQ(tower().outline.paths[0], expected);
    EXPECT_EQ(tower().wipe_target, Point(92500, 57500));
}

TEST_F(PrimeTowerTest, CircularGroundPolygon)
{
    set("prime_tower_circular", "true");
    buildTower();
    ASSERT_EQ(tower().outline.size(), 1u);
    ConstPolygonRef circle = tower().outline[0];
    ASSERT_EQ(circle.size(), 32u);
    EXPECT_EQ(circle[0], Point(100000, 57500));
    EXPECT_EQ(circle[8], Point(92500, 65000));
    EXPECT_EQ(circle[16], Point(85000, 57500));
    EXPECT_GT(circle.area(), 0) << "counter-clockwise";
}

TEST_F(PrimeTowerTest, NothingBuiltWhenDisabled)
{
    set("prime_tower_enable", "false");
    buildTower();
    EXPECT_TRUE(tower().outline.empty());
    EXPECT_TRUE(tower().start_locations.empty());
}

// 6 mm3 per layer: the 14.6 mm ring holds 4.67 mm3, two rings 9.09 mm3. The next extruder starts
// 1 mm inside the outline, with rings of 13 and 12.2 mm.
TEST_F(PrimeTowerTest, RingsPerExtruderHoldTheMinimumVolume)
{
    buildTower();
    const Polygons& outer = tower().pattern_per_extruder[0].polygons;
    const Polygons& inner = tower().pattern_per_extruder[1].polygons;
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(side(outer[0]), 14600);
    EXPECT_EQ(side(outer[1]), 13800);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(side(inner[0]), 13000);
    EXPECT_EQ(side(inner[1]), 12200);
    EXPECT_TRUE(tower().pattern_per_extruder[0].lines.empty());
}

TEST_F(PrimeTowerTest, LowestAdhesionTendencyPrintsTheOuterRings)
{
    set("material_adhesion_tendency", "50");
    setUpAdhesionJob(2, 2, 8); // extruder 0 keeps 50
    train(1).add("material_adhesion_tendency", "5");
    storage.reset(); // the tower reads the order on construction
    storage.reset(new SliceDataStorage());
    storage->second_max_print_height = 3;
    tower().generateGroundpoly();
    tower().generatePaths(*storage);
    EXPECT_EQ(tower().extruder_order, (std::vector<unsigned int>{1, 0}));
    EXPECT_EQ(side(tower().pattern_per_extruder[1].polygons[0]), 14600);
    EXPECT_EQ(side(tower().pattern_per_extruder[0].polygons[0]), 13000);
}

// The first layer is dense for every extruder: 400 um rings down to the centre (19 of them), or
// narrower ones with a first-layer factor, except on a raft.
TEST_F(PrimeTowerTest, FirstLayerRingsFillTheTower)
{
    struct Case
    {
        const char* adhesion;
        const char* factor;
        size_t rings;
    };
    for (const Case c : {Case{"skirt", "100", 19u}, Case{"brim", "50", 37u}, Case{"raft", "50", 19u}})
    {
        set("adhesion_type", c.adhesion);
        set("initial_layer_line_width_factor", c.factor);
        buildTower();
        EXPECT_EQ(tower().pattern_per_extruder_layer0[0].polygons.size(), c.rings) << c.adhesion;
        EXPECT_EQ(tower().pattern_per_extruder_layer0[1].polygons.size(), c.rings) << c.adhesion;
    }
}

TEST_F(PrimeTowerTest, ZeroVolumeGivesNoRingsButTheFirstLayer)
{
    set("prime_tower_min_volume", "6");
    setUpAdhesionJob(2, 2, 8);
    train(0).add("prime_tower_min_volume", "0");
    storage->second_max_print_height = 4;
    tower().generateGroundpoly();
    tower().generatePaths(*storage);
    EXPECT_TRUE(tower().pattern_per_extruder[0].polygons.empty());
    EXPECT_EQ(side(tower().pattern_per_extruder[1].polygons[0]), 14600) << "the other extruder is outermost now";
    EXPECT_EQ(tower().pattern_per_extruder_layer0[0].polygons.size(), 19u);
}

// Line widths of 0 would never add volume nor reach the centre.
TEST_F(PrimeTowerTest, ZeroLineWidthMakesNoRings)
{
    for (const char* factor : {"100", "0"})
    {
        set("initial_layer_line_width_factor", factor);
        set("prime_tower_line_width", std::string(factor) == "0" ? "0.4" : "0");
        buildTower();
        EXPECT_TRUE(tower().pattern_per_extruder_layer0[0].polygons.empty()) << factor;
    }
    EXPECT_FALSE(tower().pattern_per_extruder[0].polygons.empty()) << "only the first layer is degenerate";
}

TEST_F(PrimeTowerTest, OnePrintingExtruderDisablesTheTower)
{
    buildTower(2, -1);
    EXPECT_FALSE(tower().enabled);
    EXPECT_TRUE(tower().pattern_per_extruder.empty());
}

TEST_F(PrimeTowerTest, StartLocationsSpreadAlongTheOutline)
{
    buildTower();
    ASSERT_EQ(tower().start_locations.size(), 21u);
    EXPECT_EQ(tower().start_locations[0].p(), Point(100000, 50000));
    const coord_t spacing = 60000 / 21;
    for (size_t idx = 1; idx < 21; idx++)
    {
        const coord_t travelled = length(tower().start_locations[idx].p() - tower().start_locations[idx - 1].p());
        EXPECT_LE(travelled, spacing + 2) << idx;
    }
}

/// Support on every layer that overlaps the tower by 5 x 15 mm.
class PrimeTowerSupportTest : public PrimeTowerTest
{
  protected:
    void addSupport()
    {
        storage->support.supportLayers.resize(8);
        for (SupportLayer& layer : storage->support.supportLayers)
        {
            layer.support_infill_parts.emplace_back(square(70000, 50000, 20000).splitIntoParts()[0], 400, 1);
        }
    }

    double supportArea(size_t layer_nr) const
    {
        double area = 0;
        for (const SupportInfillPart& part : storage->support.supportLayers[layer_nr].support_infill_parts)
        {
            area += part.outline.area();
        }
        return area;
    }
};

TEST_F(PrimeTowerSupportTest, TowerIsCutOutOfSupportUpToItsTop)
{
    buildTower(2, 4);
    addSupport();
    tower().subtractFromSupport(*storage);
    for (size_t layer_nr = 0; layer_nr <= 5; layer_nr++)
    {
        EXPECT_NEAR(supportArea(layer_nr), 20000.0 * 20000.0 - 5000.0 * 15000.0, 1) << layer_nr;
    }
    EXPECT_NEAR(supportArea(6), 20000.0 * 20000.0, 1);
}

// A tower that is never printed must not leave a hole in the support.
TEST_F(PrimeTowerSupportTest, UnprintedTowerLeavesSupportAlone)
{
    buildTower(2, -1);
    addSupport();
    tower().subtractFromSupport(*storage);
    EXPECT_NEAR(supportArea(0), 20000.0 * 20000.0, 1);
}

TEST_F(PrimeTowerTest, PlannedOncePerExtruderAndLayerUpToOneAboveTheSecondExtruder)
{
    buildTower(2, 4);
    std::unique_ptr<LayerPlan> plan = makePlan(5, 1);
    tower().addToGcode(*storage, *plan, 0, 1);
    EXPECT_TRUE(plan->getPrimeTowerIsPlanned(1));
    const size_t planned = towerPathCount(*plan);
    EXPECT_GT(planned, 0u);
    tower().addToGcode(*storage, *plan, 0, 1);
    EXPECT_EQ(towerPathCount(*plan), planned);

    plan = makePlan(6, 1);
    tower().addToGcode(*storage, *plan, 0, 1);
    EXPECT_EQ(towerPathCount(*plan), 0u);
    EXPECT_FALSE(plan->getPrimeTowerIsPlanned(1));
}

// The start rotates by (extruder + 1) x layer over the 21 locations; the nozzle arrives two nozzle
// sizes outside the tower. Layer -2 is a raft filler layer.
TEST_F(PrimeTowerTest, StartLocationRotatesWithLayerAndExtruder)
{
    set("prime_tower_wipe_enabled", "false");
    struct Case
    {
        int layer_nr;
        size_t location;
        const char* adhesion;
    };
    for (const Case c : {Case{5, 10u, "skirt"}, Case{11, 1u, "skirt"}, Case{-2, 17u, "raft"}})
    {
        set("adhesion_type", c.adhesion);
        buildTower(2, 20);
        std::unique_ptr<LayerPlan> plan = makePlan(c.layer_nr, 1);
        tower().addToGcode(*storage, *plan, 1, 1);
        const Point arrival = firstTravelEnd(*plan);
        const Point location = tower().start_locations[c.location].p();
        EXPECT_NEAR(length(arrival - location), 800, 2) << c.layer_nr;
        EXPECT_FALSE(tower().outline.inside(arrival)) << c.layer_nr;
    }
}

TEST_F(PrimeTowerTest, FirstLayerPrintsTheDenseRingsWithoutStartTravel)
{
    buildTower();
    std::unique_ptr<LayerPlan> plan = makePlan(0, 1);
    tower().addToGcode(*storage, *plan, 0, 1);
    EXPECT_EQ(towerPathCount(*plan), 19u);
}

} // namespace lamira
