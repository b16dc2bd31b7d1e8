#ifndef TOPSURFACE_H
#define TOPSURFACE_H

#include "utils/polygon.h"

namespace lamira
{

class GCodePathConfig;
class LayerPlan;
class SliceMeshStorage;

/// The areas of a layer that the layer above does not cover, which ironing smooths.
class TopSurface
{
  public:
    Polygons areas; //!< empty until computed; nothing is ironed while empty

    /// An empty area.
    TopSurface() = default;

    /// The printed outlines of layer layer_nr of mesh minus those of the layer above (none above the
    /// top layer). Writes only this layer's top surface; reads the layer above.
    void setAreasFromMeshAndLayerNumber(SliceMeshStorage& mesh, unsigned int layer_nr);

    /*
     * Plans the ironing of areas into the current extruder plan of layer_plan with line_config, in the
     * mesh's "ironing_pattern", "ironing_line_spacing" apart, "ironing_inset" inside the areas, at
     * "ironing_flow", across the topmost skin lines of the layer. The mesh's roofing angles (with
     * roofing layers) or skin angles must not be empty. True when anything was planned.
     */
    bool ironing(const SliceMeshStorage& mesh, const GCodePathConfig& line_config, LayerPlan& layer_plan) const;
};

} // namespace lamira

#endif // TOPSURFACE_H
