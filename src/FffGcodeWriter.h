#ifndef FFFGCODEWRITER_H
#define FFFGCODEWRITER_H

#include <fstream>

#include "gcodeExport.h"

namespace lamira
{

class SliceDataStorage;
class TimeKeeper;

/// The G-code stage: turns the sliced areas of each mesh group into G-code through one
/// GCodeExport that lives for the whole process.
class FffGcodeWriter
{
  public:
    GCodeExport gcode;         //!< the process-wide formatter
    std::ofstream output_file; //!< closed until setTargetFile opens it

    /// Opens filename for writing (replacing its content) and sends all G-code there.
    /// False when it cannot be opened.
    bool setTargetFile(const char* filename);

    /// Writes the G-code of one mesh group from the filled storage, reporting the stage "export".
    void writeGCode(SliceDataStorage& storage, TimeKeeper& time_keeper);

    /// Ends the job's G-code after the last mesh group: the header and the end code.
    void finalize();
};

} // namespace lamira

#endif // FFFGCODEWRITER_H
