#include "StlReader.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "utils/LittleEndian.h"
#include "utils/logoutput.h"

namespace lamira
{

bool readStlAscii(const std::string& bytes, const StlFaceSink& sink)
{
    StlFace face;
    size_t corner_count = 0;
    size_t face_nr = 0;
    size_t line_start = 0;
    std::string line; // reused: its buffer grows to the longest line only
    while (line_start < bytes.size())
    {
        size_t line_end = bytes.find_first_of("\n\r", line_start);
        if (line_end == std::string::npos)
        {
            line_end = bytes.size();
        }
        line.assign(bytes, line_start, line_end - line_start);
        line_start = line_end + 1;
        float x, y, z;
        if (std::sscanf(line.c_str(), " vertex %f %f %f", &x, &y, &z) != 3)
        {
            continue;
        }
        face[corner_count++] = {x, y, z};
        if (corner_count == 3)
        {
            if (!sink(face_nr, face))
            {
                return false;
            }
            corner_count = 0;
            face_nr++;
        }
    }
    return true;
}

static constexpr size_t binary_header_size = 80;
static constexpr size_t binary_face_size = 50;

bool readStlBinary(const std::string& bytes, const std::string& name, const StlFaceSink& sink)
{
    if (bytes.size() < binary_header_size + 4)
    {
        logError("Model %s is too short for a binary STL file.\n", name.c_str());
        return false;
    }
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint32_t reported_count = readLittleEndianUint32(data + binary_header_size);
    const uint64_t face_count = (bytes.size() - binary_header_size - 4) / binary_face_size;
    if (face_count != reported_count)
    {
        logWarning("Face count reported by file (%s) is not equal to actual face count (%s). File could be corrupt!\n",
                   std::to_string(reported_count).c_str(), std::to_string(face_count).c_str());
    }
    for (uint64_t face_nr = 0; face_nr < face_count; face_nr++)
    {
        const unsigned char* record = data + binary_header_size + 4 + face_nr * binary_face_size;
        StlFace face;
        for (size_t corner = 0; corner < 3; corner++)
        {
            const unsigned char* vertex = record + 12 + corner * 12;
            face[corner] = {readLittleEndianFloat(vertex), readLittleEndianFloat(vertex + 4),
                            readLittleEndianFloat(vertex + 8)};
        }
        if (!sink(face_nr, face))
        {
            return false;
        }
    }
    return true;
}

StlForm stlForm(const std::string& bytes)
{
    size_t first = 0;
    while (first < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[first])))
    {
        first++;
    }
    if (bytes.size() - first < 5)
    {
        return StlForm::too_short;
    }
    return strncasecmp(bytes.c_str() + first, "solid", 5) == 0 ? StlForm::ascii : StlForm::binary;
}

bool readWholeFile(const char* filename, std::string& bytes)
{
    FILE* file = std::fopen(filename, "rb");
    if (!file)
    {
        return false;
    }
    bytes.clear();
    // Growing the string chunk by chunk copies a large model several times over.
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    {
        bytes.reserve(static_cast<size_t>(status.st_size));
    }
    char buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        bytes.append(buffer, count);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

} // namespace lamira
