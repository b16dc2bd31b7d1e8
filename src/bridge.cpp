#include "bridge.h"

#include <algorithm>
#include <cmath>

#include "settings/Settings.h"
#include "sliceDataStorage.h"
#include "utils/AABB.h"
#include "utils/optional.h"

namespace lamira
{

namespace
{

/// Islands beyond this count make the bridge direction ambiguous.
constexpr size_t max_bridge_islands = 5;
/// How far the air below is shrunk, so that edges lying on a support's border count as supported (um).
constexpr int air_below_inset = 10;

/// The direction of v in whole degrees in [0, 360): 0 along +Y, growing towards +X.
int directionDegrees(const Point& v)
{
    double degrees = std::atan2(static_cast<double>(v.X), static_cast<double>(v.Y)) * 180.0 / M_PI;
    if (degrees < 0)
    {
        degrees += 360.0;
    }
    return static_cast<int>(degrees);
}

/// The centroid of a polygon with non-zero area (shoelace over all edges, closing edge included),
/// each coordinate truncated to whole micrometres.
Point centroid(ConstPolygonRef polygon)
{
    double x_sum = 0;
    double y_sum = 0;
    const double signed_area = polygon.area();
    const size_t size = polygon.size();
    for (size_t point_idx = 0; point_idx < size; ++point_idx)
    {
        const Point& p0 = polygon[point_idx];
        const Point& p1 = polygon[(point_idx + 1) % size];
        const double cross = static_cast<double>(p0.X) * p1.Y - static_cast<double>(p1.X) * p0.Y;
        x_sum += static_cast<double>(p0.X + p1.X) * cross;
        y_sum += static_cast<double>(p0.Y + p1.Y) * cross;
    }
    return Point(static_cast<coord_t>(x_sum / (6 * signed_area)), static_cast<coord_t>(y_sum / (6 * signed_area)));
}

/// Adds an area below the skin to below_outline and, where the skin rests on it, to supported_regions.
void addSupportBelow(const Polygons& area, const Polygons& skin_outline, const AABB& skin_box, Polygons& below_outline,
                     Polygons& supported_regions)
{
    if (!skin_box.hit(AABB(area)))
    {
        return;
    }
    below_outline.add(area);
    const Polygons supported = skin_outline.intersection(area);
    if (!supported.empty())
    {
        supported_regions.add(supported);
    }
}

/// The support of the layer below as areas that carry skin: the roof when there is one, else each
/// support infill part's area inside its walls (or its outline without walls).
void addSupportLayer(const SupportLayer& support_layer, const Polygons& skin_outline, const AABB& skin_box,
                     Polygons& below_outline, Polygons& supported_regions)
{
    if (!support_layer.support_roof.empty())
    {
        addSupportBelow(support_layer.support_roof, skin_outline, skin_box, below_outline, supported_regions);
        return;
    }
    for (const SupportInfillPart& part : support_layer.support_infill_parts)
    {
        const Polygons& area = part.inset_count_to_generate > 0 ? part.infill_area : part.outline;
        addSupportBelow(area, skin_outline, skin_box, below_outline, supported_regions);
    }
}

/// The direction of the longest edge piece of skin_outline that lies over air (-1 when no piece has a
/// length); nothing when no edge lies over air.
optional<int> longestUnsupportedEdgeAngle(const Polygons& skin_outline, const AABB& skin_box,
                                          const Polygons& below_outline)
{
    const coord_t grow = std::max(skin_box.max.X - skin_box.min.X, skin_box.max.Y - skin_box.min.Y);
    Polygons box_area;
    box_area.add(skin_box.toPolygon());
    const Polygons air_below =
        box_area.offset(static_cast<int>(grow)).difference(below_outline).offset(-air_below_inset);

    Polygons perimeter_lines;
    for (ConstPolygonRef polygon : skin_outline)
    {
        const size_t size = polygon.size();
        for (size_t point_idx = 0; point_idx < size; ++point_idx)
        {
            perimeter_lines.addLine(polygon[point_idx], polygon[(point_idx + 1) % size]);
        }
    }
    const Polygons lines_over_air = perimeter_lines.intersectionPolyLines(air_below);
    if (lines_over_air.empty())
    {
        return optional<int>();
    }

    int best_angle = -1;
    double longest2 = 0;
    for (ConstPolygonRef line : lines_over_air)
    {
        for (size_t point_idx = 1; point_idx < line.size(); ++point_idx)
        {
            const Point edge = line[point_idx - 1] - line[point_idx];
            const double length2 = static_cast<double>(edge.X) * edge.X + static_cast<double>(edge.Y) * edge.Y;
            if (length2 > longest2)
            {
                longest2 = length2;
                best_angle = directionDegrees(edge);
            }
        }
    }
    return best_angle;
}

/// The direction from the largest to the second largest outer island; -1 without two of them, or with
/// too many islands to tell.
int islandsAngle(const Polygons& islands)
{
    if (islands.empty() || islands.size() > max_bridge_islands)
    {
        return -1;
    }
    double first_area = 0;
    double second_area = 0;
    int first_idx = -1;
    int second_idx = -1;
    for (size_t island_idx = 0; island_idx < islands.size(); ++island_idx)
    {
        ConstPolygonRef island = islands[island_idx];
        if (!island.orientation())
        {
            continue; // a hole
        }
        const double area = std::fabs(island.area());
        if (area > first_area)
        {
            if (first_area > second_area)
            {
                second_area = first_area;
                second_idx = first_idx;
            }
            first_area = area;
            first_idx = static_cast<int>(island_idx);
        }
        else if (area > second_area)
        {
            second_area = area;
            second_idx = static_cast<int>(island_idx);
        }
    }
    if (first_idx < 0 || second_idx < 0)
    {
        return -1;
    }
    return directionDegrees(centroid(islands[second_idx]) - centroid(islands[first_idx]));
}

} // namespace

int bridgeAngle(const Settings& settings, const Polygons& skin_outline, const SliceDataStorage& storage,
                const unsigned layer_nr, const SupportLayer* support_layer, Polygons& supported_regions)
{
    const AABB skin_box(skin_outline);
    Polygons below_outline;
    Polygons islands;
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        if (!mesh.isPrinted() || layer_nr >= mesh.layers.size())
        {
            continue;
        }
        for (const SliceLayerPart& part : mesh.layers[layer_nr].parts)
        {
            below_outline.add(part.outline);
            if (skin_box.hit(part.boundary_box))
            {
                islands.add(skin_outline.intersection(part.outline));
            }
        }
    }
    supported_regions = islands;
    if (support_layer)
    {
        addSupportLayer(*support_layer, skin_outline, skin_box, below_outline, supported_regions);
    }

    const Ratio support_threshold = settings.get<Ratio>("bridge_skin_support_threshold");
    if (settings.get<bool>("bridge_settings_enabled") && support_threshold > 0)
    {
        const double supported_fraction = supported_regions.area() / (skin_outline.area() + 1);
        if (support_threshold <= supported_fraction)
        {
            return -1; // enough of the skin rests on something
        }
        const optional<int> edge_angle = longestUnsupportedEdgeAngle(skin_outline, skin_box, below_outline);
        if (edge_angle)
        {
            return *edge_angle;
        }
    }
    return islandsAngle(islands);
}

} // namespace lamira
