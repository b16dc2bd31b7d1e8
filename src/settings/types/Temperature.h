#ifndef SETTINGS_TYPES_TEMPERATURE_H
#define SETTINGS_TYPES_TEMPERATURE_H

namespace lamira
{

/// A temperature in degrees Celsius.
struct Temperature
{
    double value = 0.0;

    constexpr Temperature() = default;
    constexpr Temperature(double value) : value(value) {}

    constexpr operator double() const { return value; }
};

} // namespace lamira

#endif // SETTINGS_TYPES_TEMPERATURE_H
