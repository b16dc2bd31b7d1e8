#ifndef SUPPORTINFILLPART_H
#define SUPPORTINFILLPART_H

#include <vector>

#include "utils/AABB.h"
#include "utils/polygon.h"

namespace lamira
{

/// One connected area of support infill on one layer, with its walls and infill areas.
class SupportInfillPart
{
  public:
    PolygonsPart outline;      //!< the area: outer boundary, then holes
    AABB outline_boundary_box; //!< box of outline
    coord_t support_line_width;
    int inset_count_to_generate;  //!< number of walls to print around the part
    std::vector<Polygons> insets; //!< the walls, outermost first; empty until generated
    Polygons infill_area;         //!< the area inside the walls; empty until generated or without walls
    /// Infill area per density step (outer) and per number of combined layers (inner).
    std::vector<std::vector<Polygons>> infill_area_per_combine_per_density;

    /// Copies outline and computes its box; every area list starts empty.
    SupportInfillPart(const PolygonsPart& outline, coord_t support_line_width, int inset_count_to_generate);

    /// Fills insets and, with walls, infill_area (the innermost wall half a line inside). False when
    /// walls are asked for and not even one fits.
    bool generateInsetsAndInfillAreas();

    /// The area the infill lines fill: infill_area with walls, else the outline.
    const Polygons& getInfillArea() const;
};

} // namespace lamira

#endif // SUPPORTINFILLPART_H
