// The STL reader on any bytes: ASCII and binary files, whole or cut short.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "StlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t faces = 0;
    size_t next_face_nr = 0;
    const lamira::StlFaceSink sink = [&](size_t face_nr, const lamira::StlFace& face)
    {
        // Faces come in order, numbered from 0.
        if (face_nr != next_face_nr)
        {
            std::abort();
        }
        next_face_nr++;
        faces++;
        // Stop at the first non-finite corner, as the mesh loader does.
        for (const auto& corner : face)
        {
            for (const float coordinate : corner)
            {
                if (!std::isfinite(coordinate))
                {
                    return false;
                }
            }
        }
        return true;
    };
    // Both readers on every input, as the loader may try both on one file.
    lamira::stlForm(bytes);
    lamira::readStlAscii(bytes, sink);
    // Never more faces than "vertex" lines can hold.
    if (faces > size / 18 + 1)
    {
        std::abort();
    }
    faces = 0;
    next_face_nr = 0;
    lamira::readStlBinary(bytes, "fuzz.stl", sink);
    // Never more faces than 50-byte records can hold.
    if (faces > size / 50)
    {
        std::abort();
    }
    return 0;
}
