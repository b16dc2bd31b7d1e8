// Outline and perimeter gaps.
#include "FffPolygonGenerator.h"
#include "sliceDataStorage.h"

namespace lamira
{

void FffPolygonGenerator::processOutlineGaps(SliceDataStorage& /*storage*/)
{
    // Outline gaps are not computed yet.
}

void FffPolygonGenerator::processPerimeterGaps(SliceDataStorage& /*storage*/)
{
    // Perimeter gaps are not computed yet.
}

} // namespace lamira
