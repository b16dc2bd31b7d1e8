#ifndef EXTRUDERPLAN_H
#define EXTRUDERPLAN_H

#include <list>
#include <vector>

#include "FanSpeedLayerTimeSettings.h"
#include "pathPlanning/GCodePath.h"
#include "pathPlanning/NozzleTempInsert.h"
#include "pathPlanning/TimeMaterialEstimates.h"
#include "settings/PathConfigs.h"
#include "settings/types/LayerIndex.h"
#include "utils/Coord_t.h"
#include "utils/optional.h"

namespace lamira
{

/// The paths of one extruder within a layer plan, in print order, with what the writer needs to
/// print them: temperature commands, estimates, speed factor and fan speed.
class ExtruderPlan
{
  public:
    std::vector<GCodePath> paths;
    std::list<NozzleTempInsert> inserts;    //!< temperature commands, each before its path
    double heated_pre_travel_time;          //!< s
    double required_start_temperature;      //!< degrees C; -1 until temperature planning sets it
    optional<double> extrusion_temperature; //!< degrees C, the printing temperature when it differs
    /// The insert that sets extrusion_temperature.
    optional<std::list<NozzleTempInsert>::iterator> extrusion_temperature_command;
    optional<double> prev_extruder_standby_temp; //!< degrees C for the extruder left at the switch
    TimeMaterialEstimates estimates;             //!< sum over the paths
    unsigned int extruder_nr;
    LayerIndex layer_nr;
    bool is_initial_layer;
    bool is_raft_layer;
    coord_t layer_thickness;
    const FanSpeedLayerTimeSettings& fan_speed_layer_time_settings;
    const RetractionConfig& retraction_config;
    double extrude_speed_factor; //!< on every extrusion speed
    double extra_time;           //!< s to wait at the end of the plan
    double total_print_time;     //!< s
    double fan_speed;            //!< percent

    ExtruderPlan(const unsigned int extruder_nr, const LayerIndex layer_nr, const bool is_initial_layer,
                 const bool is_raft_layer, const coord_t layer_thickness,
                 const FanSpeedLayerTimeSettings& fan_speed_layer_time_settings,
                 const RetractionConfig& retraction_config);

    void setExtrudeSpeedFactor(const double speed_factor) { extrude_speed_factor = speed_factor; }
    double getExtrudeSpeedFactor() const { return extrude_speed_factor; }
    void setFanSpeed(const double speed) { fan_speed = speed; }
    double getFanSpeed() const { return fan_speed; }

    // ---- Time estimates, minimal layer time and fan speed (ExtruderPlanTiming.cpp) ----

    /// Estimates the paths from starting_position, slows the plan down when it takes less than the
    /// minimal layer time (or always when forced) and sets its fan speed.
    void processFanSpeedAndMinimalLayerTime(bool force_minimal_layer_time, Point starting_position);
    /// Adds the naive time and material estimates of every path, from starting_position, to the
    /// paths' and the plan's estimates; returns the plan's.
    TimeMaterialEstimates computeNaiveTimeEstimates(Point starting_position);
    /// Slows extrusion down so that the plan takes min_time (s) at speeds of at least minimal_speed
    /// (mm/s); the time still missing becomes extra_time.
    void forceMinimalLayerTime(double min_time, double minimal_speed, double travel_time, double extrusion_time);

    // ---- End of time estimates ----
};

} // namespace lamira

#endif // EXTRUDERPLAN_H
