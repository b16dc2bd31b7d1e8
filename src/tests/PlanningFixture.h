#ifndef TESTS_PLANNINGFIXTURE_H
#define TESTS_PLANNINGFIXTURE_H

#include <memory>

#include "FanSpeedLayerTimeSettings.h"
#include "LayerPlan.h"
#include "MeshGroup.h"
#include "mesh.h"
#include "sliceDataStorage.h"
#include "tests/GcodeFixture.h"

namespace lamira
{

/// A job with extruder trains, meshes printed by train 0 and the sliced-data store of the group,
/// every setting at the base definition's default. Call setUpJob before use.
class PlanningFixture : public GcodeFixture
{
  protected:
    std::unique_ptr<SliceDataStorage> storage;

    void setUpJob(size_t extruder_count, size_t mesh_count, unsigned int layer_count = 5)
    {
        addExtruders(extruder_count);
        std::vector<Mesh>& meshes = slice.scene.mesh_groups[0].meshes;
        meshes.reserve(mesh_count); // the stores keep references to the meshes' settings
        for (size_t mesh_idx = 0; mesh_idx < mesh_count; ++mesh_idx)
        {
            meshes.emplace_back();
            meshes.back().settings.setParent(&train(0));
        }
        storage.reset(new SliceDataStorage());
        for (Mesh& mesh : meshes)
        {
            storage->meshes.emplace_back(&mesh, layer_count);
        }
    }

    Settings& meshSettings(size_t mesh_idx) { return slice.scene.mesh_groups[0].meshes[mesh_idx].settings; }

    /// A layer plan of the store, 200 um thick, starting with start_extruder.
    std::unique_ptr<LayerPlan> makePlan(LayerIndex layer_nr = 1, unsigned int start_extruder = 0)
    {
        fan_speed_layer_time_settings.resize(slice.scene.extruders.size());
        return std::unique_ptr<LayerPlan>(new LayerPlan(*storage, layer_nr, 200 * (layer_nr + 1), 200, start_extruder,
                                                        fan_speed_layer_time_settings, 800, 400, 0));
    }

    std::vector<FanSpeedLayerTimeSettings> fan_speed_layer_time_settings;
};

} // namespace lamira

#endif // TESTS_PLANNINGFIXTURE_H
