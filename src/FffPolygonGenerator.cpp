#include "FffPolygonGenerator.h"

namespace lamira
{

bool FffPolygonGenerator::generateAreas(SliceDataStorage& /*storage*/, MeshGroup* /*mesh_group*/,
                                        TimeKeeper& /*time_keeper*/)
{
    // Slicing and area generation are not built yet: the storage stays empty.
    return true;
}

} // namespace lamira
