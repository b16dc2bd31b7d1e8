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

/// The collision area of one layer for the branches of radius step distance.
Polygons layerCollision(const Polygons& layer_obstacles, int distance)
{
    return layer_obstacles.offset(distance, ClipperLib::jtRound);
}

/// The collision areas of one radius step on layers 0 to length - 1, in parallel over the layers.
std::vector<Polygons> collisionRow(const std::vector<Polygons>& layer_obstacles, int distance, size_t length)
{
    std::vector<Polygons> row(length);
#pragma omp parallel for schedule(dynamic, 4)
    for (int layer_nr = 0; layer_nr < static_cast<int>(length); layer_nr++)
    {
        row[layer_nr] = layerCollision(layer_obstacles[layer_nr], distance);
    }
    return row;
}

/// The avoidance of layer layer_nr of a row whose layers below it are done, given that layer's collision.
Polygons rowAvoidance(const std::vector<Polygons>& row, size_t layer_nr, const Polygons& collision,
                      const TreeBranchGeometry& geometry)
{
    return layer_nr == 0 ? collision : avoidanceAbove(row[layer_nr - 1], collision, geometry);
}

/// The offset of radius step step's collision areas.
int collisionDistance(const TreeBranchGeometry& geometry, size_t step, coord_t xy_distance)
{
    return static_cast<int>(static_cast<coord_t>(step) * geometry.resolution + xy_distance);
}

/// Per radius step the number of layers, from layer 0, on which a node of that radius step can be
/// dropped, given that nodes lie on layers 0 to layer_count - 1 only: a node on layer l is at most
/// layer_count - 1 - l layers below its tip, and the node it drops to is one more. Step 0 covers
/// every layer (its avoidance splits the nodes into groups).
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

/// The number of layers, from layer 0, that can hold nodes: contact points lie at least one layer
/// below the overhang they touch, and nodes only move down from there.
size_t nodeLayerCount(const SliceDataStorage& storage, size_t layer_count)
{
    size_t count = 0;
    for (const SliceMeshStorage& mesh : storage.meshes)
    {
        if (!mesh.settings.get<bool>("support_tree_enable"))
        {
            continue;
        }
        for (size_t layer_nr = mesh.overhang_areas.size(); layer_nr > count + 1; layer_nr--)
        {
            if (!mesh.overhang_areas[layer_nr - 1].empty())
            {
                count = layer_nr - 1;
                break;
            }
        }
    }
    return std::min(count, layer_count);
}

/// Layers of one inner guide task.
constexpr size_t guide_batch_layers = 8;

/*
 * The avoidance and inner guide rows of every radius step. Each row's avoidance is carried up layer by
 * layer, the rows in parallel; every few layers of a row hand their inner guide (avoidance minus
 * collision) to another task, so that threads whose rows are done take the differences of the long
 * rows. The collision areas of radius steps above 0 live only until their inner guide is done.
 */
class RowChains
{
  public:
    RowChains(const TreeBranchGeometry& geometry, coord_t xy_distance, bool with_inner_guide,
              const std::vector<size_t>& row_lengths, const std::vector<Polygons>& layer_obstacles,
              TreeSupport::AreaTable& collision, TreeSupport::AreaTable& avoidance, TreeSupport::AreaTable& inner_guide)
        : geometry(geometry), xy_distance(xy_distance), with_inner_guide(with_inner_guide), row_lengths(row_lengths),
          layer_obstacles(layer_obstacles), collision(collision), avoidance(avoidance), inner_guide(inner_guide)
    {
        for (size_t step = 0; step < row_lengths.size(); step++)
        {
            avoidance[step].resize(row_lengths[step]);
            if (with_inner_guide)
            {
                inner_guide[step].resize(row_lengths[step]);
                if (step > 0)
                {
                    collision[step].resize(row_lengths[step]);
                }
            }
        }
    }

    /// Every row; progress goes to report after each row.
    template<typename Report>
    void compute(const Report& report)
    {
        const size_t step_count = row_lengths.size();
#pragma omp parallel
#pragma omp single
        for (size_t step = 0; step < step_count; step++)
        {
#pragma omp task firstprivate(step)
            {
                chain(step);
#pragma omp critical(progress)
                report(++rows_done);
            }
        }
        for (size_t step = 1; step < step_count; step++)
        {
            std::vector<Polygons>().swap(collision[step]);
        }
    }

  private:
    /// The avoidance of one row, layer by layer, with the inner guide tasks of its layers.
    void chain(size_t step)
    {
        const size_t length = row_lengths[step];
        const int distance = collisionDistance(geometry, step, xy_distance);
        std::vector<Polygons>& row = avoidance[step];
        size_t guided = 0;
        for (size_t layer_nr = 0; layer_nr < length; layer_nr++)
        {
            if (step == 0)
            {
                row[layer_nr] = rowAvoidance(row, layer_nr, collision[0][layer_nr], geometry);
            }
            else
            {
                Polygons layer_collision = layerCollision(layer_obstacles[layer_nr], distance);
                row[layer_nr] = rowAvoidance(row, layer_nr, layer_collision, geometry);
                if (with_inner_guide)
                {
                    collision[step][layer_nr] = std::move(layer_collision);
                }
            }
            if (with_inner_guide && (layer_nr + 1 - guided == guide_batch_layers || layer_nr + 1 == length))
            {
                const size_t from = guided;
                const size_t to = layer_nr + 1;
#pragma omp task firstprivate(step, from, to)
                guide(step, from, to);
                guided = to;
            }
        }
    }

    /// The inner guide of layers from to to - 1 of a row; frees their collision areas above step 0.
    void guide(size_t step, size_t from, size_t to)
    {
        for (size_t layer_nr = from; layer_nr < to; layer_nr++)
        {
            inner_guide[step][layer_nr] = avoidance[step][layer_nr].difference(collision[step][layer_nr]);
            if (step > 0)
            {
                collision[step][layer_nr] = Polygons();
            }
        }
    }

    const TreeBranchGeometry& geometry;
    const coord_t xy_distance;
    const bool with_inner_guide;
    const std::vector<size_t>& row_lengths;
    const std::vector<Polygons>& layer_obstacles;
    TreeSupport::AreaTable& collision;
    TreeSupport::AreaTable& avoidance;
    TreeSupport::AreaTable& inner_guide;
    unsigned int rows_done = 0;
};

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
            row.push_back(rowAvoidance(row, layer_nr, collision_row[layer_nr], geometry));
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
    const size_t node_layers = nodeLayerCount(storage, layer_count);
    const std::vector<size_t> row_lengths = usedRowLengths(geometry, step_count, node_layers);
    const coord_t xy_distance = settings.getNonNegativeLength("support_xy_distance");
    const std::vector<Polygons> layer_obstacles = obstacles(storage, machine_exclusion_area, layer_count);

    collision.assign(step_count, std::vector<Polygons>());
    avoidance.assign(step_count, std::vector<Polygons>());
    inner_guide.assign(step_count, std::vector<Polygons>());
    if (step_count == 0)
    {
        return;
    }
    // Contact points and drawing read the thinnest branches' collision on every layer.
    collision[0] = collisionRow(layer_obstacles, collisionDistance(geometry, 0, xy_distance), layer_count);
    RowChains chains(geometry, xy_distance, with_inner_guide, row_lengths, layer_obstacles, collision, avoidance,
                     inner_guide);
    chains.compute([&](unsigned int rows_done) {
        Progress::messageProgress(Progress::Stage::SUPPORT, static_cast<int>(rows_done * 50),
                                  treeSupportProgressTotal(step_count, layer_count));
    });
    // No node lies above the node layers: the rows of the thinnest branches are empty there.
    avoidance[0].resize(layer_count);
    if (with_inner_guide)
    {
        inner_guide[0].resize(layer_count);
    }
}

} // namespace lamira
