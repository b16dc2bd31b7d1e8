#ifndef UTILS_LITTLEENDIAN_H
#define UTILS_LITTLEENDIAN_H

#include <cstdint>
#include <cstring>
#include <string>

namespace lamira
{

/// The little-endian 32-bit value at bytes.
inline uint32_t readLittleEndianUint32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

/// The little-endian 32-bit IEEE float at bytes.
inline float readLittleEndianFloat(const unsigned char* bytes)
{
    const uint32_t bits = readLittleEndianUint32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

/// Appends value as a little-endian 32-bit IEEE float.
inline void appendLittleEndianFloat(std::string& bytes, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int shift = 0; shift < 32; shift += 8)
    {
        bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
}

} // namespace lamira

#endif // UTILS_LITTLEENDIAN_H
