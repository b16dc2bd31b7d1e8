#ifndef MACHINEFIT_H
#define MACHINEFIT_H

#include "utils/Coord_t.h"

namespace lamira
{

class MeshGroup;
class SliceDataStorage;
class WireFrame;

/// Ends the process (status 1, before any of the group's G-code is written) with a message saying
/// what does not fit and by how much, when a model's sliced outline reaches past the machine's plate
/// or the highest layer (raft and mold included), lifted by the largest Z hop of a used extruder, past
/// its height.
void refuseJobBeyondMachine(const SliceDataStorage& storage);

/// The largest Z hop that any extruder of the scene may make, were every one of them used: before
/// slicing, where the extruders that print are not known yet.
coord_t largestPossibleHop();

/// Ends the process (status 1, before slicing) naming the first mesh of the group that is printed
/// as a model (with wire printing also a support mesh) and whose top reaches limit: the layers of
/// the machine's height, sliced up to limit, do not hold it. raise is how far the print is lifted
/// (by a raft).
void refuseModelReaching(const MeshGroup& mesh_group, coord_t limit, coord_t raise, bool wire_print);

/// The same for a wire print, before any of its G-code is written: its outlines (named after the
/// group's models) on the plate and its highest level under the machine's height.
void refuseWireFrameBeyondMachine(const WireFrame& wire_frame);

} // namespace lamira

#endif // MACHINEFIT_H
