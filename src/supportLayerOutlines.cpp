// The model's outlines per layer, computed once for the support steps.
#include "supportLayerOutlines.h"

#include "parallelWork.h"
#include "sliceDataStorage.h"

namespace lamira
{

// The vector gets its full size here, so the parallel loop assigns existing elements and never
// reallocates.
SupportLayerOutlines::SupportLayerOutlines(const SliceDataStorage& storage) : layers(storage.layer_count)
{
    const int layer_count = static_cast<int>(layers.size());
    const int thread_count = ParallelWork::threadCount(ParallelWork::outlineWork(storage));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
    for (int layer_nr = 0; layer_nr < layer_count; layer_nr++)
    {
        layers[layer_nr] = storage.getLayerOutlines(layer_nr, false, false);
    }
}

const Polygons& SupportLayerOutlines::operator[](int64_t layer_nr) const
{
    // Callers may pass -1, as the stair steps do at the bottom distance; the signed comparison
    // catches it before it is used as an index.
    if (layer_nr < 0 || layer_nr >= static_cast<int64_t>(layers.size()))
    {
        return nothing;
    }
    return layers[layer_nr];
}

} // namespace lamira
