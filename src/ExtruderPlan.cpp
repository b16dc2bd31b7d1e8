#include "ExtruderPlan.h"

namespace lamira
{

ExtruderPlan::ExtruderPlan(const unsigned int extruder_nr, const LayerIndex layer_nr, const bool is_initial_layer,
                           const bool is_raft_layer, const coord_t layer_thickness,
                           const FanSpeedLayerTimeSettings& fan_speed_layer_time_settings,
                           const RetractionConfig& retraction_config)
    : heated_pre_travel_time(0), required_start_temperature(-1), extruder_nr(extruder_nr), layer_nr(layer_nr),
      is_initial_layer(is_initial_layer), is_raft_layer(is_raft_layer), layer_thickness(layer_thickness),
      fan_speed_layer_time_settings(fan_speed_layer_time_settings), retraction_config(retraction_config),
      extrude_speed_factor(1.0), extra_time(0.0), total_print_time(0.0), fan_speed(0.0)
{
}

} // namespace lamira
