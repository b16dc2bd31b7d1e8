// Infill support, gradual infill density steps and combined infill layers of a whole mesh.
#include <algorithm>
#include <gtest/gtest.h>
#include <omp.h>
#include <string>
#include <vector>

#include "SkinFixture.h"
#include "skin.h"
#include "tests/LoopsOnEveryThread.h"

namespace lamira
{

class GradualInfillTest : public SkinFixture
{
  protected:
    /// A part whose outline and infill area are both infill, as the layer's skin computation would
    /// leave a part without skin.
    SliceLayerPart& addInfillPart(unsigned int layer_nr, const Polygons& infill)
    {
        SliceLayerPart& part = mesh->layers[layer_nr].parts.emplace_back();
        part.outline.add(infill);
        part.boundary_box = AABB(infill);
        part.infill_area = infill;
        return part;
    }

    /// A part on a skin layer: an outline but no infill.
    void addSkinPart(unsigned int layer_nr, const Polygons& outline)
    {
        SliceLayerPart& part = addInfillPart(layer_nr, outline);
        part.infill_area.clear();
    }

    /// A part with its density steps given, one thickness entry each, as gradual infill leaves them.
    SliceLayerPart& addSteppedPart(unsigned int layer_nr, const Polygons& infill, const std::vector<Polygons>& steps)
    {
        SliceLayerPart& part = addInfillPart(layer_nr, infill);
        for (const Polygons& step : steps)
        {
            part.infill_area_per_combine_per_density.push_back({step});
        }
        return part;
    }

    const std::vector<std::vector<Polygons>>& steps(unsigned int layer_nr, unsigned int part_idx = 0) const
    {
        return mesh->layers[layer_nr].parts.at(part_idx).infill_area_per_combine_per_density;
    }
};

static const Polygons whole = rectangle(0, 0, 10000, 10000);
static const Polygons left_half = rectangle(0, 0, 5000, 10000);

// Infill support -------------------------------------------------------------------------------

TEST_F(GradualInfillTest, InfillSupportKeepsInfillUnderOwnInfillAndUnderWideOverhangs)
{
    // Layer 2 is infill over x < 8 mm (x < 9.85 mm in the narrow case), of which only a 2 x 2 mm
    // square is its own (the rest was taken, e.g. by an infill mesh). Layers 0 and 1 are infill
    // everywhere. At 45 degrees and 0.2 mm layers an overhang of up to 0.198 mm needs no support.
    struct Case
    {
        const char* angle;
        coord_t layer_2_width;
        double expected_mm2; // own infill of layers 1 and 0
    };
    const Case cases[] = {
        {"45", 8000, 4 + 2 * 10}, // the 2 mm overhang beyond layer 2 is supported from below
        {"45", 9850, 4},          // a 0.15 mm overhang supports itself
        {"90", 8000, 4},          // nothing needs support
    };
    for (const Case& c : cases)
    {
        set("infill_support_angle", c.angle);
        makeMesh(3);
        addInfillPart(0, whole);
        addInfillPart(1, whole);
        addInfillPart(2, rectangle(0, 0, c.layer_2_width, 10000)).infill_area_own = rectangle(4000, 4000, 6000, 6000);
        SkinInfillAreaComputation::generateInfillSupport(*mesh);
        for (unsigned int layer_nr : {1u, 0u})
        {
            const SliceLayerPart& part = mesh->layers[layer_nr].parts[0];
            EXPECT_NEAR(mm2(part.getOwnInfillArea()), c.expected_mm2, 0.01) << c.angle << " " << c.layer_2_width;
            EXPECT_NEAR(mm2(part.infill_area), 100, 1e-9) << "the infill area itself stays";
        }
    }
}

// Gradual infill -------------------------------------------------------------------------------

TEST_F(GradualInfillTest, TallBoxGetsFewerStepsTowardsItsTop)
{
    // 40 layers, 3 top and 3 bottom skin layers; steps of 1 mm (5 layers), 2 steps. Under the top
    // skin nothing of the infill stays far enough below it, so a step is left out once it reaches
    // the skin; in a box the nearer steps are empty and the last holds the whole area.
    set("gradual_infill_steps", "2");
    makeMesh(40);
    for (unsigned int layer_nr = 0; layer_nr < 40; layer_nr++)
    {
        if (layer_nr < 3 || layer_nr >= 37)
        {
            addSkinPart(layer_nr, whole);
            continue;
        }
        addInfillPart(layer_nr, whole);
    }
    SkinInfillAreaComputation::generateGradualInfill(*mesh);

    for (unsigned int layer_nr = 0; layer_nr < 40; layer_nr++)
    {
        const std::vector<std::vector<Polygons>>& density_steps = steps(layer_nr);
        size_t expected_count = 3;
        if (layer_nr < 3 || layer_nr >= 32)
        {
            expected_count = 1;
        }
        else if (layer_nr >= 27)
        {
            expected_count = 2;
        }
        ASSERT_EQ(density_steps.size(), expected_count) << layer_nr;
        for (size_t step_idx = 0; step_idx < density_steps.size(); step_idx++)
        {
            ASSERT_EQ(density_steps[step_idx].size(), 1u) << layer_nr;
            const bool last = step_idx + 1 == density_steps.size();
            const bool infill_layer = layer_nr >= 3 && layer_nr < 37;
            const double expected = last && infill_layer ? 100.0 : 0.0;
            EXPECT_NEAR(mm2(density_steps[step_idx][0]), expected, 1e-9) << layer_nr << " step " << step_idx;
        }
    }
}

TEST_F(GradualInfillTest, DensityStepsNestTowardsTheSkinAbove)
{
    // The infill of the layers above layer 16 narrows: x < 4.6 mm on layers 17-19 (3 mm on layer
    // 18), x < 4.2 mm on layers 20-24, x < 2 mm above. With the small-gaps heuristic only every
    // fifth layer is sampled, so the narrow layer 18 is not seen.
    struct Case
    {
        const char* heuristic;
        double nearest_step_mm2;
    };
    const Case cases[] = {{"false", 7.0 * 10}, {"true", 5.8 * 10}};
    for (const Case& c : cases)
    {
        set("gradual_infill_steps", "2");
        set("skin_no_small_gaps_heuristic", c.heuristic);
        makeMesh(40);
        for (unsigned int layer_nr = 0; layer_nr < 40; layer_nr++)
        {
            coord_t width = 10000;
            if (layer_nr >= 17 && layer_nr <= 19)
            {
                width = layer_nr == 18 ? 3000 : 4600;
            }
            else if (layer_nr >= 20)
            {
                width = layer_nr <= 24 ? 4200 : 2000;
            }
            addInfillPart(layer_nr, rectangle(0, 0, width, 10000));
        }
        SkinInfillAreaComputation::generateGradualInfill(*mesh);
        const std::vector<std::vector<Polygons>>& density_steps = steps(16);
        ASSERT_EQ(density_steps.size(), 3u) << c.heuristic;
        EXPECT_NEAR(mm2(density_steps[0][0]), c.nearest_step_mm2, 1e-9) << c.heuristic;
        EXPECT_NEAR(mm2(density_steps[1][0]), 8.0 * 10, 1e-9) << c.heuristic;
        EXPECT_NEAR(mm2(density_steps[2][0]), 100, 1e-9) << c.heuristic;
        // Nested: every step holds the one before.
        EXPECT_TRUE(density_steps[0][0].difference(density_steps[1][0]).empty());
        EXPECT_TRUE(density_steps[1][0].difference(density_steps[2][0]).empty());
    }
}

TEST_F(GradualInfillTest, NoStepsOrAStepHeightBelowHalfALayerGiveTheWholeArea)
{
    struct Case
    {
        const char* steps;
        const char* step_height;
    };
    const Case cases[] = {{"0", "1"}, {"3", "0.05"}, {"3", "0"}};
    for (const Case& c : cases)
    {
        set("gradual_infill_steps", c.steps);
        set("gradual_infill_step_height", c.step_height);
        makeMesh(20);
        for (unsigned int layer_nr = 0; layer_nr < 20; layer_nr++)
        {
            addInfillPart(layer_nr, whole);
        }
        // Where something narrowed the infill, the own area is split and then dropped.
        mesh->layers[5].parts[0].infill_area_own = left_half;
        SkinInfillAreaComputation::generateGradualInfill(*mesh);
        for (unsigned int layer_nr = 3; layer_nr < 17; layer_nr++)
        {
            ASSERT_EQ(steps(layer_nr).size(), 1u) << c.steps << " " << c.step_height << " layer " << layer_nr;
            EXPECT_NEAR(mm2(steps(layer_nr)[0].at(0)), layer_nr == 5 ? 50 : 100, 1e-9);
            EXPECT_FALSE(mesh->layers[layer_nr].parts[0].infill_area_own);
        }
    }
}

TEST_F(GradualInfillTest, DensityStepsAreMadeOnlyOnce)
{
    makeMesh(5);
    addInfillPart(2, whole);
    SkinInfillAreaComputation::generateGradualInfill(*mesh);
    EXPECT_DEATH(SkinInfillAreaComputation::generateGradualInfill(*mesh),
                 "infill_area_per_combine_per_density is supposed to be uninitialized");
}

// Combined infill layers -----------------------------------------------------------------------

TEST_F(GradualInfillTest, CombinedLayersTakeOverTheInfillOfTheLayersBelow)
{
    // 12 layers of infill everywhere, 2 bottom and 2 top layers. Removing narrow pieces chamfers the
    // corners of what is combined, so slivers of the corners stay behind. With two layers combined the
    // combining layers are 4, 6 and 8: 2 is the first multiple of two at or above the first infill
    // layer, but the layer below it is a bottom layer. With three, combining starts at layer 3,
    // which has only bottom layers below it: the first combination is on layer 6.
    struct Case
    {
        const char* sparse_thickness;
        std::vector<unsigned int> combining;
        std::vector<unsigned int> taken;
    };
    const Case cases[] = {
        {"0.4", {4, 6, 8}, {3, 5, 7}},
        {"0.3", {4, 6, 8}, {3, 5, 7}}, // (300 + 100) / 200 rounds to 2 layers
        {"0.29", {}, {}},
        {"0.2", {}, {}},
        {"0.6", {6, 9}, {4, 5, 7, 8}},
    };
    set("bottom_layers", "2");
    set("top_layers", "2");
    for (const Case& c : cases)
    {
        set("infill_sparse_thickness", c.sparse_thickness);
        makeMesh(12);
        for (unsigned int layer_nr = 0; layer_nr < 12; layer_nr++)
        {
            addSteppedPart(layer_nr, whole, {whole});
        }
        SkinInfillAreaComputation::combineInfillLayers(*mesh);
        const size_t amount = c.sparse_thickness == std::string("0.6") ? 3 : 2;
        for (unsigned int layer_nr = 0; layer_nr < 12; layer_nr++)
        {
            SCOPED_TRACE(std::string(c.sparse_thickness) + " layer " + std::to_string(layer_nr));
            const std::vector<Polygons>& thicknesses = steps(layer_nr).at(0);
            if (std::find(c.combining.begin(), c.combining.end(), layer_nr) != c.combining.end())
            {
                ASSERT_EQ(thicknesses.size(), amount);
                for (size_t thickness = 0; thickness + 1 < amount; thickness++)
                {
                    EXPECT_NEAR(mm2(thicknesses[thickness]), 0, corner_tolerance);
                }
                EXPECT_NEAR(mm2(thicknesses.back()), 100, corner_tolerance);
                continue;
            }
            ASSERT_EQ(thicknesses.size(), 1u);
            const bool taken = std::find(c.taken.begin(), c.taken.end(), layer_nr) != c.taken.end();
            EXPECT_NEAR(mm2(thicknesses[0]), taken ? 0.0 : 100.0, corner_tolerance);
            EXPECT_NEAR(mm2(mesh->layers[layer_nr].parts[0].infill_area), 100, 1e-9);
        }
    }
}

TEST_F(GradualInfillTest, CombiningGivesTheSameAreasOnOneAndManyThreads)
{
    const LoopsOnEveryThread every_thread;
    set("bottom_layers", "2");
    set("top_layers", "2");
    set("infill_sparse_thickness", "0.6");
    const auto combined = [this](int threads)
    {
        // Two density steps, a part that moves across the layers and a second part on every other layer.
        makeMesh(40);
        for (unsigned int layer_nr = 0; layer_nr < 40; layer_nr++)
        {
            const Polygons moving = rectangle(layer_nr * 100, 0, 8000 + layer_nr * 100, 10000);
            addSteppedPart(layer_nr, moving, {moving, rectangle(layer_nr * 100, 0, 4000, 6000)});
            if (layer_nr % 2 == 0)
            {
                addSteppedPart(layer_nr, rectangle(12000, 0, 20000, 5000), {rectangle(12000, 0, 20000, 5000)});
            }
        }
        const int threads_before = omp_get_max_threads();
        omp_set_num_threads(threads);
        SkinInfillAreaComputation::combineInfillLayers(*mesh);
        omp_set_num_threads(threads_before);
        std::vector<ClipperLib::Paths> areas;
        for (const SliceLayer& layer : mesh->layers)
        {
            for (const SliceLayerPart& part : layer.parts)
            {
                for (const std::vector<Polygons>& thicknesses : part.infill_area_per_combine_per_density)
                {
                    for (const Polygons& thickness : thicknesses)
                    {
                        areas.push_back(thickness.paths);
                    }
                }
            }
        }
        return areas;
    };
    const std::vector<ClipperLib::Paths> one = combined(1);
    EXPECT_GT(one.size(), 40u * 3); // thicker entries were added
    EXPECT_EQ(combined(6), one);
}

TEST_F(GradualInfillTest, OnlyInfillAtLeastPointFourMillimetresWideIsCombined)
{
    set("bottom_layers", "2");
    set("top_layers", "2");
    set("infill_sparse_thickness", "0.4");
    struct Case
    {
        coord_t strip_width; // of the infill of layer 3 under layer 4; 0: no part on layer 3
        double combined_mm2;
    };
    const Case cases[] = {{0, 0}, {300, 0}, {390, 0}, {500, 5}, {10000, 100}};
    for (const Case& c : cases)
    {
        makeMesh(10);
        addSteppedPart(4, whole, {whole});
        if (c.strip_width > 0)
        {
            addSteppedPart(3, rectangle(0, 0, c.strip_width, 10000), {rectangle(0, 0, c.strip_width, 10000)});
        }
        SkinInfillAreaComputation::combineInfillLayers(*mesh);
        const std::vector<Polygons>& thicknesses = steps(4).at(0);
        ASSERT_EQ(thicknesses.size(), 2u) << c.strip_width;
        EXPECT_NEAR(mm2(thicknesses[1]), c.combined_mm2, corner_tolerance) << c.strip_width;
        EXPECT_NEAR(mm2(thicknesses[0]), 100 - c.combined_mm2, corner_tolerance) << c.strip_width;
        if (c.strip_width > 0)
        {
            EXPECT_NEAR(mm2(steps(3).at(0).at(0)), c.strip_width / 1000.0 * 10 - c.combined_mm2, corner_tolerance);
        }
    }
}

TEST_F(GradualInfillTest, CombiningTakesTheLastDensityStepFromEveryDeeperStepBelow)
{
    set("bottom_layers", "2");
    set("top_layers", "2");
    set("infill_sparse_thickness", "0.4");
    makeMesh(10);
    // Layer 4: steps (left half, whole); layer 3: three steps of the whole area.
    addSteppedPart(4, whole, {left_half, whole});
    addSteppedPart(3, whole, {whole, whole, whole});
    SkinInfillAreaComputation::combineInfillLayers(*mesh);

    ASSERT_EQ(steps(4).size(), 2u);
    EXPECT_NEAR(mm2(steps(4)[0][0]), 0, corner_tolerance);
    EXPECT_NEAR(mm2(steps(4)[0][1]), 50, corner_tolerance);
    EXPECT_NEAR(mm2(steps(4)[1][0]), 0, corner_tolerance);
    EXPECT_NEAR(mm2(steps(4)[1][1]), 100, corner_tolerance);
    // Step 0 below loses only the left half; steps 1 and 2 lose the whole area of the last step.
    EXPECT_NEAR(mm2(steps(3)[0][0]), 50, corner_tolerance);
    EXPECT_NEAR(mm2(steps(3)[1][0]), 0, corner_tolerance);
    EXPECT_NEAR(mm2(steps(3)[2][0]), 0, corner_tolerance);
}

TEST_F(GradualInfillTest, NothingIsCombinedWithoutInfillOrRoomBelowTheTop)
{
    set("infill_sparse_thickness", "0.4");
    set("infill_line_distance", "0");
    makeMesh(10);
    addSteppedPart(4, whole, {whole});
    addSteppedPart(3, whole, {whole});
    SkinInfillAreaComputation::combineInfillLayers(*mesh);
    EXPECT_EQ(steps(4)[0].size(), 1u);

    set("infill_line_distance", "4");
    set("top_layers", "10"); // more top layers than the mesh has above its first layer
    SkinInfillAreaComputation::combineInfillLayers(*mesh);
    EXPECT_EQ(steps(4)[0].size(), 1u);

    makeMesh(0);
    SkinInfillAreaComputation::combineInfillLayers(*mesh);
}

} // namespace lamira
