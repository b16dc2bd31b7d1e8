#include "InsetOrderOptimizer.h"

namespace lamira
{

bool InsetOrderOptimizer::optimizingInsetsIsWorthwhile(const SliceMeshStorage& /*mesh*/, const SliceLayerPart& /*part*/)
{
    return false;
}

} // namespace lamira
