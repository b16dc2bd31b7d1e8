#ifndef TESTS_DENSITYIMAGES_H
#define TESTS_DENSITYIMAGES_H

#include <cstdint>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "tests/StlFiles.h"

namespace lamira::test
{

/// Writes a PNG of width x height pixels with the given channels per pixel (rows from the top of the
/// picture, channels of a pixel side by side) into the directory and returns its path.
inline std::string writePng(const TemporaryDirectory& directory, const std::string& name, int width, int height,
                            int channels, const std::vector<uint8_t>& pixels)
{
    const std::string file = directory.path(name);
    stbi_write_png(file.c_str(), width, height, channels, pixels.data(), width * channels);
    return file;
}

/// A grey PNG whose left half is black and right half white.
inline std::string writeHalfBlackPng(const TemporaryDirectory& directory, const std::string& name)
{
    constexpr int side = 8;
    std::vector<uint8_t> pixels(side * side);
    for (int row = 0; row < side; ++row)
    {
        for (int column = 0; column < side; ++column)
        {
            pixels[row * side + column] = column < side / 2 ? 0 : 255;
        }
    }
    return writePng(directory, name, side, side, 1, pixels);
}

} // namespace lamira::test

#endif // TESTS_DENSITYIMAGES_H
