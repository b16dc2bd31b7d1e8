/*
 * Unites each layer's printed outlines with the area outside the machine once, in the constructor.
 * A later request for a collision area then only offsets the stored union of that layer, and the
 * queries read without changing anything.
 */
#include "TreeSupportObstacles.h"

#include <utility>

#include "sliceDataStorage.h"

namespace lamira
{

TreeObstacles::TreeObstacles(const SliceDataStorage& storage, const Polygons& machine_exclusion_area,
                             size_t layer_count, coord_t resolution, coord_t xy_distance)
    : resolution(resolution), xy_distance(xy_distance), united(layer_count)
{
    if (xy_distance == 0)
    {
        // Sized before the parallel loop so that each thread writes just its own element; being
        // non-empty also tells the loop to keep the obstacles.
        ungrown.resize(layer_count);
    }
#pragma omp parallel for schedule(dynamic, 1)
    for (int layer_nr = 0; layer_nr < static_cast<int>(layer_count); layer_nr++)
    {
        Polygons obstacles = storage.getLayerOutlines(layer_nr, false, false).unionPolygons(machine_exclusion_area);
        united[layer_nr] = obstacles.unionPolygons();
        if (!ungrown.empty())
        {
            ungrown[layer_nr] = std::move(obstacles);
        }
    }
}

int TreeObstacles::distance(size_t step) const
{
    // With a resolution of 200 and an xy distance of 700, step 3 gives 3 * 200 + 700 = 1300.
    return static_cast<int>(static_cast<coord_t>(step) * resolution + xy_distance);
}

Polygons TreeObstacles::collision(size_t step, size_t layer_nr) const
{
    const int grow = distance(step);
    if (grow == 0)
    {
        // For step 0 this means an xy distance of 0, the case in which the constructor filled
        // ungrown.
        return ungrown[layer_nr];
    }
    return united[layer_nr].offsetOfUnited(grow, ClipperLib::jtRound);
}

size_t TreeObstacles::pointCount(size_t layer_nr) const
{
    return united[layer_nr].pointCount();
}

size_t TreeObstacles::polygonCount(size_t layer_nr) const
{
    return united[layer_nr].size();
}

} // namespace lamira
