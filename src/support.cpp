#include "support.h"

#include "sliceDataStorage.h"

namespace lamira
{

void AreaSupport::generateOverhangAreas(SliceDataStorage& /*storage*/)
{
    // Overhangs are not detected yet.
}

void AreaSupport::generateSupportAreas(SliceDataStorage& /*storage*/)
{
    // Area support is not generated yet: the support layers stay as slicing left them.
}

void AreaSupport::generateSupportInfillFeatures(SliceDataStorage& /*storage*/)
{
    // Support infill parts are not prepared yet.
}

} // namespace lamira
