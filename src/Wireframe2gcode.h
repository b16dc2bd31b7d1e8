#ifndef WIREFRAME2GCODE_H
#define WIREFRAME2GCODE_H

namespace lamira
{

class GCodeExport;
class Weaver;

/// Writes the wire frame of one mesh group as G-code through the shared GCodeExport.
class Wireframe2gcode
{
  public:
    /// Binds the weaver's result and the process-wide formatter (neither owned).
    Wireframe2gcode(Weaver& weaver, GCodeExport& gcode);

    /// Writes the whole wire print of the group, reporting the stage "export".
    void writeGCode();

  private:
    Weaver& weaver;
    GCodeExport& gcode;
};

} // namespace lamira

#endif // WIREFRAME2GCODE_H
