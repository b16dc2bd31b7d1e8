#ifndef SETTINGS_TYPES_ANGLEDEGREES_H
#define SETTINGS_TYPES_ANGLEDEGREES_H

#include <cmath>

namespace lamira
{

/// An angle in degrees, normalised to [0, 360) on construction (-90 becomes 270, 725 becomes 5).
struct AngleDegrees
{
    double value = 0.0;

    AngleDegrees() = default;
    AngleDegrees(double degrees) : value(std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0)) {}

    operator double() const { return value; }
};

} // namespace lamira

#endif // SETTINGS_TYPES_ANGLEDEGREES_H
