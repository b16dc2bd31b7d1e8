#ifndef SUPPORTWALKPROGRESS_H
#define SUPPORTWALKPROGRESS_H

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace lamira
{

/*
 * The progress of the meshes' walks down their support layers, which run at the same time on
 * several threads. The walking threads count the layers they finish; one thread (the main thread)
 * reports them as the steps of the support stage, in the order of the walks, as if the meshes were
 * walked one after another: the layer with index l of the mesh with index m is step
 * (m + 1) x layer count - l of mesh count x layer count. So the steps never go back, and the last
 * layer of the last mesh is the last step.
 */
class SupportWalkProgress
{
  public:
    /// One walk: its mesh's index in the storage and the highest layer it starts from; it walks that
    /// layer and every layer below it.
    struct Walk
    {
        unsigned int mesh_idx;
        int top_layer;
    };

    SupportWalkProgress(std::vector<Walk> walks, unsigned int layer_count, size_t mesh_count);

    /// Counts one more finished layer of walk walk_idx; called by the walking threads.
    void layerWalked(size_t walk_idx);

    /// Reports the steps finished since the last report, without waiting for more.
    void reportWalked();

    /// Reports the steps as they are finished, until every walk has finished.
    void reportUntilAllWalked();

  private:
    const std::vector<Walk> walks;
    const int layer_count;
    const int step_count;

    std::mutex mutex;
    std::condition_variable walked; //!< a walk finished one more layer
    std::vector<int> walked_layers; //!< per walk, guarded by mutex

    size_t reported_walk = 0; //!< the first walk not reported to its end
    int reported_layers = 0;  //!< of that walk

    /// The layers of walk walk_idx finished so far.
    int walkedLayers(size_t walk_idx);
};

} // namespace lamira

#endif // SUPPORTWALKPROGRESS_H
