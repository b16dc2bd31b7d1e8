#ifndef SETTINGS_PATHCONFIGSTORAGE_H
#define SETTINGS_PATHCONFIGSTORAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GCodePathConfig.h"
#include "settings/types/LayerIndex.h"
#include "settings/types/Ratio.h"
#include "utils/Coord_t.h"

namespace lamira
{

class ExtruderTrain;
class SliceDataStorage;
class SliceMeshStorage;

/// The number of infill (and support infill) configurations: the one for n combined layers is entry n - 1.
constexpr size_t MAX_INFILL_COMBINE = 8;

/*
 * Every path configuration of one layer: raft, per extruder travel, skirt/brim and prime tower,
 * support, and per mesh its features. The first layer scales line widths by each extruder's
 * initial_layer_line_width_factor and uses material_flow_layer_0; the speeds of the first
 * speed_slowdown_layers layers rise linearly from the first-layer speeds.
 *
 * Planned paths point at these configurations, so nothing changes after construction and every vector
 * is reserved to its final size before it is filled.
 */
class PathConfigStorage
{
  public:
    /// The twelve feature configurations of one mesh on this layer.
    class MeshPathConfigs
    {
      public:
        GCodePathConfig inset0_config;
        GCodePathConfig insetX_config;
        GCodePathConfig bridge_inset0_config;
        GCodePathConfig bridge_insetX_config;
        GCodePathConfig skin_config;
        GCodePathConfig bridge_skin_config;
        GCodePathConfig bridge_skin_config2; //!< second layer above a bridge
        GCodePathConfig bridge_skin_config3; //!< third layer above a bridge
        GCodePathConfig roofing_config;
        std::vector<GCodePathConfig> infill_config; //!< MAX_INFILL_COMBINE entries
        GCodePathConfig ironing_config;
        GCodePathConfig perimeter_gap_config;

        MeshPathConfigs(const SliceMeshStorage& mesh, const coord_t layer_thickness, const LayerIndex& layer_nr,
                        const std::vector<Ratio>& line_width_factor_per_extruder);

        /// Blends the walls, skin, ironing, perimeter gaps and every infill entry from first_layer_config.
        void smoothAllSpeeds(GCodePathConfig::SpeedDerivatives first_layer_config, const LayerIndex& layer_nr,
                             const LayerIndex& max_speed_layer);
    };

    const size_t support_infill_extruder_nr;
    const size_t support_roof_extruder_nr;
    const size_t support_bottom_extruder_nr;
    const ExtruderTrain* adhesion_extruder_train; //!< the raft configurations read its settings
    const ExtruderTrain* support_infill_train;
    const ExtruderTrain* support_roof_train;
    const ExtruderTrain* support_bottom_train;
    const std::vector<Ratio> line_width_factor_per_extruder; //!< per extruder number

    GCodePathConfig raft_base_config;
    GCodePathConfig raft_interface_config;
    GCodePathConfig raft_surface_config;

    std::vector<GCodePathConfig> travel_config_per_extruder;
    std::vector<GCodePathConfig> skirt_brim_config_per_extruder;
    std::vector<GCodePathConfig> prime_tower_config_per_extruder;

    std::vector<GCodePathConfig> support_infill_config; //!< MAX_INFILL_COMBINE entries
    GCodePathConfig support_roof_config;
    GCodePathConfig support_bottom_config;

    std::vector<MeshPathConfigs> mesh_configs; //!< per mesh of the storage, in its order

    /// Builds every configuration of layer layer_nr from the current mesh group's, the extruder trains'
    /// and the meshes' settings.
    PathConfigStorage(const SliceDataStorage& storage, const LayerIndex& layer_nr, const coord_t layer_thickness);

    PathConfigStorage(const PathConfigStorage&) = delete;
    PathConfigStorage& operator=(const PathConfigStorage&) = delete;

    /// Per extruder train: 1.0 above layer 0, else its initial_layer_line_width_factor.
    static std::vector<Ratio> getLineWidthFactorPerExtruder(const LayerIndex& layer_nr);

    /// Blends the first-layer speeds into the configurations that speed up over the first layers.
    void handleInitialLayerSpeedup(const SliceDataStorage& storage, const LayerIndex& layer_nr,
                                   const size_t initial_speedup_layer_count);
};

/// The perimeter-gap configuration of a mesh: half the outer wall width at the skin speed.
GCodePathConfig createPerimeterGapConfig(const SliceMeshStorage& mesh, int32_t layer_thickness,
                                         const LayerIndex& layer_nr);

} // namespace lamira

#endif // SETTINGS_PATHCONFIGSTORAGE_H
