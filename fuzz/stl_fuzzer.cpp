// The STL reader on any bytes: ASCII and binary files, whole or cut short.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "StlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Both readers on every input, as the loader may try both on one file.
    lamira::stlForm(bytes);
    // Never more corners than "vertex" lines can hold.
    if (lamira::readStlAscii(bytes).size() > size / 6 + 1)
    {
        std::abort();
    }
    // Exactly three corners for each whole 50-byte record, each of them readable.
    lamira::StlBinaryCorners corners;
    if (!corners.read(bytes, "fuzz.stl"))
    {
        return 0;
    }
    if (corners.size() != (size - 84) / 50 * 3)
    {
        std::abort();
    }
    for (size_t corner = 0; corner < corners.size(); corner++)
    {
        (void)corners[corner];
    }
    return 0;
}
