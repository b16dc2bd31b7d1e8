#ifndef UTILS_COORD_T_H
#define UTILS_COORD_T_H

#include <cstdint>
#include <polyclipping/clipper.hpp>

namespace lamira
{

/// A length or coordinate in micrometres; the same integer type as Clipper's coordinates.
using coord_t = ClipperLib::cInt;
static_assert(sizeof(coord_t) == 8, "coord_t is a signed 64-bit integer");

/// The low 32 bits of a length, as the 32-bit height fields of layers store it.
inline constexpr int32_t lowBits(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

/// Micrometres to millimetres.
inline constexpr double INT2MM(coord_t micrometres)
{
    return static_cast<double>(micrometres) / 1000.0;
}

/// Micrometres to millimetres, squared units (um^2 to mm^2).
inline constexpr double INT2MM2(coord_t square_micrometres)
{
    return static_cast<double>(square_micrometres) / 1000000.0;
}

/// Millimetres to micrometres, truncated toward zero (geometry code; settings round, see Settings).
inline constexpr coord_t MM2INT(double millimetres)
{
    return static_cast<coord_t>(millimetres * 1000.0);
}

} // namespace lamira

#endif // UTILS_COORD_T_H
