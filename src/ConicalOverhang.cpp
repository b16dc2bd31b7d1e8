#include "ConicalOverhang.h"

namespace lamira
{

void ConicalOverhang::apply(Slicer* /*slicer*/, const Mesh& /*mesh*/)
{
    // Conical overhang is not applied yet: the slices stay as they are.
}

} // namespace lamira
