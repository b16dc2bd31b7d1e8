// The G-code header and the BFB dialect's move writer of GCodeExport.
// Both are provisional: the header holds only the dialect and the print time, and BFB moves only
// update the remembered position.
#include <sstream>

#include "gcodeExport.h"

namespace lamira
{

std::string GCodeExport::flavorToString(const EGCodeFlavor& flavor)
{
    switch (flavor)
    {
    case EGCodeFlavor::TarvGCode:
        return "TarvGCode";
    case EGCodeFlavor::Makerbot:
        return "Makerbot";
    case EGCodeFlavor::BFB:
        return "BFB";
    case EGCodeFlavor::Mach3:
        return "Mach3";
    case EGCodeFlavor::MarlinVolumetric:
        return "Marlin(Volumetric)";
    case EGCodeFlavor::Kestrin:
        return "Kestrin";
    case EGCodeFlavor::Repetier:
        return "Repetier";
    case EGCodeFlavor::RepRap:
        return "RepRap";
    case EGCodeFlavor::Marlin:
    default:
        return "Marlin";
    }
}

std::string GCodeExport::getFileHeader(const std::vector<bool>& /*extruder_is_used*/, const Duration* print_time,
                                       const std::vector<double>& /*filament_used*/,
                                       const std::vector<std::string>& /*mat_ids*/)
{
    std::ostringstream prefix;
    prefix << ";FLAVOR:" << flavorToString(flavor) << new_line;
    prefix << ";TIME:" << (print_time ? static_cast<int>(*print_time) : 6666) << new_line;
    return prefix.str();
}

void GCodeExport::writeMoveBFB(const int x, const int y, const int z, const Velocity& /*speed*/,
                               double /*extrusion_mm3_per_mm*/, PrintFeatureType /*feature*/)
{
    current_position = Point3(x, y, z);
}

} // namespace lamira
