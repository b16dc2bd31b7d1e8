#ifndef SETTINGS_ZSEAMCONFIG_H
#define SETTINGS_ZSEAMCONFIG_H

#include "settings/EnumSettings.h"
#include "utils/IntPoint.h"

namespace lamira
{

/// Where closed paths start: the seam rule, the user's seam position and the preferred kind of corner.
struct ZSeamConfig
{
    EZSeamType type;
    Point pos; //!< the user's seam position; used by EZSeamType::UserSpecified
    EZSeamCornerPrefType corner_pref;

    ZSeamConfig(const EZSeamType type = EZSeamType::Shortest, const Point pos = Point(0, 0),
                const EZSeamCornerPrefType corner_pref = EZSeamCornerPrefType::None)
        : type(type), pos(pos), corner_pref(corner_pref)
    {
    }
};

} // namespace lamira

#endif // SETTINGS_ZSEAMCONFIG_H
