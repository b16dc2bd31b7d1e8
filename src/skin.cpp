#include "skin.h"

#include "sliceDataStorage.h"

namespace lamira
{

SkinInfillAreaComputation::SkinInfillAreaComputation(const LayerIndex& layer_nr, SliceMeshStorage& mesh,
                                                     bool process_infill)
    : layer_nr(layer_nr), mesh(mesh), process_infill(process_infill)
{
}

void SkinInfillAreaComputation::generateSkinsAndInfill()
{
    // Skin and infill areas are not computed yet: parts keep no skin and no infill area.
}

} // namespace lamira
