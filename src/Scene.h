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

    /// Appends extruder trains (numbered by position, below the global settings) until there are
    /// count; count must not exceed MAX_EXTRUDERS.
    void ensureExtruderTrains(size_t count);

    /// The whole job as options of the "slice" command, with each mesh's index in place of its
    /// file name, ending with a line end.
    std::string getAllSettingsString() const;

    /// Slices and writes one mesh group: skipped without printed meshes, wire-printed with
    /// "wireframe_enabled", else areas then G-code; a group whose areas fail gets no report.
    void processMeshGroup(MeshGroup& mesh_group);

  private:
    bool had_printed_mesh = false; //!< whether a group processed so far has a printed mesh
    bool printed_anything = false; //!< whether a group processed so far prints anything

    /// Whether the group holds a mesh that is neither an infill nor an anti-overhang mesh.
    static bool hasPrintedMesh(const MeshGroup& mesh_group);

    /// Notes what the group holds and prints. A job that has printed meshes but whose last group is
    /// reached without anything to print ends (status 1) before that group's G-code is written; a
    /// job without any printed mesh is skipped group by group.
    void notePrinted(const MeshGroup& mesh_group, bool has_printed_mesh, bool prints);

    /// Wire printing of one group.
    void processWireframe(MeshGroup& mesh_group);

    /// Areas and G-code of one group; false when the areas could not be generated.
    bool processSolid(MeshGroup& mesh_group);
};

} // namespace lamira

#endif // SCENE_H
