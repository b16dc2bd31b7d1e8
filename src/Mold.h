#ifndef MOLD_H
#define MOLD_H

#include <vector>

#include "utils/Coord_t.h"

namespace lamira
{

class Settings;

class Slicer;

/// The widest mold wall (micrometres): every layer of a mold is printed over its whole width.
constexpr coord_t max_mold_width = 1000000;

/// The most layers a mold roof has: each adds a layer above the model.
constexpr coord_t max_mold_roof_layers = 1000;

/// Turns the slices of meshes with "mold_enabled" into a mold around the model.
class Mold
{
  public:
    /// Replaces the slices of every mold mesh of the group's slicers (in mesh order).
    static void process(std::vector<Slicer*>& slicers);

    /// The mesh's "mold_roof_height": at most max_mold_roof_layers layers; a negative one is 0.
    static coord_t roofHeight(const Settings& mesh_settings);
};

} // namespace lamira

#endif // MOLD_H
