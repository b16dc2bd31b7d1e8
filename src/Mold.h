#ifndef MOLD_H
#define MOLD_H

#include <vector>

namespace lamira
{

class Slicer;

/// Turns the slices of meshes with "mold_enabled" into a mold around the model.
class Mold
{
  public:
    /// Replaces the slices of every mold mesh of the group's slicers (in mesh order).
    static void process(std::vector<Slicer*>& slicers);
};

} // namespace lamira

#endif // MOLD_H
