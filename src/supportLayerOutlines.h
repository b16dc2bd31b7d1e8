#ifndef SUPPORTLAYEROUTLINES_H
#define SUPPORTLAYEROUTLINES_H

#include <cstdint>
#include <vector>

#include "utils/polygon.h"

namespace lamira
{

class SliceDataStorage;

/*
 * The outlines of all printed meshes of every layer, without support and prime tower
 * (SliceDataStorage::getLayerOutlines(layer, false, false)), computed once in parallel over the
 * layers for the support steps that read each layer several times. The meshes' outlines must not
 * change while it is in use.
 */
class SupportLayerOutlines
{
  public:
    explicit SupportLayerOutlines(const SliceDataStorage& storage);

    /// The outlines of layer layer_nr; nothing below layer 0 (as getLayerOutlines without helper
    /// parts) or past the last layer.
    const Polygons& operator[](int64_t layer_nr) const;

  private:
    std::vector<Polygons> layers;
    Polygons nothing;
};

} // namespace lamira

#endif // SUPPORTLAYEROUTLINES_H
