#ifndef TESTS_STLFILES_H
#define TESTS_STLFILES_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lamira::test
{

/// Three corners, x y z in millimetres.
using Triangle = std::array<std::array<float, 3>, 3>;

/// The four faces of a closed tetrahedron with corners (0,0,0), (10,0,0), (0,10,0), (0,0,10) mm,
/// all facing outwards.
std::vector<Triangle> tetrahedron();

/// The twelve faces of the box [x0, x1] x [y0, y1] x [z0, z1] (mm), all facing outwards.
std::vector<Triangle> box(float x0, float y0, float z0, float x1, float y1, float z1);

/// ASCII STL text: "solid", the faces with facet and loop lines, "endsolid" and a final line end.
std::string asciiStl(const std::vector<Triangle>& faces);

/// Binary STL bytes; the header holds reported_count (the real count when negative).
std::string binaryStl(const std::vector<Triangle>& faces, int64_t reported_count = -1,
                      const std::string& header_start = "");

/// The whole content of the file at path; empty when it cannot be read.
std::string readFile(const std::string& path);

/// The names in a directory other than "." and "..", in the order the system lists them.
std::vector<std::string> directoryEntries(const std::string& path);

/// A fresh directory below the system's temporary directory, removed with its content at the end.
class TemporaryDirectory
{
  public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    /// Writes content to the file name inside the directory and returns its path.
    std::string write(const std::string& name, const std::string& content) const;

    /// The path of name inside the directory.
    std::string path(const std::string& name) const;

  private:
    std::string directory;
};

} // namespace lamira::test

#endif // TESTS_STLFILES_H
