// Ooze and draft shields around the print.
#include "FffPolygonGenerator.h"
#include "sliceDataStorage.h"

namespace lamira
{

void FffPolygonGenerator::processOozeShield(SliceDataStorage& /*storage*/)
{
    // No ooze shield yet: storage.ooze_shield stays empty.
}

void FffPolygonGenerator::processDraftShield(SliceDataStorage& /*storage*/)
{
    // No draft shield yet: storage.draft_shield stays empty.
}

unsigned int FffPolygonGenerator::getDraftShieldLayerCount(unsigned int /*total_layers*/) const
{
    return 0;
}

} // namespace lamira
