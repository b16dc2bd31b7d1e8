#include "FffGcodeWriter.h"

#include <cstdlib>

#include "utils/logoutput.h"

namespace lamira
{

bool FffGcodeWriter::setTargetFile(const char* filename)
{
    output_file.open(filename, std::ios::out | std::ios::trunc);
    if (!output_file.is_open())
    {
        return false;
    }
    gcode.setOutputStream(&output_file);
    return true;
}

/// Ends the process: no step may go on as if G-code had been written.
[[noreturn]] static void gcodeGenerationMissing()
{
    logError("G-code generation is not built yet: no G-code was written.\n");
    std::exit(1);
}

void FffGcodeWriter::writeGCode(SliceDataStorage& /*storage*/, TimeKeeper& /*time_keeper*/)
{
    gcodeGenerationMissing();
}

void FffGcodeWriter::finalize()
{
    gcodeGenerationMissing();
}

} // namespace lamira
