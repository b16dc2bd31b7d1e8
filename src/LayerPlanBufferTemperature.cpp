// Nozzle temperature planning of the layer plan buffer: start, print, standby, preheat and final
// print temperatures across the held layers.
#include <algorithm>

#include "Application.h"
#include "LayerPlanBuffer.h"
#include "Slice.h"
#include "currentScene.h"
#include "gcodeExport.h"
#include "utils/assertion.h"
#include "utils/logoutput.h"

namespace lamira
{

/// Lead times within this many seconds count as reached when walking back over plans.
static constexpr double TIME_EPSILON = 1e-6;

// Negative estimates count as zero, so adding up plans never shrinks an idle time and subtracting
// a plan never lengthens a lead time.
static double totalTime(const ExtruderPlan& extruder_plan)
{
    return std::max(0.0, extruder_plan.estimates.getTotalTime());
}

/// The temperature a plan prints at: its print temperature, else its start temperature.
static double printingTemperature(const ExtruderPlan& extruder_plan)
{
    // insertTempCommands fills in extrusion_temperature only for a plan that starts at the initial
    // print temperature. A plan that starts directly at its print temperature leaves it unset, and
    // the start temperature is then the one it prints at.
    return extruder_plan.extrusion_temperature ? *extruder_plan.extrusion_temperature
                                               : extruder_plan.required_start_temperature;
}

/// Material per unretracted second (mm^3/s); 0 for a plan that never moves unretracted.
static double averageFlow(const ExtruderPlan& extruder_plan)
{
    // The test below keeps the division from running on zero. For example, 12 mm^3 over 4 s gives
    // a flow of 3, which insertTempCommands passes to preheat_config.getTemp.
    const double unretracted_time = extruder_plan.estimates.getTotalUnretractedTime();
    if (unretracted_time > 0)
    {
        return extruder_plan.estimates.getMaterial() / unretracted_time;
    }
    LAMIRA_ASSERT(extruder_plan.estimates.getMaterial() == 0.0 && "No extrusion time should mean no material usage!");
    if (extruderSettings(extruder_plan.extruder_nr).get<bool>("material_flow_dependent_temperature"))
    {
        logWarning("Empty extruder plans detected! Temperature control might suffer.\n");
    }
    return 0.0;
}

// Handles the newest layer's plans from first to last, because each step reads temperatures
// already settled for the plans before it. Plans of older layers keep their start temperatures,
// but commands may still be added to them or erased from them, so they have to be unwritten while
// this runs.
void LayerPlanBuffer::insertTempCommands()
{
    if (buffer.empty())
    {
        return;
    }
    LayerPlan* newest_layer = buffer.back();
    const std::vector<ExtruderPlan>& newest_plans = newest_layer->extruder_plans;
    // A layer with two or more plans is kept even when none of them has paths.
    if (newest_plans.empty() || (newest_plans.size() == 1 && newest_plans[0].paths.empty()))
    {
        // The pointer leaves the list before the object is deleted, so buffer holds no dangling
        // plan. newest_plans refers into that object and must not be read after this.
        buffer.pop_back();
        delete newest_layer;
        return;
    }

    // The pointers lead into the extruder_plans vectors of the held layers, so those vectors must
    // not grow or shrink while this list is in use. With layers of 2, 1 and 2 plans the list has 5
    // entries and the newest layer begins at index 3.
    std::vector<ExtruderPlan*> extruder_plans;
    for (LayerPlan* layer_plan : buffer)
    {
        for (ExtruderPlan& extruder_plan : layer_plan->extruder_plans)
        {
            extruder_plans.push_back(&extruder_plan);
        }
    }

    const size_t first_idx_of_newest_layer = extruder_plans.size() - newest_plans.size();
    for (size_t idx = first_idx_of_newest_layer; idx < extruder_plans.size(); idx++)
    {
        ExtruderPlan& extruder_plan = *extruder_plans[idx];
        const size_t extruder = extruder_plan.extruder_nr;
        const double print_temp =
            preheat_config.getTemp(extruder, averageFlow(extruder_plan), extruder_plan.is_initial_layer);
        const double initial_print_temp =
            extruderSettings(extruder).get<Temperature>("material_initial_print_temperature");
        // The preceding plan may belong to the layer before. If it has the same extruder but no
        // unretracted time, it does not count as printing, and this plan may start at the initial
        // temperature again.
        const bool continues_printing = idx > 0 && extruder_plans[idx - 1]->extruder_nr == extruder &&
                                        extruder_plans[idx - 1]->estimates.getTotalUnretractedTime() > 0;
        // With an initial temperature of 190 and a print temperature of 210, a plan that returns
        // to an extruder already used gets 190 as start and 210 as extrusion temperature. The
        // extruder's first plan in this buffer gets 210 as start and no extrusion temperature.
        if (initial_print_temp != 0 && extruder_used_in_buffer[extruder] && !continues_printing)
        {
            // Printing starts at the initial temperature and reaches the print temperature meanwhile.
            extruder_plan.required_start_temperature = initial_print_temp;
            extruder_plan.extrusion_temperature = print_temp;
        }
        else
        {
            extruder_plan.required_start_temperature = print_temp;
            extruder_used_in_buffer[extruder] = true;
        }
        LAMIRA_ASSERT(extruder_plan.required_start_temperature != -1 &&
                      "extruder_plan.required_start_temperature should now have been set");

        // Index 0 has no plan before it that could carry the commands, so its temperatures go to
        // the exporter or into the plan itself.
        if (idx > 0)
        {
            insertTempCommands(extruder_plans, idx);
        }
        else
        {
            handleFirstExtruderPlan(extruder_plan);
        }
    }
    newest_has_temperatures = true;
}

// Needs the plan's start temperature to be set already. In the first mesh group each extruder of
// the scene gets an initial temperature: the one that begins gets its printing temperature, the
// others standby. In a later group the exporter is only read, and the plan is changed only if the
// extruder differs from the last one used.
void LayerPlanBuffer::handleFirstExtruderPlan(ExtruderPlan& extruder_plan)
{
    const Scene& scene = currentScene();
    if (isFirstMeshGroup())
    {
        for (const ExtruderTrain& train : scene.extruders)
        {
            const double temperature = train.extruder_nr == extruder_plan.extruder_nr
                                           ? printingTemperature(extruder_plan)
                                           : double(train.settings.get<Temperature>("material_standby_temperature"));
            gcode.setInitialTemp(static_cast<int>(train.extruder_nr), temperature);
        }
        return;
    }
    // A later mesh group: the plan takes over from the extruder the previous group ended with.
    const size_t previous_extruder = static_cast<size_t>(gcode.getExtruderNr());
    // A negative extruder number turns into a very large size_t in the cast above, so the range
    // test rejects it along with numbers beyond the scene's extruders.
    if (previous_extruder != extruder_plan.extruder_nr && previous_extruder < scene.extruders.size())
    {
        extruder_plan.prev_extruder_standby_temp =
            extruderSettings(previous_extruder).get<Temperature>("material_standby_temperature");
    }
}

void LayerPlanBuffer::insertTempCommands(std::vector<ExtruderPlan*>& extruder_plans, size_t extruder_plan_idx)
{
    ExtruderPlan& extruder_plan = *extruder_plans[extruder_plan_idx];
    ExtruderPlan& prev_extruder_plan = *extruder_plans[extruder_plan_idx - 1];
    const size_t extruder = extruder_plan.extruder_nr;
    // Without a switch there is no idle nozzle, so neither a standby value nor a final cool-down
    // is needed, only the change of temperature.
    if (prev_extruder_plan.extruder_nr == extruder)
    {
        if (insertPreheatCommand_singleExtrusion(prev_extruder_plan, extruder,
                                                 extruder_plan.required_start_temperature))
        {
            // insertPreheatCommand appends, so the last insert is the new command.
            // insertFinalPrintTempCommand may erase it later through this iterator, which
            // therefore has to stay valid while further inserts are added.
            prev_extruder_plan.extrusion_temperature_command = std::prev(prev_extruder_plan.inserts.end());
        }
        return;
    }
    // This is a first value that may be replaced. For plans of extruders 0, 1, 0 the second plan
    // gets extruder 0's standby temperature here; when the third is handled, handleStandbyTemp may
    // overwrite it with one that suits the real idle time.
    extruder_plan.prev_extruder_standby_temp =
        extruderSettings(prev_extruder_plan.extruder_nr).get<Temperature>("material_standby_temperature");
    insertPreheatCommand_multiExtrusion(extruder_plans, extruder_plan_idx);
    // The switch shows that the previous extruder's run of plans has ended, so its cool-down can
    // be placed only now.
    insertFinalPrintTempCommand(extruder_plans, extruder_plan_idx - 1);
    insertPrintTempCommand(extruder_plan);
}

void LayerPlanBuffer::insertPreheatCommand(ExtruderPlan& extruder_plan, double time_before_extruder_plan_end,
                                           size_t extruder, double temperature)
{
    double time_to_end = 0.0; // from the start of the path at path_idx
    // Walks back from the end until the lead time falls inside a path. With paths of 2, 3 and 4 s
    // and a lead time of 5 s, the sums are 4 and then 7, so the command lands on path 1, 2 s after
    // its start.
    for (size_t path_idx = extruder_plan.paths.size(); path_idx-- > 0;)
    {
        time_to_end += std::max(0.0, extruder_plan.paths[path_idx].estimates.getTotalTime());
        if (time_to_end > time_before_extruder_plan_end)
        {
            extruder_plan.inserts.emplace_back(static_cast<unsigned int>(path_idx), static_cast<int>(extruder),
                                               temperature, false,
                                               std::max(0.0, time_to_end - time_before_extruder_plan_end));
            return;
        }
    }
    // Reached when the lead time is at least as long as the whole plan, or when the plan has no
    // paths: the command goes to the very start.
    extruder_plan.inserts.emplace_back(0, static_cast<int>(extruder), temperature, false);
}

bool LayerPlanBuffer::insertPreheatCommand_singleExtrusion(ExtruderPlan& prev_extruder_plan, size_t extruder,
                                                           double required_temp)
{
    if (!extruderSettings(extruder).get<bool>("machine_nozzle_temp_enabled"))
    {
        return false;
    }
    const double prev_temp = printingTemperature(prev_extruder_plan);
    const double change_time = preheat_config.getTimeToGoFromTempToTemp(extruder, prev_temp, required_temp, true);
    // Half of the change happens before the plan boundary and half after it. A change that takes 8
    // s is commanded 4 s before the end, or 3 s before it if the plan lasts only 3 s.
    const double lead_time = std::max(0.0, std::min(0.5 * change_time, totalTime(prev_extruder_plan)));
    insertPreheatCommand(prev_extruder_plan, lead_time, extruder, required_temp);
    return true;
}

WarmUpPoint LayerPlanBuffer::computeStandbyTempPlan(std::vector<ExtruderPlan*>& extruder_plans,
                                                    size_t extruder_plan_idx)
{
    const ExtruderPlan& extruder_plan = *extruder_plans[extruder_plan_idx];
    const size_t extruder = extruder_plan.extruder_nr;
    const Settings& settings = extruderSettings(extruder);
    const double standby_temp = settings.get<Temperature>("material_standby_temperature");
    const double required_temp = extruder_plan.required_start_temperature;

    double idle_time = 0.0;
    const ExtruderPlan* prev_plan_of_extruder = nullptr;
    // Adds up the plans since the extruder's last use. If plans of 12 s and 8 s by other extruders
    // lie between, idle_time is 20 s. When no earlier use is held, the sum covers all plans before
    // this one.
    for (size_t idx = extruder_plan_idx; idx-- > 0;)
    {
        if (extruder_plans[idx]->extruder_nr == extruder)
        {
            prev_plan_of_extruder = extruder_plans[idx];
            break;
        }
        idle_time += totalTime(*extruder_plans[idx]);
    }

    if (prev_plan_of_extruder)
    {
        double end_temp = settings.get<Temperature>("material_final_print_temperature");
        // A final print temperature of 0 means that no final cool-down was commanded, so the
        // nozzle is taken to leave its last plan at the temperature that plan printed at.
        if (end_temp == 0)
        {
            end_temp = prev_plan_of_extruder->extrusion_temperature ? *prev_plan_of_extruder->extrusion_temperature
                                                                    : required_temp;
        }
        WarmUpPoint result = preheat_config.getWarmUpPointAfterCoolDown(idle_time, extruder, end_temp, standby_temp,
                                                                        required_temp, false);
        // The margin may not push the heating beyond the idle time. The caller walks back over
        // this many seconds and must not arrive at the extruder's own previous plan.
        result.heating_time = std::min(idle_time, result.heating_time + extra_preheat_time);
        return result;
    }

    // Last used before the buffer: it has been at standby temperature.
    WarmUpPoint result;
    result.time_window = idle_time;
    result.lowest_temperature = standby_temp;
    double heating_time = preheat_config.getTimeToGoFromTempToTemp(extruder, standby_temp, required_temp, false);
    // There is not enough time to heat up from standby, so the lowest temperature is the one from
    // which heating still succeeds. With 200 required, 10 s idle and 2 degrees per second this
    // gives 180. The margin then makes heating_time 11 s, longer than the window, so the caller
    // sets no standby temperature and commands the heating at the start of the oldest plan.
    if (heating_time > idle_time)
    {
        heating_time = idle_time;
        result.lowest_temperature = required_temp - idle_time * settings.get<double>("machine_nozzle_heat_up_speed");
    }
    result.heating_time = heating_time + extra_preheat_time;
    return result;
}

void LayerPlanBuffer::handleStandbyTemp(std::vector<ExtruderPlan*>& extruder_plans, size_t extruder_plan_idx,
                                        double standby_temp)
{
    const size_t extruder = extruder_plans[extruder_plan_idx]->extruder_nr;
    // Needs extruder_plan_idx to be at least 1. The search skips the plan directly before, which
    // belongs to another extruder. The plan that follows the one found is where the extruder was
    // switched away from, so that plan carries the value.
    for (size_t idx = extruder_plan_idx - 1; idx-- > 0;)
    {
        if (extruder_plans[idx]->extruder_nr == extruder)
        {
            extruder_plans[idx + 1]->prev_extruder_standby_temp = standby_temp;
            return;
        }
    }
    logWarning("Warning: Couldn't find previous extruder plan so as to set the standby temperature. Inserting temp "
               "command in earliest available layer.\n");
    if (standby_temp == 0)
    {
        return; // a nozzle switched off: that was commanded when the extruder was left
    }
    extruder_plans[0]->inserts.emplace_back(0, static_cast<int>(extruder), standby_temp, false);
}

void LayerPlanBuffer::insertPreheatCommand_multiExtrusion(std::vector<ExtruderPlan*>& extruder_plans,
                                                          size_t extruder_plan_idx)
{
    const ExtruderPlan& extruder_plan = *extruder_plans[extruder_plan_idx];
    const size_t extruder = extruder_plan.extruder_nr;
    const Settings& settings = extruderSettings(extruder);
    if (!settings.get<bool>("machine_nozzle_temp_enabled"))
    {
        return;
    }
    const double required_temp = extruder_plan.required_start_temperature;
    const WarmUpPoint warm_up = computeStandbyTempPlan(extruder_plans, extruder_plan_idx);
    // The nozzle is left at the temperature it needs on its return, so no preheat command has to
    // follow.
    if (settings.get<double>("machine_min_cool_heat_time_window") > warm_up.time_window)
    {
        // Too short to cool down: stay at the printing temperature.
        handleStandbyTemp(extruder_plans, extruder_plan_idx, required_temp);
        return;
    }
    // If heating fills the whole window there is no time to cool, and the standby value set
    // earlier stays as it is.
    if (warm_up.time_window > warm_up.heating_time)
    {
        handleStandbyTemp(extruder_plans, extruder_plan_idx, warm_up.lowest_temperature);
    }

    double lead_time = warm_up.heating_time;
    for (size_t idx = extruder_plan_idx; idx-- > 0;)
    {
        ExtruderPlan& extruder_plan_before = *extruder_plans[idx];
        LAMIRA_ASSERT(extruder_plan_before.extruder_nr != extruder);
        const double plan_time = totalTime(extruder_plan_before);
        // With a lead time of 7 s and preceding plans of 4 s and 10 s, the first leaves 3 s and
        // the command goes 3 s before the end of the second. The tolerance absorbs rounding: when
        // the lead time equals the idle time, a tiny remainder would otherwise carry the walk into
        // the extruder's own plan and trip the assertion above.
        if (plan_time + TIME_EPSILON >= lead_time)
        {
            insertPreheatCommand(extruder_plan_before, std::min(lead_time, plan_time), extruder, required_temp);
            return;
        }
        lead_time -= plan_time;
    }
    // Due before everything held: as early as possible.
    extruder_plans[0]->inserts.emplace_back(0, static_cast<int>(extruder), required_temp, false);
}

void LayerPlanBuffer::insertPrintTempCommand(ExtruderPlan& extruder_plan)
{
    if (!extruder_plan.extrusion_temperature)
    {
        logWarning("Empty extruder plan detected! Discarding extrusion temperature command.\n");
        return;
    }
    const size_t extruder = extruder_plan.extruder_nr;
    const Settings& settings = extruderSettings(extruder);
    if (!settings.get<bool>("machine_nozzle_temp_enabled"))
    {
        return;
    }
    double heated_pre_travel_time = 0.0;
    if (settings.get<Temperature>("material_initial_print_temperature") != 0)
    {
        // At the first extrusion, after the travels that lead to it.
        size_t path_idx = 0;
        // The loop stops at the first path that is not a travel, and the command is attached to
        // that index.
        for (; path_idx < extruder_plan.paths.size(); path_idx++)
        {
            const GCodePath& path = extruder_plan.paths[path_idx];
            heated_pre_travel_time += path.estimates.getTotalTime();
            if (!path.isTravelPath())
            {
                break;
            }
        }
        extruder_plan.inserts.emplace_back(static_cast<unsigned int>(path_idx), static_cast<int>(extruder),
                                           *extruder_plan.extrusion_temperature, false);
    }
    // Stored for insertFinalPrintTempCommand, which takes it off the printing window when this
    // extruder is later switched away from. It is 0 if no initial print temperature is set.
    extruder_plan.heated_pre_travel_time = heated_pre_travel_time;
}

/// The time of the travels at the end of the plan.
static double trailingTravelTime(const ExtruderPlan& extruder_plan)
{
    double time = 0.0;
    for (size_t path_idx = extruder_plan.paths.size(); path_idx-- > 0;)
    {
        const GCodePath& path = extruder_plan.paths[path_idx];
        if (!path.isTravelPath())
        {
            break;
        }
        time += path.estimates.getTotalTime();
    }
    return time;
}

void LayerPlanBuffer::insertFinalPrintTempCommand(std::vector<ExtruderPlan*>& extruder_plans,
                                                  size_t last_extruder_plan_idx)
{
    ExtruderPlan& last_extruder_plan = *extruder_plans[last_extruder_plan_idx];
    const size_t extruder = last_extruder_plan.extruder_nr;
    const Settings& settings = extruderSettings(extruder);
    const double final_print_temp = settings.get<Temperature>("material_final_print_temperature");
    if (!settings.get<bool>("machine_nozzle_temp_enabled") || final_print_temp == 0)
    {
        return;
    }

    // The run of plans of this extruder that ends at last_extruder_plan_idx.
    double time_window = 0.0;
    double weighted_temperature_sum = 0.0;
    optional<double> start_temp;
    double heated_pre_travel_time = 0.0;
    // Going backwards, the last assignment wins: heated_pre_travel_time ends up as that of the
    // oldest plan in the run, and start_temp as that of the oldest plan with unretracted time.
    for (size_t idx = last_extruder_plan_idx + 1; idx-- > 0 && extruder_plans[idx]->extruder_nr == extruder;)
    {
        const ExtruderPlan& extruder_plan = *extruder_plans[idx];
        const double plan_time = extruder_plan.estimates.getTotalTime();
        time_window += plan_time;
        if (extruder_plan.estimates.getTotalUnretractedTime() > 0)
        {
            weighted_temperature_sum += printingTemperature(extruder_plan) * plan_time;
            start_temp = extruder_plan.required_start_temperature;
        }
        heated_pre_travel_time = extruder_plan.heated_pre_travel_time;
    }
    // Also keeps the average below from dividing by zero.
    if (time_window <= 0)
    {
        logWarning("Unnecessary extruder switch detected! SliceDataStorage::getExtrudersUsed should probably be "
                   "updated.\n");
        return;
    }
    if (!start_temp)
    {
        logWarning("Unnecessary extruder switch detected! Discarding final print temperature commands.\n");
        return;
    }
    // Weighted by time: 10 s at 200 and 30 s at 220 average to 215. This has to come before the
    // next statement, which shortens time_window.
    const double average_temp = weighted_temperature_sum / time_window;
    time_window -= trailingTravelTime(last_extruder_plan) + heated_pre_travel_time;
    LAMIRA_ASSERT((time_window >= 0 || last_extruder_plan.estimates.getMaterial() == 0) &&
                  "Time window should always be positive if we actually extrude");

    const CoolDownResult cool_down = preheat_config.getCoolDownPointAfterWarmUp(time_window, extruder, *start_temp,
                                                                                average_temp, final_print_temp, true);
    double cool_down_time = cool_down.cooling_time;
    LAMIRA_ASSERT(cool_down_time >= 0);

    // The cool-down replaces the commands that would have set this extruder's next print temperature.
    size_t precool_idx = last_extruder_plan_idx;
    // Walks back to the plan in which the cool-down has to begin. With a cool-down of 12 s and a
    // last plan of 5 s, 7 s remain and are looked for in the plan before.
    for (;; precool_idx--)
    {
        ExtruderPlan& extruder_plan = *extruder_plans[precool_idx];
        if (extruder_plan.extruder_nr == extruder && extruder_plan.extrusion_temperature_command)
        {
            // A command left in place could set a print temperature again after the cool-down has
            // begun. The reset drops the erased iterator, so it cannot be erased a second time.
            extruder_plan.inserts.erase(*extruder_plan.extrusion_temperature_command);
            extruder_plan.extrusion_temperature_command.reset();
        }
        const double plan_time = totalTime(extruder_plan);
        // The test for index 0 ends the walk at the oldest held plan, before the unsigned index
        // would wrap around.
        if (plan_time > cool_down_time || precool_idx == 0)
        {
            break;
        }
        cool_down_time -= plan_time;
    }

    ExtruderPlan& precool_plan = *extruder_plans[precool_idx];
    double time_to_end = 0.0;
    for (size_t path_idx = precool_plan.paths.size(); path_idx-- > 0;)
    {
        time_to_end += precool_plan.paths[path_idx].estimates.getTotalTime();
        // Because equality counts here, a cool-down of 0 s lands on the last path, at its end.
        if (time_to_end >= cool_down_time)
        {
            precool_plan.inserts.emplace_back(static_cast<unsigned int>(path_idx), static_cast<int>(extruder),
                                              final_print_temp, false, time_to_end - cool_down_time);
            return;
        }
    }
    // The cool-down lies before everything held: as early as possible.
    precool_plan.inserts.emplace_back(0, static_cast<int>(extruder), final_print_temp, false);
}

} // namespace lamira
