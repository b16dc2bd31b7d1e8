#include "Weaver.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

#include "Application.h"
#include "MeshGroup.h"
#include "communication/Communication.h"
#include "currentScene.h"
#include "machineBorder.h"
#include "machineFit.h"
#include "progress/Progress.h"
#include "settings/AdaptiveLayerHeights.h"
#include "settings/types/AngleRadians.h"
#include "slicer.h"
#include "utils/AABB.h"
#include "utils/logoutput.h"
#include "utils/polygonUtils.h"

namespace lamira
{

namespace
{

/// The distance between consecutive chain points, from the current mesh group's settings.
coord_t chainSpacing()
{
    const Settings& settings = meshGroupSettings();
    return wireNozzleTopDiameter(
        settings.getPositiveLength("wireframe_height"),
        settings.getAngleWithin("machine_nozzle_expansion_angle", 0, max_nozzle_expansion_angle),
        settings.getPositiveLength("machine_nozzle_tip_outer_diameter"),
        settings.getNonNegativeLength("wireframe_nozzle_clearance"));
}

/*
 * Levels up to two past the last whose plane lies at or under the machine's height above the lowest
 * mesh: enough to see a wire print that does not fit the machine (its heights count from its first
 * level, which lies above that lowest point), and no more however high a mesh reaches. The plane of
 * level n (n >= 1) lies at least n - 1 connection heights above the first layer's height.
 */
int levelCountUnderMachine(const MeshGroup& mesh_group, coord_t initial_layer_thickness, coord_t connection_height)
{
    coord_t lowest = 0;
    bool first = true;
    for (const Mesh& mesh : mesh_group.meshes)
    {
        if (mesh.min().z <= mesh.max().z) // a mesh with vertices
        {
            lowest = first ? mesh.min().z : std::min(lowest, mesh.min().z);
            first = false;
        }
    }
    const coord_t ceiling = machineSize(mesh_group.settings, "machine_height") + std::max(lowest, coord_t(0));
    const int64_t under =
        ceiling < initial_layer_thickness ? 1 : (ceiling - initial_layer_thickness) / connection_height + 2;
    return static_cast<int>(std::min<int64_t>(under, INT32_MAX - 2) + 2);
}

/// Shows outlines in the front end's preview, all with the same placeholder line properties.
void sendForPreview(const Polygons& polygons)
{
    Application::getInstance().communication->sendPolygons(PrintFeatureType::OuterWall, polygons, 1, 1, Velocity(1.0));
}

/// The polygons of one level of all slicers, appended in mesh order.
Polygons levelPolygons(const std::vector<std::unique_ptr<Slicer>>& slicers, int level)
{
    Polygons polygons;
    for (const std::unique_ptr<Slicer>& slicer : slicers)
    {
        polygons.add(slicer->layers[level].polygons);
    }
    return polygons;
}

/// Warns when levels above the last woven one still have outlines: they lie within one chain spacing
/// of their start, get no strands, and the print ends below the model's top.
void warnOfUnwovenTop(const std::vector<std::unique_ptr<Slicer>>& slicers, int last_woven_level, int level_count,
                      coord_t max_z)
{
    bool outlines_above = false;
    for (int level = last_woven_level + 1; level < level_count && !outlines_above; level++)
    {
        outlines_above = !levelPolygons(slicers, level).empty();
    }
    if (!outlines_above)
    {
        return;
    }
    const Settings& settings = meshGroupSettings();
    logWarning("Wire printing ends with the level at %.2f mm, below the model's top at %.2f mm: the outlines above "
               "lie within one chain spacing (%.2f mm) of their start and get no strands. The spacing grows with "
               "machine_nozzle_expansion_angle (%s degrees), wireframe_height, machine_nozzle_tip_outer_diameter "
               "and wireframe_nozzle_clearance.\n",
               INT2MM(slicers.front()->layers[last_woven_level].z), INT2MM(max_z), INT2MM(chainSpacing()),
               settings.get<std::string>("machine_nozzle_expansion_angle").c_str());
}

/// The last point of the last polygon; the polygons must end with a polygon that has points.
Point lastPoint(const Polygons& polygons)
{
    LAMIRA_ASSERT(!polygons.empty() && !polygons.back().empty());
    return polygons.back().back();
}

} // namespace

void Weaver::weave(MeshGroup* meshgroup)
{
    wireFrame.meshgroup = meshgroup;
    const Settings& settings = meshGroupSettings();
    const coord_t max_z = meshgroup->max().z;
    const coord_t initial_layer_thickness = settings.get<coord_t>("layer_height_0");
    const coord_t connection_height = settings.getPositiveLength("wireframe_height");

    int level_count = static_cast<int>((max_z - initial_layer_thickness) / connection_height + 1);
    const int machine_level_count = levelCountUnderMachine(*meshgroup, initial_layer_thickness, connection_height);
    if (level_count > machine_level_count)
    {
        // The lowest plane of the first level that is not sliced.
        const coord_t beyond = initial_layer_thickness + (machine_level_count - 1) * connection_height;
        refuseModelReaching(*meshgroup, beyond, 0, true);
        level_count = machine_level_count;
    }
    log("Layer count: %i\n", level_count);
    if (level_count < 1)
    {
        return; // nothing to slice: a slicer needs at least one level
    }

    std::vector<AdaptiveLayer> no_adaptive_layers;
    std::vector<std::unique_ptr<Slicer>> slicers;
    for (Mesh& mesh : meshgroup->meshes)
    {
        slicers.push_back(std::make_unique<Slicer>(&mesh, connection_height, level_count, false, &no_adaptive_layers));
    }

    int starting_level = 0;
    while (starting_level < level_count && levelPolygons(slicers, starting_level).empty())
    {
        starting_level++;
    }
    if (starting_level > 0)
    {
        logWarning("First %i layers are empty!\n", starting_level);
    }
    if (starting_level == level_count)
    {
        return; // no level has polygons: the wire frame stays empty
    }

    log("Chainifying layers...\n");
    wireFrame.bottom_outline = levelPolygons(slicers, starting_level);
    sendForPreview(wireFrame.bottom_outline);
    wireFrame.z_bottom = slicers.front()->layers[starting_level].z;
    const int last_woven_level = chainifyLevels(slicers, starting_level, level_count);
    warnOfUnwovenTop(slicers, last_woven_level, level_count, max_z);

    log("Finding horizontal parts...\n");
    const Polygons nothing_above;
    const int layer_count = static_cast<int>(wireFrame.layers.size());
    for (int layer_idx = 0; layer_idx < layer_count; layer_idx++)
    {
        Progress::messageProgress(Progress::Stage::SUPPORT, layer_idx + 1, layer_count);
        const bool is_top = layer_idx + 1 == layer_count;
        createHorizontalFill(wireFrame.layers[layer_idx],
                             is_top ? nothing_above : wireFrame.layers[layer_idx + 1].supported);
    }

    log("Connecting layers...\n");
    connectLayers();

    if (wireFrame.layers.empty())
    {
        return;
    }
    WeaveLayer& top = wireFrame.layers.back();
    fillRoofs(top.supported, nothing_above, -1, top.z1, top.roofs);
    fillRoofs(wireFrame.bottom_outline, nothing_above, -1, wireFrame.layers.front().z0, wireFrame.bottom_infill);
}

int Weaver::chainifyLevels(const std::vector<std::unique_ptr<Slicer>>& slicers, int starting_level, int level_count)
{
    int last_woven_level = starting_level;
    const std::vector<SlicerLayer>& first_slicer_levels = slicers.front()->layers;
    Point start_close_to = AABB(wireFrame.bottom_outline).getMiddle();
    bool have_starting_z = false;
    int32_t starting_z = 0; // every layer height is measured from the slicing height of the level below the first
    for (int level = starting_level + 1; level < level_count; level++)
    {
        Progress::messageProgress(Progress::Stage::INSET_SKIN, level + 1, level_count);
        Polygons chained;
        chainify_polygons(levelPolygons(slicers, level), start_close_to, chained);
        sendForPreview(chained);
        if (chained.empty())
        {
            continue; // the next layer connects to the last one made, its strands spanning the gap
        }
        if (!have_starting_z)
        {
            starting_z = first_slicer_levels[level - 1].z;
            have_starting_z = true;
        }
        wireFrame.layers.emplace_back();
        WeaveLayer& layer = wireFrame.layers.back();
        layer.z0 = first_slicer_levels[level - 1].z - starting_z;
        layer.z1 = first_slicer_levels[level].z - starting_z;
        layer.supported = chained;
        start_close_to = lastPoint(chained);
        last_woven_level = level;
    }
    return last_woven_level;
}

void Weaver::connectLayers()
{
    const Polygons* lower = &wireFrame.bottom_outline;
    int32_t last_z = wireFrame.z_bottom;
    for (WeaveLayer& layer : wireFrame.layers)
    {
        connect_polygons(*lower, last_z, layer.supported, layer.z1, layer);
        layer.supported.add(layer.roofs.roof_outlines);
        lower = &layer.supported;
        last_z = layer.z1;
    }
}

void Weaver::chainify_polygons(const Polygons& parts1, Point start_close_to, Polygons& result)
{
    const coord_t spacing = chainSpacing();
    for (ConstPolygonRef polygon : parts1)
    {
        if (polygon.empty())
        {
            continue;
        }
        const unsigned int start_idx = PolygonUtils::findClosest(start_close_to, polygon).point_idx;
        Polygon chain;
        Point last = polygon[start_idx];
        int pos = 0;
        GivenDistPoint next{Point(0, 0), 0};
        while (PolygonUtils::getNextPointWithDistance(last, spacing, polygon, pos, start_idx, next))
        {
            chain.add(last);
            if (next.location == last && next.pos == pos)
            {
                break; // the walk found no point beyond the last one (a spacing below the short-edge rule)
            }
            last = next.location;
            pos = next.pos;
        }
        if (chain.empty())
        {
            continue; // the whole polygon stays within one spacing of its start vertex
        }
        result.add(chain);
        start_close_to = chain.back();
    }
}

void Weaver::connect_polygons(const Polygons& parts0, int32_t z0, const Polygons& parts1, int32_t z1,
                              WeaveConnection& result)
{
    if (parts0.empty())
    {
        std::cerr << "lower layer has zero parts!\n";
        return;
    }
    result.z0 = z0;
    result.z1 = z1;
    for (size_t polygon_idx = 0; polygon_idx < parts1.size(); polygon_idx++)
    {
        ConstPolygonRef upper_polygon = parts1[polygon_idx];
        result.connections.emplace_back(static_cast<int32_t>(polygon_idx));
        WeaveConnectionPart& part = result.connections.back();
        for (size_t point_idx = 0; point_idx < upper_polygon.size(); point_idx++)
        {
            const Point upper_xy = upper_polygon[point_idx];
            const Point lower_xy = PolygonUtils::findClosest(upper_xy, parts0).location;
            const Point3 lower(lower_xy.X, lower_xy.Y, z0);
            if (point_idx == 0)
            {
                part.from = lower;
            }
            else
            {
                part.segments.emplace_back(lower, WeaveSegmentType::DOWN);
            }
            part.segments.emplace_back(Point3(upper_xy.X, upper_xy.Y, z1), WeaveSegmentType::UP);
        }
    }
}

void Weaver::connect(const Polygons& parts0, int32_t z0, const Polygons& parts1, int32_t z1, WeaveConnection& result)
{
    if (parts1.empty())
    {
        return;
    }
    const Point start_close_to = parts0.empty() ? lastPoint(parts1) : lastPoint(parts0);
    chainify_polygons(parts1, start_close_to, result.supported);
    if (!parts0.empty())
    {
        connect_polygons(parts0, z0, result.supported, z1, result);
    }
}

} // namespace lamira
