// The checked reads of Settings: values of a type that the engine cannot use end the process
// (status 2) with an error naming the key, the text it holds (in the key's own unit) and the range.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "MeshGroup.h"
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

coord_t Settings::getLineDistance(const std::string& key, coord_t line_width) const
{
    const coord_t distance = getNonNegativeLength(key);
    const coord_t closest = std::max(coord_t(1), line_width / 2);
    if (distance != 0 && distance < closest)
    {
        refuse(key, "a distance of 0 (no lines) or from " + millimetres(closest) + " (half the line width) to " +
                        millimetres(max_model_coordinate));
    }
    return distance;
}

/// The number of key; ends the process unless it lies from minimum to maximum, refusing it as
/// "<what> from <minimum> to <maximum><unit>".
static double numberWithin(const Settings& settings, const std::string& key, double minimum, double maximum,
                           const char* what, const char* unit)
{
    const double value = settings.get<double>(key);
    if (!(value >= minimum && value <= maximum))
    {
        settings.refuse(key,
                        std::string(what) + " from " + shortNumber(minimum) + " to " + shortNumber(maximum) + unit);
    }
    return value;
}

/// The degrees of key; ends the process unless they lie from minimum to maximum.
static double degreesWithin(const Settings& settings, const std::string& key, double minimum, double maximum)
{
    return numberWithin(settings, key, minimum, maximum, "an angle", " degrees");
}

/// The number of key; ends the process unless it is finite and 0 or more, refusing it as expected.
static double finiteNonNegative(const Settings& settings, const std::string& key, const char* expected)
{
    const double value = settings.get<double>(key);
    if (!(value >= 0.0 && std::isfinite(value)))
    {
        settings.refuse(key, expected);
    }
    return value;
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
    return Ratio(numberWithin(*this, key, minimum, maximum, "a percentage", " %") / 100.0);
}

size_t Settings::getCountUpTo(const std::string& key, size_t maximum) const
{
    const size_t count = get<size_t>(key);
    if (count > maximum)
    {
        refuse(key, "a whole number from 0 to " + std::to_string(maximum));
    }
    return count;
}

Duration Settings::getPause(const std::string& key) const
{
    return Duration(finiteNonNegative(*this, key, "a finite duration of 0 s or more"));
}

double Settings::getNonNegativeNumber(const std::string& key) const
{
    return finiteNonNegative(*this, key, "a finite number of 0 or more");
}

} // namespace lamira
