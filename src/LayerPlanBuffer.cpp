/*
 * Holds back finished layer plans until the layers after them are known, then writes them in the
 * order they came. Each plan pushed gets its times and fan speeds, the plan before it gets the
 * travel that leads into the new one, and temperature commands are inserted across the buffer.
 * Once more than buffer_size plans are waiting, the oldest leaves, written either directly or by a
 * worker thread. The buffer owns its plans and deletes them after writing; at the end, writing
 * behind must finish before flush writes the rest.
 */
#include "LayerPlanBuffer.h"

#include <algorithm>

#include "Application.h"
#include "Slice.h"
#include "communication/Communication.h"
#include "utils/assertion.h"
#include "utils/logoutput.h"

namespace lamira
{

static void flushGCodeOfFrontEnd()
{
    Communication* communication = Application::getInstance().communication;
    if (communication)
    {
        communication->flushGCode();
    }
}

LayerPlanBuffer::LayerPlanBuffer(GCodeExport& gcode) : gcode(gcode)
{
    std::fill(std::begin(extruder_used_in_buffer), std::end(extruder_used_in_buffer), false);
}

LayerPlanBuffer::~LayerPlanBuffer()
{
    // The worker goes first because its function calls back into this buffer. Plans still waiting
    // are then deleted without being written.
    behind_writer.reset();
    for (LayerPlan* layer_plan : buffer)
    {
        delete layer_plan;
    }
}

// Takes ownership, so layer_plan must come from new. With a buffer_size of 5, the first five calls
// write nothing and the sixth writes the first layer.
void LayerPlanBuffer::handle(LayerPlan& layer_plan, GCodeExport& exporter)
{
    push(layer_plan);
    LayerPlan* oldest = processBuffer();
    if (!oldest)
    {
        return;
    }
    if (behind_writer)
    {
        // The worker's function is bound to gcode, so a different exporter passed here would be
        // silently ignored.
        LAMIRA_ASSERT(&exporter == &gcode && "the thread writing behind writes with the buffer's exporter");
        written_behind = true;
        behind_writer->handIn(std::move(oldest));
        return;
    }
    write(oldest, exporter);
}

// The plan is gone after this call, so callers must drop their pointer.
void LayerPlanBuffer::write(LayerPlan* layer_plan, GCodeExport& exporter)
{
    layer_plan->writeGCode(exporter);
    delete layer_plan;
}

/// Plans given to the writing thread and not written yet, at most; each holds its paths in memory.
static constexpr size_t MAX_PLANS_WRITTEN_BEHIND = 1;

void LayerPlanBuffer::startWritingBehind(std::function<void()> after_write)
{
    LAMIRA_ASSERT(!behind_writer && "writing behind already");
    written_behind = false;
    // The function captures this, so the buffer must stay at its address while the worker exists.
    // after_write may be empty; otherwise it runs after each plan is written and deleted.
    behind_writer = std::make_unique<OrderedWorker<LayerPlan*>>(
        [this, after_write = std::move(after_write)](LayerPlan*& layer_plan)
        {
            write(layer_plan, gcode);
            if (after_write)
            {
                after_write();
            }
        },
        MAX_PLANS_WRITTEN_BEHIND);
}

void LayerPlanBuffer::finishWritingBehind()
{
    LAMIRA_ASSERT(behind_writer && "not writing behind");
    behind_writer->finish();
    // Removing the worker makes handle write directly again and meets the condition that flush
    // asserts.
    behind_writer.reset();
    written_behind = false;
}

void LayerPlanBuffer::push(LayerPlan& layer_plan)
{
    buffer.push_back(&layer_plan);
    // The new plan has had no temperature commands inserted yet, and flush relies on this flag to
    // know that.
    newest_has_temperatures = false;
}

LayerPlan* LayerPlanBuffer::processBuffer()
{
    if (buffer.empty())
    {
        return nullptr;
    }
    processFanSpeedLayerTime();
    if (buffer.size() >= 2)
    {
        // Only now is the previous plan's last travel known, since it ends where the newest layer
        // begins. It needs the previous plan's comb, so releasing that has to come afterwards.
        LayerPlan* previous = *std::prev(buffer.end(), 2);
        addConnectingTravelMove(previous, buffer.back());
        previous->releaseTravelPlanning(); // its last travel is planned
    }
    insertTempCommands();
    // With a buffer_size of 5, five plans keep waiting and a sixth releases one.
    if (buffer.size() <= buffer_size)
    {
        return nullptr;
    }
    flushGCodeOfFrontEnd(); // the front end passes on what was written before this layer
    LayerPlan* oldest = buffer.front();
    buffer.pop_front();
    return oldest;
}

void LayerPlanBuffer::flush()
{
    // Planning a layer's temperatures twice would insert its commands twice and, with an initial
    // print temperature, give its first plans the initial temperature as if the extruder had
    // been used before them.
    if (!buffer.empty() && !newest_has_temperatures)
    {
        insertTempCommands();
    }
    LAMIRA_ASSERT(!behind_writer && "the buffer is flushed after writing behind ends");
    while (!buffer.empty())
    {
        // write deletes the plan, so pop_front afterwards only removes the leftover pointer.
        write(buffer.front(), gcode);
        flushGCodeOfFrontEnd();
        buffer.pop_front();
    }
}

void LayerPlanBuffer::processFanSpeedLayerTime()
{
    LAMIRA_ASSERT(buffer.size() > 0);
    // The first layer in the buffer has no predecessor, so its estimate starts at the origin.
    Point start_position(0, 0);
    if (buffer.size() > 1)
    {
        const LayerPlan& prev_layer = **std::prev(buffer.end(), 2);
        // A previous layer without planned moves counts as ending at the start position of its
        // last extruder.
        start_position = prev_layer.last_planned_position
                             ? *prev_layer.last_planned_position
                             : prev_layer.layer_start_pos_per_extruder[prev_layer.extruder_plans.back().extruder_nr];
    }
    buffer.back()->processFanSpeedAndMinimalLayerTime(start_position);
}

// The travel is added to the previous layer's plan, which therefore must not have been written yet
// or had its comb released.
void LayerPlanBuffer::addConnectingTravelMove(LayerPlan* prev_layer, const LayerPlan* newest_layer)
{
    const optional<std::pair<Point, bool>> first_destination = newest_layer->getFirstTravelDestinationState();
    if (!first_destination)
    {
        logWarning("There are empty layers (or layers with empty extruder plans) in the print! Temperature control "
                   "and cross layer travel moves might suffer.\n");
        return;
    }
    const Point first_location_new_layer = first_destination->first;
    // Relies on setExtruder keeping a layer's first extruder plan even when that plan is empty.
    LAMIRA_ASSERT(newest_layer->extruder_plans.front().extruder_nr == prev_layer->extruder_plans.back().extruder_nr);
    // The layer's first extruder stays empty when it prints nothing here; the layer then begins with a
    // switch and its first travel lies in the first plan that has paths.
    const std::vector<ExtruderPlan>& new_plans = newest_layer->extruder_plans;
    const auto first_printing_plan =
        std::find_if(new_plans.begin(), new_plans.end(), [](const ExtruderPlan& plan) { return !plan.paths.empty(); });
    LAMIRA_ASSERT(first_printing_plan != new_plans.end());
    LAMIRA_ASSERT(first_printing_plan->paths[0].points.size() == 1);
    LAMIRA_ASSERT(first_printing_plan->paths[0].points[0] == first_location_new_layer);

    // The nozzle is already at the destination, so a travel would have no length.
    if (prev_layer->last_planned_position && *prev_layer->last_planned_position == first_location_new_layer)
    {
        return;
    }
    prev_layer->setIsInside(first_destination->second);
    const Settings& group = Application::getInstance().current_slice->scene.current_mesh_group->settings;
    bool force_retract = group.get<bool>("retract_at_layer_change");
    if (!force_retract && group.get<bool>("travel_retract_before_outer_wall"))
    {
        // Either setting can make the outer wall come first on the new layer: it is printed before
        // the inner walls, or with a wall count of 1 it is the only wall.
        force_retract = group.get<bool>("outer_inset_first") || group.get<size_t>("wall_line_count") == 1;
    }
    prev_layer->addTravel(first_location_new_layer, force_retract);
}

} // namespace lamira
