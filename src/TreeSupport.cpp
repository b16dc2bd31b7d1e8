#include "TreeSupport.h"

#include "sliceDataStorage.h"

namespace lamira
{

TreeSupport::TreeSupport(const SliceDataStorage& /*storage*/) {}

void TreeSupport::generateSupportAreas(SliceDataStorage& /*storage*/)
{
    // Tree support is not generated yet: the support storage is left as area support left it.
}

} // namespace lamira
