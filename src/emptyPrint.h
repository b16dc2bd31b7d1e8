#ifndef EMPTYPRINT_H
#define EMPTYPRINT_H

#include <vector>

namespace lamira
{

class MeshGroup;

/// Ends the process (status 1) for a job whose mesh groups print nothing, saying for each of their
/// models why it gives nothing to print. Called before the last group's G-code is written, when the
/// job has at least one model.
[[noreturn]] void refuseEmptyPrint(const std::vector<MeshGroup>& mesh_groups);

} // namespace lamira

#endif // EMPTYPRINT_H
