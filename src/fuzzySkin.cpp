// Fuzzy skin: randomly displaced outer walls.
#include "FffPolygonGenerator.h"
#include "sliceDataStorage.h"

namespace lamira
{

void FffPolygonGenerator::processFuzzyWalls(SliceMeshStorage& /*mesh*/)
{
    // Walls are not fuzzed yet.
}

} // namespace lamira
