// The collision and avoidance areas of tree support, per radius step and layer.
#include <atomic>

#include "TreeSupport.h"
#include "TreeSupportGeometry.h"
#include "currentScene.h"
#include "progress/Progress.h"
#include "sliceDataStorage.h"

namespace lamira
{

namespace
{

/// The number of radius steps: enough for the radius a branch reaches when it widens over every layer.
size_t radiusStepCount(const TreeBranchGeometry& geometry, size_t layer_count)
{
    const int64_t widened = int64_t(geometry.branch_radius) * int64_t(layer_count);
    const coord_t max_radius = static_cast<coord_t>(static_cast<double>(geometry.branch_radius) +
                                                    static_cast<double>(widened) * geometry.widening);
    const float steps = std::round(static_cast<float>(max_radius) / static_cast<float>(geometry.resolution));
    return (steps > 0.0f ? static_cast<size_t>(steps) : 0) + 1;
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
    // The polygon core offers no zigzag smoothing, so the shrunk area is united as it is.
    return avoidance_below.offset(static_cast<int>(-geometry.max_move)).unionPolygons(collision);
}

} // namespace

void TreeSupport::collisionAreas(const SliceDataStorage& storage, AreaTable& collision) const
{
    const Settings& settings = meshGroupSettings();
    const TreeBranchGeometry geometry(settings);
    const size_t layer_count = storage.support.supportLayers.size();
    const size_t step_count = radiusStepCount(geometry, layer_count);
    const coord_t xy_distance = settings.get<coord_t>("support_xy_distance");
    const std::vector<Polygons> layer_obstacles = obstacles(storage, machine_exclusion_area, layer_count);

    collision.assign(step_count, std::vector<Polygons>());
    std::atomic<unsigned int> done(0);
#pragma omp parallel for schedule(dynamic, 1)
    for (int step = 0; step < static_cast<int>(step_count); step++)
    {
        const int distance = static_cast<int>(step * geometry.resolution + xy_distance);
        std::vector<Polygons>& row = collision[step];
        row.reserve(layer_count);
        for (size_t layer_nr = 0; layer_nr < layer_count; layer_nr++)
        {
            row.push_back(layer_obstacles[layer_nr].offset(distance, ClipperLib::jtRound));
        }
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
        if (row_length > 0)
        {
            row.push_back(collision_row[0]);
        }
        for (size_t layer_nr = 1; layer_nr < row_length; layer_nr++)
        {
            row.push_back(avoidanceAbove(row.back(), collision_row[layer_nr], geometry));
        }
        const unsigned int finished = ++done;
#pragma omp critical(progress)
        Progress::messageProgress(Progress::Stage::SUPPORT, static_cast<int>((finished / 2 + step_count / 2) * 50),
                                  treeSupportProgressTotal(step_count, layer_count));
    }
}

} // namespace lamira
