#ifndef TESTS_BASEDEFINITION_H
#define TESTS_BASEDEFINITION_H

#include "settings/Settings.h"

namespace lamira
{

/// Adds the "default_value" of every setting of definitions/lamira_base.def.json to settings, as
/// the text the definition file holds (numbers as written, booleans as "true"/"false").
void addBaseDefinitionDefaults(Settings& settings);

} // namespace lamira

#endif // TESTS_BASEDEFINITION_H
