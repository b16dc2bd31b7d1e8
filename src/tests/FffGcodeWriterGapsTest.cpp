/*
 * Checks the filling of perimeter gaps and outline gaps on a layer plan. Perimeter gaps are passed
 * in as polygons, while outline gaps are read from the part. Both operations report through a flag
 * handed in by reference, which the tests start as false, and the lines themselves are read back
 * from the plan. The tests look at when gaps are filled, how far apart the lines lie and which
 * angle they follow.
 */
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

#include "tests/EmissionFixture.h"

namespace lamira
{

/// Gap areas of one part, filled by the outer-wall extruder (train 0) with 0.2 mm lines.
class FffGcodeWriterGapsTest : public EmissionFixture
{
  protected:
    SliceLayerPart part;

    void SetUp() override
    {
        EmissionFixture::SetUp();
        meshSettings(0).add("fill_outline_gaps", "true");
        meshSettings(0).add("skin_overlap_mm", "0");
        // A default area of 5 by 5 mm, so a test only touches the outline gaps when it wants them
        // empty.
        part.outline_gaps = rectangle(0, 0, 5000, 5000);
    }

    void perimeterGaps(LayerPlan& plan, const Polygons& gaps, bool& added)
    {
        writer.processPerimeterGaps(*storage, plan, mesh(), 0, gaps, configs(plan).perimeter_gap_config, added);
    }

    // Copies the points, so the result outlives the plan and lines from two plans can be compared
    // by geometry alone.
    std::vector<std::vector<Point>> extrudedPoints(const LayerPlan& plan) const
    {
        std::vector<std::vector<Point>> result;
        for (const GCodePath* path : extrusions(plan))
        {
            result.push_back(path->points);
        }
        return result;
    }
};

TEST_F(FffGcodeWriterGapsTest, EmptyGapsPlanNothingAndKeepTheExtruder)
{
    // The plan starts with extruder 1 while both calls ask for extruder 0. A needless switch would
    // therefore show up as a second extruder plan.
    const std::unique_ptr<LayerPlan> plan = makePlan(1, 1);
    bool added = false;
    writer.processPerimeterGaps(*storage, *plan, mesh(), 0, Polygons(), configs(*plan).perimeter_gap_config, added);
    part.outline_gaps.clear();
    writer.processOutlineGaps(*storage, *plan, mesh(), 0, configs(*plan), part, added);
    EXPECT_FALSE(added);
    ASSERT_EQ(plan->extruder_plans.size(), 1u);
    EXPECT_EQ(plan->extruder_plans[0].extruder_nr, 1u);
    EXPECT_TRUE(plan->extruder_plans[0].paths.empty());
}

TEST_F(FffGcodeWriterGapsTest, OutlineGapsOnlyForTheOuterWallExtruderWhenAskedFor)
{
    struct Case
    {
        const char* fill_outline_gaps;
        size_t extruder_nr;
        bool filled;
    };
    // The first case fills; each of the others changes one condition, the extruder or the setting,
    // and that alone stops the filling.
    const Case cases[] = {{"true", 0, true}, {"true", 1, false}, {"false", 0, false}};
    for (const Case& test_case : cases)
    {
        meshSettings(0).add("fill_outline_gaps", test_case.fill_outline_gaps);
        const std::unique_ptr<LayerPlan> plan = makePlan(1);
        bool added = false;
        writer.processOutlineGaps(*storage, *plan, mesh(), test_case.extruder_nr, configs(*plan), part, added);
        EXPECT_EQ(added, test_case.filled) << test_case.fill_outline_gaps << test_case.extruder_nr;
        if (test_case.filled)
        {
            EXPECT_FALSE(plan->is_inside); // outline gaps lie outside the outer wall
        }
    }
}

TEST_F(FffGcodeWriterGapsTest, PerimeterGapLinesTouchAndAreInside)
{
    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    // Starts from the opposite state, so that the true value checked below must come from the
    // call.
    plan->setIsInside(false);
    bool added = false;
    mesh().roofing_angles = {AngleDegrees(0)}; // lines along Y
    perimeterGaps(*plan, rectangle(0, 0, 2000, 5000), added);
    EXPECT_TRUE(added);
    EXPECT_TRUE(plan->is_inside);
    std::set<coord_t> positions;
    for (const std::vector<Point>& points : extrudedPoints(*plan))
    {
        // A line along Y has one X, so its last point identifies it. The set drops repeats and
        // sorts the positions for the comparison of neighbours.
        positions.insert(points.back().X);
    }
    const coord_t line_width = configs(*plan).perimeter_gap_config.getLineWidth();
    // An area 2000 um wide has room for about ten lines of 200 um. The check also makes sure that
    // std::next below does not step past the end of an empty set.
    ASSERT_GE(positions.size(), 5u);
    for (auto it = std::next(positions.begin()); it != positions.end(); ++it)
    {
        // Lines touch when their centres lie exactly one line width apart.
        EXPECT_EQ(*it - *std::prev(it), line_width);
    }
}

TEST_F(FffGcodeWriterGapsTest, GapsOfAnOuterWallTooThinForGapLinesPlanNothing)
{
    // Half of a 1 um outer wall is a gap line width of 0, with or without flow equalisation.
    meshSettings(0).add("wall_line_width_0", "0.001");
    meshSettings(0).add("speed_equalize_flow_enabled", "true");
    const std::unique_ptr<LayerPlan> plan = makePlan(1);
    // Makes sure the settings really lead to a width of 0; otherwise the test would not reach the
    // case it is about.
    ASSERT_EQ(configs(*plan).perimeter_gap_config.getLineWidth(), 0);
    bool added = false;
    perimeterGaps(*plan, rectangle(0, 0, 5000, 5000), added);
    writer.processOutlineGaps(*storage, *plan, mesh(), 0, configs(*plan), part, added);
    EXPECT_FALSE(added);
    EXPECT_TRUE(plan->extruder_plans[0].paths.empty());
}

TEST_F(FffGcodeWriterGapsTest, AnglesAreTruncatedToWholeDegrees)
{
    // Fills both kinds of gap in a new plan and returns all lines together. A comparison must hold
    // one of the two angles fixed, so that a difference can be put down to the other.
    const auto lines_at = [&](std::vector<AngleDegrees> roofing, std::vector<AngleDegrees> skin)
    {
        mesh().roofing_angles = roofing;
        mesh().skin_angles = skin;
        const std::unique_ptr<LayerPlan> plan = makePlan(1);
        bool added = false;
        perimeterGaps(*plan, rectangle(0, 0, 5000, 5000), added);
        writer.processOutlineGaps(*storage, *plan, mesh(), 0, configs(*plan), part, added);
        return extrudedPoints(*plan);
    };
    // Perimeter gaps follow the roofing angle, outline gaps the skin angle.
    EXPECT_EQ(lines_at({22.7}, {10}), lines_at({22}, {10}));
    // The equality above would also hold if the angle were ignored. This inequality rules that
    // out, and rounding too, since 22.7 would round to 23.
    EXPECT_NE(lines_at({22.7}, {10}), lines_at({23}, {10}));
    EXPECT_EQ(lines_at({30}, {22.7}), lines_at({30}, {22}));
    EXPECT_NE(lines_at({30}, {22.7}), lines_at({30}, {23}));
}

} // namespace lamira
