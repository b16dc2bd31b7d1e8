#ifndef GCODEEXPORT_H
#define GCODEEXPORT_H

#include <ostream>
#include <vector>

#include "settings/types/Duration.h"

namespace lamira
{

/// The only formatter of G-code text, with the machine state and the job's time and material
/// totals, which carry over from one mesh group to the next.
class GCodeExport
{
  public:
    /// Writes to standard output until setOutputStream names another stream.
    GCodeExport();

    /// Makes stream (not owned) the destination of all G-code from now on, in fixed-point notation.
    void setOutputStream(std::ostream* stream);

    /// Estimated print time in seconds per PrintFeatureType (11 entries), summed over the job so far.
    std::vector<Duration> getTotalPrintTimePerFeature();

    /// Material volume in mm3 that the extruder has used in the job so far.
    double getTotalFilamentUsed(unsigned extruder_nr);

  private:
    std::ostream* output_stream;             //!< not owned
    std::vector<Duration> total_print_times; //!< seconds per PrintFeatureType
};

} // namespace lamira

#endif // GCODEEXPORT_H
