#ifndef SUPPORTLAYERLOOP_H
#define SUPPORTLAYERLOOP_H

#include <cstdint>
#include <vector>

#include "parallelWork.h"
#include "sliceDataStorage.h"

namespace lamira
{

/// Calls work(layer_nr, parts) for the support infill parts of every support layer, the layers in
/// parallel; work may change only the parts it is given.
template <typename Work> void forEachSupportLayerInParallel(SupportStorage& support, Work work)
{
    std::vector<SupportLayer>& layers = support.supportLayers;
    const int64_t layer_count = static_cast<int64_t>(layers.size());
    const int thread_count = ParallelWork::threadCount(ParallelWork::supportWork(support));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int64_t layer_nr = 0; layer_nr < layer_count; layer_nr++)
    {
        work(layer_nr, layers[layer_nr].support_infill_parts);
    }
}

} // namespace lamira

#endif // SUPPORTLAYERLOOP_H
