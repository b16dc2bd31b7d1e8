// The layer-message store reached from both sides at once: threads that build layer plans report
// layer heights inside the log functions' critical section while the writing thread hands over
// path segments. Also built under ThreadSanitizer.
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "communication/NexilCommunicationPrivate.h"
#include "communication/NexilPathCompiler.h"
#include "utils/logoutput.h"

namespace lamira
{

TEST(LayerMessageStoreThreadsTest, HeightsFromPlanningThreadsAndPathsFromTheWriterMeetInOneStore)
{
    constexpr int layer_count = 300;
    constexpr int planner_count = 4;
    NexilCommunication::Private store;
    store.mesh_group_count = 1;
    NexilCommunication::PathCompiler compiler(store);

    std::vector<std::thread> planners;
    for (int planner = 0; planner < planner_count; planner++)
    {
        planners.emplace_back(
            [&store, planner]
            {
                for (int layer_nr = planner; layer_nr < layer_count; layer_nr += planner_count)
                {
                // As the layer planner calls it: inside the critical section that logging
                // takes as well, so the store must not take that one.
#pragma omp critical
                    store.setLayerHeight(layer_nr, 200 * layer_nr + 200, 200);
                    logDebug("Planned layer %d.\n", layer_nr);
                }
            });
    }
    // The writer, meanwhile: one line per layer, each layer a new segment.
    for (int layer_nr = 0; layer_nr < layer_count; layer_nr++)
    {
        compiler.setLayer(layer_nr);
        compiler.handleCurrentPosition({1000 * layer_nr, 0});
        compiler.sendLineTo(PrintFeatureType::OuterWall, {1000 * (layer_nr + 1), 0}, 400, 200, 30.0);
    }
    for (std::thread& planner : planners)
    {
        planner.join();
    }
    compiler.flushPathSegments();

    std::vector<std::shared_ptr<proto::LayerOptimized>> sent;
    ASSERT_TRUE(store.finishMeshGroup(sent));
    ASSERT_EQ(sent.size(), static_cast<size_t>(layer_count));
    for (int layer_nr = 0; layer_nr < layer_count; layer_nr++)
    {
        const proto::LayerOptimized& message = *sent[static_cast<size_t>(layer_nr)];
        EXPECT_EQ(message.id(), layer_nr);
        EXPECT_EQ(message.height(), static_cast<float>(200 * layer_nr + 200)) << "layer " << layer_nr;
        EXPECT_EQ(message.path_segment_size(), 1) << "layer " << layer_nr;
    }
}

} // namespace lamira
