// The collision and avoidance areas of tree support, per radius step and layer.
#include <algorithm>
#include <atomic>
#include <utility>

#include "TreeSupport.h"
#include "TreeSupportAreaCost.h"
#include "TreeSupportGeometry.h"
#include "TreeSupportInnerGuides.h"
#include "TreeSupportObstacles.h"
#include "currentScene.h"
#include "progress/Progress.h"
#include "settings/EnumSettings.h"
#include "sliceDataStorage.h"

namespace lamira
{

namespace
{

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

/// The collision areas of one radius step on layers 0 to length - 1, in parallel over the layers.
std::vector<Polygons> collisionRow(const TreeObstacles& obstacles, size_t step, size_t length)
{
    std::vector<Polygons> row(length);
#pragma omp parallel for schedule(dynamic, 4)
    for (int layer_nr = 0; layer_nr < static_cast<int>(length); layer_nr++)
    {
        row[layer_nr] = obstacles.collision(step, layer_nr);
    }
    return row;
}

/// The avoidance of layer layer_nr of a row whose layers below it are done, given that layer's collision.
Polygons rowAvoidance(const std::vector<Polygons>& row, size_t layer_nr, const Polygons& collision,
                      const TreeBranchGeometry& geometry)
{
    return layer_nr == 0 ? collision : avoidanceAbove(row[layer_nr - 1], collision, geometry);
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

/// Layers whose collision areas an avoidance row has grown ahead at a time.
constexpr size_t batch_layers = 8;

/*
 * The avoidance rows of every radius step, one task per row, the longest rows first. A row is carried
 * up layer by layer; the collision areas of its next few layers are grown by other tasks meanwhile, so
 * the row itself does only the step that needs the layer below, and only two batches of its collision
 * areas live at a time. Radius step 0 uses its whole collision row, which is made before.
 */
class RowChains
{
  public:
    RowChains(const TreeBranchGeometry& geometry, const TreeObstacles& obstacles,
              const std::vector<size_t>& row_lengths, const std::vector<Polygons>& collision_step_0,
              TreeSupport::AreaTable& avoidance)
        : geometry(geometry), obstacles(obstacles), row_lengths(row_lengths), collision_step_0(collision_step_0),
          avoidance(avoidance)
    {
        for (size_t step = 0; step < row_lengths.size(); step++)
        {
            avoidance[step].resize(row_lengths[step]);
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
    }

  private:
    /// The avoidance of one row, layer by layer.
    void chain(size_t step)
    {
        const size_t length = row_lengths[step];
        std::vector<Polygons>& row = avoidance[step];
        if (step == 0)
        {
            for (size_t layer_nr = 0; layer_nr < length; layer_nr++)
            {
                row[layer_nr] = rowAvoidance(row, layer_nr, collision_step_0[layer_nr], geometry);
            }
            return;
        }
        // The collision areas of two batches, by layer modulo their count.
        std::vector<Polygons> ahead(2 * batch_layers);
        growAhead(step, 0, length, ahead);
#pragma omp taskwait
        for (size_t from = 0; from < length; from += batch_layers)
        {
            const size_t to = std::min(from + batch_layers, length);
            growAhead(step, to, length, ahead);
            for (size_t layer_nr = from; layer_nr < to; layer_nr++)
            {
                Polygons& collision = ahead[layer_nr % ahead.size()];
                row[layer_nr] = rowAvoidance(row, layer_nr, collision, geometry);
                collision = Polygons();
            }
            // Only this row's collision tasks are waited for.
#pragma omp taskwait
        }
    }

    /// Tasks that grow the collision areas of the batch from layer from on into ahead.
    void growAhead(size_t step, size_t from, size_t length, std::vector<Polygons>& ahead) const
    {
        for (size_t layer_nr = from; layer_nr < std::min(from + batch_layers, length); layer_nr++)
        {
#pragma omp task firstprivate(layer_nr) shared(ahead)
            ahead[layer_nr % ahead.size()] = obstacles.collision(step, layer_nr);
        }
    }

    const TreeBranchGeometry& geometry;
    const TreeObstacles& obstacles;
    const std::vector<size_t>& row_lengths;
    const std::vector<Polygons>& collision_step_0;
    TreeSupport::AreaTable& avoidance;
    unsigned int rows_done = 0;
};

} // namespace

void TreeSupport::collisionAreas(const SliceDataStorage& storage, AreaTable& collision) const
{
    const Settings& settings = meshGroupSettings();
    const TreeBranchGeometry geometry(settings);
    const size_t layer_count = storage.support.supportLayers.size();
    const coord_t xy_distance = settings.getNonNegativeLength("support_xy_distance");
    const TreeObstacles obstacles(storage, machine_exclusion_area, layer_count, geometry.resolution, xy_distance);
    // The whole table is kept: every layer of every radius step.
    refuseCostlyTreeAreas(settings, geometry, TreeAreaCost(obstacles, layer_count, xy_distance, false),
                          [layer_count](const TreeBranchGeometry& at) {
                              return std::vector<size_t>(at.radiusStepCount(layer_count), layer_count);
                          });
    const size_t step_count = geometry.radiusStepCount(layer_count);

    collision.assign(step_count, std::vector<Polygons>());
    std::atomic<unsigned int> done(0);
#pragma omp parallel for schedule(dynamic, 1)
    for (int step = 0; step < static_cast<int>(step_count); step++)
    {
        collision[step] = collisionRow(obstacles, step, layer_count);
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
                              TreeInnerGuides& inner_guide) const
{
    const Settings& settings = meshGroupSettings();
    const TreeBranchGeometry geometry(settings);
    const bool with_inner_guide = settings.get<ESupportType>("support_type") == ESupportType::Everywhere;
    const size_t layer_count = storage.support.supportLayers.size();
    const size_t node_layers = nodeLayerCount(storage, layer_count);
    const coord_t xy_distance = settings.getNonNegativeLength("support_xy_distance");
    TreeObstacles obstacles(storage, machine_exclusion_area, layer_count, geometry.resolution, xy_distance);
    const auto rows_at = [layer_count, node_layers](const TreeBranchGeometry& at) {
        return usedRowLengths(at, at.radiusStepCount(layer_count), node_layers);
    };
    refuseCostlyTreeAreas(settings, geometry, TreeAreaCost(obstacles, layer_count, xy_distance, with_inner_guide),
                          rows_at);
    const size_t step_count = geometry.radiusStepCount(layer_count);
    const std::vector<size_t> row_lengths = rows_at(geometry);

    collision.assign(step_count, std::vector<Polygons>());
    avoidance.assign(step_count, std::vector<Polygons>());
    inner_guide = TreeInnerGuides();
    if (step_count == 0)
    {
        return;
    }
    // Contact points and drawing read the thinnest branches' collision on every layer.
    collision[0] = collisionRow(obstacles, 0, layer_count);
    RowChains chains(geometry, obstacles, row_lengths, collision[0], avoidance);
    chains.compute([&](unsigned int rows_done) {
        Progress::messageProgress(Progress::Stage::SUPPORT, static_cast<int>(rows_done * 50),
                                  treeSupportProgressTotal(step_count, layer_count));
    });
    // No node lies above the node layers: the rows of the thinnest branches are empty there.
    avoidance[0].resize(layer_count);
    if (with_inner_guide)
    {
        inner_guide = TreeInnerGuides(std::move(obstacles), avoidance, collision[0]);
    }
}

} // namespace lamira
