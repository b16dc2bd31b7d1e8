// Support emission. Not built yet: support plans nothing.
#include "FffGcodeWriter.h"

namespace lamira
{

bool FffGcodeWriter::addSupportToGCode(const SliceDataStorage& /*storage*/, LayerPlan& /*gcode_layer*/,
                                       const size_t /*extruder_nr*/) const
{
    return false;
}

} // namespace lamira
