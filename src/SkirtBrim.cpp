#include "SkirtBrim.h"

#include "sliceDataStorage.h"

namespace lamira
{

void SkirtBrim::generate(SliceDataStorage& /*storage*/, int /*start_distance*/, unsigned int /*primary_line_count*/)
{
    // Skirt and brim are not generated yet: storage.skirt_brim stays empty.
}

} // namespace lamira
