#ifndef INFILL_INFILLLINESEGMENT_H
#define INFILL_INFILLLINESEGMENT_H

#include <cstddef>

#include "utils/IntPoint.h"

namespace lamira
{

/// One piece of a scanline between two crossings with the filled area's outline, kept so that the line
/// ends can later be joined along the outline. Edge i of a polygon runs from vertex i - 1 to vertex i.
struct InfillLineSegment
{
    Point start;
    size_t start_edge;
    size_t start_polygon;
    Point end;
    size_t end_edge;
    size_t end_polygon;
    InfillLineSegment* previous; //!< the piece joined at start, or null
    InfillLineSegment* next;     //!< the piece joined at end, or null

    InfillLineSegment(const Point& start, size_t start_edge, size_t start_polygon, const Point& end, size_t end_edge,
                      size_t end_polygon)
        : start(start), start_edge(start_edge), start_polygon(start_polygon), end(end), end_edge(end_edge),
          end_polygon(end_polygon), previous(nullptr), next(nullptr)
    {
    }

    /// Equal when both end points are equal; the other fields are not compared.
    bool operator==(const InfillLineSegment& other) const { return start == other.start && end == other.end; }
};

} // namespace lamira

#endif // INFILL_INFILLLINESEGMENT_H
