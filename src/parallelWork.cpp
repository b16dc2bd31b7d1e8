#include "parallelWork.h"

#include <algorithm>
#include <atomic>
#include <omp.h>
#include <vector>

#include "sliceDataStorage.h"

namespace lamira
{

namespace ParallelWork
{

namespace
{

/// About 20 to 60 ms of wall, skin or layer plan computation on one thread. On a busy machine a
/// thread of a loop may wait several milliseconds for a processor before the loop can end, and
/// after the loop each idle thread spins for some milliseconds more.
constexpr uint64_t default_min_work_per_thread = 4096;

std::atomic<uint64_t> min_work_per_thread{default_min_work_per_thread};

/// work_per_layer for each layer plus the outline points of every part that parts_of gives for it.
template <typename Layer, typename PartsOf>
uint64_t outlinePointsPerLayer(const std::vector<Layer>& layers, PartsOf parts_of)
{
    uint64_t work = 0;
    for (const Layer& layer : layers)
    {
        work += work_per_layer;
        for (const auto& part : parts_of(layer))
        {
            work += part.outline.pointCount();
        }
    }
    return work;
}

} // namespace

int threadCount(uint64_t work)
{
    const uint64_t max_threads = static_cast<uint64_t>(std::max(1, omp_get_max_threads()));
    const uint64_t worth = work / std::max<uint64_t>(1, min_work_per_thread.load(std::memory_order_relaxed));
    return static_cast<int>(std::clamp<uint64_t>(worth, 1, max_threads));
}

uint64_t setMinWorkPerThread(uint64_t points)
{
    return min_work_per_thread.exchange(points, std::memory_order_relaxed);
}

uint64_t outlineWork(const SliceMeshStorage& mesh)
{
    return outlinePointsPerLayer(mesh.layers, [](const SliceLayer& layer) -> const auto& { return layer.parts; });
}

uint64_t outlineWork(const SliceDataStorage& storage)
{
    uint64_t work = 0;
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        work += outlineWork(mesh);
    }
    return work;
}

uint64_t supportWork(const SupportStorage& support)
{
    return outlinePointsPerLayer(support.supportLayers,
                                 [](const SupportLayer& layer) -> const auto& { return layer.support_infill_parts; });
}

uint64_t areaWork(const std::vector<Polygons>& areas)
{
    uint64_t work = 0;
    for (const Polygons& area : areas)
    {
        work += work_per_layer + area.pointCount();
    }
    return work;
}

} // namespace ParallelWork

} // namespace lamira
