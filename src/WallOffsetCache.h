#ifndef WALLOFFSETCACHE_H
#define WALLOFFSETCACHE_H

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "utils/polygon.h"

namespace lamira
{

/*
 * Grown walls of the layers of one mesh, kept for the skin computation: the layers above and below a
 * layer all judge their covers by its walls, grown by the same distance. Each result is made once
 * and kept while the cache lives. Safe to use from the threads of a parallel loop over layers.
 */
class WallOffsetCache
{
  public:
    explicit WallOffsetCache(size_t layer_count);

    /// The grown walls wall_idx of the parts part_indices of layer layer_nr (below layer_count),
    /// grown by distance; make computes them the first time they are asked for.
    const Polygons& get(size_t layer_nr, unsigned int wall_idx, int distance, const std::vector<uint32_t>& part_indices,
                        const std::function<Polygons()>& make);

  private:
    struct Entry
    {
        unsigned int wall_idx;
        int distance;
        std::vector<uint32_t> part_indices;
        Polygons grown;
    };
    struct Layer
    {
        std::mutex mutex;
        std::deque<Entry> entries; //!< a deque: a returned entry stays where it is while others are added
    };
    std::vector<Layer> layers;
};

} // namespace lamira

#endif // WALLOFFSETCACHE_H
