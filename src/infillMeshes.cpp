// Infill meshes and the walls, skin and infill derived from the finished areas of a mesh.
#include "FffPolygonGenerator.h"
#include "sliceDataStorage.h"

namespace lamira
{

void FffPolygonGenerator::processInfillMesh(SliceDataStorage& /*storage*/, unsigned int /*mesh_order_idx*/,
                                            const std::vector<unsigned int>& /*mesh_order*/)
{
    // Infill meshes do not take over infill areas yet: their own parts stay.
}

void FffPolygonGenerator::processDerivedWallsSkinInfill(SliceMeshStorage& /*mesh*/)
{
    // No derived infill structures yet.
}

} // namespace lamira
