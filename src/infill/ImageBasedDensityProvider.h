#ifndef INFILL_IMAGEBASEDDENSITYPROVIDER_H
#define INFILL_IMAGEBASEDDENSITYPROVIDER_H

#include <string>

#include "infill/DensityProvider.h"
#include "utils/AABB.h"
#include "utils/Point3.h"

namespace lamira
{

/*
 * Density from a grey-scale or colour image laid over the model's footprint: dark pixels ask for dense
 * infill, light ones for sparse infill. The image keeps its aspect ratio, is centred on the footprint
 * and covers it, touching it on two opposite sides; the top row of the picture lies at the largest Y.
 */
class ImageBasedDensityProvider : public DensityProvider
{
  public:
    /// Decodes the image; a file that cannot be read or decoded is logged with its name and the
    /// decoder's reason, and ends the process with status 255.
    ImageBasedDensityProvider(const std::string& image_path, const AABB& model_aabb);
    ImageBasedDensityProvider(const ImageBasedDensityProvider&) = delete;
    ImageBasedDensityProvider& operator=(const ImageBasedDensityProvider&) = delete;
    ~ImageBasedDensityProvider() override;

    /// 1 minus the mean channel value (over 255) of the pixels under the XY projection of query_box;
    /// a box covering no pixel centre takes the pixel nearest its middle. Z is ignored.
    float operator()(const AABB3D& query_box) const override;

    /// The rectangle of the build plate that the whole image covers.
    const AABB& imageBox() const { return image_box; }

  private:
    Point3 pixel_dims;     //!< width, height (pixels) and channels per pixel
    unsigned char* pixels; //!< owned; 8 bits per channel, top row first
    AABB image_box;

    /// Adds every channel value of pixel (x, y), y counted from the bottom row, to total and count.
    void addPixel(coord_t x, coord_t y, uint64_t& total, uint64_t& count) const;
};

} // namespace lamira

#endif // INFILL_IMAGEBASEDDENSITYPROVIDER_H
