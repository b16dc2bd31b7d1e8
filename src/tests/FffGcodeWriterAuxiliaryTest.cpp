/*
 * Checks how skirt, brim, ooze shield, draft shield, prime tower and priming moves end up in a
 * layer plan. A test puts polygons straight into the storage, makes a plan for one layer and start
 * extruder, runs the writer's operations on it and then counts or inspects the planned paths. The
 * plan remembers per extruder that its skirt or brim is done, so a case that needs an independent
 * result takes a new plan. The prime tower tests build on the same setup and go through the
 * extruder switch, which brings in skirt, tower and priming by itself.
 */
#include <gtest/gtest.h>
#include <memory>

#include "FffGcodeWriter.h"
#include "tests/AdhesionFixture.h"

namespace lamira
{

/// Two extruders, a layer plan per test and the writer's operations for auxiliary structures.
class FffGcodeWriterAdhesionTest : public AdhesionFixture
{
  protected:
    FffGcodeWriter writer;

    void SetUp() override
    {
        AdhesionFixture::SetUp();
        set("adhesion_type", "skirt");
        set("prime_blob_enable", "false");
        set("brim_outside_only", "true");
        set("draft_shield_enabled", "true");
        setUpAdhesionJob(2, 2, 12);
    }

    static size_t skirtPathCount(const LayerPlan& plan, unsigned int extruder_nr)
    {
        // The shields are planned with this configuration too, so the count covers them as well as
        // skirt and brim. A test can tell them apart only by which operations it calls.
        return pathCount(plan, plan.configs_storage.skirt_brim_config_per_extruder[extruder_nr]);
    }

    /// The first point of every path planned with config, in print order.
    static std::vector<Point> pathStarts(const LayerPlan& plan, const GCodePathConfig& config)
    {
        std::vector<Point> result;
        for (const ExtruderPlan& extruder_plan : plan.extruder_plans)
        {
            for (const GCodePath& path : extruder_plan.paths)
            {
                // The configuration is matched by address, so config has to come from this very
                // plan; an equal one from another plan matches nothing. The check for points keeps
                // front() off an empty vector.
                if (path.config == &config && !path.points.empty())
                {
                    result.push_back(path.points.front());
                }
            }
        }
        return result;
    }
};

TEST_F(FffGcodeWriterAdhesionTest, SkirtBrimPlannedOncePerExtruderAndLayer)
{
    storage->skirt_brim[0] = square(0, 0, 10000);
    std::unique_ptr<LayerPlan> plan = makePlan(0, 0);
    writer.processSkirtBrim(*storage, *plan, 0);
    const size_t planned = skirtPathCount(*plan, 0);
    // Without this check the comparison after the second call would also hold if neither call
    // planned anything.
    EXPECT_GT(planned, 0u);
    writer.processSkirtBrim(*storage, *plan, 0);
    EXPECT_EQ(skirtPathCount(*plan, 0), planned);

    // An extruder without lines is marked as processed all the same.
    writer.processSkirtBrim(*storage, *plan, 1); // no lines for extruder 1
    EXPECT_TRUE(plan->skirt_brim_is_processed[1]);
}

// The first travel heads for the vertex of the last line nearest to the start position, or to the
// prime position with a prime blob (relative to the start position unless absolute).
TEST_F(FffGcodeWriterAdhesionTest, SkirtStartsNearTheStartOrPrimePosition)
{
    // The squares span -20000 to -10000 and 0 to 40000. The second is added last, so its corners
    // are the candidates for the travel target.
    storage->skirt_brim[0] = square(-20000, -20000, 10000);
    storage->skirt_brim[0].add(square(0, 0, 40000));
    struct Case
    {
        const char* blob;
        const char* absolute;
        Point expected;
    };
    const Point start = makePlan(0, 0)->getLastPlannedOrStartPosition();
    // With the start at the origin, a relative prime position has the same coordinates as an
    // absolute one, which the expected corners below rely on.
    ASSERT_EQ(start, Point(0, 0));
    // In the second case the prime position is (30000, 0), which is 10000 from the corner (40000,
    // 0) and 30000 from (0, 0). In the third it is (35000, 35000), nearest to (40000, 40000). The
    // first case sets the same position as the second but no blob, so ending at (0, 0) shows that
    // the position is then ignored.
    for (const Case c : {Case{"false", "false", Point(0, 0)}, Case{"true", "false", Point(40000, 0)},
                         Case{"true", "true", Point(40000, 40000)}})
    {
        train(0).add("prime_blob_enable", c.blob);
        train(0).add("extruder_prime_pos_abs", c.absolute);
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        train(0).add("extruder_prime_pos_x", c.absolute == std::string("true") ? "35" : "30");
        train(0).add("extruder_prime_pos_y", c.absolute == std::string("true") ? "35" : "0");
        std::unique_ptr<LayerPlan> plan = makePlan(0, 0);
        writer.processSkirtBrim(*storage, *plan, 0);
        EXPECT_EQ(firstTravelEnd(*plan), c.expected) << c.blob << " " << c.absolute;
    }
}

// Without "brim_outside_only" the outlines come first; the holes follow.
TEST_F(FffGcodeWriterAdhesionTest, BrimHolesAfterTheOutlines)
{
    train(0).add("brim_outside_only", "false");
    Polygons hole = square(4000, 4000, 2000);
    // Reversing the points gives the square the opposite winding to the outline, which is what
    // makes it a hole.
    hole[0].reverse();
    // The hole is stored ahead of the outline, so plain storage order would print it first and
    // fail the checks below.
    storage->skirt_brim[0] = hole;
    storage->skirt_brim[0].add(square(0, 0, 10000));
    std::unique_ptr<LayerPlan> plan = makePlan(0, 0);
    writer.processSkirtBrim(*storage, *plan, 0);
    EXPECT_EQ(firstTravelEnd(*plan), Point(0, 0));
    const std::vector<Point> starts = pathStarts(*plan, plan->configs_storage.skirt_brim_config_per_extruder[0]);
    ASSERT_FALSE(starts.empty());
    // The bounds are inclusive because the hole's corners lie exactly on 4000 and 6000. The
    // outline's corners have coordinates of 0 or 10000 and fall outside.
    const auto on_hole = [](const Point& p) { return p.X >= 4000 && p.X <= 6000 && p.Y >= 4000 && p.Y <= 6000; };
    EXPECT_FALSE(on_hole(starts.front())) << "the outline is printed first";
    EXPECT_TRUE(on_hole(starts.back())) << "the hole is printed last";

    // Only holes: no travel target, the holes are still printed.
    storage->skirt_brim[0] = hole;
    plan = makePlan(0, 0);
    writer.processSkirtBrim(*storage, *plan, 0);
    EXPECT_GT(skirtPathCount(*plan, 0), 0u);
}

TEST_F(FffGcodeWriterAdhesionTest, ShieldsOnFirstLayersOnlyWithoutBrim)
{
    // The ooze shield has one entry per layer, here for layers 0 and 1. Layer 2 has none, so the
    // last case below expects the draft shield alone.
    storage->ooze_shield = {square(0, 0, 10000), square(0, 0, 9000)};
    storage->draft_shield = square(-5000, -5000, 20000);
    struct Case
    {
        const char* adhesion;
        int layer_nr;
        size_t paths; // ooze and draft shield
    };
    // With a brim only layer 0 goes without shields; layer 1 has both again. The other adhesion
    // types keep them on layer 0.
    for (const Case c :
         {Case{"brim", 0, 0u}, Case{"brim", 1, 2u}, Case{"skirt", 0, 2u}, Case{"none", 0, 2u}, Case{"skirt", 2, 1u}})
    {
        set("adhesion_type", c.adhesion);
        std::unique_ptr<LayerPlan> plan = makePlan(c.layer_nr, 0);
        writer.processOozeShield(*storage, *plan);
        writer.processDraftShield(*storage, *plan);
        EXPECT_EQ(skirtPathCount(*plan, 0), c.paths) << c.adhesion << " " << c.layer_nr;
    }
}

// A limited draft shield of 1.1 mm on 0.3 mm and 0.2 mm layers: (1100 - 300) / 200 + 1 = 5.
TEST_F(FffGcodeWriterAdhesionTest, LimitedDraftShieldStopsAtItsHeight)
{
    storage->draft_shield = square(-5000, -5000, 20000);
    set("draft_shield_height_limitation", "limited");
    set("draft_shield_height", "1.1");
    set("layer_height_0", "0.3");
    set("layer_height", "0.2");
    // Layers 5 and 6 lie on either side of the limit, which is inclusive: layer 5 still gets its
    // shield, layer 6 does not.
    for (const int layer_nr : {1, 5, 6})
    {
        std::unique_ptr<LayerPlan> plan = makePlan(layer_nr, 0);
        writer.processDraftShield(*storage, *plan);
        EXPECT_EQ(skirtPathCount(*plan, 0), layer_nr <= 5 ? 1u : 0u) << layer_nr;
    }
    set("draft_shield_enabled", "false");
    // Layer 1 had a shield in the loop above, so its absence here comes from the switched-off
    // setting and not from the height.
    std::unique_ptr<LayerPlan> plan = makePlan(1, 0);
    writer.processDraftShield(*storage, *plan);
    EXPECT_EQ(skirtPathCount(*plan, 0), 0u);
}

/// A built prime tower for both extruders, the second-highest printing up to layer 8.
class FffGcodeWriterPrimeTowerTest : public FffGcodeWriterAdhesionTest
{
  protected:
    // The tower settings are stored before the base class sets up the job, while the tower itself
    // and the polygons need the storage and follow afterwards. Both extruders get skirt lines, so
    // a switch to either one has something to plan on layer 0.
    void SetUp() override
    {
        set("prime_tower_enable", "true");
        set("prime_tower_size", "15");
        set("prime_tower_position_x", "100");
        set("prime_tower_position_y", "50");
        FffGcodeWriterAdhesionTest::SetUp();
        storage->second_max_print_height = 8;
        storage->prime_tower.generateGroundpoly();
        storage->prime_tower.generatePaths(*storage);
        storage->skirt_brim[0] = square(0, 0, 10000);
        storage->skirt_brim[1] = square(-1000, -1000, 12000);
    }

    static bool towerPlanned(const LayerPlan& plan, unsigned int extruder_nr)
    {
        return plan.getPrimeTowerIsPlanned(extruder_nr);
    }
};

// One call has different effects by layer: on layer 0 a switch to extruder 1 plans its skirt but
// no tower, on layer 3 the tower but no skirt.
TEST_F(FffGcodeWriterPrimeTowerTest, SwitchPlansSkirtOnLayerZeroAndTheTowerAbove)
{
    std::unique_ptr<LayerPlan> plan = makePlan(0, 0);
    writer.setExtruder_addPrime(*storage, *plan, 1);
    EXPECT_EQ(plan->extruder_plans.back().extruder_nr, 1u);
    EXPECT_TRUE(plan->skirt_brim_is_processed[1]);
    EXPECT_GT(skirtPathCount(*plan, 1), 0u);
    EXPECT_FALSE(towerPlanned(*plan, 1)) << "on layer 0 only the outermost extruder prints the tower";

    plan = makePlan(3, 0);
    writer.setExtruder_addPrime(*storage, *plan, 1);
    EXPECT_TRUE(towerPlanned(*plan, 1));
    EXPECT_EQ(skirtPathCount(*plan, 1), 0u) << "skirt only on layer 0";
}

// Selecting the extruder already in use skips the skirt even on layer 0, and on layer 3 it plans
// nothing. The tower of the outermost extruder on layer 0 is the exception, planned with or
// without a switch.
TEST_F(FffGcodeWriterPrimeTowerTest, SelectingTheCurrentExtruderPlansOnlyTheOutermostTower)
{
    std::unique_ptr<LayerPlan> plan = makePlan(0, 0);
    writer.setExtruder_addPrime(*storage, *plan, 0);
    EXPECT_TRUE(towerPlanned(*plan, 0)) << "extruder 0 is the outermost";
    EXPECT_FALSE(plan->skirt_brim_is_processed[0]);

    plan = makePlan(3, 1);
    writer.setExtruder_addPrime(*storage, *plan, 1);
    EXPECT_FALSE(towerPlanned(*plan, 1));
    EXPECT_TRUE(plan->extruder_plans.back().paths.empty());

    plan = makePlan(0, 1); // switching to the outermost on layer 0
    writer.setExtruder_addPrime(*storage, *plan, 0);
    EXPECT_TRUE(towerPlanned(*plan, 0));
}

TEST_F(FffGcodeWriterPrimeTowerTest, NoTowerWhenDisabledOrAboveItsTop)
{
    // The same switch on layer 3 does plan the tower in the test above, so here the height alone
    // prevents it.
    std::unique_ptr<LayerPlan> plan = makePlan(10, 0);
    writer.setExtruder_addPrime(*storage, *plan, 1);
    EXPECT_FALSE(towerPlanned(*plan, 1)) << "layer 10 lies above 8 + 1";

    set("prime_tower_enable", "false");
    // The tower's paths were generated during setup and still exist; the setting is what keeps
    // them out of the plan.
    plan = makePlan(3, 0);
    writer.setExtruder_addPrime(*storage, *plan, 1);
    EXPECT_FALSE(towerPlanned(*plan, 1));
}

TEST_F(FffGcodeWriterPrimeTowerTest, ExtruderPrimedOnItsRecordedLayer)
{
    // The layer is entered by hand because this test does not run the calculation of the extruder
    // order, which would record it.
    writer.extruder_prime_layer_nr[1] = 3;
    train(1).add("extruder_prime_pos_abs", "true");
    train(1).add("extruder_prime_pos_x", "5");
    train(1).add("extruder_prime_pos_y", "6");
    std::unique_ptr<LayerPlan> plan = makePlan(3, 0);
    writer.setExtruder_addPrime(*storage, *plan, 1);
    bool primed = false;
    // The flag may sit on any path of the new extruder's plan, so all of them are searched.
    for (const GCodePath& path : plan->extruder_plans.back().paths)
    {
        primed = primed || path.perform_prime;
    }
    EXPECT_TRUE(primed);
    // The settings are in millimetres and the plan in micrometres: 5 and 6 become 5000 and 6000.
    EXPECT_EQ(firstTravelEnd(*plan), Point(5000, 6000));
}

} // namespace lamira
