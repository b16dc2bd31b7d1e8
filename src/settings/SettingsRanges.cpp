// The checked reads of Settings: values of a type that the engine cannot use end the process
// (status 2) with an error naming the key, the text it holds (in the key's own unit) and the range.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "MeshGroup.h"
#include "settings/SettingText.h"
#include "settings/Settings.h"

namespace lamira
{

namespace
{

/// A number of the error text: as short as it can be written.
std::string shortNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.15g", value);
    return text;
}

/// Micrometres as millimetres.
std::string millimetres(coord_t micrometres)
{
    return shortNumber(static_cast<double>(micrometres) / 1000.0) + " mm";
}

/// "<what> from <minimum> to <maximum><unit>", or "<what> of at most <maximum><unit>" without a lower end.
std::string rangeText(const char* what, double minimum, double maximum, const char* unit)
{
    const std::string upper = shortNumber(maximum) + unit;
    if (std::isinf(minimum))
    {
        return std::string(what) + " of at most " + upper;
    }
    return std::string(what) + " from " + shortNumber(minimum) + " to " + upper;
}

/// The degrees of key; ends the process unless they are finite and, give or take whole turns (an
/// angle is read modulo 360 degrees), lie from minimum to maximum.
double degreesWithin(const Settings& settings, const std::string& key, double minimum, double maximum)
{
    const double degrees = settings.get<double>(key);
    const double past_minimum = std::fmod(std::fmod(degrees - minimum, 360.0) + 360.0, 360.0);
    if (!std::isfinite(degrees) || !(maximum - minimum >= 360.0 || past_minimum <= maximum - minimum))
    {
        settings.refuse(key, rangeText("an angle", minimum, maximum, " degrees"));
    }
    return degrees;
}

/// A line distance checked against line_width: 0 is no lines; closer than half the width is refused.
coord_t lineDistanceFor(const Settings& settings, const std::string& key, coord_t distance, coord_t line_width,
                        const char* no_lines)
{
    const coord_t closest = std::max(coord_t(1), line_width / 2);
    if (distance != 0 && distance < closest)
    {
        settings.refuse(key, std::string("a distance of ") + no_lines + " (no lines) or from " + millimetres(closest) +
                                 " (half the line width) to " + millimetres(max_model_coordinate));
    }
    return distance;
}

} // namespace

coord_t Settings::getNonNegativeLength(const std::string& key) const
{
    return getLengthWithin(key, 0, max_model_coordinate);
}

coord_t Settings::getPositiveLength(const std::string& key) const
{
    return getLengthWithin(key, 1, max_model_coordinate);
}

coord_t Settings::getLengthWithin(const std::string& key, coord_t minimum, coord_t maximum) const
{
    const coord_t length = get<coord_t>(key);
    if (length < minimum || length > maximum)
    {
        refuse(key, "a length from " + millimetres(minimum) + " to " + millimetres(maximum));
    }
    return length;
}

coord_t Settings::getLengthNegativeAsZero(const std::string& key) const
{
    return getLengthNegativeAsZero(key, max_model_coordinate);
}

coord_t Settings::getLengthNegativeAsZero(const std::string& key, coord_t maximum) const
{
    const coord_t length = get<coord_t>(key);
    if (length > maximum)
    {
        refuse(key, "a length of at most " + millimetres(maximum));
    }
    return std::max(coord_t(0), length);
}

coord_t Settings::getLineDistance(const std::string& key, coord_t line_width) const
{
    return lineDistanceFor(*this, key, getNonNegativeLength(key), line_width, "0");
}

coord_t Settings::getLineDistanceNegativeAsZero(const std::string& key, coord_t line_width) const
{
    return lineDistanceFor(*this, key, getLengthNegativeAsZero(key), line_width, "0 or less");
}

AngleRadians Settings::getAngleWithin(const std::string& key, double minimum, double maximum) const
{
    return AngleRadians(degreesWithin(*this, key, minimum, maximum) * M_PI / 180.0);
}

AngleDegrees Settings::getDegreesWithin(const std::string& key, double minimum, double maximum) const
{
    return AngleDegrees(degreesWithin(*this, key, minimum, maximum));
}

Ratio Settings::getPercentWithin(const std::string& key, double minimum, double maximum) const
{
    const double percent = get<double>(key);
    if (!(percent >= minimum && percent <= maximum))
    {
        refuse(key, rangeText("a percentage", minimum, maximum, " %"));
    }
    return Ratio(percent / 100.0);
}

size_t Settings::getCountUpTo(const std::string& key, size_t maximum) const
{
    const std::optional<uint64_t> count = wholeNumber(get<std::string>(key), maximum);
    if (!count)
    {
        refuse(key, "a whole number from 0 to " + std::to_string(maximum));
    }
    return static_cast<size_t>(*count);
}

Duration Settings::getPause(const std::string& key) const
{
    // A negative pause is no pause, as every duration reads; one without end cannot be written.
    const double seconds = get<double>(key);
    if (!(seconds < HUGE_VAL))
    {
        refuse(key, "a finite duration in seconds");
    }
    return Duration(seconds);
}

double Settings::getNonNegativeNumber(const std::string& key) const
{
    const double value = get<double>(key);
    if (!(value >= 0.0 && std::isfinite(value)))
    {
        refuse(key, "a finite number of 0 or more");
    }
    return value;
}

double Settings::getFiniteNumber(const std::string& key) const
{
    const double value = get<double>(key);
    if (!std::isfinite(value))
    {
        refuse(key, "a finite number");
    }
    return value;
}

} // namespace lamira
