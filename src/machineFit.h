#ifndef MACHINEFIT_H
#define MACHINEFIT_H

namespace lamira
{

class SliceDataStorage;

/// Ends the process (status 1, before any of the group's G-code is written) with a message saying
/// what does not fit and by how much, when a model's sliced outline reaches past the machine's plate
/// or the highest layer (raft and mold included) past its height.
void refuseJobBeyondMachine(const SliceDataStorage& storage);

} // namespace lamira

#endif // MACHINEFIT_H
