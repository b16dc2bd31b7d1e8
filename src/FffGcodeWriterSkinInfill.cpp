// Skin, gap, infill and ironing emission. Not built yet: these plan nothing.
#include "FffGcodeWriter.h"

namespace lamira
{

bool FffGcodeWriter::processInfill(const SliceDataStorage& /*storage*/, LayerPlan& /*gcode_layer*/,
                                   const SliceMeshStorage& /*mesh*/, const size_t /*extruder_nr*/,
                                   const PathConfigStorage::MeshPathConfigs& /*mesh_config*/,
                                   const SliceLayerPart& /*part*/) const
{
    return false;
}

bool FffGcodeWriter::processIroning(const SliceMeshStorage& /*mesh*/, const SliceLayer& /*layer*/,
                                    const GCodePathConfig& /*line_config*/, LayerPlan& /*gcode_layer*/) const
{
    return false;
}

bool FffGcodeWriter::processSkinAndPerimeterGaps(const SliceDataStorage& /*storage*/, LayerPlan& /*gcode_layer*/,
                                                 const SliceMeshStorage& /*mesh*/, const size_t /*extruder_nr*/,
                                                 const PathConfigStorage::MeshPathConfigs& /*mesh_config*/,
                                                 const SliceLayerPart& /*part*/) const
{
    return false;
}

bool FffGcodeWriter::processOutlineGaps(const SliceDataStorage& /*storage*/, LayerPlan& /*gcode_layer*/,
                                        const SliceMeshStorage& /*mesh*/, const size_t /*extruder_nr*/,
                                        const PathConfigStorage::MeshPathConfigs& /*mesh_config*/,
                                        const SliceLayerPart& /*part*/, bool& /*added_something*/) const
{
    return false;
}

} // namespace lamira
