/*
 * Sizes a square around the model's footprint, builds one cross fractal over it and hands out that
 * fractal's polygon for each layer asked for. The square and depth limit are worked out first,
 * then the density provider is made, and the fractal is built last because it needs both. The
 * factory probes a named image before choosing the image-steered constructor, and falls back to
 * uniform density when the probe fails. After construction the layers only read the shared
 * fractal, whose density provider must stay alive as long as it does.
 */
#include "infill/SierpinskiFillProvider.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "infill/ImageBasedDensityProvider.h"
#include "infill/UniformDensityProvider.h"
#include "utils/assertion.h"
#include "utils/logoutput.h"

namespace lamira
{

// A line width of 400 at a line distance of 2000 asks for a density of 0.2; the casts keep the
// division from truncating to 0.
SierpinskiFillProvider::SierpinskiFillProvider(const AABB3D& model_aabb, coord_t base_line_distance, coord_t line_width)
    : config(getFractalConfig(model_aabb, base_line_distance)),
      density_source(std::make_unique<UniformDensityProvider>(static_cast<float>(line_width) /
                                                              static_cast<float>(base_line_distance)))
{
    // The fractal keeps a reference to *density_source, so the provider must exist first. Members
    // are destroyed in reverse order of declaration, so shared_fractal goes before density_source;
    // keep that order.
    shared_fractal.emplace(*density_source, config.square, config.depth_limit, line_width, use_dithering);
}

SierpinskiFillProvider::SierpinskiFillProvider(const AABB3D& model_aabb, coord_t base_line_distance, coord_t line_width,
                                               const std::string& density_image_file)
    : config(getFractalConfig(model_aabb, base_line_distance)),
      density_source(std::make_unique<ImageBasedDensityProvider>(density_image_file, model_aabb.flatten()))
{
    shared_fractal.emplace(*density_source, config.square, config.depth_limit, line_width, use_dithering);
}

/// Whether the density image can be opened and its first byte read; otherwise logs why not: a
/// missing file as not found, anything else (no permission, a directory, ...) with the system's reason.
/// An empty file passes: the decoder reports it.
static bool densityImageReadable(const std::string& path)
{
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // errno has meaning only after a failure, so a successful open counts as 0 whatever errno
    // holds.
    int error_number = file ? 0 : errno;
    if (file)
    {
        // Some systems let a directory be opened for reading and fail only at the first read,
        // hence the one byte. EOF without ferror is just an empty file.
        if (std::fgetc(file) == EOF && std::ferror(file))
        {
            // EIO stands in when no reason was set, as 0 would pass for success below. The number
            // is saved before fclose, which may change errno.
            error_number = errno != 0 ? errno : EIO;
        }
        std::fclose(file);
    }
    if (error_number == 0)
    {
        return true;
    }
    if (error_number == ENOENT)
    {
        logError("Cannot find density image '%s'.\n", path.c_str());
    }
    else
    {
        logError("Cannot read density image '%s': %s.\n", path.c_str(), std::strerror(error_number));
    }
    return false;
}

SierpinskiFillProvider* SierpinskiFillProvider::create(const AABB3D& model_aabb, coord_t base_line_distance,
                                                       coord_t line_width, const std::string& density_image_file)
{
    const bool image_named = !density_image_file.empty() && density_image_file != " ";
    if (image_named && densityImageReadable(density_image_file))
    {
        // The caller owns the returned object and has to delete it.
        return new SierpinskiFillProvider(model_aabb, base_line_distance, line_width, density_image_file);
    }
    return new SierpinskiFillProvider(model_aabb, base_line_distance, line_width);
}

SierpinskiFillProvider::FractalConfig SierpinskiFillProvider::getFractalConfig(const AABB3D& model_aabb,
                                                                               coord_t base_line_distance)
{
    // With a distance of 0 the doubling below would stay at 0 and never end.
    LAMIRA_ASSERT(base_line_distance > 0 && "the fractal needs a positive line distance");
    const AABB footprint = model_aabb.flatten();
    const Point size_xy = footprint.max - footprint.min;
    const coord_t max_side = std::max(size_xy.X, size_xy.Y);
    coord_t size = base_line_distance;
    int depth = 0;
    // Doubling the side costs two depths, because two subdivisions halve a triangle's sides. A
    // distance of 2000 and a footprint of 10000 give 4000, 8000, 16000 and depth 6.
    while (size < max_side)
    {
        size *= 2;
        depth += 2;
    }
    // The square smaller by sqrt 2 needs one depth less. Here 16000 shrinks to 11313, which still
    // covers 10000, so the depth becomes 5; a footprint of 12000 would keep 16000 and depth 6.
    const float diagonal_size = static_cast<float>(size) * 0.70710677f;
    if (diagonal_size >= static_cast<float>(max_side))
    {
        size = static_cast<coord_t>(diagonal_size);
        depth -= 1;
    }
    // A footprint within a line distance gets the shallowest fractal, the root alone: no infill.
    depth = std::max(0, depth);
    const Point middle = footprint.getMiddle();
    const Point half(size / 2, size / 2);
    return FractalConfig{depth, AABB(middle - half, middle + half)};
}

Polygon SierpinskiFillProvider::generate(EFillMethod pattern, coord_t z, coord_t line_width, coord_t pocket_width) const
{
    if (!shared_fractal)
    {
        logError("Cross infill was asked of a provider without a fractal.\n");
        std::exit(-1);
    }
    if (pattern == EFillMethod::Cross3D)
    {
        return shared_fractal->generateCross(z, line_width / 2, pocket_width);
    }
    // Every pattern other than Cross3D ends here, with the same polygon at every height: z,
    // line_width and pocket_width play no part.
    return shared_fractal->generateCross();
}

} // namespace lamira
