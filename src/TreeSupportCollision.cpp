// The collision and avoidance areas of tree support, per radius step and layer.
#include <algorithm>
#include <atomic>
#include <string>

#include "TreeSupport.h"
#include "TreeSupportGeometry.h"
#include "WorkLimits.h"
#include "currentScene.h"
#include "progress/Progress.h"
#include "settings/EnumSettings.h"
#include "sliceDataStorage.h"

namespace lamira
{

namespace
{

/// The number of radius steps: enough for the radius a branch reaches when it widens over every layer.
/// A resolution that would make more than max_tree_support_areas areas over the layers is refused.
size_t radiusStepCount(const Settings& settings, const TreeBranchGeometry& geometry, size_t layer_count)
{
    const int64_t widened = int64_t(geometry.branch_radius) * int64_t(layer_count);
    const coord_t max_radius = static_cast<coord_t>(static_cast<double>(geometry.branch_radius) +
                                                    static_cast<double>(widened) * geometry.widening);
    const float steps = std::round(static_cast<float>(max_radius) / static_cast<float>(geometry.resolution));
    const double step_count = (steps > 0.0f ? static_cast<double>(steps) : 0.0) + 1.0;
    if (step_count * static_cast<double>(std::max<size_t>(layer_count, 1)) >
        static_cast<double>(max_tree_support_areas))
    {
        settings.refuse("support_tree_collision_resolution",
                        "a resolution that gives this model's tree support at most " +
                            std::to_string(max_tree_support_areas) + " areas (radius steps times layers)");
    }
    return static_cast<size_t>(step_count);
}

/// Per layer the printed outlines united with the area outside the machine.
std::vector<Polygons> obstacles(const SliceDataStorage& storage, const Polygons& machine_exclusion_area,
                                size_t layer_count)
{
    std::vector<Polygons> result(layer_count);
#pragma omp parallel for schedule(dynamic, 1)
    for (int layer_nr = 0; layer_nr < static_cast<int>(layer_count); layer_nr++)
    {
        result[layer_nr] = storage.getLayerOutlines(layer_nr, false, false).unionPolygons(machine_exclusion_area);
    }
    return result;
}

/// The avoidance of one layer, carried up from the avoidance of the layer below it.
Polygons avoidanceAbove(const Polygons& avoidance_below, const Polygons& collision, const TreeBranchGeometry& geometry)
{
    if (geometry.move_unlimited)
    {
        return collision.unionPolygons();
    }
    // The shrunk area loses its small zigzag steps before it is united with the collision.
    return avoidance_below.offset(static_cast<int>(-geometry.max_move)).smooth(5).unionPolygons(collision);
}

/// The collision areas of one radius step on layers 0 to length - 1.
std::vector<Polygons> collisionRow(const std::vector<Polygons>& layer_obstacles, int distance, size_t length)
{
    std::vector<Polygons> row;
    row.reserve(length);
    for (size_t layer_nr = 0; layer_nr < length; layer_nr++)
    {
        row.push_back(layer_obstacles[layer_nr].offset(distance, ClipperLib::jtRound));
    }
    return row;
}

/// Appends the avoidance of the next layer up to row, given that layer's collision area.
void appendAvoidance(std::vector<Polygons>& row, const Polygons& collision, const TreeBranchGeometry& geometry)
{
    if (row.empty())
    {
        row.push_back(collision);
        return;
    }
    row.push_back(avoidanceAbove(row.back(), collision, geometry));
}

/// The offset of radius step step's collision areas.
int collisionDistance(const TreeBranchGeometry& geometry, size_t step, coord_t xy_distance)
{
    return static_cast<int>(static_cast<coord_t>(step) * geometry.resolution + xy_distance);
}

/// Per radius step the number of layers, from layer 0, on which a node of that radius step can be
/// dropped: a node on layer l is at most layer_count - 1 - l layers below its tip, and the node it
/// drops to is one more. Step 0 covers every layer (its avoidance splits the nodes into groups).
std::vector<size_t> usedRowLengths(const TreeBranchGeometry& geometry, size_t step_count, size_t layer_count)
{
    std::vector<size_t> lengths(step_count, 0);
    if (step_count == 0)
    {
        return lengths;
    }
    lengths[0] = layer_count;
    // Layer k is read for the nodes dropped to it: those up to layer_count - 1 - k layers below their tip.
    size_t widest = 0;
    for (size_t layers_below_tip = 1; layers_below_tip < layer_count; layers_below_tip++)
    {
        widest = std::max(
            widest, geometry.radiusStep(geometry.nodeRadius(static_cast<unsigned int>(layers_below_tip)), step_count));
        const size_t layer_nr = layer_count - 1 - layers_below_tip;
        for (size_t step = 1; step <= widest; step++)
        {
            lengths[step] = std::max(lengths[step], layer_nr + 1);
        }
    }
    return lengths;
}

} // namespace

void TreeSupport::collisionAreas(const SliceDataStorage& storage, AreaTable& collision) const
{
    const Settings& settings = meshGroupSettings();
    const TreeBranchGeometry geometry(settings);
    const size_t layer_count = storage.support.supportLayers.size();
    const size_t step_count = radiusStepCount(settings, geometry, layer_count);
    const coord_t xy_distance = settings.getNonNegativeLength("support_xy_distance");
    const std::vector<Polygons> layer_obstacles = obstacles(storage, machine_exclusion_area, layer_count);

    collision.assign(step_count, std::vector<Polygons>());
    std::atomic<unsigned int> done(0);
#pragma omp parallel for schedule(dynamic, 1)
    for (int step = 0; step < static_cast<int>(step_count); step++)
    {
        collision[step] = collisionRow(layer_obstacles, collisionDistance(geometry, step, xy_distance), layer_count);
        const unsigned int finished = ++done;
#pragma omp critical(progress)
        Progress::messageProgress(Progress::Stage::SUPPORT, static_cast<int>(finished / 2 * 50),
                                  treeSupportProgressTotal(step_count, layer_count));
    }
}

void TreeSupport::propagateCollisionAreas(const SliceDataStorage& storage, const AreaTable& collision,
                                          AreaTable& avoidance) const
{
    const TreeBranchGeometry geometry(meshGroupSettings());
    const size_t layer_count = storage.support.supportLayers.size();
    const size_t step_count = collision.size();
    avoidance.assign(step_count, std::vector<Polygons>());
    std::atomic<unsigned int> done(0);
#pragma omp parallel for schedule(dynamic, 1)
    for (int step = 0; step < static_cast<int>(step_count); step++)
    {
        const std::vector<Polygons>& collision_row = collision[step];
        std::vector<Polygons>& row = avoidance[step];
        const size_t row_length = std::min(layer_count, collision_row.size());
        row.reserve(row_length);
        for (size_t layer_nr = 0; layer_nr < row_length; layer_nr++)
        {
            appendAvoidance(row, collision_row[layer_nr], geometry);
        }
        const unsigned int finished = ++done;
#pragma omp critical(progress)
        Progress::messageProgress(Progress::Stage::SUPPORT, static_cast<int>((finished / 2 + step_count / 2) * 50),
                                  treeSupportProgressTotal(step_count, layer_count));
    }
}

void TreeSupport::branchAreas(const SliceDataStorage& storage, AreaTable& collision, AreaTable& avoidance,
                              AreaTable& inner_guide) const
{
    const Settings& settings = meshGroupSettings();
    const TreeBranchGeometry geometry(settings);
    const bool with_inner_guide = settings.get<ESupportType>("support_type") == ESupportType::Everywhere;
    const size_t layer_count = storage.support.supportLayers.size();
    const size_t step_count = radiusStepCount(settings, geometry, layer_count);
    const std::vector<size_t> row_lengths = usedRowLengths(geometry, step_count, layer_count);
    const coord_t xy_distance = settings.getNonNegativeLength("support_xy_distance");
    const std::vector<Polygons> layer_obstacles = obstacles(storage, machine_exclusion_area, layer_count);

    collision.assign(step_count, std::vector<Polygons>());
    avoidance.assign(step_count, std::vector<Polygons>());
    inner_guide.assign(step_count, std::vector<Polygons>());
    std::atomic<unsigned int> done(0);
#pragma omp parallel for schedule(dynamic, 1)
    for (int step = 0; step < static_cast<int>(step_count); step++)
    {
        const int distance = collisionDistance(geometry, step, xy_distance);
        std::vector<Polygons>& avoidance_row = avoidance[step];
        avoidance_row.reserve(row_lengths[step]);
        for (size_t layer_nr = 0; layer_nr < row_lengths[step]; layer_nr++)
        {
            Polygons layer_collision = layer_obstacles[layer_nr].offset(distance, ClipperLib::jtRound);
            appendAvoidance(avoidance_row, layer_collision, geometry);
            if (with_inner_guide)
            {
                inner_guide[step].push_back(avoidance_row.back().difference(layer_collision));
            }
            if (step == 0)
            {
                collision[0].push_back(std::move(layer_collision));
            }
        }
        const unsigned int finished = ++done;
#pragma omp critical(progress)
        Progress::messageProgress(Progress::Stage::SUPPORT, static_cast<int>(finished * 50),
                                  treeSupportProgressTotal(step_count, layer_count));
    }
}

} // namespace lamira
