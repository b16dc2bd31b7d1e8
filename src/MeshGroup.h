#ifndef MESHGROUP_H
#define MESHGROUP_H

#include "settings/Settings.h"

namespace lamira
{

/// The meshes printed together and their settings.
class MeshGroup
{
  public:
    Settings settings; //!< its parent is the scene's settings
};

} // namespace lamira

#endif // MESHGROUP_H
