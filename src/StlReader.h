#ifndef STLREADER_H
#define STLREADER_H

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace lamira
{

/// One corner of a face as the file stores it: x y z in millimetres.
using StlCorner = std::array<float, 3>;

/// The corners of every "vertex x y z" line of the text, in order, three a face (one or two left
/// over at the end make no face); lines end with LF or CR and may be of any length. Long texts are
/// read in parts on several threads.
std::vector<StlCorner> readStlAscii(const std::string& bytes);

/// The corners of the faces of a binary STL file, read in place from its 50-byte face records.
class StlBinaryCorners
{
  public:
    /// Takes an 80-byte header, a face count and the face records; the size of bytes decides the
    /// count. False when the bytes are too short (logged, naming name). bytes must outlive this.
    bool read(const std::string& bytes, const std::string& name);

    /// Three a face.
    size_t size() const { return face_count * 3; }

    /// Corner corner_nr % 3 of face corner_nr / 3.
    StlCorner operator[](size_t corner_nr) const;

  private:
    const unsigned char* records = nullptr;
    size_t face_count = 0;
};

/// Which reader the content of an STL file is for.
enum class StlForm
{
    too_short, //!< white space only, or fewer than 5 bytes after it: no STL file at all
    ascii,     //!< begins with "solid" (any case) after white space; a binary file's header may too
    binary
};

/// The form of bytes; an ascii one that holds no face is to be read again as binary.
StlForm stlForm(const std::string& bytes);

/// The whole content of the file, read once from its start to its end (so pipes work as well);
/// false when it cannot be opened or read.
bool readWholeFile(const char* filename, std::string& bytes);

} // namespace lamira

#endif // STLREADER_H
