#ifndef TOPSURFACE_H
#define TOPSURFACE_H

#include "utils/polygon.h"

namespace lamira
{

class SliceMeshStorage;

/// The areas of a layer that the layer above does not cover (used for ironing).
class TopSurface
{
  public:
    Polygons areas; //!< empty until computed

    /// An empty area.
    TopSurface() = default;

    /// The part of layer layer_nr of mesh that the layer above does not cover. Writes only this
    /// layer's top surface.
    void setAreasFromMeshAndLayerNumber(SliceMeshStorage& mesh, unsigned int layer_nr);
};

} // namespace lamira

#endif // TOPSURFACE_H
