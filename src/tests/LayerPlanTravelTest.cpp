#include <gtest/gtest.h>

#include "pathPlanning/Comb.h"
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

/*
 * Travels combed by a real Comb over hand-made parts of layer 1: squares A (0..10 mm) and B (30..40
 * mm along X), each with two walls; the comb boundaries are the squares shrunk by 400 and 800 um.
 */
class CombedTravelTest : public LayerPlanTravelTest
{
  protected:
    Polygons minimum;
    Polygons preferred;

    void SetUp() override
    {
        LayerPlanTravelTest::SetUp();
        addPart(0, 0, 10000, 10000);
        addPart(30000, 0, 40000, 10000);
    }

    void addPart(coord_t x0, coord_t y0, coord_t x1, coord_t y1)
    {
        SliceLayerPart part;
        part.outline.add(rectangle(x0, y0, x1, y1));
        part.print_outline = part.outline;
        part.insets.push_back(part.outline.offset(-200));
        part.insets.push_back(part.outline.offset(-600));
        storage->meshes[0].layers[1].parts.push_back(part);
        minimum.add(part.outline.offset(-400));
        preferred.add(part.outline.offset(-800));
    }

    /// A plan whose travels are combed over the parts, positioned at from (inside a part or not).
    std::unique_ptr<LayerPlan> combedPlan(Point from, bool from_inside)
    {
        std::unique_ptr<LayerPlan> plan = makePlan();
        plan->comb_boundary_minimum = minimum;
        plan->comb_boundary_preferred = preferred;
        plan->comb.reset(new Comb(*storage, 1, minimum, preferred, 800, 625, 400));
        plan->setIsInside(from_inside);
        plan->addTravel(from);
        return plan;
    }
};

TEST_F(CombedTravelTest, RouteBetweenPartsRetractsWithoutHopAndRouteInsideAPartDoesNot)
{
    // Z hop only where it collides, so that combing between parts is still tried.
    train(0).add("retraction_hop_enabled", "true");
    train(0).add("retraction_hop_only_when_collides", "true");
    const std::unique_ptr<LayerPlan> between = combedPlan(Point(5000, 5000), true);
    GCodePath& path = between->addTravel(Point(35000, 5000));
    EXPECT_TRUE(path.retract);
    EXPECT_FALSE(path.perform_z_hop);
    ASSERT_GE(path.points.size(), 3u);
    EXPECT_EQ(path.points.back(), Point(35000, 5000));

    const std::unique_ptr<LayerPlan> inside = combedPlan(Point(2000, 2000), true);
    GCodePath& inside_path = inside->addTravel(Point(8000, 8000));
    EXPECT_FALSE(inside_path.retract);
    EXPECT_FALSE(inside_path.perform_z_hop);
    EXPECT_EQ(inside_path.points.back(), Point(8000, 8000));
}

TEST_F(CombedTravelTest, ZHopOnEveryRetractionTravelsStraightBetweenParts)
{
    train(0).add("retraction_hop_enabled", "true");
    const std::unique_ptr<LayerPlan> plan = combedPlan(Point(5000, 5000), true);
    GCodePath& path = plan->addTravel(Point(35000, 5000));
    EXPECT_TRUE(path.retract);
    EXPECT_TRUE(path.perform_z_hop);
    // Moved inside the start part first, then straight to the end.
    ASSERT_EQ(path.points.size(), 2u);
    EXPECT_EQ(path.points.back(), Point(35000, 5000));
}

TEST_F(CombedTravelTest, OneStraightLegThroughAirIsExemptOnlyForSupportLimits)
{
    struct Case
    {
        bool limit_support_retractions;
        Point from;
        Point to;
        bool expect_retract;
    };
    const Case cases[] = {
        // Two close points outside both parts: the route is the straight move itself.
        {true, Point(12000, 5000), Point(14000, 5000), false},
        {false, Point(12000, 5000), Point(14000, 5000), true},
        // Far apart outside the parts, B in between: one leg round B, which is not the straight move.
        {true, Point(25000, 5000), Point(45000, 5000), true},
    };
    for (const Case& test_case : cases)
    {
        train(0).add("limit_support_retractions", test_case.limit_support_retractions ? "true" : "false");
        const std::unique_ptr<LayerPlan> plan = combedPlan(test_case.from, false);
        plan->setIsInside(false);
        GCodePath& path = plan->addTravel(test_case.to);
        EXPECT_EQ(path.retract, test_case.expect_retract)
            << test_case.from << " " << test_case.limit_support_retractions;
        EXPECT_FALSE(path.perform_z_hop);
    }
}

TEST_F(CombedTravelTest, CombedRoutesLongerThanTheLimitRetract)
{
    struct Case
    {
        const char* limit; //!< retraction_combing_max_distance, mm
        bool expect_retract;
    };
    // The route from (1, 1) to (9, 9) mm inside A is 11.3 mm long.
    const Case cases[] = {{"0", false}, {"20", false}, {"11", true}, {"5", true}};
    for (const Case& test_case : cases)
    {
        train(0).add("retraction_combing_max_distance", test_case.limit);
        const std::unique_ptr<LayerPlan> plan = combedPlan(Point(1000, 1000), true);
        GCodePath& path = plan->addTravel(Point(9000, 9000));
        EXPECT_EQ(path.retract, test_case.expect_retract) << test_case.limit;
    }
}

TEST_F(CombedTravelTest, CombedPointsWithinTheTravelResolutionAreDropped)
{
    // The route into B has points about 1.5 mm apart where it leaves A and enters B; with a
    // resolution of 5 mm only points farther apart than that from the last one kept are kept.
    const std::unique_ptr<LayerPlan> fine = combedPlan(Point(5000, 5000), true);
    const size_t fine_count = fine->addTravel(Point(35000, 5000)).points.size();
    train(0).add("meshfix_maximum_travel_resolution", "5");
    const std::unique_ptr<LayerPlan> coarse = combedPlan(Point(5000, 5000), true);
    const std::vector<Point>& coarse_points = coarse->addTravel(Point(35000, 5000)).points;
    EXPECT_LT(coarse_points.size(), fine_count);
    for (size_t idx = 1; idx + 1 < coarse_points.size(); idx++)
    {
        EXPECT_GT(lengthSquared(coarse_points[idx] - coarse_points[idx - 1]), 5000 * 5000) << idx;
    }
}

} // namespace lamira
