#ifndef STLREADER_H
#define STLREADER_H

#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace lamira
{

/// The three corners of one face as the file stores them: x y z in millimetres.
using StlFace = std::array<std::array<float, 3>, 3>;

/// Receives the faces in file order with their numbers from 0; false stops the reading.
using StlFaceSink = std::function<bool(size_t face_nr, const StlFace& face)>;

/// Every "vertex x y z" line of the text, three a face; lines end with LF or CR and may be of any
/// length. False when the sink stops the reading.
bool readStlAscii(const std::string& bytes, const StlFaceSink& sink);

/// An 80-byte header, a face count and 50-byte face records; the size of bytes decides the count.
/// False when the bytes are too short (logged, naming name) or the sink stops the reading.
bool readStlBinary(const std::string& bytes, const std::string& name, const StlFaceSink& sink);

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
