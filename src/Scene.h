#ifndef SCENE_H
#define SCENE_H

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "ExtruderTrain.h"
#include "MeshGroup.h"
#include "settings/Settings.h"

namespace lamira
{

/// One job's global settings, extruder trains, limits of settings to extruders and mesh groups.
/// Settings of the groups and trains point at the scene's settings, so a scene is never copied.
class Scene
{
  public:
    Settings settings; //!< the root of every settings chain

    /// Keys whose value is read from one extruder train's settings (not owned).
    std::unordered_map<std::string, ExtruderTrain*> limit_to_extruder;

    std::vector<MeshGroup> mesh_groups; //!< in print order

    /// Indexed by extruder number, at most MAX_EXTRUDERS. A deque: appending keeps the address of
    /// every train, which settings targets and limits hold.
    std::deque<ExtruderTrain> extruders;

    MeshGroup* current_mesh_group; //!< the group being processed; null when there is none

    /// Empty settings and limits, mesh_group_count empty groups below the scene's settings, no trains.
    explicit Scene(size_t mesh_group_count);

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
};

} // namespace lamira

#endif // SCENE_H
