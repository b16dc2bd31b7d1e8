// Naive time estimates, minimal layer time and fan speed of extruder and layer plans.
#include <algorithm>
#include <cmath>

#include "ExtruderPlan.h"
#include "LayerPlan.h"
#include "settings/PathConfigs.h"
#include "utils/assertion.h"
#include "utils/segmentLengthMm.h"

namespace lamira
{

/// Below this many seconds the remaining minimal layer time is not waited for.
static constexpr double MIN_EXTRA_TIME = 0.1;

/// The divisor of the slow-down factor is never below this many seconds of extrusion.
static constexpr double MIN_EXTRUSION_TIME = 1.0;

// Adds each segment's length divided by the configured speed to its path's estimates, then the
// path's sum to the plan's. Since everything is added with +=, the estimates must start at zero
// and the method must run once per plan.
TimeMaterialEstimates ExtruderPlan::computeNaiveTimeEstimates(Point starting_position)
{
    Point position = starting_position;
    for (GCodePath& path : paths)
    {
        const bool is_travel = path.isTravelPath();
        const double speed = path.config->getSpeed();
        double* segment_time = &path.estimates.extrude_time;
        if (is_travel && path.retract)
        {
            // Half the retract-and-prime time counts as retracted travel, half as unretracted.
            const double retract_time = 0.5 * (retraction_config.distance / retraction_config.speed);
            // A 5 mm retraction at 25 mm/s takes 0.2 s, so each side gets 0.1 s; the travel moves
            // themselves then count as retracted in full.
            path.estimates.retracted_travel_time += retract_time;
            path.estimates.unretracted_travel_time += retract_time;
            segment_time = &path.estimates.retracted_travel_time;
        }
        else if (is_travel)
        {
            segment_time = &path.estimates.unretracted_travel_time;
        }
        for (const Point& point : path.points)
        {
            const double length = segmentLengthMm(position, point);
            *segment_time += length / speed;
            if (!is_travel)
            {
                // Thickness and width are in micrometres, length is in mm: 200 by 400 over 10 mm
                // adds 0.2 * 10 * 0.4 = 0.8 mm3.
                path.estimates.material += (layer_thickness / 1000.0) * length * (path.config->getLineWidth() / 1000.0);
            }
            position = point;
        }
        estimates += path.estimates;
    }
    return estimates;
}

// Slows the extrusion first and leaves the time still missing as extra_time. For 10 s wanted with
// 2 s of travel and 4 s of extrusion the factor is 4 / 8 = 0.5. A 15 mm/s path with a minimal
// speed of 10 raises it to 0.667, so extrusion takes 6 s and 2 s remain to wait.
void ExtruderPlan::forceMinimalLayerTime(double min_time, double minimal_speed, double travel_time,
                                         double extrusion_time)
{
    double total_time = travel_time + extrusion_time;
    // Without extrusion the factor would be 0 and its inverse infinite. On this return
    // total_print_time keeps the caller's value.
    if (!(min_time > total_time && extrusion_time > 0.0))
    {
        return;
    }
    const double min_extrusion_time = min_time - travel_time;
    double factor = extrusion_time / std::max(min_extrusion_time, MIN_EXTRUSION_TIME);
    for (const GCodePath& path : paths)
    {
        if (path.isTravelPath())
        {
            continue;
        }
        const double speed = path.config->getSpeed();
        if (minimal_speed > factor * speed)
        {
            // One factor serves the whole plan, so the slowest path decides; a path already below
            // the minimal speed lifts it above 1 and nothing is slowed.
            factor = minimal_speed / speed;
        }
    }

    LAMIRA_ASSERT(getExtrudeSpeedFactor() == 1.0 && "a plan is slowed down at most once");
    if (factor < 1.0)
    {
        setExtrudeSpeedFactor(factor);
        const double inverse_factor = 1.0 / factor;
        extrusion_time *= inverse_factor;
        estimates.extrude_time *= inverse_factor;
        for (GCodePath& path : paths)
        {
            path.estimates.extrude_time *= inverse_factor;
        }
        total_time = travel_time + extrusion_time;
    }
    const double remaining_time = min_time - extrusion_time - travel_time;
    if (remaining_time > MIN_EXTRA_TIME)
    {
        extra_time = remaining_time;
    }
    total_print_time = total_time;
}

void ExtruderPlan::processFanSpeedAndMinimalLayerTime(bool force_minimal_layer_time, Point starting_position)
{
    const FanSpeedLayerTimeSettings& settings = fan_speed_layer_time_settings;
    // This copy keeps the unslowed times, so the fan rule below does not see the stretching that
    // forceMinimalLayerTime applies to estimates.
    const TimeMaterialEstimates naive = computeNaiveTimeEstimates(starting_position);
    total_print_time = naive.getTotalTime();

    double fan = settings.cool_fan_speed_min;
    if (naive.getTotalTime() < settings.cool_min_layer_time || force_minimal_layer_time)
    {
        forceMinimalLayerTime(settings.cool_min_layer_time, settings.cool_min_speed, naive.getTravelTime(),
                              naive.getExtrudeTime());

        const double unretracted_time = naive.extrude_time + naive.unretracted_travel_time;
        const double min_time = settings.cool_min_layer_time;
        const double max_fan_time = settings.cool_min_layer_time_fan_speed_max;
        if (min_time > unretracted_time)
        {
            fan = settings.cool_fan_speed_max;
        }
        else if (min_time < max_fan_time && unretracted_time < max_fan_time)
        {
            // Linear from the maximum fan speed at the minimal layer time down to the minimum at the
            // second threshold.
            const double fan_range = settings.cool_fan_speed_max - settings.cool_fan_speed_min;
            // With thresholds of 5 s and 10 s, fan speeds of 20 and 100 percent and 7 s
            // unretracted, this gives 100 - 2 / 5 * 80 = 68.
            fan = settings.cool_fan_speed_max - (unretracted_time - min_time) / (max_fan_time - min_time) * fan_range;
        }
    }

    const double layer = std::max(static_cast<int32_t>(layer_nr), 0);
    const double full_fan_layer = settings.cool_fan_full_layer;
    // Layer 2 of a ramp ending at layer 4, from 0 to 100 percent, gets 50. A full-fan layer of 0
    // never enters here, which also rules out a division by zero.
    if (layer < full_fan_layer && !is_raft_layer)
    {
        fan = layer * (fan - settings.cool_fan_speed_0) / full_fan_layer + settings.cool_fan_speed_0;
    }
    fan_speed = fan;
}

void LayerPlan::processFanSpeedAndMinimalLayerTime(Point starting_position)
{
    for (ExtruderPlan& extruder_plan : extruder_plans)
    {
        extruder_plan.processFanSpeedAndMinimalLayerTime(false, starting_position);
        if (!extruder_plan.paths.empty() && !extruder_plan.paths.back().points.empty())
        {
            // The next plan's first move is measured from here; a plan without paths passes its
            // own start on.
            starting_position = extruder_plan.paths.back().points.back();
        }
    }
}

void LayerPlan::overrideFanSpeeds(double fan_speed)
{
    for (ExtruderPlan& extruder_plan : extruder_plans)
    {
        extruder_plan.setFanSpeed(fan_speed);
    }
}

} // namespace lamira
