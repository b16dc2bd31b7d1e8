/*
 * Builds small closed models as triangle lists, encodes them as ASCII or binary STL, and moves
 * such bytes to and from disk for tests. The encoders only return strings;
 * TemporaryDirectory::write puts a string on disk and hands back its path, which readFile can load
 * again. The object owns its directory, so those paths last no longer than it does.
 */
#include "StlFiles.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lamira::test
{

std::vector<Triangle> tetrahedron()
{
    const std::array<float, 3> o{0, 0, 0}, x{10, 0, 0}, y{0, 10, 0}, z{0, 0, 10};
    // Corners run counter-clockwise seen from outside: for {o, y, x}, y cross x points to -z, away
    // from the solid.
    return {{o, y, x}, {o, x, z}, {o, z, y}, {x, y, z}};
}

std::vector<Triangle> box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    const std::array<std::array<float, 3>, 8> c = {{{x0, y0, z0},
                                                    {x1, y0, z0},
                                                    {x0, y1, z0},
                                                    {x1, y1, z0},
                                                    {x0, y0, z1},
                                                    {x1, y0, z1},
                                                    {x0, y1, z1},
                                                    {x1, y1, z1}}};
    // In a corner index bit 0 picks x1, bit 1 y1 and bit 2 z1, so 5 is {x1, y0, z1}. Each row goes
    // round one side counter-clockwise from outside.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<Triangle> triangles;
    for (const auto& face : faces)
    {
        triangles.push_back({c[face[0]], c[face[1]], c[face[2]]});
        triangles.push_back({c[face[0]], c[face[2]], c[face[3]]});
    }
    return triangles;
}

std::string asciiStl(const std::vector<Triangle>& faces)
{
    std::ostringstream text;
    text << "solid fixture\n";
    for (const Triangle& face : faces)
    {
        text << "  facet normal 0 0 0\n    outer loop\n";
        for (const auto& corner : face)
        {
            // The stream's default precision keeps six significant digits, so 123.4567 is written
            // as 123.457.
            text << "      vertex " << corner[0] << " " << corner[1] << " " << corner[2] << "\n";
        }
        text << "    endloop\n  endfacet\n";
    }
    text << "endsolid fixture\n";
    return text.str();
}

static void appendUint32(std::string& bytes, uint32_t value)
{
    // Lowest byte first, whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
    {
        bytes.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

static void appendFloat(std::string& bytes, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    appendUint32(bytes, bits);
}

std::string binaryStl(const std::vector<Triangle>& faces, int64_t reported_count, const std::string& header_start)
{
    std::string bytes = header_start;
    // Pads a short header_start with spaces and cuts a long one, so the count starts at byte 80.
    bytes.resize(80, ' ');
    // Zero is taken as given; only a negative count is replaced by the real one.
    appendUint32(bytes, static_cast<uint32_t>(reported_count < 0 ? faces.size() : reported_count));
    for (const Triangle& face : faces)
    {
        for (int i = 0; i < 3; i++)
        {
            appendFloat(bytes, 0.0f);
        }
        for (const auto& corner : face)
        {
            for (const float coordinate : corner)
            {
                appendFloat(bytes, coordinate);
            }
        }
        // Ends the record at 50 bytes: twelve floats of 4 and these 2.
        bytes.append(2, '\0');
    }
    return bytes;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

TemporaryDirectory::TemporaryDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lamira-test-XXXXXX").string();
    // mkdtemp fills in the pattern in place; on failure directory stays empty and the destructor
    // removes nothing.
    if (mkdtemp(pattern.data()))
    {
        directory = pattern;
    }
}

TemporaryDirectory::~TemporaryDirectory()
{
    if (!directory.empty())
    {
        // Taking the error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
}

std::string TemporaryDirectory::path(const std::string& name) const
{
    return directory + "/" + name;
}

std::string TemporaryDirectory::write(const std::string& name, const std::string& content) const
{
    const std::string file_path = path(name);
    std::filesystem::create_directories(std::filesystem::path(file_path).parent_path());
    std::ofstream file(file_path, std::ios::binary);
    file << content;
    return file_path;
}

std::vector<std::string> directoryEntries(const std::string& path)
{
    std::vector<std::string> names;
    DIR* directory = opendir(path.c_str());
    // A directory that cannot be opened skips the loop and gives an empty list.
    for (dirent* entry = directory ? readdir(directory) : nullptr; entry; entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
        {
            names.push_back(name);
        }
    }
    if (directory)
    {
        closedir(directory);
    }
    return names;
}

} // namespace lamira::test
