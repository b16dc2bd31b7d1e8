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
};

} // namespace lamira

#endif // SLICE_H
