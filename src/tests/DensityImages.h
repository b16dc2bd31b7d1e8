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

/// An 8 x 8 grey PNG of two halves: the left one of grey value left, the right one of right.
inline std::string writeSplitPng(const TemporaryDirectory& directory, const std::string& name, uint8_t left = 0,
                                 uint8_t right = 255)
{
    constexpr int side = 8;
    std::vector<uint8_t> pixels(side * side);
    for (int row = 0; row < side; ++row)
    {
        for (int column = 0; column < side; ++column)
        {
            pixels[row * side + column] = column < side / 2 ? left : right;
        }
    }
    return writePng(directory, name, side, side, 1, pixels);
}

} // namespace lamira::test

#endif // TESTS_DENSITYIMAGES_H
