#ifndef UTILS_POLYGONS_POINT_INDEX_H
#define UTILS_POLYGONS_POINT_INDEX_H

#include <utility>

#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

/// One vertex of a Polygons, standing for the segment from it to the next vertex (wrapping to 0).
/// Holds a pointer into the Polygons, which must outlive it and must not change size meanwhile.
class PolygonsPointIndex
{
  public:
    const Polygons* polygons; //!< null when not set
    unsigned int poly_idx;
    unsigned int point_idx;

    PolygonsPointIndex() : polygons(nullptr), poly_idx(0), point_idx(0) {}

    PolygonsPointIndex(const Polygons* polygons, unsigned int poly_idx, unsigned int point_idx)
        : polygons(polygons), poly_idx(poly_idx), point_idx(point_idx)
    {
    }

    /// The vertex; (0, 0) when not set.
    Point p() const
    {
        if (!polygons)
        {
            return Point(0, 0);
        }
        return (*polygons)[poly_idx][point_idx];
    }

    bool initialized() const { return polygons != nullptr; }

    bool operator==(const PolygonsPointIndex& other) const
    {
        return polygons == other.polygons && poly_idx == other.poly_idx && point_idx == other.point_idx;
    }

    bool operator!=(const PolygonsPointIndex& other) const { return !(*this == other); }
};

/// The segment of a PolygonsPointIndex: its vertex to the next one (the last vertex closes back to 0).
struct PolygonsPointIndexSegmentLocator
{
    std::pair<Point, Point> operator()(const PolygonsPointIndex& val) const
    {
        ConstPolygonRef poly = (*val.polygons)[val.poly_idx];
        const Point start = poly[val.point_idx];
        unsigned int next_index = val.point_idx + 1;
        if (next_index >= poly.size())
        {
            next_index = 0;
        }
        return std::make_pair(start, poly[next_index]);
    }
};

} // namespace lamira

#endif // UTILS_POLYGONS_POINT_INDEX_H
