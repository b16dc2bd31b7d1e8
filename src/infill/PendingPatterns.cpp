// Patterns and steps of the generator whose builders are not in the engine yet: each logs an error and
// produces nothing, so a request for them yields no infill instead of a crash.
#include "infill.h"

#include "utils/logoutput.h"

namespace lamira
{

void Infill::generateCubicSubDivInfill(Polygons&, const SliceMeshStorage&)
{
    logError("Cubic Subdivision infill is not built yet.\n");
}

void Infill::generateCrossInfill(const SierpinskiFillProvider&, Polygons&, Polygons&)
{
    logError("Cross infill is not built yet.\n");
}

} // namespace lamira
