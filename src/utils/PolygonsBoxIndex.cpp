/*
 * Answers whether a point is inside a set of polygons by testing exactly only the outlines whose
 * bounding box holds the point.
 */
#include "utils/PolygonsBoxIndex.h"

namespace lamira
{

namespace
{

std::vector<AABB> boxesOf(const Polygons& polygons)
{
    std::vector<AABB> boxes;
    boxes.reserve(polygons.size());
    for (const ClipperLib::Path& path : polygons)
    {
        boxes.emplace_back(ConstPolygonRef(path));
    }
    return boxes;
}

} // namespace

PolygonsBoxIndex::PolygonsBoxIndex(const Polygons& polygons) : indexed(polygons), boxes(boxesOf(polygons)) {}

bool PolygonsBoxIndex::inside(const Point& p, bool border_result) const
{
    std::vector<unsigned int> holding;
    within(p, 0, holding);
    unsigned int containing = 0;
    for (unsigned int poly_idx : holding)
    {
        const int result = ClipperLib::PointInPolygon(p, *indexed[poly_idx]);
        if (result == -1)
        {
            return border_result;
        }
        // The result is 0 or 1 here, so the sum counts outlines around p: 2, as within a hole, is
        // even and means outside.
        containing += static_cast<unsigned int>(result);
    }
    return containing % 2 == 1;
}

} // namespace lamira
