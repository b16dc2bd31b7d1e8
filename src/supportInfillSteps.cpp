// The infill steps of the support infill parts: density steps, combined layers, cleanup and the
// cross fractal. Support infill is printed at one density, one layer at a time, so each part has
// one density step of one layer; the steps that vary density and thickness come on top of these.
#include <algorithm>

#include "sliceDataStorage.h"
#include "support.h"

namespace lamira
{

void AreaSupport::generateGradualSupport(SliceDataStorage& storage)
{
    const size_t layer_count = std::min<size_t>(storage.layer_count, storage.support.supportLayers.size());
    for (size_t layer_nr = 0; layer_nr + 1 < layer_count; layer_nr++)
    {
        for (SupportInfillPart& part : storage.support.supportLayers[layer_nr].support_infill_parts)
        {
            const Polygons& area = part.getInfillArea();
            if (area.empty())
            {
                continue;
            }
            // The whole infill area is the last (and only) density step.
            part.infill_area_per_combine_per_density.push_back({area});
        }
    }
}

void AreaSupport::combineSupportInfillLayers(SliceDataStorage& /*storage*/)
{
    // Every layer prints its own support infill: nothing is combined.
}

void AreaSupport::cleanup(SliceDataStorage& /*storage*/)
{
    // Every support infill part is kept; a part without an infill area prints its walls or nothing.
}

void AreaSupport::precomputeCrossInfillTree(SliceDataStorage& /*storage*/)
{
    // No fractal is built: the support storage's cross-fill provider stays null.
}

} // namespace lamira
