#include "utils/ListPolyIt.h"

namespace lamira
{

void ListPolyIt::convertPolygonToList(ConstPolygonRef polygon, ListPolygon& result)
{
    result.insert(result.end(), polygon.begin(), polygon.end());
}

void ListPolyIt::convertListPolygonToPolygon(const ListPolygon& list_polygon, PolygonRef polygon)
{
    polygon->insert(polygon.end(), list_polygon.begin(), list_polygon.end());
}

void ListPolyIt::convertPolygonsToLists(const Polygons& polys, ListPolygons& result)
{
    result.reserve(result.size() + polys.size());
    for (ConstPolygonRef polygon : polys)
    {
        result.emplace_back();
        convertPolygonToList(polygon, result.back());
    }
}

void ListPolyIt::convertListPolygonsToPolygons(const ListPolygons& list_polygons, Polygons& polygons)
{
    LAMIRA_ASSERT(list_polygons.size() >= polygons.size());
    for (size_t poly_idx = 0; poly_idx < polygons.size(); ++poly_idx)
    {
        ClipperLib::Path& path = polygons.paths[poly_idx];
        path.assign(list_polygons[poly_idx].begin(), list_polygons[poly_idx].end());
    }
}

ListPolyIt ListPolyIt::insertPointNonDuplicate(const ListPolyIt before, const ListPolyIt after, const Point to_insert)
{
    if (to_insert == before.p())
    {
        return before;
    }
    if (to_insert == after.p())
    {
        return after;
    }
    return ListPolyIt(*after.poly, after.poly->insert(after.it, to_insert));
}

} // namespace lamira
