// The cross patterns' generator is not in the engine yet: it logs an error and produces nothing, so a
// request for them yields no infill instead of a crash. (No mesh gets a cross-fill provider yet, so
// requests for cross infill stop earlier, at the missing provider.)
#include "infill.h"

#include "utils/logoutput.h"

namespace lamira
{

void Infill::generateCrossInfill(const SierpinskiFillProvider&, Polygons&, Polygons&)
{
    logError("Cross infill is not built yet.\n");
}

} // namespace lamira
