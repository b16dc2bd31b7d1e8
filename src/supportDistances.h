#ifndef SUPPORTDISTANCES_H
#define SUPPORTDISTANCES_H

#include <cmath>
#include <cstdint>

#include "settings/types/AngleRadians.h"
#include "utils/Coord_t.h"

namespace lamira
{

/*
 * Distances of area support computed from settings. Offsets take a 32-bit distance, and angles
 * near 90 degrees give tangents that no 32-bit distance holds: every computed offset is limited to
 * 10 m, more than any build volume spans, so a larger one has the same effect on the areas.
 */

/// The largest offset distance (um) area support uses.
constexpr coord_t max_support_offset = 10000000;

/// A distance (um, double precision) truncated toward zero and limited to +-max_support_offset;
/// a value that is not a number gives 0.
inline int supportOffset(double micrometres)
{
    if (std::isnan(micrometres))
    {
        return 0;
    }
    const double limit = static_cast<double>(max_support_offset);
    return static_cast<int>(std::trunc(std::fmax(-limit, std::fmin(limit, micrometres))));
}

/// A setting's distance (um) as used by the unsigned layer counts: a negative one counts as 0.
inline uint32_t nonNegativeDistance(coord_t distance)
{
    return distance < 0 ? 0u : static_cast<uint32_t>(distance);
}

/// ceil(distance / layer_height) in unsigned 32-bit division; a negative distance counts as 0.
inline uint32_t layersRoundedUp(coord_t distance, coord_t layer_height)
{
    const uint32_t height = static_cast<uint32_t>(layer_height);
    return (nonNegativeDistance(distance) + height - 1) / height;
}

/// (distance + layer_height / 2) / layer_height in unsigned 32-bit division: the distance in whole
/// layers, rounded; a negative distance counts as 0.
inline uint32_t layersRounded(coord_t distance, coord_t layer_height)
{
    const uint32_t height = static_cast<uint32_t>(layer_height);
    return (nonNegativeDistance(distance) + height / 2) / height;
}

/// The step by which conical support changes from one layer to the one below: negative (the
/// support shrinks downwards) for a positive angle, positive for a negative one.
inline int conicalOffset(AngleRadians conical_angle, coord_t layer_height)
{
    const double angle = conical_angle;
    const double height = static_cast<double>(layer_height);
    if (angle > 0)
    {
        return supportOffset(-(std::tan(angle) - 0.01) * height);
    }
    return supportOffset((std::tan(-angle) - 0.01) * height);
}

} // namespace lamira

#endif // SUPPORTDISTANCES_H
