/*
 * Turns an extruder's heating and cooling rates into seconds per degree and uses them to plan
 * where a nozzle turns around inside a time window. The two window methods mirror each other: each
 * first sets aside the time for the direct change from temp_start to temp_end, then spends the
 * rest on an excursion towards temp_mid, whose last phase comes from lastPhaseTime. That phase,
 * plus the direct change where it runs in the same direction, is the heating or cooling time
 * returned.
 */
#include "Preheat.h"

#include <algorithm>

#include "Application.h"
#include "Slice.h"
#include "currentScene.h"
#include "settings/FlowTempGraph.h"
#include "utils/assertion.h"
#include "utils/logoutput.h"

namespace lamira
{

/// Seconds per degree at a rate in degrees per second; a rate that is not positive takes no time.
static double timePerDegree(const double rate)
{
    // The window methods test for this 0 before they divide by the time of their last phase.
    return rate > 0.0 ? 1.0 / rate : 0.0;
}

/// The time of the last phase of an excursion from a temperature towards another and back (cooling
/// then heating, or heating then cooling) within window seconds. back_time is the last phase's time
/// for the whole excursion; first_per_degree and last_per_degree (not 0) the phases' times per
/// degree. Sets reaches_far_end when the whole excursion fits; otherwise the phases share the window
/// degree for degree.
static double lastPhaseTime(double window, double back_time, double first_per_degree, double last_per_degree,
                            bool& reaches_far_end)
{
    // Both phases cover the same degrees, so the first one lasts back_time * first_per_degree /
    // last_per_degree. At 1 s per degree out, 0.5 s back and a back_time of 25 s, the whole
    // excursion needs 75 s.
    reaches_far_end = window > back_time * (1.0 + first_per_degree / last_per_degree);
    if (reaches_far_end)
    {
        return std::max(0.0, back_time);
    }
    // Each degree of depth costs both times, so window / (first + last) degrees fit: 30 s at 1 and
    // 0.5 s per degree allow 20 degrees, and the way back takes 10 s.
    return std::max(0.0, window * last_per_degree / (first_per_degree + last_per_degree));
}

double Preheat::heatingTimePerDegree(const unsigned int extruder, const bool during_printing) const
{
    const Settings& settings = extruderSettings(extruder);
    double rate = settings.get<double>("machine_nozzle_heat_up_speed");
    // Extrusion works against the heater: 2 degrees per second less 0.5 leaves 1.5, about 0.67 s
    // per degree.
    if (during_printing)
    {
        rate -= settings.get<double>("material_extrusion_cool_down_speed");
    }
    return timePerDegree(rate);
}

double Preheat::coolingTimePerDegree(const unsigned int extruder, const bool during_printing) const
{
    const Settings& settings = extruderSettings(extruder);
    double rate = settings.get<double>("machine_nozzle_cool_down_speed");
    // Here extrusion helps, so its rate is added: 2 plus 0.5 gives 0.4 s per degree.
    if (during_printing)
    {
        rate += settings.get<double>("material_extrusion_cool_down_speed");
    }
    return timePerDegree(rate);
}

Duration Preheat::getTimeToGoFromTempToTemp(const unsigned int extruder, const Temperature& temp_before,
                                            const Temperature& temp_after, const bool during_printing) const
{
    // Choosing the rate by direction also keeps the difference from being negative; equal
    // temperatures take the second path and give 0.
    if (temp_after > temp_before)
    {
        return (temp_after - temp_before) * heatingTimePerDegree(extruder, during_printing);
    }
    return (temp_before - temp_after) * coolingTimePerDegree(extruder, during_printing);
}

Temperature Preheat::getTemp(const unsigned int extruder, const double flow, const bool is_initial_layer) const
{
    const Settings& settings = extruderSettings(extruder);
    if (is_initial_layer)
    {
        const Temperature initial_layer_temp = settings.get<Temperature>("material_print_temperature_layer_0");
        // A 0 means that no first-layer temperature is set; the layer then falls through to the
        // flow-based one.
        if (initial_layer_temp != 0)
        {
            return initial_layer_temp;
        }
    }
    return settings.get<FlowTempGraph>("material_flow_temp_graph")
        .getTemp(flow, settings.get<Temperature>("material_print_temperature"),
                 settings.get<bool>("material_flow_dependent_temperature"));
}

WarmUpPoint Preheat::getWarmUpPointAfterCoolDown(double time_window, const unsigned int extruder,
                                                 const Temperature& temp_start, const Temperature& temp_mid,
                                                 const Temperature& temp_end, const bool during_printing) const
{
    const double heating_per_degree = heatingTimePerDegree(extruder, during_printing);
    const double cooling_per_degree = coolingTimePerDegree(extruder, during_printing);
    WarmUpPoint result;
    result.time_window = time_window;
    double heating_time = 0.0;
    double remaining_window;
    Temperature reference_end;
    // The direct change is a warm-up here, so it belongs to the final heating phase and the dip
    // starts from temp_start. In the other case it is a cool-down, and the dip goes below
    // temp_end.
    if (temp_start < temp_end)
    {
        heating_time = (temp_end - temp_start) * heating_per_degree;
        remaining_window = time_window - heating_time;
        reference_end = temp_start;
    }
    else
    {
        remaining_window = time_window - (temp_start - temp_end) * cooling_per_degree;
        reference_end = temp_end;
    }
    // Not even the direct change fits, so there is no time for a dip below the lower of the two
    // ends.
    if (remaining_window < 0.0)
    {
        result.heating_time = 0.0;
        result.lowest_temperature = std::min(temp_start, temp_end);
        return result;
    }

    // This case must be split off because the other one divides by heating_per_degree.
    if (heating_per_degree == 0.0)
    {
        // Heating takes no time: cool towards temp_mid for as long as there is.
        result.lowest_temperature = temp_mid;
    }
    else
    {
        bool reaches_mid;
        // Heating is the last phase. From 200 to 210 in 35 s, at 0.5 s per degree heating and 1 s
        // cooling, 5 s are set aside; the other 30 s add 10 s, so heating takes 15 s.
        heating_time += lastPhaseTime(remaining_window,
                                      getTimeToGoFromTempToTemp(extruder, temp_mid, reference_end, during_printing),
                                      cooling_per_degree, heating_per_degree, reaches_mid);
        // Counting back from temp_end covers the dip and the direct change together: 15 s at 0.5 s
        // per degree put the turning point 30 degrees below 210, at 180. The maximum keeps
        // rounding from going below temp_mid.
        result.lowest_temperature =
            reaches_mid ? double(temp_mid) : std::max(double(temp_mid), temp_end - heating_time / heating_per_degree);
    }
    result.heating_time = heating_time;
    // This only reports; the result is returned unchanged.
    if (heating_time > time_window || heating_time < 0.0)
    {
        logWarning("getWarmUpPointAfterCoolDown returns result outside of the time window!");
    }
    return result;
}

CoolDownResult Preheat::getCoolDownPointAfterWarmUp(double time_window, const unsigned int extruder,
                                                    const Temperature& temp_start, const Temperature& temp_mid,
                                                    const Temperature& temp_end, const bool during_printing) const
{
    // The value -1 marks a temperature that was not set, and the arithmetic below would take it
    // for a real one.
    LAMIRA_ASSERT(temp_start != -1 && temp_mid != -1 && temp_end != -1 && "temperatures must be initialized!");
    const double heating_per_degree = heatingTimePerDegree(extruder, during_printing);
    const double cooling_per_degree = coolingTimePerDegree(extruder, during_printing);
    CoolDownResult result;
    result.time_window = time_window;
    double cooling_time = 0.0;
    double remaining_window;
    Temperature reference_start;
    // Mirror of the warm-up case: a direct warm-up only shortens the window, while a direct
    // cool-down joins the final cooling phase. The peak is measured from the higher of the two
    // ends.
    if (temp_start < temp_end)
    {
        remaining_window = time_window - (temp_end - temp_start) * heating_per_degree;
        reference_start = temp_end;
    }
    else
    {
        cooling_time = std::max(0.0, (temp_start - temp_end) * cooling_per_degree);
        remaining_window = time_window - cooling_time;
        reference_start = temp_start;
    }
    if (remaining_window < 0.0)
    {
        result.cooling_time = 0.0;
        result.highest_temperature = reference_start;
        return result;
    }

    if (cooling_per_degree == 0.0)
    {
        // Cooling takes no time: heat towards temp_mid for as long as there is.
        result.highest_temperature = temp_mid;
    }
    else
    {
        // Cooling is the last phase here: the heating time per degree comes first.
        bool reaches_mid;
        // From 200 to 190 in 40 s, at 0.5 s per degree heating and 1 s cooling, 10 s are set aside
        // and the other 30 s add 20 s, so cooling takes 30 s.
        cooling_time += lastPhaseTime(remaining_window,
                                      getTimeToGoFromTempToTemp(extruder, temp_mid, reference_start, during_printing),
                                      heating_per_degree, cooling_per_degree, reaches_mid);
        // In that example the peak is 190 + 30 / 1 = 220: heating from 200 takes 10 s and cooling
        // 30 s, which fills the window.
        result.highest_temperature =
            reaches_mid ? double(temp_mid) : std::min(double(temp_mid), temp_end + cooling_time / cooling_per_degree);
    }
    result.cooling_time = cooling_time;
    if (cooling_time > time_window || cooling_time < 0.0)
    {
        logWarning("getCoolDownPointAfterWarmUp returns result outside of the time window!");
    }
    return result;
}

} // namespace lamira
