#include "gcodeExport.h"

#include <iostream>

#include "PrintFeature.h"

namespace lamira
{

GCodeExport::GCodeExport()
    : output_stream(&std::cout),
      total_print_times(static_cast<size_t>(PrintFeatureType::NumPrintFeatureTypes), Duration(0.0))
{
}

void GCodeExport::setOutputStream(std::ostream* stream)
{
    output_stream = stream;
    *output_stream << std::fixed;
}

std::vector<Duration> GCodeExport::getTotalPrintTimePerFeature()
{
    return total_print_times;
}

double GCodeExport::getTotalFilamentUsed(unsigned /*extruder_nr*/)
{
    // No G-code is written yet, so no material is used.
    return 0.0;
}

} // namespace lamira
