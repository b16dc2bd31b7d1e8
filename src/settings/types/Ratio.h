#ifndef SETTINGS_TYPES_RATIO_H
#define SETTINGS_TYPES_RATIO_H

namespace lamira
{

/// A fraction (1.0 is 100 %); settings give it in percent.
struct Ratio
{
    double value = 0.0;

    constexpr Ratio() = default;
    constexpr Ratio(double value) : value(value) {}

    constexpr operator double() const { return value; }
};

} // namespace lamira

#endif // SETTINGS_TYPES_RATIO_H
