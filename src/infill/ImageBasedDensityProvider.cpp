/*
 * Turns the lightness of an image into infill density: the constructor decodes the image once and
 * lays it centred over the model's footprint, and each query averages the channel values of the
 * pixels under its box, dark giving dense and light giving sparse. Queries only read the pixel
 * buffer, its dimensions and the image box that the constructor set up; the destructor frees the
 * buffer.
 */
#include "infill/ImageBasedDensityProvider.h"

#include <algorithm>
#include <cstdlib>

#include <stb_image.h>

#include "utils/logoutput.h"

namespace lamira
{

ImageBasedDensityProvider::ImageBasedDensityProvider(const std::string& image_path, const AABB& model_aabb)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 0 keeps the file's own channel count, which addPixel then uses as its stride.
    pixels = stbi_load(image_path.c_str(), &width, &height, &channels, 0);
    // The decoder hands out images of no rows or columns too: they have no density to read.
    if (pixels == nullptr || width <= 0 || height <= 0)
    {
        const char* reason = pixels != nullptr ? "the image has no pixels" : stbi_failure_reason();
        logError("Cannot load image %s: '%s'.\n", image_path.c_str(), reason != nullptr ? reason : "[unknown reason]");
        // Ending the process here keeps zero dimensions away from the divisions below.
        std::exit(-1);
    }
    pixel_dims = Point3(width, height, channels);

    const Point model_aabb_size = model_aabb.max - model_aabb.min;
    const Point centre = model_aabb.getMiddle();
    Point aabb_size;
    // A 200000 x 100000 um footprint under a square image gives 2 > 1, so the width is kept and
    // the height grows to 200000, overhanging 50000 on either side.
    if (static_cast<float>(model_aabb_size.X) / static_cast<float>(model_aabb_size.Y) >
        static_cast<float>(width) / static_cast<float>(height))
    {
        aabb_size = Point(model_aabb_size.X, model_aabb_size.X * height / width);
    }
    else
    {
        aabb_size = Point(model_aabb_size.Y * width / height, model_aabb_size.Y);
    }
    // The single-precision choice of side can fall a micrometre short of the footprint; the image
    // always covers it, and (for an empty footprint too) has a size to divide by.
    aabb_size.X = std::max({aabb_size.X, model_aabb_size.X, coord_t(2)});
    aabb_size.Y = std::max({aabb_size.Y, model_aabb_size.Y, coord_t(2)});
    image_box = AABB(centre - aabb_size / 2, centre + aabb_size / 2);
}

ImageBasedDensityProvider::~ImageBasedDensityProvider()
{
    if (pixels != nullptr)
    {
        stbi_image_free(pixels);
    }
}

void ImageBasedDensityProvider::addPixel(coord_t x, coord_t y, uint64_t& total, uint64_t& count) const
{
    // Image rows run from the top down while y grows upward: of 100 rows, y = 0 reads row 99.
    // Callers must pass coordinates within the image, as nothing is checked here.
    const coord_t row = pixel_dims.y - 1 - y;
    const unsigned char* pixel = pixels + (row * pixel_dims.x + x) * pixel_dims.z;
    for (coord_t channel = 0; channel < pixel_dims.z; ++channel)
    {
        total += pixel[channel];
        ++count;
    }
}

float ImageBasedDensityProvider::operator()(const AABB3D& query_box) const
{
    const Point image_size = image_box.max - image_box.min;
    const Point lower =
        (Point(query_box.min.x, query_box.min.y) - image_box.min - Point(1, 1)) * pixel_dims.x / image_size.X;
    const Point upper =
        (Point(query_box.max.x, query_box.max.y) - image_box.min + Point(1, 1)) * pixel_dims.y / image_size.Y;

    uint64_t total_lightness = 0;
    uint64_t value_count = 0;
    const coord_t last_x = std::min(pixel_dims.x - 1, upper.X);
    const coord_t last_y = std::min(pixel_dims.y - 1, upper.Y);
    for (coord_t x = std::max(coord_t(0), lower.X); x <= last_x; ++x)
    {
        for (coord_t y = std::max(coord_t(0), lower.Y); y <= last_y; ++y)
        {
            addPixel(x, y, total_lightness, value_count);
        }
    }
    // A box wholly beside the image meets no pixel; the edge pixel nearest its middle then
    // answers, which also avoids dividing by zero.
    if (value_count == 0)
    {
        const Point middle = (lower + upper) / 2;
        addPixel(std::clamp(middle.X, coord_t(0), pixel_dims.x - 1), std::clamp(middle.Y, coord_t(0), pixel_dims.y - 1),
                 total_lightness, value_count);
    }
    // An average of 51 gives 1 - 51 / 255 = 0.8.
    return 1.0f - (static_cast<float>(total_lightness) / static_cast<float>(value_count)) / 255.0f;
}

} // namespace lamira
