#ifndef SETTINGS_TYPES_ANGLERADIANS_H
#define SETTINGS_TYPES_ANGLERADIANS_H

#include <cmath>

namespace lamira
{

/// An angle in radians, normalised to [0, 2 pi) on construction; settings give it in degrees.
struct AngleRadians
{
    double value = 0.0;

    AngleRadians() = default;
    AngleRadians(double radians) : value(std::fmod(std::fmod(radians, 2 * M_PI) + 2 * M_PI, 2 * M_PI)) {}

    operator double() const { return value; }
};

} // namespace lamira

#endif // SETTINGS_TYPES_ANGLERADIANS_H
