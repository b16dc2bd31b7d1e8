/*
 * Adds travel moves to the current extruder plan and settles how they are made: combed, direct,
 * retracted or with a Z hop. addTravel finds or opens a travel path, tries a combed route first,
 * falls back on a direct move and ends in addTravel_simple, which appends the destination. Calls
 * are chained through last_planned_position and was_inside, which each travel reads as its start
 * and then updates. A separate query tells whether a path is followed by an extruder switch with
 * no extrusion in between.
 */
#include "LayerPlan.h"

#include "pathPlanning/CombPaths.h"
#include "sliceDataStorage.h"

namespace lamira
{

namespace
{

/// Whether a combed route must retract: several legs, air or a boundary crossing, unless it is one
/// straight support leg through air that limit_support_retractions exempts.
bool combedRouteRetracts(const CombPaths& comb_paths, bool already_retracting, bool limit_support_retractions,
                         const Point& from, const Point& to)
{
    bool retract = already_retracting || comb_paths.size() >= 2 || comb_paths.through_air;
    // At most one leg is left to check here, since two or more have already set retract.
    if (!retract)
    {
        for (const CombPath& leg : comb_paths)
        {
            retract = retract || leg.cross_boundary;
        }
    }
    const bool straight_leg_through_air = comb_paths.size() == 1 && !comb_paths[0].cross_boundary &&
                                          comb_paths.through_air && comb_paths[0].size() == 2 &&
                                          comb_paths[0][0] == from && comb_paths[0][1] == to;
    // The exemption also drops a retraction the caller had asked for, because already_retracting
    // is part of retract by now.
    if (limit_support_retractions && straight_leg_through_air)
    {
        retract = false;
    }
    return retract;
}

} // namespace

// Appends p as it is, with no combing or retraction decision. A null path stands for the latest
// travel path of the current extruder. The returned reference points into the path list, so
// appending another path can invalidate it.
GCodePath& LayerPlan::addTravel_simple(Point p, GCodePath* path)
{
    if (!last_planned_position)
    {
        first_travel_destination = p;
        first_travel_destination_is_inside = is_inside;
    }
    if (!path)
    {
        const unsigned int extruder_nr = extruder_plans.back().extruder_nr;
        LAMIRA_ASSERT(extruder_nr < configs_storage.travel_config_per_extruder.size());
        path = &getLatestPathWithConfig(configs_storage.travel_config_per_extruder[extruder_nr], SpaceFillType::None);
    }
    path->points.push_back(p);
    last_planned_position = p;
    return *path;
}

void LayerPlan::forceNewPathStart()
{
    std::vector<GCodePath>& paths = extruder_plans.back().paths;
    if (!paths.empty())
    {
        paths.back().done = true;
    }
}

// A forced retraction is ignored when the travel is no longer than retraction_min_travel_distance;
// a combed route can still set retract for its own reasons. last_planned_extruder must be set
// before the call.
GCodePath& LayerPlan::addTravel(Point p, bool force_retract, bool /*unused*/)
{
    const unsigned int extruder_nr = extruder_plans.back().extruder_nr;
    LAMIRA_ASSERT(extruder_nr < configs_storage.travel_config_per_extruder.size() &&
                  extruder_nr < storage.retraction_configs.size());
    const GCodePathConfig& travel_config = configs_storage.travel_config_per_extruder[extruder_nr];
    const RetractionConfig& retraction_config = storage.retraction_configs[extruder_nr];
    // Held by index: moving inside the comb boundary below may append to the path list.
    std::vector<GCodePath>& paths = extruder_plans.back().paths;
    getLatestPathWithConfig(travel_config, SpaceFillType::None);
    const size_t path_idx = paths.size() - 1;

    const ExtruderTrain* extruder = last_planned_extruder;
    LAMIRA_ASSERT(extruder != nullptr);
    const Settings& settings = extruder->settings;
    LAMIRA_ASSERT(extruder->extruder_nr < travel_settings_per_extruder.size());
    const TravelSettings& travel_settings = travel_settings_per_extruder[extruder->extruder_nr];
    const coord_t max_travel_resolution = travel_settings.max_travel_resolution;

    // The travel path exists by now, so a size of one means this plan holds nothing else. In the
    // first plan of a layer it counts as a switch only if the previous layer ended on another
    // extruder.
    const bool first_travel_after_switch =
        paths.size() == 1 && (extruder_plans.size() > 1 || extruder_nr != last_extruder_previous_layer);
    const bool bypass_combing = first_travel_after_switch && settings.get<bool>("retraction_hop_after_extruder_switch");

    if (!last_planned_position)
    {
        // The first travel of the layer: connected to the previous layer later, in a path of its own.
        first_travel_destination = p;
        first_travel_destination_is_inside = is_inside;
        forceNewPathStart();
        GCodePath& path = addTravel_simple(p, &paths[path_idx]);
        was_inside = is_inside;
        return path;
    }

    const coord_t min_travel_distance = retraction_config.retraction_min_travel_distance;
    // Squares are compared to avoid a root, and the limit itself is not long: with a minimum of
    // 1500, a move of exactly 1500 gives 2250000 < 2250000, which is false.
    const bool is_long_travel = min_travel_distance * min_travel_distance < lengthSquared(*last_planned_position - p);
    if (force_retract && is_long_travel)
    {
        paths[path_idx].retract = true;
    }

    bool combed = false;
    if (comb && !bypass_combing)
    {
        CombPaths comb_paths;
        combed =
            comb->calc(*extruder, *last_planned_position, p, comb_paths, was_inside, is_inside, min_travel_distance);
        if (combed)
        {
            GCodePath& path = paths[path_idx];
            // This must run before the loop below, which moves last_planned_position away from the
            // start of the route.
            const bool retract = combedRouteRetracts(
                comb_paths, path.retract, travel_settings.limit_support_retractions, *last_planned_position, p);
            const coord_t max_combing_distance = travel_settings.max_combing_distance;
            coord_t combed_distance = 0;
            Point last_appended = *last_planned_position;
            for (const CombPath& leg : comb_paths)
            {
                for (const Point& point : leg)
                {
                    // Points too close to the last kept one are dropped. last_appended stays put
                    // then, so the next distance is measured from the last kept point.
                    if (!path.points.empty() &&
                        lengthSquared(point - path.points.back()) <= max_travel_resolution * max_travel_resolution)
                    {
                        continue;
                    }
                    combed_distance += length(point - last_appended);
                    path.points.push_back(point);
                    last_appended = point;
                }
                if (!leg.empty())
                {
                    last_planned_position = leg.back();
                }
                // Adding the rest of the way to p after each leg matters only for a single leg, as
                // two or more have already set retract. With a limit of 30000, a leg of 20000 that
                // ends 15000 short of p counts as 35000 and retracts.
                combed_distance += length(p - last_appended);
                path.retract = retract || (max_combing_distance > 0 && max_combing_distance < combed_distance);
            }
        }
    }

    if (!combed && is_long_travel)
    {
        if (was_inside)
        {
            const bool single_wall = settings.get<unsigned int>("wall_line_count") <= 1;
            coord_t inside_distance = settings.get<coord_t>(single_wall ? "wall_line_width_0" : "wall_line_width_x");
            if (layer_nr == 0)
            {
                inside_distance = static_cast<coord_t>(static_cast<double>(inside_distance) *
                                                       settings.get<Ratio>("initial_layer_line_width_factor"));
            }
            // The head is moved inwards by one line width before the retraction, on the first
            // layer scaled by its own factor: 400 at 1.5 gives 600.
            moveInsideCombBoundary(inside_distance);
        }
        paths[path_idx].retract = true;
        paths[path_idx].perform_z_hop = settings.get<bool>("retraction_hop_enabled");
    }

    // p is appended without the resolution check, so the path ends exactly there even if the
    // combed points near it were dropped.
    GCodePath& path = addTravel_simple(p, &paths[path_idx]);
    was_inside = is_inside;
    return path;
}

// True only if no later path in this plan extrudes and the next plan in this layer uses another
// extruder. For the last plan it is false, as the following layer is not looked at.
bool LayerPlan::makeRetractSwitchRetract(unsigned int extruder_plan_idx, unsigned int path_idx)
{
    LAMIRA_ASSERT(extruder_plan_idx < extruder_plans.size());
    const std::vector<GCodePath>& paths = extruder_plans[extruder_plan_idx].paths;
    for (size_t later_idx = path_idx + 1; later_idx < paths.size(); ++later_idx)
    {
        if (paths[later_idx].getExtrusionMM3perMM() > 0)
        {
            return false;
        }
    }
    if (extruder_plan_idx + 1 >= extruder_plans.size())
    {
        return false;
    }
    return extruder_plans[extruder_plan_idx + 1].extruder_nr != extruder_plans[extruder_plan_idx].extruder_nr;
}

} // namespace lamira
