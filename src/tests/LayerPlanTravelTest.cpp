#include <gtest/gtest.h>

#include "tests/PlanningFixture.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

class LayerPlanTravelTest : public PlanningFixture
{
  protected:
    void SetUp() override
    {
        PlanningFixture::SetUp();
        setUpJob(2, 1);
        group().add("retraction_combing", "off");
        storage->retraction_configs[0].retraction_min_travel_distance = 1000;
    }

    const GCodePathConfig wall_config{PrintFeatureType::OuterWall, 400, 200, 1.0,
                                      GCodePathConfig::SpeedDerivatives{30, 1000, 10}};
};

TEST_F(LayerPlanTravelTest, FirstTravelOfALayerIsAPathOfItsOwnWithoutRetraction)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->setIsInside(false);
    GCodePath& path = plan->addTravel(Point(50000, 50000), true);
    EXPECT_FALSE(path.retract);
    EXPECT_FALSE(path.perform_z_hop);
    EXPECT_TRUE(path.done);
    EXPECT_EQ(path.points, (std::vector<Point>{Point(50000, 50000)}));
    const optional<std::pair<Point, bool>> first = plan->getFirstTravelDestinationState();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first, Point(50000, 50000));
    EXPECT_FALSE(first->second);
    // The next travel is another path.
    plan->addTravel(Point(50500, 50000));
    EXPECT_EQ(plan->extruder_plans[0].paths.size(), 2u);
}

TEST_F(LayerPlanTravelTest, RetractionOnlyBeyondTheMinimumTravel)
{
    struct Case
    {
        coord_t distance;
        bool force_retract;
        bool expect_retract;
    };
    // Exactly the minimum distance does not retract, forced or not; longer always does when uncombed.
    const Case cases[] = {
        {500, true, false}, {1000, true, false}, {1000, false, false}, {1001, false, true}, {1001, true, true}};
    for (const Case& test_case : cases)
    {
        const std::unique_ptr<LayerPlan> plan = makePlan();
        plan->addTravel(Point(0, 0));
        plan->setIsInside(false);
        plan->was_inside = false;
        GCodePath& path = plan->addTravel(Point(test_case.distance, 0), test_case.force_retract);
        EXPECT_EQ(path.retract, test_case.expect_retract) << test_case.distance;
        EXPECT_EQ(path.points, (std::vector<Point>{Point(test_case.distance, 0)}));
        EXPECT_EQ(*plan->last_planned_position, Point(test_case.distance, 0));
    }
}

TEST_F(LayerPlanTravelTest, LongTravelFromInsideMovesInsideThenRetractsAndHops)
{
    for (const bool hop : {false, true})
    {
        train(0).add("retraction_hop_enabled", hop ? "true" : "false");
        train(0).add("wall_line_count", "2");
        train(0).add("wall_line_width_x", "0.4");
        const std::unique_ptr<LayerPlan> plan = makePlan();
        plan->comb_boundary_preferred.paths.push_back(squarePath(0, 0, 10000, 10000));
        plan->addTravel(Point(5000, 100));
        GCodePath& path = plan->addTravel(Point(30000, 5000));
        EXPECT_TRUE(path.retract);
        EXPECT_EQ(path.perform_z_hop, hop);
        ASSERT_EQ(path.points.size(), 2u);
        const Point inside = path.points[0];
        EXPECT_TRUE(plan->comb_boundary_preferred.inside(inside, false));
        EXPECT_GE(inside.Y, 390);
        EXPECT_EQ(path.points[1], Point(30000, 5000));
        EXPECT_TRUE(plan->was_inside);
    }
}

TEST_F(LayerPlanTravelTest, ConsecutiveTravelsShareAPath)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->addTravel(Point(0, 0));
    plan->addTravel(Point(100, 0));
    plan->addTravel(Point(200, 0));
    const std::vector<GCodePath>& paths = plan->extruder_plans[0].paths;
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1].points, (std::vector<Point>{Point(100, 0), Point(200, 0)}));
    plan->forceNewPathStart();
    plan->addTravel(Point(300, 0));
    EXPECT_EQ(paths.size(), 3u);
}

TEST_F(LayerPlanTravelTest, RetractionIsTheSwitchRetractionWhenNothingExtrudesBeforeTheSwitch)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->addTravel(Point(0, 0));
    plan->addExtrusionMove(Point(1000, 0), wall_config, SpaceFillType::Polygons);
    plan->addTravel(Point(5000, 0)); // path 2
    plan->setExtruder(1);
    plan->addExtrusionMove(Point(6000, 0), wall_config, SpaceFillType::Polygons);
    EXPECT_TRUE(plan->makeRetractSwitchRetract(0, 2));
    EXPECT_FALSE(plan->makeRetractSwitchRetract(0, 0)); // an extrusion follows
    EXPECT_FALSE(plan->makeRetractSwitchRetract(1, 0)); // the last extruder plan of the layer
}

} // namespace lamira
