// The density image decoder on any bytes, and the density provider over every image it decodes, as
// cross infill reads one from a file: the density of any box is a share from 0 to 1.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <stb_image.h>

#include "infill/ImageBasedDensityProvider.h"
#include "utils/AABB3D.h"

namespace
{

/// Images larger than this are decoded but not laid over a model: that only costs time.
constexpr int64_t max_provider_pixels = 1 << 20;

void checkDensity(const lamira::ImageBasedDensityProvider& provider, const lamira::AABB3D& box)
{
    const float density = provider(box);
    if (!(density >= 0.0f && density <= 1.0f))
    {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 0);
    if (!pixels)
    {
        return 0;
    }
    stbi_image_free(pixels);
    if (channels < 1 || channels > 4 || width < 0 || height < 0)
    {
        std::abort();
    }
    // An image without rows or columns ends the engine (status 255) before the provider reads it.
    if (width == 0 || height == 0 || static_cast<int64_t>(width) * height > max_provider_pixels)
    {
        return 0;
    }
    char path[] = "/tmp/density_image_fuzzer.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
    {
        return 0;
    }
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    if (written)
    {
        using lamira::Point;
        using lamira::Point3;
        const lamira::ImageBasedDensityProvider provider(path, lamira::AABB(Point(-10000, -5000), Point(30000, 5000)));
        checkDensity(provider, lamira::AABB3D(Point3(-10000, -5000, 0), Point3(30000, 5000, 200)));
        checkDensity(provider, lamira::AABB3D(Point3(-10000, -5000, 0), Point3(-9999, -4999, 200)));
        checkDensity(provider, lamira::AABB3D(Point3(29000, 4000, 0), Point3(31000, 6000, 200)));
        checkDensity(provider, lamira::AABB3D(Point3(-90000, -90000, 0), Point3(-80000, -80000, 200)));
    }
    unlink(path);
    return 0;
}
