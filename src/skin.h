#ifndef SKIN_H
#define SKIN_H

#include "settings/types/LayerIndex.h"

namespace lamira
{

class SliceMeshStorage;

/// The skin parts and infill area of every part of one layer of one mesh, from the walls of the
/// layer and of the layers around it.
class SkinInfillAreaComputation
{
  public:
    const LayerIndex layer_nr;
    SliceMeshStorage& mesh;
    const bool process_infill; //!< whether infill areas are computed at all

    SkinInfillAreaComputation(const LayerIndex& layer_nr, SliceMeshStorage& mesh, bool process_infill);

    /// Skin parts and infill areas of every part of the layer. Writes only this layer.
    void generateSkinsAndInfill();
};

} // namespace lamira

#endif // SKIN_H
