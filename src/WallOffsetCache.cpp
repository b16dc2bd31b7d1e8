#include "WallOffsetCache.h"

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
    for (const Entry& entry : layer.entries)
    {
        if (entry.wall_idx == wall_idx && entry.distance == distance && entry.part_indices == part_indices)
        {
            return entry.grown;
        }
    }
    layer.entries.push_back(Entry{wall_idx, distance, part_indices, make()});
    return layer.entries.back().grown;
}

} // namespace lamira
