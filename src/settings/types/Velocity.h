#ifndef SETTINGS_TYPES_VELOCITY_H
#define SETTINGS_TYPES_VELOCITY_H

namespace lamira
{

/// A speed in mm/s (also used for accelerations in mm/s^2 and jerks in mm/s).
struct Velocity
{
    double value = 0.0;

    constexpr Velocity() = default;
    constexpr Velocity(double value) : value(value) {}

    constexpr operator double() const { return value; }
};

} // namespace lamira

#endif // SETTINGS_TYPES_VELOCITY_H
