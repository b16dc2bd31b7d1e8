/*
 * Checks the order and the exact moves a layer plan produces when it is given whole sets of
 * polygons or lines, and the wipes that follow them. A test makes a fresh plan from the fixture,
 * feeds it squares or segments, and reads back the paths, usually flattened into records that can
 * be compared with a list worked out by hand. Combing is off, so the expected travels are single
 * straight points. Coordinates are in micrometres, and a path's points leave out its starting
 * position, which is where the path before it ended.
 */
#include <gtest/gtest.h>
#include <vector>

#include "tests/PlanningFixture.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

namespace
{

/// A path as the tests compare it: travel or extrusion, flow and points.
struct PathRecord
{
    // Kept apart from the flow because neither follows from the other here: the wipe after a line
    // has flow 0 and is no travel, while the wipe after a polygon is a travel.
    bool travel;
    // Compared exactly. That works because the flows used in these tests, 0, 0.5 and 1, have exact
    // binary values.
    double flow;
    std::vector<Point> points;

    bool operator==(const PathRecord& other) const
    {
        return travel == other.travel && flow == other.flow && points == other.points;
    }
};

// Must stay in the namespace of PathRecord, where argument-dependent lookup lets GoogleTest find
// it. Without it a failed comparison prints raw bytes instead of text such as "travel flow 1:
// (1000,0)".
std::ostream& operator<<(std::ostream& out, const PathRecord& record)
{
    out << (record.travel ? "travel" : "extrude") << " flow " << record.flow << ":";
    for (const Point& point : record.points)
    {
        out << " (" << point.X << "," << point.Y << ")";
    }
    return out;
}

} // namespace

class LayerPlanOrderedTest : public PlanningFixture
{
  protected:
    void SetUp() override
    {
        PlanningFixture::SetUp();
        setUpJob(1, 1);
        // Comes before any plan is made. With combing on, a travel could gain extra points and the
        // expected lists would no longer match.
        group().add("retraction_combing", "off");
    }

    // Reads the last extruder plan, which is the same as extruder_plans[0] here because the job
    // has one extruder.
    std::vector<PathRecord> records(const LayerPlan& plan) const
    {
        std::vector<PathRecord> result;
        for (const GCodePath& path : plan.extruder_plans.back().paths)
        {
            result.push_back({path.isTravelPath(), path.flow, path.points});
        }
        return result;
    }

    // One object serves a whole test, since a path is continued by the identity of its
    // configuration and not by equal values. The 400 is the line width from which the wipe limits
    // of lines follow.
    const GCodePathConfig wall_config{PrintFeatureType::OuterWall, 400, 200, 1.0,
                                      GCodePathConfig::SpeedDerivatives{30, 1000, 10}};
};

// With nothing to order there is no travel either, so the position stays unset and a later move
// would still be the first of the layer.
TEST_F(LayerPlanOrderedTest, EmptySetsPlanNothing)
{
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->addPolygonsByOptimizer(Polygons(), wall_config);
    plan->addLinesByOptimizer(Polygons(), wall_config, SpaceFillType::Lines);
    EXPECT_TRUE(plan->extruder_plans[0].paths.empty());
    EXPECT_FALSE(plan->last_planned_position);
}

TEST_F(LayerPlanOrderedTest, PolygonsNearestFirstEachFromItsSeam)
{
    Polygons polygons;
    // The far square goes in first, so that printing in the order of insertion would fail the
    // test.
    polygons.paths.push_back(squarePath(10000, 0, 11000, 1000));
    polygons.paths.push_back(squarePath(1000, 0, 2000, 1000));
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->addPolygonsByOptimizer(polygons, wall_config);
    // A square's extrusion has four points because the last one closes the outline at the corner
    // the travel went to.
    const std::vector<PathRecord> expected = {
        {true, 1.0, {Point(1000, 0)}},
        {false, 1.0, {Point(2000, 0), Point(2000, 1000), Point(1000, 1000), Point(1000, 0)}},
        {true, 1.0, {Point(10000, 0)}},
        {false, 1.0, {Point(11000, 0), Point(11000, 1000), Point(10000, 1000), Point(10000, 0)}},
    };
    EXPECT_EQ(records(*plan), expected);
    EXPECT_TRUE(plan->extruder_plans[0].paths[2].retract); // 8 mm with no minimum travel

    const std::unique_ptr<LayerPlan> reversed = makePlan();
    // The last argument reverses the order of the polygons. The squares swap places, but each
    // keeps its seam and its winding, so the same expected points still apply at other indices.
    reversed->addPolygonsByOptimizer(polygons, wall_config, nullptr, ZSeamConfig(), 0, false, 1.0, false, true);
    const std::vector<PathRecord> reversed_records = records(*reversed);
    ASSERT_EQ(reversed_records.size(), 4u);
    EXPECT_EQ(reversed_records[0].points, expected[2].points); // the far square first, from its own seam
    EXPECT_EQ(reversed_records[3].points, expected[1].points);
}

// An order of one element is its own reverse. This would fail if the flag turned the outline
// itself round.
TEST_F(LayerPlanOrderedTest, ReversingOnePolygonChangesNothing)
{
    Polygons polygons;
    polygons.paths.push_back(squarePath(1000, 0, 2000, 1000));
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->addPolygonsByOptimizer(polygons, wall_config);
    const std::unique_ptr<LayerPlan> reversed = makePlan();
    reversed->addPolygonsByOptimizer(polygons, wall_config, nullptr, ZSeamConfig(), 0, false, 1.0, false, true);
    EXPECT_EQ(records(*plan), records(*reversed));
}

// The wipe starts where the closed outline ended, at (0, 0), and retraces it. For 1500 it uses up
// the 1000 of the first side and stops 500 up the second. For 5000 it completes the lap of 4000
// and spends the last 1000 on the first side again.
TEST_F(LayerPlanOrderedTest, WipeFollowsTheOutlineAndWrapsRound)
{
    struct Case
    {
        coord_t wipe_dist;
        std::vector<Point> wipe;
    };
    const Case cases[] = {
        {1500, {Point(1000, 0), Point(1000, 500)}},
        {5000, {Point(1000, 0), Point(1000, 1000), Point(0, 1000), Point(0, 0), Point(1000, 0)}},
    };
    for (const Case& test_case : cases)
    {
        Polygons square;
        square.paths.push_back(squarePath(0, 0, 1000, 1000));
        const std::unique_ptr<LayerPlan> plan = makePlan();
        plan->addPolygon(square[0], 0, wall_config, nullptr, test_case.wipe_dist);
        const std::vector<GCodePath>& paths = plan->extruder_plans[0].paths;
        // Travel to the start, closed outline, wipe. The assertion guards the indexing below.
        ASSERT_EQ(paths.size(), 3u);
        EXPECT_TRUE(paths[2].isTravelPath());
        EXPECT_EQ(paths[2].points, test_case.wipe) << test_case.wipe_dist;
        EXPECT_TRUE(paths[2].done);
    }
}

// The sides have length 0, so walking them never uses up the wipe distance of 1000. The walk
// therefore needs an end that does not depend on the distance left.
TEST_F(LayerPlanOrderedTest, WipeOnAPolygonWithoutLengthEnds)
{
    Polygons dot;
    dot.paths.push_back(ClipperLib::Path{Point(500, 500), Point(500, 500), Point(500, 500)});
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->addPolygon(dot[0], 0, wall_config, nullptr, 1000);
    const std::vector<GCodePath>& paths = plan->extruder_plans[0].paths;
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[2].points.size(), 3u); // one lap, then the walk gives up
    EXPECT_TRUE(paths[2].done);
}

// There is no closing move back to (0, 0), which would print the line twice, and no wipe although
// a distance of 500 is passed.
TEST_F(LayerPlanOrderedTest, TwoPointPolygonIsPrintedOpen)
{
    Polygons line;
    line.addLine(Point(0, 0), Point(1000, 0));
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->addPolygon(line[0], 0, wall_config, nullptr, 500);
    const std::vector<PathRecord> expected = {{true, 1.0, {Point(0, 0)}}, {false, 1.0, {Point(1000, 0)}}};
    EXPECT_EQ(records(*plan), expected);
}

TEST_F(LayerPlanOrderedTest, LinesWithoutWipesAreOneTravelAndOneExtrusionEach)
{
    Polygons lines;
    lines.addLine(Point(0, 0), Point(0, 10000));
    // Given from top to bottom, so it starts 400 from where the first line ends and the three
    // lines form a zigzag.
    lines.addLine(Point(400, 10000), Point(400, 0));
    lines.addLine(Point(800, 0), Point(800, 10000));
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->addLinesByOptimizer(lines, wall_config, SpaceFillType::Lines, false, 0, 0.5f);
    // The flow of 0.5 reaches the extrusions, while the travels keep 1.
    const std::vector<PathRecord> expected = {
        {true, 1.0, {Point(0, 0)}},    {false, 0.5, {Point(0, 10000)}}, {true, 1.0, {Point(400, 10000)}},
        {false, 0.5, {Point(400, 0)}}, {true, 1.0, {Point(800, 0)}},    {false, 0.5, {Point(800, 10000)}},
    };
    EXPECT_EQ(records(*plan), expected);
    // Checked separately because PathRecord does not hold the fill type.
    EXPECT_EQ(plan->extruder_plans[0].paths[1].space_fill_type, SpaceFillType::Lines);
}

TEST_F(LayerPlanOrderedTest, WipeAfterALineOnlyWhenLongAndTheNextLineIsFar)
{
    struct Case
    {
        const char* name;
        // The second line runs 2000 up from here, longer than 800 in each case, which is why the
        // order can be expected to end with a wipe.
        Point second_line_start;
        coord_t first_line_length;
        bool expect_wipe;
    };
    // Line width 400: lines must be longer than 800 and the next start more than 800 away.
    const Case cases[] = {
        {"next line far", Point(850, 0), 1000, true},
        {"next line near", Point(500, 0), 1000, false},
        {"line exactly twice the width", Point(5000, 0), 800, false},
    };
    for (const Case& test_case : cases)
    {
        Polygons lines;
        lines.addLine(Point(0, test_case.first_line_length), Point(0, 0));
        lines.addLine(test_case.second_line_start, test_case.second_line_start + Point(0, 2000));
        const std::unique_ptr<LayerPlan> plan = makePlan();
        // Puts the plan on the start of the first line, so that this line is the nearest, at
        // distance 0, whatever the second one is.
        plan->addTravel(Point(0, test_case.first_line_length));
        plan->addLinesByOptimizer(lines, wall_config, SpaceFillType::Lines, false, 300);
        const std::vector<PathRecord> result = records(*plan);
        // [0] the travel before, [1] the travel to the first line, [2] the line down to (0, 0); a wipe
        // continues it by 300 without flow.
        ASSERT_GE(result.size(), 4u) << test_case.name;
        EXPECT_EQ(result[2].points, (std::vector<Point>{Point(0, 0)})) << test_case.name;
        // Without a wipe, record 3 is the travel to the second line, so both the travel flag and
        // the flow are needed to tell them apart.
        const bool wiped = !result[3].travel && result[3].flow == 0.0;
        EXPECT_EQ(wiped, test_case.expect_wipe) << test_case.name;
        if (wiped)
        {
            // The wipe goes on in the direction of the line, which ran down along Y to 0, and so
            // ends at -300.
            EXPECT_EQ(result[3].points, (std::vector<Point>{Point(0, -300)})) << test_case.name;
        }
        // The last line of the order is always wiped (it is long enough).
        EXPECT_EQ(result.back().flow, 0.0) << test_case.name;
        EXPECT_FALSE(result.back().travel) << test_case.name;
    }
}

// The plan stands 100 from the first line, but the start location passed in is 100 from the
// second. The second is printed first, and the travel to it still leaves from the plan's own
// position.
TEST_F(LayerPlanOrderedTest, NearStartLocationChoosesTheFirstLineNotTheTravelOrigin)
{
    Polygons lines;
    lines.addLine(Point(0, 0), Point(0, 1000));
    lines.addLine(Point(10000, 0), Point(10000, 1000));
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->addTravel(Point(0, -100));
    plan->addLinesByOptimizer(lines, wall_config, SpaceFillType::Lines, false, 0, 1.0f, Point(10000, -100));
    const std::vector<PathRecord> result = records(*plan);
    // The opening travel, then a travel and an extrusion for both lines.
    ASSERT_EQ(result.size(), 5u);
    EXPECT_EQ(result[0].points, (std::vector<Point>{Point(0, -100)}));
    EXPECT_EQ(result[1].points, (std::vector<Point>{Point(10000, 0)})); // the travel from (0, -100)
    EXPECT_EQ(result[2].points, (std::vector<Point>{Point(10000, 1000)}));
}

// The corner at (1000, 1000) is not printed, and the line ends at its second point.
TEST_F(LayerPlanOrderedTest, LinesOfMoreThanTwoPointsUseTheirFirstTwo)
{
    Polygons lines;
    lines.paths.push_back(ClipperLib::Path{Point(0, 0), Point(1000, 0), Point(1000, 1000)});
    const std::unique_ptr<LayerPlan> plan = makePlan();
    plan->addLinesByOptimizer(lines, wall_config, SpaceFillType::Lines);
    const std::vector<PathRecord> expected = {{true, 1.0, {Point(0, 0)}}, {false, 1.0, {Point(1000, 0)}}};
    EXPECT_EQ(records(*plan), expected);
}

TEST_F(LayerPlanOrderedTest, TravelBoundaryForOrderingLinesComesFromThePreferredCombBoundary)
{
    // The ordering may see a boundary; without a combing route the straight order stays.
    Polygons lines;
    lines.addLine(Point(1000, 1000), Point(1000, 2000));
    lines.addLine(Point(3000, 1000), Point(3000, 2000));
    for (const LayerIndex layer_nr : {LayerIndex(-1), LayerIndex(1)})
    {
        const std::unique_ptr<LayerPlan> plan = makePlan(layer_nr);
        // Filled by hand, because with combing off the plan gets no boundary of its own.
        plan->comb_boundary_preferred.paths.push_back(squarePath(0, 0, 10000, 10000));
        plan->addLinesByOptimizer(lines, wall_config, SpaceFillType::Lines, true);
        const std::vector<PathRecord> result = records(*plan);
        ASSERT_EQ(result.size(), 4u);
        EXPECT_EQ(result[0].points, (std::vector<Point>{Point(1000, 1000)}));
        // The second line is printed backwards. From (1000, 2000) its upper end is 2000 away and
        // its lower end about 2236, so it starts at the top and ends at (3000, 1000).
        EXPECT_EQ(result[3].points, (std::vector<Point>{Point(3000, 1000)}));
    }
}

} // namespace lamira
