/*
 * Tests weighted progress through nested stages: a parent adds the weights of its finished stages
 * to the current stage's share and divides by the weight total. Stages handed to nextStage belong
 * to the parent, so only the root is deleted.
 */
#include <gtest/gtest.h>
#include <vector>

#include "ProgressEstimatorLinear.h"
#include "ProgressStageEstimator.h"

namespace lamira
{

/// The layer-area sequence's tree: one stage per mesh, each with a walls and a skins stage.
static ProgressStageEstimator* meshEstimator(unsigned int layer_count)
{
    std::vector<double> weights = {22.953, 48.858};
    auto* mesh = new ProgressStageEstimator(weights);
    // Starts the walls stage; a caller's next nextStage call starts the skins.
    mesh->nextStage(new ProgressEstimatorLinear(layer_count));
    return mesh;
}

TEST(ProgressStageEstimatorTest, SecondMeshHalfwayThroughItsWalls)
{
    std::vector<double> meshes = {1.0, 1.0};
    ProgressStageEstimator slice(meshes);
    ProgressStageEstimator* first = meshEstimator(100);
    slice.nextStage(first);
    first->nextStage(new ProgressEstimatorLinear(100));
    ProgressStageEstimator* second = meshEstimator(100);
    // Moving on counts the first mesh as complete, though its progress was never queried.
    slice.nextStage(second);

    EXPECT_NEAR(second->progress(50), 0.5 * 22.953 / 71.811, 1e-12);
    EXPECT_NEAR(second->progress(50), 0.1598, 1e-4);
    // One finished mesh of two plus 0.1598 of the second: 1.1598 / 2 = 0.5799.
    EXPECT_NEAR(slice.progress(50), 0.5799, 1e-4);
    EXPECT_EQ(static_cast<int>(slice.progress(50) * 100), 57);
}

TEST(ProgressStageEstimatorTest, SkinsStageOfOneMesh)
{
    ProgressStageEstimator* mesh = meshEstimator(100);
    mesh->nextStage(new ProgressEstimatorLinear(100));
    // (22.953 + 0.25 * 48.858) / 71.811 = 0.4897.
    EXPECT_NEAR(mesh->progress(25), 0.4897, 1e-4);
    EXPECT_DOUBLE_EQ(mesh->progress(100), 1.0);
    delete mesh;
}

TEST(ProgressStageEstimatorTest, NextStageBeyondTheLastChangesNothing)
{
    ProgressStageEstimator* mesh = meshEstimator(10);
    mesh->nextStage(new ProgressEstimatorLinear(10));
    const double before = mesh->progress(5);
    ProgressEstimatorLinear surplus(1000);
    mesh->nextStage(&surplus); // not taken: stays ours
    EXPECT_EQ(mesh->current_stage_index, 1);
    EXPECT_DOUBLE_EQ(mesh->progress(5), before);
    delete mesh;
}

TEST(ProgressStageEstimatorTest, LinearStepsInDoublePrecision)
{
    ProgressEstimatorLinear linear(3);
    EXPECT_DOUBLE_EQ(linear.progress(1), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(linear.progress(0), 0.0);
}

} // namespace lamira
