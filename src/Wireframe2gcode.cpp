#include "Wireframe2gcode.h"

#include <cstdlib>

#include "utils/logoutput.h"

namespace lamira
{

Wireframe2gcode::Wireframe2gcode(Weaver& weaver, GCodeExport& gcode) : weaver(weaver), gcode(gcode) {}

void Wireframe2gcode::writeGCode()
{
    logError("Wire printing is not built yet: no G-code was written.\n");
    std::exit(1);
}

} // namespace lamira
