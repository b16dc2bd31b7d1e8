#include "TopSurface.h"

#include "sliceDataStorage.h"

namespace lamira
{

void TopSurface::setAreasFromMeshAndLayerNumber(SliceMeshStorage& /*mesh*/, unsigned int /*layer_nr*/)
{
    // Top surfaces are not computed yet: areas stays empty.
}

} // namespace lamira
