#ifndef SETTINGS_TYPES_DURATION_H
#define SETTINGS_TYPES_DURATION_H

namespace lamira
{

/// A time in seconds, never negative: negative values become 0.
struct Duration
{
    double value = 0.0;

    constexpr Duration() = default;
    constexpr Duration(double value) : value(value > 0.0 ? value : 0.0) {}

    constexpr operator double() const { return value; }
};

} // namespace lamira

#endif // SETTINGS_TYPES_DURATION_H
