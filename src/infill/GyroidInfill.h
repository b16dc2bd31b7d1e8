#ifndef INFILL_GYROIDINFILL_H
#define INFILL_GYROIDINFILL_H

#include "utils/Coord_t.h"
#include "utils/polygon.h"

namespace lamira
{

/// The horizontal cross-sections of a gyroid surface: wavy lines that change smoothly with the height,
/// so that the layers form one continuous lattice. Stateless; safe to call from several threads.
class GyroidInfill
{
  public:
    GyroidInfill() = default;
    ~GyroidInfill() = default;

    /// Replaces result_lines by the two-point segments of the gyroid's curves at height z inside outline
    /// offset by outline_offset (um, negative inward). With zig_zaggify the area shrinks by another half
    /// line width and the ends of the curve runs are joined by pieces of the outline. A line distance
    /// that gives a pitch below 4 um produces nothing.
    static void generateTotalGyroidInfill(Polygons& result_lines, bool zig_zaggify, coord_t outline_offset,
                                          coord_t infill_line_width, coord_t line_distance, const Polygons& in_outline,
                                          coord_t z);
};

} // namespace lamira

#endif // INFILL_GYROIDINFILL_H
