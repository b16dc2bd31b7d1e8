#ifndef FFFPROCESSOR_H
#define FFFPROCESSOR_H

#include "FffGcodeWriter.h"
#include "FffPolygonGenerator.h"
#include "utils/gettime.h"

namespace lamira
{

/// The process-wide holder of the slicing stages. It lives from program start to exit, so the
/// machine state and the print-time and material totals carry over between mesh groups.
class FffProcessor
{
  public:
    static FffProcessor instance;

    FffGcodeWriter gcode_writer;           //!< with the process-wide GCodeExport and output file
    FffPolygonGenerator polygon_generator; //!< the layer-area stage
    TimeKeeper time_keeper;                //!< the job's stopwatch, passed to both stages
};

} // namespace lamira

#endif // FFFPROCESSOR_H
