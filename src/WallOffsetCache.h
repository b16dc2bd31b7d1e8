#ifndef WALLOFFSETCACHE_H
#define WALLOFFSETCACHE_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "utils/BoxIndex.h"
#include "utils/polygon.h"

namespace lamira
{

class SliceLayer;

/*
 * What the skin computation of the layers of one mesh shares: the layers above and below a layer all
 * judge their covers by its walls, grown by the same distance, and all look for its parts near
 * theirs. Each grown wall and each layer's index of part boxes is made once, when first asked for,
 * and kept while the cache lives. Safe to use from the threads of a parallel loop over layers, as
 * long as no layer's parts change meanwhile.
 */
class WallOffsetCache
{
  public:
    explicit WallOffsetCache(size_t layer_count);

    /// The grown walls wall_idx of the parts part_indices of layer layer_nr (below layer_count),
    /// grown by distance; make computes them the first time they are asked for.
    const Polygons& get(size_t layer_nr, unsigned int wall_idx, int distance, const std::vector<uint32_t>& part_indices,
                        const std::function<Polygons()>& make);

    /// The boxes of the parts of layer, which is layer layer_nr of the mesh, in part order.
    const BoxIndex& partBoxes(size_t layer_nr, const SliceLayer& layer);

  private:
    using Key = std::tuple<unsigned int, int, std::vector<uint32_t>>; //!< wall, distance, parts
    struct Layer
    {
        std::mutex mutex;
        std::map<Key, Polygons> grown; //!< a returned entry stays where it is while others are added
        std::unique_ptr<BoxIndex> part_boxes;
    };
    std::vector<Layer> layers;
};

} // namespace lamira

#endif // WALLOFFSETCACHE_H
