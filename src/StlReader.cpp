#include "StlReader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <omp.h>
#include <strings.h>
#include <sys/stat.h>

#include "utils/LittleEndian.h"
#include "utils/logoutput.h"

namespace lamira
{

namespace
{

/// The corners of the "vertex x y z" lines of bytes[begin, end), which begins at a line start.
void readAsciiCorners(const std::string& bytes, size_t begin, size_t end, std::vector<StlCorner>& corners)
{
    std::string line; // reused: its buffer grows to the longest line only
    for (size_t line_start = begin; line_start < end;)
    {
        size_t line_end = bytes.find_first_of("\n\r", line_start);
        if (line_end == std::string::npos || line_end > end)
        {
            line_end = end;
        }
        line.assign(bytes, line_start, line_end - line_start);
        line_start = line_end + 1;
        StlCorner corner;
        if (std::sscanf(line.c_str(), " vertex %f %f %f", &corner[0], &corner[1], &corner[2]) == 3)
        {
            corners.push_back(corner);
        }
    }
}

/// The start of the first line beginning at or after position: just after a line end.
size_t lineStartFrom(const std::string& bytes, size_t position)
{
    if (position == 0)
    {
        return 0;
    }
    const size_t line_end = bytes.find_first_of("\n\r", position - 1);
    return line_end == std::string::npos ? bytes.size() : line_end + 1;
}

/// Text that one more thread is started for: about a millisecond of reading.
constexpr size_t ascii_bytes_per_part = 1 << 16;

} // namespace

std::vector<StlCorner> readStlAscii(const std::string& bytes)
{
    // Parts that begin at line starts hold exactly the lines of the whole text; they are joined in
    // order.
    const int part_count = static_cast<int>(
        std::clamp<size_t>(bytes.size() / ascii_bytes_per_part, 1, static_cast<size_t>(std::max(1, omp_get_max_threads()))));
    std::vector<std::vector<StlCorner>> parts(static_cast<size_t>(part_count));
#pragma omp parallel for schedule(static, 1) num_threads(part_count)
    for (int part = 0; part < part_count; part++)
    {
        const size_t size = bytes.size();
        const size_t parts_total = static_cast<size_t>(part_count);
        const size_t begin = lineStartFrom(bytes, size * static_cast<size_t>(part) / parts_total);
        // lineStartFrom never goes back: end is at or after begin.
        const size_t end = lineStartFrom(bytes, size * static_cast<size_t>(part + 1) / parts_total);
        readAsciiCorners(bytes, begin, end, parts[static_cast<size_t>(part)]);
    }
    if (parts.size() == 1)
    {
        return std::move(parts[0]);
    }
    std::vector<StlCorner> corners;
    size_t corner_count = 0;
    for (const std::vector<StlCorner>& part : parts)
    {
        corner_count += part.size();
    }
    corners.reserve(corner_count);
    for (const std::vector<StlCorner>& part : parts)
    {
        corners.insert(corners.end(), part.begin(), part.end());
    }
    return corners;
}

static constexpr size_t binary_header_size = 80;
static constexpr size_t binary_face_size = 50;

bool StlBinaryCorners::read(const std::string& bytes, const std::string& name)
{
    if (bytes.size() < binary_header_size + 4)
    {
        logError("Model %s is too short for a binary STL file.\n", name.c_str());
        return false;
    }
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint32_t reported_count = readLittleEndianUint32(data + binary_header_size);
    face_count = (bytes.size() - binary_header_size - 4) / binary_face_size;
    if (face_count != reported_count)
    {
        logWarning("Face count reported by file (%s) is not equal to actual face count (%s). File could be corrupt!\n",
                   std::to_string(reported_count).c_str(), std::to_string(face_count).c_str());
    }
    records = data + binary_header_size + 4;
    return true;
}

StlCorner StlBinaryCorners::operator[](size_t corner_nr) const
{
    // After the face's normal: three corners of three little-endian floats each.
    const unsigned char* vertex = records + corner_nr / 3 * binary_face_size + 12 + corner_nr % 3 * 12;
    return {readLittleEndianFloat(vertex), readLittleEndianFloat(vertex + 4), readLittleEndianFloat(vertex + 8)};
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
