#include "Mold.h"

namespace lamira
{

void Mold::process(std::vector<Slicer*>& /*slicers*/)
{
    // Molds are not made yet: every mesh keeps its slices.
}

} // namespace lamira
