#ifndef UTILS_CLOSEDLENGTH_H
#define UTILS_CLOSEDLENGTH_H

#include "utils/Coord_t.h"
#include "utils/polygon.h"
#include "utils/polygonUtils.h"

namespace lamira
{

/// The length of all polygons taken as closed outlines, each segment truncated to whole micrometres.
inline coord_t closedLength(const Polygons& polygons)
{
    coord_t total = 0;
    for (unsigned int poly_idx = 0; poly_idx < polygons.size(); poly_idx++)
    {
        if (!polygons[poly_idx].empty())
        {
            const PolygonsPointIndex start(&polygons, poly_idx, 0);
            total += PolygonUtils::segmentLength(start, start);
        }
    }
    return total;
}

} // namespace lamira

#endif // UTILS_CLOSEDLENGTH_H
