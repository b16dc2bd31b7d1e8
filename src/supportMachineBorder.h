#ifndef SUPPORTMACHINEBORDER_H
#define SUPPORTMACHINEBORDER_H

#include <string>

#include "utils/Coord_t.h"
#include "utils/polygon.h"

namespace lamira
{

class SliceDataStorage;
class Slicer;

/// How far skirt, brim or raft of the current mesh group reach around the model: conical and tree
/// support keep that far inside the machine border. Skirt and brim add the first-layer skirt line
/// width of every other used extruder train; a raft adds its margin only.
coord_t adhesionSize(const SliceDataStorage& storage);

/// Where conical and tree support may be: the machine border shrunk by the adhesion size, or the
/// whole border when the adhesion would leave nothing of it.
Polygons supportBorder(const SliceDataStorage& storage);

/// Where the lines of area support lie wholly on the plate: the machine border shrunk by half the
/// line width, or the whole border when that would leave nothing of it.
Polygons supportLineBorder(const SliceDataStorage& storage, coord_t line_width);

/// Warns (naming the mesh) when a support mesh's slices reach past the machine border, where its
/// support is cut away.
void warnOfSupportMeshPastBorder(const SliceDataStorage& storage, const std::string& mesh_name, const Slicer& slicer);

} // namespace lamira

#endif // SUPPORTMACHINEBORDER_H
