/*
 * Builds an extruder train by checking its number and linking its still empty settings to the
 * parent's.
 */
#include "ExtruderTrain.h"

#include <cassert>

namespace lamira
{

ExtruderTrain::ExtruderTrain(size_t extruder_nr, Settings* parent_settings)
    : extruder_nr(static_cast<uint32_t>(extruder_nr))
{
    assert(extruder_nr < MAX_EXTRUDERS && "an extruder number must be below MAX_EXTRUDERS");
    settings.setParent(parent_settings);
}

} // namespace lamira
