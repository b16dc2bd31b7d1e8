/*
 * Makes grown walls and part box indexes on first request and hands out references to the stored
 * results. Each layer has one mutex for both kinds, so threads asking for different layers don't
 * wait for each other. The references stay valid after the lock is released, because entries are
 * neither replaced nor erased.
 */
#include "WallOffsetCache.h"

#include "sliceDataStorage.h"
#include "utils/assertion.h"

namespace lamira
{

WallOffsetCache::WallOffsetCache(size_t layer_count) : layers(layer_count) {}

const Polygons& WallOffsetCache::get(size_t layer_nr, unsigned int wall_idx, int distance,
                                     const std::vector<uint32_t>& part_indices, const std::function<Polygons()>& make)
{
    LAMIRA_ASSERT(layer_nr < layers.size() && "the cache holds the layers of its mesh only");
    Layer& layer = layers[layer_nr];
    // Held while a missing entry is made: the threads that need it would make the same.
    std::lock_guard<std::mutex> guard(layer.mutex);
    Key key(wall_idx, distance, part_indices);
    const auto found = layer.grown.find(key);
    if (found != layer.grown.end())
    {
        return found->second;
    }
    // make runs with the layer's mutex held, so it must not call back into this cache for the same
    // layer: std::mutex is not recursive.
    return layer.grown.emplace(std::move(key), make()).first->second;
}

const BoxIndex& WallOffsetCache::partBoxes(size_t layer_nr, const SliceLayer& layer)
{
    LAMIRA_ASSERT(layer_nr < layers.size() && "the cache holds the layers of its mesh only");
    Layer& cached = layers[layer_nr];
    std::lock_guard<std::mutex> guard(cached.mutex);
    // Once the index exists, the layer argument is no longer looked at.
    if (!cached.part_boxes)
    {
        std::vector<AABB> boxes;
        boxes.reserve(layer.parts.size());
        for (const SliceLayerPart& part : layer.parts)
        {
            boxes.push_back(part.boundary_box);
        }
        cached.part_boxes = std::make_unique<BoxIndex>(std::move(boxes));
    }
    return *cached.part_boxes;
}

} // namespace lamira
