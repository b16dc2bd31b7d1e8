#ifndef SETTINGS_ADAPTIVE_LAYER_HEIGHTS_H
#define SETTINGS_ADAPTIVE_LAYER_HEIGHTS_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "utils/Coord_t.h"

namespace lamira
{

/// One layer of a variable-height list.
class AdaptiveLayer
{
  public:
    coord_t height;    //!< thickness of the layer
    int32_t z_top = 0; //!< height of the layer's top; set by whoever appends the layer

    explicit AdaptiveLayer(coord_t height) : height(height) {}
};

/*
 * Variable layer heights for the printed meshes of the current mesh group: thin layers where the
 * surface is nearly flat, thick ones where the walls are steep. The constructor computes everything.
 *
 * A variation step of 0 or less is refused with an error and only the base layer height is used;
 * without any candidate height the result is the first layer alone. The layers end at the latest
 * with the second one whose top lies above the ceiling, however high the meshes reach.
 */
class AdaptiveLayerHeights
{
  public:
    int32_t height_variation;                 //!< how far a layer may deviate from the base height, up and down
    int32_t variation_step;                   //!< between neighbouring candidates; the largest change between layers
    double slope_threshold;                   //!< a candidate h is accepted where threshold >= h / tan(flattest slope)
    int32_t base_layer_height;                //!< the normal layer height
    std::vector<AdaptiveLayer> result_layers; //!< bottom up
    std::vector<int32_t> candidate_heights;   //!< largest first
    std::vector<double> face_slope_angles;    //!< radians, per surveyed triangle: pi/2 vertical, pi flat
    std::vector<int32_t> face_bottom_z;       //!< lowest vertex height per surveyed triangle
    std::vector<int32_t> face_top_z;          //!< highest vertex height per surveyed triangle
    coord_t ceiling;                          //!< the layers end two past it
    bool cut_at_ceiling = false;              //!< whether the layers ended there before the meshes did

    /// Only the low 32 bits of the three lengths are kept.
    AdaptiveLayerHeights(coord_t base_layer_height, coord_t variation, coord_t variation_step, double threshold,
                         coord_t ceiling = std::numeric_limits<coord_t>::max());

    size_t getLayerCount() const { return result_layers.size(); }

    /// The result; this object keeps ownership.
    std::vector<AdaptiveLayer>* getLayers() { return &result_layers; }

  private:
    void calculateAllowedLayerHeights();
    void calculateMeshTriangleSlopes();
    void calculateLayers();

    /// Appends a layer of the height whose top is at z; true when it is the last one the ceiling allows.
    bool appendLayer(coord_t height, coord_t z);

    /// Whether candidate h, flattest slope s in its band and previous height p pass the rules.
    bool acceptsCandidate(int32_t h, double s, coord_t p, int32_t smallest) const;
};

} // namespace lamira

#endif // SETTINGS_ADAPTIVE_LAYER_HEIGHTS_H
