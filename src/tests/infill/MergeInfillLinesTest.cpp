/*
 * Checks when neighbouring short infill lines are replaced by one line across their middles with a
 * higher flow, and when they are left untouched. The tests append travels and lines to one shared
 * path list, where a path holds only its end point and so starts where the path before it ended.
 * The merge then edits that list in place, and the results are read back by index. The order in
 * which paths are added therefore matters as much as their coordinates.
 */
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "infill/MergeInfillLines.h"
#include "tests/PlanningFixture.h"

namespace lamira
{

/// Paths of an extruder plan built by hand: travels and one-point lines, with a 0.4 mm nozzle.
class MergeInfillLinesTest : public PlanningFixture
{
  public: // the case builders of the table call the helpers
    void SetUp() override
    {
        PlanningFixture::SetUp();
        setUpJob(1, 1);
        train(0).add("machine_nozzle_size", "0.4");
        plan = makePlan();
    }

    void travel(const Point& to) { addPath(travel_config, to); }
    void line(const Point& to, const GCodePathConfig& config) { addPath(config, to); }
    void line(const Point& to) { addPath(infill_config, to); }

    void addPath(const GCodePathConfig& config, const Point& to)
    {
        paths.emplace_back(config, "mesh", SpaceFillType::Lines, 1.0, false);
        paths.back().points.push_back(to);
    }

    // The merger is built anew for each call, so nothing carries over between the cases of a table
    // except what is left in paths.
    bool merge() { return MergeInfillLines(plan->extruder_plans[0]).mergeInfillLines(paths, Point(0, 0)); }

    /// The lines of the fixture: up at x = 0, then down at x = x1, each between travels.
    void twoLines(coord_t x1, const GCodePathConfig& second_config)
    {
        // Three leading travels put the first line at index 3 and the second at index 5. The tests
        // rely on these positions, and a line as early as index 1 is expected not to merge.
        travel(Point(0, 0));
        travel(Point(0, 0));
        travel(Point(0, 0));
        line(Point(0, 400));
        travel(Point(x1, 400));
        line(Point(x1, 0), second_config);
        travel(Point(5000, 5000));
    }

    const GCodePathConfig travel_config{PrintFeatureType::MoveCombing, 0, 200, 1.0,
                                        GCodePathConfig::SpeedDerivatives{150, 1000, 10}};
    const GCodePathConfig infill_config{PrintFeatureType::Infill, 400, 200, 1.0,
                                        GCodePathConfig::SpeedDerivatives{60, 1000, 10}};
    // Holds the same values as infill_config on purpose: only the identity of the object differs,
    // so a comparison by value would wrongly let the two lines merge.
    const GCodePathConfig other_infill_config{PrintFeatureType::Infill, 400, 200, 1.0,
                                              GCodePathConfig::SpeedDerivatives{60, 1000, 10}};
    const GCodePathConfig wall_config{PrintFeatureType::InnerWall, 400, 200, 1.0,
                                      GCodePathConfig::SpeedDerivatives{30, 1000, 10}};
    std::unique_ptr<LayerPlan> plan;
    std::vector<GCodePath> paths;
};

TEST_F(MergeInfillLinesTest, TwoShortLinesSideBySideBecomeOneAtDoubleFlow)
{
    twoLines(400, infill_config);
    EXPECT_TRUE(merge());
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths[2].points.back(), Point(0, 200)); // the travel now leads to the merged line's start
    EXPECT_EQ(paths[3].points, std::vector<Point>{Point(400, 200)});
    EXPECT_DOUBLE_EQ(paths[3].flow, 2.0);
    EXPECT_TRUE(paths[4].isTravelPath());
    EXPECT_EQ(paths[4].points.back(), Point(5000, 5000));
}

TEST_F(MergeInfillLinesTest, AThirdLineExtendsTheMergedLine)
{
    twoLines(400, infill_config);
    // The closing travel has to go first, so that the third line follows the second with just one
    // travel between them. That makes nine paths, and two merges that each remove two leave five.
    paths.pop_back();
    travel(Point(800, 400));
    line(Point(800, 0));
    travel(Point(5000, 5000));
    // A thinner line keeps the flow of three lines within the nozzle's limit (2 x 400 / 260 = 3).
    const GCodePathConfig thin_config{PrintFeatureType::Infill, 260, 200, 1.0,
                                      GCodePathConfig::SpeedDerivatives{60, 1000, 10}};
    for (GCodePath& path : paths)
    {
        if (!path.isTravelPath())
        {
            // All lines get the same object, not equal copies, because lines of different
            // configuration objects do not merge.
            path.config = &thin_config;
        }
    }
    EXPECT_TRUE(merge());
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths[2].points.back(), Point(0, 200));
    // The merged line keeps its volume: three lines of 400 um over the predicted length.
    EXPECT_EQ(paths[3].points.back(), Point(800, 200));
    EXPECT_GT(paths[3].flow, 1.0);
    EXPECT_LE(paths[3].flow, 3.0);
}

TEST_F(MergeInfillLinesTest, PairsThatMustNotMergeStayAsTheyAre)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // fixture as its argument instead.
        void (*build)(MergeInfillLinesTest&);
    };
    const Case cases[] = {{"lines of different configurations",
                           [](MergeInfillLinesTest& test) { test.twoLines(400, test.other_infill_config); }},
                          {"walls",
                           [](MergeInfillLinesTest& test)
                           {
                               test.travel(Point(0, 0));
                               test.travel(Point(0, 0));
                               test.travel(Point(0, 0));
                               // Both walls share one configuration, so it is their feature type
                               // and not a mismatch that has to prevent the merge.
                               test.line(Point(0, 400), test.wall_config);
                               test.travel(Point(400, 400));
                               test.line(Point(400, 0), test.wall_config);
                               test.travel(Point(5000, 5000));
                           }},
                          {"the first two paths",
                           [](MergeInfillLinesTest& test)
                           {
                               test.travel(Point(0, 0));
                               // The same geometry as the merging pair, but with the lines at
                               // index 1 and 3.
                               test.line(Point(0, 400));
                               test.travel(Point(400, 400));
                               test.line(Point(400, 0));
                               test.travel(Point(5000, 5000));
                           }},
                          {"lines pointing the same way, end to start",
                           [](MergeInfillLinesTest& test)
                           {
                               test.travel(Point(0, 0));
                               test.travel(Point(0, 0));
                               test.travel(Point(0, 0));
                               test.line(Point(0, 400));
                               // The lines are only 300 apart sideways, yet the travel from the
                               // end (0, 400) to the start (300, 0) is 500 long.
                               test.travel(Point(300, 0));
                               test.line(Point(300, 400));
                               test.travel(Point(5000, 5000));
                           }},
                          {"a flow above the nozzle's limit", [](MergeInfillLinesTest& test)
                           {
                               test.twoLines(400, test.infill_config);
                               test.paths[3].flow = 1.5; // (600 + 400) / 400 = 2.5 > 2
                           }}};
    for (const Case& test_case : cases)
    {
        // All cases run on one fixture, so the paths of the previous case must go before the next
        // is built.
        paths.clear();
        test_case.build(*this);
        const std::vector<GCodePath> before = paths;
        EXPECT_FALSE(merge()) << test_case.what;
        // Stops the test on a size mismatch, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(paths.size(), before.size()) << test_case.what;
        for (size_t path_idx = 0; path_idx < paths.size(); ++path_idx)
        {
            EXPECT_EQ(paths[path_idx].points, before[path_idx].points) << test_case.what;
            EXPECT_EQ(paths[path_idx].flow, before[path_idx].flow) << test_case.what;
        }
    }
}

TEST_F(MergeInfillLinesTest, PathsWithoutPointsAreLeftAlone)
{
    twoLines(400, infill_config);
    // Only the points go and the path stays in the list, so all seven paths must remain. An end
    // point taken from it without a check would be read from an empty vector.
    paths[3].points.clear(); // an empty line
    EXPECT_FALSE(merge());
    EXPECT_EQ(paths.size(), 7u);
}

} // namespace lamira
