/*
 * Checks the state a layer plan keeps while it is being filled: its list of extruder plans, the
 * paths in them, the last planned position and the comb boundaries. Moves go to the last extruder
 * plan, and switching extruder closes that plan and opens the next, with travels and position
 * shifts taken from the settings of both extruders. The tests change settings or storage first and
 * then make a plan, so a changed setting is checked on a new plan. Records that belong to an
 * extruder are compared by address, to show that the plan refers to the right one and not to an
 * equal one.
 */
#include <gtest/gtest.h>

#include "tests/PlanningFixture.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

class LayerPlanTest : public PlanningFixture
{
  protected:
    void SetUp() override
    {
        PlanningFixture::SetUp();
        // Two extruders, numbered 0 and 1, so that a switch has somewhere to go.
        setUpJob(2, 1);
    }

    const GCodePathConfig wall_config{PrintFeatureType::OuterWall, 400, 200, 1.0,
                                      GCodePathConfig::SpeedDerivatives{30, 1000, 10}};
};

TEST_F(LayerPlanTest, NewPlanHasOneEmptyExtruderPlanForTheStartExtruder)
{
    // Layer 1, starting with extruder 1 rather than 0, so that a plan which ignored the start
    // extruder would be noticed.
    const std::unique_ptr<LayerPlan> plan = makePlan(1, 1);
    ASSERT_EQ(plan->extruder_plans.size(), 1u);
    EXPECT_EQ(plan->extruder_plans[0].extruder_nr, 1u);
    EXPECT_TRUE(plan->extruder_plans[0].paths.empty());
    // The mesh name that holds until setMesh() is called.
    EXPECT_EQ(*plan->current_mesh, "NONMESH");
    EXPECT_TRUE(plan->is_inside);
    EXPECT_FALSE(plan->last_planned_position);
    EXPECT_FALSE(plan->getFirstTravelDestinationState());
    EXPECT_EQ(plan->getLastPlannedExtruderTrain(), &slice.scene.extruders[1]);
    EXPECT_EQ(plan->layer_start_pos_per_extruder.size(), 2u);
    EXPECT_FALSE(plan->is_initial_layer);
    EXPECT_TRUE(makePlan(0)->is_initial_layer);
}

// The return value tells whether a switch took place. A real switch clears is_inside, so its
// staying true shows that the call left the state alone.
TEST_F(LayerPlanTest, SwitchingToTheCurrentExtruderChangesNothing)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    EXPECT_FALSE(plan->setExtruder(0));
    EXPECT_EQ(plan->extruder_plans.size(), 1u);
    EXPECT_TRUE(plan->extruder_plans[0].paths.empty());
    EXPECT_TRUE(plan->is_inside);
}

// The layer's first extruder is the one the previous layer ended with; it stays first even when it
// prints nothing on this layer.
TEST_F(LayerPlanTest, EmptyFirstExtruderPlanStaysFirst)
{
    const std::unique_ptr<LayerPlan> plan = makePlan(1, 1);
    EXPECT_TRUE(plan->setExtruder(0));
    ASSERT_EQ(plan->extruder_plans.size(), 2u);
    const ExtruderPlan& first = plan->extruder_plans[0];
    EXPECT_EQ(first.extruder_nr, 1u);
    // The records are looked up by extruder number, not by place in the list: the plan at index 0
    // belongs to extruder 1. Starting with extruder 1 makes the two differ.
    EXPECT_EQ(&first.fan_speed_layer_time_settings, &plan->fan_speed_layer_time_settings_per_extruder[1]);
    EXPECT_EQ(&first.retraction_config, &storage->retraction_configs[1]);
    // Relative end position and nothing planned yet: no travel.
    EXPECT_TRUE(first.paths.empty());
    const ExtruderPlan& second = plan->extruder_plans[1];
    EXPECT_EQ(second.extruder_nr, 0u);
    EXPECT_EQ(&second.fan_speed_layer_time_settings, &plan->fan_speed_layer_time_settings_per_extruder[0]);
    EXPECT_EQ(&second.retraction_config, &storage->retraction_configs[0]);
    EXPECT_FALSE(plan->is_inside);
    EXPECT_EQ(plan->getLastPlannedExtruderTrain(), &slice.scene.extruders[0]);

    plan->addTravel(Point(5000, 5000));
    plan->addExtrusionMove(Point(6000, 5000), wall_config, SpaceFillType::Polygons);
    EXPECT_TRUE(plan->extruder_plans[0].paths.empty());
    ASSERT_EQ(plan->extruder_plans[1].paths.size(), 2u);
    // The first extruder plan has no travel, so the first destination of the layer is found in the
    // second one.
    EXPECT_EQ(plan->getFirstTravelDestinationState()->first, Point(5000, 5000));
}

// Covers both ways of reading the positions. Absolute ones are converted from millimetres and get
// the nozzle offset of their own extruder added; relative ones are added to the last planned
// position without that offset.
TEST_F(LayerPlanTest, SwitchTravelsToTheEndPositionAndStartsAtTheStartPosition)
{
    group().add("retraction_combing", "off"); // one straight travel point to the end position
    train(0).add("machine_extruder_end_pos_abs", "true");
    train(0).add("machine_extruder_end_pos_x", "50");
    train(0).add("machine_extruder_end_pos_y", "60");
    train(0).add("machine_nozzle_offset_x", "1");
    train(1).add("machine_extruder_start_pos_abs", "true");
    train(1).add("machine_extruder_start_pos_x", "10");
    train(1).add("machine_extruder_start_pos_y", "20");
    train(1).add("machine_nozzle_offset_y", "2");
    const std::unique_ptr<LayerPlan> plan = makePlan();
    // Gives extruder 0 something printed and a known position, from which the relative case below
    // is counted.
    plan->addExtrusionMove(Point(1000, 1000), wall_config, SpaceFillType::Polygons);
    EXPECT_TRUE(plan->setExtruder(1));
    ASSERT_EQ(plan->extruder_plans.size(), 2u);
    const std::vector<GCodePath>& left_paths = plan->extruder_plans[0].paths;
    ASSERT_EQ(left_paths.size(), 2u);
    EXPECT_TRUE(left_paths[1].isTravelPath());
    // X is 50 mm plus the offset of 1 mm, and Y is 60 mm with no offset.
    EXPECT_EQ(left_paths[1].points, (std::vector<Point>{Point(51000, 60000)}));
    // The start position of extruder 1, 10 mm and 20 + 2 mm. It is recorded as the planned
    // position without a travel, so the new extruder plan is still empty.
    EXPECT_EQ(*plan->last_planned_position, Point(10000, 22000));
    EXPECT_TRUE(plan->extruder_plans[1].paths.empty());

    // Relative positions shift the planned position.
    train(1).add("machine_extruder_start_pos_abs", "false");
    train(0).add("machine_extruder_end_pos_abs", "false");
    const std::unique_ptr<LayerPlan> relative = makePlan();
    relative->addExtrusionMove(Point(1000, 1000), wall_config, SpaceFillType::Polygons);
    relative->setExtruder(1);
    // 1000 + 50000 and 1000 + 60000. The X offset of 1 mm is still set but plays no part here.
    EXPECT_EQ(relative->extruder_plans[0].paths.back().points.back(), Point(51000, 61000));
    // Counted from the end position just reached, not from the last extrusion: 51000 + 10000 and
    // 61000 + 20000.
    EXPECT_EQ(*relative->last_planned_position, Point(61000, 81000));
}

TEST_F(LayerPlanTest, PrimeIsATenMillimetreTravelOfItsOwn)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->planPrime();
    // A reference to the plan's own list, so the size checked at the end includes the path added
    // after the prime.
    std::vector<GCodePath>& paths = plan->extruder_plans[0].paths;
    ASSERT_EQ(paths.size(), 1u);
    // No position was planned before, and the 10 mm along Y are counted from (0, 0).
    EXPECT_EQ(paths[0].points, (std::vector<Point>{Point(0, 10000)}));
    EXPECT_TRUE(paths[0].perform_prime);
    EXPECT_FALSE(paths[0].retract);
    EXPECT_TRUE(paths[0].done);
    plan->addExtrusionMove(Point(0, 20000), wall_config, SpaceFillType::Polygons);
    EXPECT_EQ(paths.size(), 2u);
}

TEST_F(LayerPlanTest, LatestPathIsChosenByConfigurationIdentity)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    // Equal in value but at another address, which is enough to start a new path.
    const GCodePathConfig copy(wall_config);
    plan->addExtrusionMove(Point(0, 0), wall_config, SpaceFillType::Polygons);
    // The different fill type does not split the path.
    plan->addExtrusionMove(Point(1000, 0), wall_config, SpaceFillType::Lines);
    EXPECT_EQ(plan->extruder_plans[0].paths.size(), 1u);
    plan->addExtrusionMove(Point(2000, 0), copy, SpaceFillType::Polygons);
    EXPECT_EQ(plan->extruder_plans[0].paths.size(), 2u);
    plan->addExtrusionMove(Point(3000, 0), copy, SpaceFillType::Polygons, 0.5);
    plan->setMesh("other");
    plan->addExtrusionMove(Point(4000, 0), copy, SpaceFillType::Polygons, 0.5);
    const std::vector<GCodePath>& paths = plan->extruder_plans[0].paths;
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0].points.size(), 2u);
    EXPECT_EQ(paths[3].meshId(), "other");
    EXPECT_EQ(*plan->last_planned_position, Point(4000, 0));
}

// On a raft layer the boundary comes from the raft outline. Combing outside skin leaves it empty,
// and switching combing off also leaves the plan without a comb object.
TEST_F(LayerPlanTest, RaftLayerCombBoundaries)
{
    storage->raftOutline.paths.push_back(squarePath(0, 0, 10000, 10000));
    group().add("retraction_combing", "noskin");
    EXPECT_TRUE(makePlan(-1)->comb_boundary_preferred.empty());
    group().add("retraction_combing", "all");
    const std::unique_ptr<LayerPlan> plan = makePlan(-1);
    // The outline of 10000 is grown by 100 on both sides, giving 10200. On a raft the minimum and
    // preferred boundaries have the same area.
    EXPECT_DOUBLE_EQ(plan->comb_boundary_minimum.area(), 10200.0 * 10200.0);
    EXPECT_DOUBLE_EQ(plan->comb_boundary_preferred.area(), 10200.0 * 10200.0);
    group().add("retraction_combing", "off");
    EXPECT_TRUE(makePlan(-1)->comb_boundary_preferred.empty());
    EXPECT_FALSE(makePlan(-1)->comb);
}

TEST_F(LayerPlanTest, NoSkinBoundaryOfAPartWithoutWallsIsARingAndTheInfill)
{
    SliceLayerPart part;
    part.outline.paths.push_back(squarePath(0, 0, 10000, 10000));
    part.infill_area.paths.push_back(squarePath(2000, 2000, 8000, 8000));
    // Put on layer 1, the layer the plans below are made for.
    storage->meshes[0].layers[1].parts.push_back(part);
    group().add("retraction_combing", "all");
    // The mesh's own value decides for its parts, although the group says "all".
    meshSettings(0).add("retraction_combing", "noskin");
    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    // The ring is 10 wide, so its inner square measures 10000 - 2 * 10 = 9980. Together with the
    // infill of 6000 by 6000 the area is 36399600.
    EXPECT_DOUBLE_EQ(plan->comb_boundary_preferred.area(), 10000.0 * 10000.0 - 9980.0 * 9980.0 + 6000.0 * 6000.0);
    EXPECT_TRUE(plan->comb_boundary_preferred.inside(Point(5, 5000)));
    // Between the ring, which ends 10 from the edge, and the infill, which begins at 2000.
    EXPECT_FALSE(plan->comb_boundary_preferred.inside(Point(1000, 5000)));
    EXPECT_TRUE(plan->comb_boundary_preferred.inside(Point(5000, 5000)));

    meshSettings(0).add("retraction_combing", "infill");
    // The ring is gone and the infill area remains.
    EXPECT_DOUBLE_EQ(makePlan(1)->comb_boundary_preferred.area(), 6000.0 * 6000.0);
}

TEST_F(LayerPlanTest, MoveInsideCombBoundaryTravelsOnlyWhenNearTheBoundary)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->comb_boundary_preferred.paths.push_back(squarePath(0, 0, 10000, 10000));
    plan->addTravel_simple(Point(5000, -100));
    plan->moveInsideCombBoundary(400);
    const std::vector<GCodePath>& paths = plan->extruder_plans[0].paths;
    // The move inside continues the travel that is already there instead of starting a path, and
    // then closes it. Its target is the second point.
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].points.size(), 2u);
    EXPECT_TRUE(plan->comb_boundary_preferred.inside(paths[0].points[1], false));
    EXPECT_TRUE(paths[0].done);

    const std::unique_ptr<LayerPlan> far = makePlan();
    far->comb_boundary_preferred.paths.push_back(squarePath(0, 0, 10000, 10000));
    far->addTravel_simple(Point(5000, -3000)); // beyond the 2 mm reach
    far->moveInsideCombBoundary(400);
    // From 3000 outside no point is added, and the travel keeps its original destination.
    EXPECT_EQ(far->extruder_plans[0].paths[0].points.size(), 1u);
}

TEST_F(LayerPlanTest, PrimeTowerFlagsPerExtruder)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    EXPECT_FALSE(plan->getPrimeTowerIsPlanned(1));
    plan->setPrimeTowerIsPlanned(1);
    EXPECT_TRUE(plan->getPrimeTowerIsPlanned(1));
    EXPECT_FALSE(plan->getPrimeTowerIsPlanned(0));
}

// A third extruder is needed to leave an unused one without going back to the extruder the layer
// began with.
class LayerPlanThreeExtrudersTest : public PlanningFixture
{
  protected:
    void SetUp() override
    {
        PlanningFixture::SetUp();
        setUpJob(3, 1);
    }
};

// An extruder switched to and left again without printing gives its place to the next one, whose
// plan carries that extruder's own records.
TEST_F(LayerPlanThreeExtrudersTest, EmptyLaterExtruderPlanIsReplacedByTheNextExtruders)
{
    const std::unique_ptr<LayerPlan> plan = makePlan(1, 1);
    plan->setExtruder(0);
    plan->setExtruder(2);
    // The plan of extruder 0 is dropped because it is empty and not the first. The equally empty
    // plan of extruder 1 stays because it is the first.
    ASSERT_EQ(plan->extruder_plans.size(), 2u);
    EXPECT_EQ(plan->extruder_plans[0].extruder_nr, 1u);
    const ExtruderPlan& replaced = plan->extruder_plans[1];
    EXPECT_EQ(replaced.extruder_nr, 2u);
    // A C++ reference cannot be pointed at another object, so changing the extruder number alone
    // would leave the records of extruder 0 in place.
    EXPECT_EQ(&replaced.fan_speed_layer_time_settings, &plan->fan_speed_layer_time_settings_per_extruder[2]);
    EXPECT_EQ(&replaced.retraction_config, &storage->retraction_configs[2]);
    EXPECT_EQ(plan->getLastPlannedExtruderTrain(), &slice.scene.extruders[2]);
}

using LayerPlanDeathTest = LayerPlanTest;

// The job has trains 0 and 1, so 2 is the first number out of range. The call runs in a child
// process, and the text is matched against what that process writes to its error output.
TEST_F(LayerPlanDeathTest, ExtruderNumbersMustNameATrain)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    EXPECT_DEATH(plan->setExtruder(2), "extruder numbers must name one of the scene's extruder trains");
}

// Both extruders extrude first, so neither plan is an empty one that could be replaced, and going
// back to extruder 0 ends the process.
TEST_F(LayerPlanDeathTest, AnExtruderPrintsOnceALayer)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->addExtrusionMove(Point(0, 0), wall_config, SpaceFillType::Polygons);
    plan->setExtruder(1);
    plan->addExtrusionMove(Point(0, 0), wall_config, SpaceFillType::Polygons);
    EXPECT_DEATH(plan->setExtruder(0), "Never use the same extruder twice on one layer!");
}

} // namespace lamira
