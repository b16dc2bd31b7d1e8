#ifndef SLICE_H
#define SLICE_H

#include <cstddef>

#include "Scene.h"

namespace lamira
{

/// One slicing job; the front end that runs it owns it.
class Slice
{
  public:
    Scene scene;

    /// A scene with mesh_group_count empty mesh groups.
    explicit Slice(size_t mesh_group_count);

    /// Logs all settings, then processes the mesh groups in order, each with the extruder trains'
    /// settings below that group's settings.
    void compute();

    /// Empties the scene after a job: trains, mesh groups and global settings.
    void reset();
};

} // namespace lamira

#endif // SLICE_H
