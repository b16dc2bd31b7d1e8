#ifndef INFILL_SIERPINSKIFILLPROVIDER_H
#define INFILL_SIERPINSKIFILLPROVIDER_H

#include <memory>
#include <string>

#include "infill/DensityProvider.h"
#include "infill/SierpinskiFill.h"
#include "settings/EnumSettings.h"
#include "utils/AABB3D.h"
#include "utils/optional.h"

namespace lamira
{

/*
 * The cross fractal of one mesh, or of the support of a mesh group, with the density provider that
 * steers it. Complete when constructed; generate only reads, so it may run on several threads at once.
 */
class SierpinskiFillProvider
{
  public:
    /// The fractal's depth limit and the square it covers.
    struct FractalConfig
    {
        int depth_limit;
        AABB square;
    };

    /// Carry rounding errors along the curve.
    static constexpr bool use_dithering = true;

    /// An empty provider, without a fractal: asking it for a layer ends the process.
    SierpinskiFillProvider() = default;
    /// A fractal of uniform density line_width / base_line_distance over the model's footprint;
    /// base_line_distance must be positive.
    SierpinskiFillProvider(const AABB3D& model_aabb, coord_t base_line_distance, coord_t line_width);
    /// A fractal whose density follows the image laid over the model's footprint; an image that
    /// cannot be decoded ends the process.
    SierpinskiFillProvider(const AABB3D& model_aabb, coord_t base_line_distance, coord_t line_width,
                           const std::string& density_image_file);
    SierpinskiFillProvider(const SierpinskiFillProvider&) = delete;
    SierpinskiFillProvider& operator=(const SierpinskiFillProvider&) = delete;

    /// Releases the fractal and the density provider it owns.
    ~SierpinskiFillProvider() = default;

    /// A new provider over model_aabb, steered by the image file when one is named and can be opened,
    /// else uniform. A named image that cannot be opened is reported; "" and " " name no image.
    static SierpinskiFillProvider* create(const AABB3D& model_aabb, coord_t base_line_distance, coord_t line_width,
                                          const std::string& density_image_file);

    /// The square of side base_line_distance * 2^k (or that over sqrt 2) that just covers the
    /// footprint, centred on it, and the depth that gives base_line_distance at its finest; the depth
    /// is never below 0.
    static FractalConfig getFractalConfig(const AABB3D& model_aabb, coord_t base_line_distance);

    /// The cross polygon of the layer at height z: the cross 3D pattern's with half of line_width as
    /// edge margin and the given pocket width, else the flat cross. Empty when the fractal has no
    /// triangles to draw.
    Polygon generate(EFillMethod pattern, coord_t z, coord_t line_width, coord_t pocket_width) const;

    const FractalConfig& fractalConfig() const { return config; }
    const optional<SierpinskiFill>& fractal() const { return shared_fractal; }

  private:
    FractalConfig config{0, AABB()};
    std::unique_ptr<DensityProvider> density_source;
    optional<SierpinskiFill> shared_fractal;
};

} // namespace lamira

#endif // INFILL_SIERPINSKIFILLPROVIDER_H
