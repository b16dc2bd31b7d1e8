/*
 * Checks the infill and ironing of one mesh on a layer plan. The tests fill the part's areas by
 * density step and combine index, call the writer and look at its return value and at the planned
 * paths. Spacing is measured from the positions of lines that run along Y, so those tests depend
 * on the infill angle of 0 from the setup. Wipe moves are extrusion paths with a flow of 0 and
 * have to be told apart from printed lines.
 */
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

#include "tests/EmissionFixture.h"

namespace lamira
{

/// One part whose infill areas per density step and combine count the tests set.
class FffGcodeWriterInfillTest : public EmissionFixture
{
  protected:
    SliceLayerPart part;

    void SetUp() override
    {
        EmissionFixture::SetUp();
        meshSettings(0).add("infill_pattern", "lines");
        meshSettings(0).add("infill_line_distance", "2");
        meshSettings(0).add("infill_overlap_mm", "0");
        // linePositions reads the X of each line and expects it to stay constant, which holds only
        // for this angle.
        mesh().infill_angles = {AngleDegrees(0)};
    }

    /// areas[d][c] = area for every density step d < steps and combine index c < combines.
    void setAreas(const Polygons& area, size_t steps, size_t combines)
    {
        // Every combination gets its own copy of the area, so a test can clear a single entry
        // afterwards without touching the others.
        part.infill_area_per_combine_per_density.assign(steps, std::vector<Polygons>(combines, area));
    }

    bool infill(LayerPlan& plan, size_t extruder_nr = 0)
    {
        return writer.processInfill(*storage, plan, mesh(), extruder_nr, configs(plan), part);
    }

    /// The distinct positions of the planned lines across their direction, ascending (um).
    static std::vector<coord_t> linePositions(const LayerPlan& plan)
    {
        std::set<coord_t> positions;
        // A path stores only the points it moves to, so the start of a segment is the last point
        // reached before it. Travels have to update this too, or the first line after a travel
        // would seem to start at the end of the previous line.
        Point from(0, 0);
        for (const GCodePath& path : plan.extruder_plans.back().paths)
        {
            for (const Point& to : path.points)
            {
                // Leaves out travels and also wipes, which count as extrusion paths but have no
                // flow.
                if (!path.isTravelPath() && path.flow > 0)
                {
                    // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used
                    // in a function returning void.
                    EXPECT_EQ(from.X, to.X) << "lines at angle 0 run along Y";
                    positions.insert(to.X);
                }
                from = to;
            }
        }
        return std::vector<coord_t>(positions.begin(), positions.end());
    }

    /// Neighbouring lines lie spacing apart, and there are at least min_lines of them.
    static void expectSpacing(const LayerPlan& plan, coord_t spacing, size_t min_lines)
    {
        const std::vector<coord_t> positions = linePositions(plan);
        // A failure leaves only this helper, not the calling test. The minimum matters because the
        // loop below checks nothing with fewer than two lines.
        ASSERT_GE(positions.size(), min_lines);
        for (size_t idx = 1; idx < positions.size(); ++idx)
        {
            EXPECT_EQ(positions[idx] - positions[idx - 1], spacing) << "between lines " << idx - 1 << " and " << idx;
        }
    }
};

TEST_F(FffGcodeWriterInfillTest, NothingToFillOrAnotherExtruderPlansNothing)
{
    // The three calls share one plan, so the checks at the end cover them together: no area list,
    // a list holding an empty area, and a filled area for the wrong extruder.
    const std::unique_ptr<LayerPlan> plan = makePlan(2);
    EXPECT_FALSE(infill(*plan)); // no areas at all
    setAreas(Polygons(), 1, 1);
    EXPECT_FALSE(infill(*plan));
    setAreas(rectangle(0, 0, 20000, 20000), 1, 1);
    EXPECT_FALSE(infill(*plan, 1)); // the mesh's infill extruder is 0
    ASSERT_EQ(plan->extruder_plans.size(), 1u);
    EXPECT_EQ(plan->extruder_plans[0].extruder_nr, 0u);
    EXPECT_TRUE(plan->extruder_plans[0].paths.empty());
}

TEST_F(FffGcodeWriterInfillTest, OneDensityStepFillsAtTheLineDistance)
{
    setAreas(rectangle(0, 0, 20000, 20000), 1, 1);
    const std::unique_ptr<LayerPlan> plan = makePlan(2);
    EXPECT_TRUE(infill(*plan));
    // At 2000 um there is room for about ten lines across 20000 um; asking for nine leaves open
    // how the lines fall at the edges.
    expectSpacing(*plan, 2000, 9);
}

TEST_F(FffGcodeWriterInfillTest, TwoDensityStepsInterleaveWhereBothFill)
{
    // Step 1 prints every 4 mm from its shift, step 0 every 4 mm shifted by 2 mm: together every 2 mm.
    setAreas(rectangle(0, 0, 20000, 20000), 2, 1);
    const std::unique_ptr<LayerPlan> plan = makePlan(2);
    EXPECT_TRUE(infill(*plan));
    // Two steps on the same area give the same spacing as a single step, so the lines of one must
    // fall midway between those of the other.
    expectSpacing(*plan, 2000, 9);

    // The sparser step alone prints every 4 mm.
    part.infill_area_per_combine_per_density[0][0].clear();
    // A new plan keeps the lines of the first run out of the measurement. Now about five lines fit
    // across 20000 um, hence the minimum of four.
    const std::unique_ptr<LayerPlan> sparse = makePlan(2);
    EXPECT_TRUE(infill(*sparse));
    expectSpacing(*sparse, 4000, 4);
}

TEST_F(FffGcodeWriterInfillTest, SmallSingleLayerPiecesAreNotFilled)
{
    // The short distance makes sure that lines would fit into a piece only 400 um wide, so an
    // unfilled piece is due to its size and not to the spacing.
    meshSettings(0).add("infill_line_distance", "0.1");
    struct Case
    {
        coord_t height; // of a 400 um wide piece
        bool filled;
    };
    // The areas are 400 x 799 = 319600, 400 x 800 = 320000 and 400 x 801 = 320400 um2, so one
    // micrometre of height decides.
    const Case cases[] = {{799, false}, {800, false}, {801, true}}; // 0.32 mm2 sits just below the limit
    for (const Case& test_case : cases)
    {
        setAreas(rectangle(0, 0, 400, test_case.height), 1, 1);
        const std::unique_ptr<LayerPlan> plan = makePlan(2);
        EXPECT_EQ(infill(*plan), test_case.filled) << test_case.height;
    }
}

TEST_F(FffGcodeWriterInfillTest, LinePatternsWipeAndZigzagIsOnePolyline)
{
    // The wipe distance is set for both patterns. That zigzag still plans no wipe is thus a matter
    // of the pattern.
    meshSettings(0).add("infill_wipe_dist", "0.5");
    setAreas(rectangle(0, 0, 20000, 20000), 1, 1);
    struct Case
    {
        const char* pattern;
        SpaceFillType space_fill_type;
        bool wipes;
    };
    const Case cases[] = {{"lines", SpaceFillType::Lines, true}, {"zigzag", SpaceFillType::Polylines, false}};
    for (const Case& test_case : cases)
    {
        meshSettings(0).add("infill_pattern", test_case.pattern);
        const std::unique_ptr<LayerPlan> plan = makePlan(2);
        EXPECT_TRUE(infill(*plan));
        bool wiped = false;
        for (const GCodePath* path : extrusions(*plan))
        {
            EXPECT_EQ(path->space_fill_type, test_case.space_fill_type) << test_case.pattern;
            // One path without flow is enough to count as a wipe; the other paths of the same plan
            // are printed lines.
            wiped |= path->flow == 0;
        }
        EXPECT_EQ(wiped, test_case.wipes) << test_case.pattern;
    }
}

TEST_F(FffGcodeWriterInfillTest, CombinedLayersPrintWithTheWiderConfiguration)
{
    setAreas(rectangle(0, 0, 20000, 20000), 1, 2);
    // With combine index 0 empty, any line in the plan must come from index 1.
    part.infill_area_per_combine_per_density[0][0].clear(); // only the combined area
    const std::unique_ptr<LayerPlan> plan = makePlan(2);
    EXPECT_TRUE(infill(*plan));
    const std::vector<const GCodePath*> paths = extrusions(*plan);
    // Without this check the loop would pass on an empty plan.
    ASSERT_FALSE(paths.empty());
    for (const GCodePath* path : paths)
    {
        // Compares addresses, so the expected configuration has to be taken from the plan that was
        // filled.
        EXPECT_EQ(path->config, &configs(*plan).infill_config[1]);
    }
}

TEST_F(FffGcodeWriterInfillTest, IroningOnlyWhereTheMeshAsks)
{
    // Each case hands over this same layer with its 10 by 10 mm surface; only the layer number of
    // the plan changes. A case that is not ironed therefore never lacks an area.
    SliceLayer& layer = mesh().layers[2];
    layer.top_surface.areas = rectangle(0, 0, 10000, 10000);
    mesh().top_filled_layer_nr = 2;
    struct Case
    {
        const char* enabled;
        const char* only_highest;
        LayerIndex layer_nr;
        bool ironed;
    };
    // The middle cases differ only in the restriction to the highest layer: layer 1 is ironed
    // without it and left out with it, as the top filled layer is 2.
    const Case cases[] = {
        {"false", "false", 2, false},
        {"true", "false", 1, true},
        {"true", "true", 1, false},
        {"true", "true", 2, true},
    };
    for (const Case& test_case : cases)
    {
        meshSettings(0).add("ironing_enabled", test_case.enabled);
        meshSettings(0).add("ironing_only_highest_layer", test_case.only_highest);
        const std::unique_ptr<LayerPlan> plan = makePlan(test_case.layer_nr);
        EXPECT_EQ(writer.processIroning(mesh(), layer, configs(*plan).ironing_config, *plan), test_case.ironed)
            << test_case.enabled << test_case.only_highest << test_case.layer_nr;
    }
}

} // namespace lamira
