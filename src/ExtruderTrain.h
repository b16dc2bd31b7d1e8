#ifndef EXTRUDERTRAIN_H
#define EXTRUDERTRAIN_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/Settings.h"

namespace lamira
{

/// The most extruder trains a scene holds (per-extruder tables have this many slots).
constexpr size_t MAX_EXTRUDERS = 16;

/// One extruder: its number and its settings.
class ExtruderTrain
{
  public:
    Settings settings;    //!< its parent is the scene's settings, then the current mesh group's
    uint32_t extruder_nr; //!< its index in Scene::extruders, below MAX_EXTRUDERS

    /// Empty settings below parent_settings; extruder_nr must be below MAX_EXTRUDERS.
    ExtruderTrain(size_t extruder_nr, Settings* parent_settings);
};

/// The number of the extruder train that the setting key of settings names.
inline uint32_t extruderNumberOf(const Settings& settings, const std::string& key)
{
    return settings.get<ExtruderTrain&>(key).extruder_nr;
}

} // namespace lamira

#endif // EXTRUDERTRAIN_H
