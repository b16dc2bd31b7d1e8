#include "settings/AdaptiveLayerHeights.h"

#include <gtest/gtest.h>

#include "tests/SlicingFixture.h"

namespace lamira
{

namespace
{

std::vector<coord_t> heights(AdaptiveLayerHeights& adaptive)
{
    std::vector<coord_t> result;
    for (const AdaptiveLayer& layer : *adaptive.getLayers())
    {
        result.push_back(layer.height);
    }
    return result;
}

} // namespace

class AdaptiveLayerHeightsTest : public SlicingFixture
{
  protected:
    void SetUp() override
    {
        SlicingFixture::SetUp();
        slice.scene.settings.add("layer_height_0", "0.2");
    }

    /// Every layer's top is the previous top plus its own height.
    static void expectStackedTops(AdaptiveLayerHeights& adaptive)
    {
        const std::vector<AdaptiveLayer>& layers = *adaptive.getLayers();
        ASSERT_FALSE(layers.empty());
        EXPECT_EQ(layers[0].z_top, 200);
        for (size_t i = 1; i < layers.size(); ++i)
        {
            EXPECT_EQ(layers[i].z_top, layers[i - 1].z_top + layers[i].height) << i;
        }
    }
};

TEST_F(AdaptiveLayerHeightsTest, CandidateHeights)
{
    EXPECT_EQ(AdaptiveLayerHeights(200, 100, 50, 200).candidate_heights,
              (std::vector<int32_t>{300, 250, 200, 150, 100}));
    EXPECT_EQ(AdaptiveLayerHeights(100, 100, 50, 200).candidate_heights, (std::vector<int32_t>{200, 150, 100, 50}));
    EXPECT_EQ(AdaptiveLayerHeights(200, 100, 80, 200).candidate_heights, (std::vector<int32_t>{300, 220, 140}));
}

TEST_F(AdaptiveLayerHeightsTest, SteepWallsGetTheThickestLayersTheStepAllows)
{
    Mesh& mesh = newMesh();
    test::addBox(mesh, Point3(0, 0, 0), Point3(10000, 10000, 5000));
    mesh.finish();
    AdaptiveLayerHeights adaptive(200, 100, 50, 200);
    std::vector<coord_t> expected{200, 250};
    while (expected.size() < adaptive.getLayerCount())
    {
        expected.push_back(300);
    }
    EXPECT_EQ(heights(adaptive), expected);
    expectStackedTops(adaptive);
    // Layers are added while the model reaches the current height.
    const std::vector<AdaptiveLayer>& layers = *adaptive.getLayers();
    EXPECT_GE(layers.back().z_top, 5000);
    EXPECT_LE(layers[layers.size() - 2].z_top, 5000);
}

TEST_F(AdaptiveLayerHeightsTest, GentleSlopesGetTheThinnestLayers)
{
    // A ramp rising 1 mm over 20 mm (about 3 degrees), with vertical sides.
    Mesh& mesh = newMesh();
    Point3 a(0, 0, 0), b(20000, 0, 0), c(20000, 10000, 0), d(0, 10000, 0);
    Point3 b_top(20000, 0, 1000), c_top(20000, 10000, 1000);
    test::addQuad(mesh, a, d, c, b);         // bottom
    test::addQuad(mesh, a, b_top, c_top, d); // ramp
    mesh.addFace(a, b, b_top);               // front
    mesh.addFace(d, c_top, c);               // back
    test::addQuad(mesh, b, c, c_top, b_top); // right
    mesh.finish();
    AdaptiveLayerHeights adaptive(200, 100, 50, 200);
    const std::vector<coord_t> result = heights(adaptive);
    ASSERT_GT(result.size(), 2U);
    for (size_t i = 1; i < result.size(); ++i)
    {
        EXPECT_EQ(result[i], 100) << i;
    }
    expectStackedTops(adaptive);
}

TEST_F(AdaptiveLayerHeightsTest, NoCandidateOrNoStepEnds)
{
    Mesh& mesh = newMesh();
    test::addBox(mesh, Point3(0, 0, 0), Point3(10000, 10000, 2000));
    mesh.finish();
    // No candidate at all: the first layer alone (instead of zero-height layers without end).
    AdaptiveLayerHeights none(200, -10, 50, 200);
    EXPECT_TRUE(none.candidate_heights.empty());
    EXPECT_EQ(heights(none), std::vector<coord_t>{200});
    AdaptiveLayerHeights none_positive(-100, 50, 50, 200);
    EXPECT_EQ(none_positive.getLayerCount(), 1U);

    // A step of 0 or less would list candidates without end: only the base height is used.
    for (const coord_t step : {0, -5})
    {
        AdaptiveLayerHeights flat(150, 100, step, 200);
        EXPECT_EQ(flat.candidate_heights, std::vector<int32_t>{150});
        const std::vector<coord_t> result = heights(flat);
        ASSERT_GT(result.size(), 10U);
        for (size_t i = 1; i < result.size(); ++i)
        {
            EXPECT_EQ(result[i], 150);
        }
        EXPECT_GE(flat.getLayers()->back().z_top, 2000);
    }
}

TEST_F(AdaptiveLayerHeightsTest, ModelBelowTheFirstLayerGivesTheFirstLayerAlone)
{
    Mesh& mesh = newMesh();
    test::addBox(mesh, Point3(0, 0, 0), Point3(10000, 10000, 150));
    mesh.finish();
    EXPECT_EQ(AdaptiveLayerHeights(200, 100, 50, 200).getLayerCount(), 1U);
}

TEST_F(AdaptiveLayerHeightsTest, LayersGoOnAcrossAGapInTheModel)
{
    // Two boxes 3 mm apart in height: the layers must reach the upper one.
    Mesh& mesh = newMesh();
    test::addBox(mesh, Point3(0, 0, 0), Point3(10000, 10000, 2000));
    test::addBox(mesh, Point3(0, 0, 5000), Point3(10000, 10000, 7000));
    mesh.finish();
    AdaptiveLayerHeights adaptive(200, 100, 50, 200);
    EXPECT_GE(adaptive.getLayers()->back().z_top, 7000);
    expectStackedTops(adaptive);
}

TEST_F(AdaptiveLayerHeightsTest, ModifierMeshesAreLeftOut)
{
    Mesh& printed = newMesh();
    test::addBox(printed, Point3(0, 0, 0), Point3(10000, 10000, 2000));
    printed.finish();
    Mesh& cutting = newMesh();
    cutting.settings.add("cutting_mesh", "true");
    test::addBox(cutting, Point3(0, 0, 0), Point3(10000, 10000, 9000));
    cutting.finish();
    AdaptiveLayerHeights adaptive(200, 100, 50, 200);
    EXPECT_EQ(adaptive.face_slope_angles.size(), 12U);
    EXPECT_LT(adaptive.getLayers()->back().z_top, 2400);
}

} // namespace lamira
