// The support stage's progress while the meshes' walks down run at the same time.
#include "supportWalkProgress.h"

#include <utility>

#include "progress/Progress.h"

namespace lamira
{

SupportWalkProgress::SupportWalkProgress(std::vector<Walk> walks, unsigned int layer_count, size_t mesh_count)
    : walks(std::move(walks)), layer_count(static_cast<int>(layer_count)),
      step_count(static_cast<int>(mesh_count * layer_count)), walked_layers(this->walks.size(), 0)
{
}

void SupportWalkProgress::layerWalked(size_t walk_idx)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        walked_layers[walk_idx]++;
    }
    walked.notify_all();
}

int SupportWalkProgress::walkedLayers(size_t walk_idx)
{
    const std::lock_guard<std::mutex> lock(mutex);
    return walked_layers[walk_idx];
}

void SupportWalkProgress::reportWalked()
{
    while (reported_walk < walks.size())
    {
        const Walk& walk = walks[reported_walk];
        const int finished = walkedLayers(reported_walk);
        for (; reported_layers < finished; reported_layers++)
        {
            const int layer_idx = walk.top_layer - reported_layers;
            Progress::messageProgress(Progress::Stage::SUPPORT,
                                      static_cast<int>(walk.mesh_idx + 1) * layer_count - layer_idx, step_count);
        }
        if (reported_layers <= walk.top_layer)
        {
            return; // the walk goes on
        }
        reported_walk++;
        reported_layers = 0;
    }
}

void SupportWalkProgress::reportUntilAllWalked()
{
    reportWalked();
    while (reported_walk < walks.size())
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            walked.wait(lock, [this]() { return walked_layers[reported_walk] > reported_layers; });
        }
        reportWalked();
    }
}

} // namespace lamira
