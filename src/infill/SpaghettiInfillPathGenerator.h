#ifndef INFILL_SPAGHETTIINFILLPATHGENERATOR_H
#define INFILL_SPAGHETTIINFILLPATHGENERATOR_H

#include <cstddef>

#include "settings/PathConfigStorage.h"

namespace lamira
{

class FffGcodeWriter;
class LayerPlan;
class SliceDataStorage;
class SliceLayerPart;
class SliceMeshStorage;

/// Plans the spaghetti infill of one layer part: every stored (filling area, volume) is filled with the
/// mesh's infill pattern and extruded with the flow that deposits exactly that volume.
class SpaghettiInfillPathGenerator
{
  public:
    /// Plans the part's spaghetti infill volumes into the layer plan. Does nothing and returns false for an
    /// extruder other than the mesh's infill extruder; true when infill lines or polygons were planned
    /// (a volume whose area got no pattern is still extruded, as one short move at its middle). Runs on
    /// layer threads; reads the storage and mesh only.
    static bool processSpaghettiInfill(const SliceDataStorage& storage, const FffGcodeWriter& fff_gcode_writer,
                                       LayerPlan& gcode_layer, const SliceMeshStorage& mesh, size_t extruder_nr,
                                       const PathConfigStorage::MeshPathConfigs& mesh_config,
                                       const SliceLayerPart& part);
};

} // namespace lamira

#endif // INFILL_SPAGHETTIINFILLPATHGENERATOR_H
