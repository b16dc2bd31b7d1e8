// Towers under tiny overhangs and struts under thin support walls.
#include <cmath>
#include <cstdint>

#include "settings/Settings.h"
#include "settings/types/AngleRadians.h"
#include "sliceDataStorage.h"
#include "support.h"
#include "supportDistances.h"
#include "utils/AABB.h"

namespace lamira
{

namespace
{

/// Only support areas with fewer points than this are examined for struts.
constexpr size_t max_strut_polygon_size = 6;
/// A small support area that has stood for this many layers becomes a tower roof.
constexpr int tower_top_layer_count = 6;

/// The square of side `diameter` (halved toward zero) centred on middle.
Polygons squareAround(const Point& middle, coord_t diameter)
{
    const coord_t half = diameter / 2;
    Polygons square;
    PolygonRef corners = square.newPoly();
    corners.add(Point(middle.X + half, middle.Y + half));
    corners.add(Point(middle.X - half, middle.Y + half));
    corners.add(Point(middle.X - half, middle.Y - half));
    corners.add(Point(middle.X + half, middle.Y - half));
    return square;
}

/// The start vertex of the polygon's longest edge (the closing edge included; the first of equal
/// ones), with the edge's squared length.
std::pair<size_t, int64_t> longestEdge(ConstPolygonRef polygon)
{
    size_t best = 0;
    int64_t best_length2 = -1;
    for (size_t vertex = 0; vertex < polygon.size(); vertex++)
    {
        const Point edge = polygon[(vertex + 1) % polygon.size()] - polygon[vertex];
        const int64_t length2 = edge.X * edge.X + edge.Y * edge.Y;
        if (length2 > best_length2)
        {
            best = vertex;
            best_length2 = length2;
        }
    }
    return {best, best_length2};
}

/// How far a tower widens per layer going down: layer_height / tan(roof angle). A flat roof (angle
/// 0, or so small that the step would pass the tower's diameter) reaches the full diameter at once.
int towerRoofExpansionDistance(const Settings& settings, coord_t tower_diameter)
{
    const double tan_angle = std::tan(static_cast<double>(settings.getAngleWithin("support_tower_roof_angle", 0, 90)));
    const double layer_height = static_cast<double>(settings.get<coord_t>("layer_height"));
    const double limit = static_cast<double>(tower_diameter);
    const double distance = layer_height / tan_angle;
    if (std::isnan(distance) || std::fabs(distance) > limit)
    {
        return supportOffset(std::copysign(limit, tan_angle));
    }
    return supportOffset(distance);
}

/// Removes from every overhang point of a layer what lies within distance of an overhang point of
/// the layer below: a point that continues downwards starts no tower yet. Only lower points whose
/// boxes come that close are subtracted.
void keepNewOverhangPoints(std::vector<Polygons>& here, const std::vector<Polygons>& below, int distance)
{
    if (below.empty())
    {
        return;
    }
    std::vector<Polygons> grown_below;
    std::vector<AABB> boxes_below;
    grown_below.reserve(below.size());
    boxes_below.reserve(below.size());
    for (const Polygons& lower : below)
    {
        grown_below.push_back(lower.offset(distance));
        boxes_below.emplace_back(grown_below.back());
    }
    for (Polygons& point_area : here)
    {
        const AABB box(point_area);
        bool subtracted = false;
        for (size_t lower_idx = 0; lower_idx < grown_below.size(); lower_idx++)
        {
            if (boxes_below[lower_idx].hit(box))
            {
                point_area = point_area.difference(grown_below[lower_idx]);
                subtracted = true;
            }
        }
        if (!subtracted)
        {
            // As after subtracting something disjoint: the area in the clipping library's form.
            point_area = point_area.difference(Polygons());
        }
    }
}

} // namespace

AreaSupport::TowerSettings::TowerSettings(const Settings& settings)
    : minimal_diameter(settings.getLengthNegativeAsZero("support_minimal_diameter")),
      tower_diameter(settings.getNonNegativeLength("support_tower_diameter")),
      roof_expansion_distance(towerRoofExpansionDistance(settings, tower_diameter))
{
}

void AreaSupport::handleWallStruts(const Settings& settings, Polygons& supportLayer_this)
{
    handleWallStruts(TowerSettings(settings), supportLayer_this);
}

void AreaSupport::handleWallStruts(const TowerSettings& settings, Polygons& supportLayer_this)
{
    const coord_t max_tower_supported_diameter = settings.minimal_diameter;
    const coord_t tower_diameter = settings.tower_diameter;
    const int64_t max_diameter2 = max_tower_supported_diameter * max_tower_supported_diameter;
    for (size_t poly_idx = 0; poly_idx < supportLayer_this.size(); poly_idx++)
    {
        ConstPolygonRef polygon = supportLayer_this[static_cast<unsigned int>(poly_idx)];
        if (polygon.size() >= max_strut_polygon_size)
        {
            continue;
        }
        const std::pair<size_t, int64_t> edge = longestEdge(polygon);
        if (edge.second < max_diameter2)
        {
            return;
        }
        const double area = polygon.area();
        const coord_t width = static_cast<coord_t>(std::sqrt(area * area / static_cast<double>(edge.second)));
        if (width >= max_tower_supported_diameter)
        {
            continue;
        }
        const Point middle = (polygon[edge.first] + polygon[(edge.first + 1) % polygon.size()]) / 2;
        supportLayer_this = supportLayer_this.unionPolygons(squareAround(middle, tower_diameter));
    }
}

void AreaSupport::handleTowers(const Settings& settings, Polygons& supportLayer_this, std::vector<Polygons>& towerRoofs,
                               std::vector<std::vector<Polygons>>& overhang_points, LayerIndex layer_idx,
                               unsigned int layer_count)
{
    handleTowers(TowerSettings(settings), supportLayer_this, towerRoofs, overhang_points, layer_idx, layer_count);
}

void AreaSupport::handleTowers(const TowerSettings& settings, Polygons& supportLayer_this,
                               std::vector<Polygons>& towerRoofs, std::vector<std::vector<Polygons>>& overhang_points,
                               LayerIndex layer_idx, unsigned int layer_count)
{
    if (layer_idx + 1 >= static_cast<int64_t>(layer_count) - 1)
    {
        return;
    }
    std::vector<Polygons>& here = overhang_points[layer_idx + 1];
    if (!here.empty())
    {
        keepNewOverhangPoints(here, overhang_points[layer_idx], static_cast<int>(2 * settings.minimal_diameter));
        for (const Polygons& point_area : here)
        {
            if (!point_area.empty())
            {
                towerRoofs.push_back(point_area);
            }
        }
    }

    const coord_t tower_diameter = settings.tower_diameter;
    const int expansion_distance = settings.roof_expansion_distance;
    const double full_tower_area = static_cast<double>(tower_diameter * tower_diameter);
    // All towers join the layer's support in one union: one at a time would cost the square of
    // their number.
    Polygons towers;
    for (Polygons& tower : towerRoofs)
    {
        if (tower.empty())
        {
            continue;
        }
        towers.add(tower);
        if (tower[0].area() < full_tower_area)
        {
            tower = tower.offset(expansion_distance);
            continue;
        }
        tower.clear();
    }
    if (!towers.empty())
    {
        supportLayer_this = supportLayer_this.unionPolygons(towers);
    }
}

void AreaSupport::detectTowerRoofs(const SliceDataStorage& storage, const Polygons& supportLayer_this,
                                   const std::vector<Polygons>& support_areas, coord_t max_tower_supported_diameter,
                                   int layer_idx, int bottom_empty_layer_count, unsigned int layer_count,
                                   std::vector<Polygons>& tower_roofs)
{
    if (layer_idx >= static_cast<int>(layer_count) - tower_top_layer_count ||
        layer_idx < bottom_empty_layer_count + tower_top_layer_count)
    {
        return;
    }
    const int64_t max_area = max_tower_supported_diameter * max_tower_supported_diameter;
    const Polygons& support_above = support_areas[layer_idx + tower_top_layer_count];
    Polygons model_below;
    bool model_below_read = false;
    for (const PolygonsPart& part : supportLayer_this.splitIntoParts(false))
    {
        const int64_t area = static_cast<int64_t>(part.area());
        if (area <= 0 || area >= max_area)
        {
            continue;
        }
        const Point middle = AABB(part).getMiddle();
        if (!support_above.inside(middle, false))
        {
            continue;
        }
        if (!model_below_read)
        {
            model_below =
                storage.getLayerOutlines(layer_idx - bottom_empty_layer_count - tower_top_layer_count, false, false);
            model_below_read = true;
        }
        if (!model_below.inside(middle, false))
        {
            tower_roofs.push_back(part);
        }
    }
}

} // namespace lamira
