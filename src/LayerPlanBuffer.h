#ifndef LAYERPLANBUFFER_H
#define LAYERPLANBUFFER_H

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "LayerPlan.h"
#include "OrderedWorker.h"
#include "Preheat.h"
#include "settings/types/Temperature.h"
#include "utils/Coord_t.h"

namespace lamira
{

class ExtruderPlan;
class GCodeExport;

/*
 * Holds the latest finished layer plans of a mesh group, oldest first, and owns them. Each new plan
 * gets its fan speed and minimal layer time, a travel from the end of the previous plan and its
 * nozzle temperatures (with commands inserted into the held plans to heat and cool ahead of time);
 * once more than buffer_size plans are held the oldest is written and deleted. Used by one thread
 * at a time (the consumer of the layer production). While writing behind, the oldest plans are
 * written and deleted on a thread of their own, in order, while the next ones are processed; the
 * processing never touches the plans handed to that thread nor the exporter (but for the first plan
 * of the buffer, before any is written).
 */
class LayerPlanBuffer
{
  public:
    static constexpr size_t buffer_size = 5;
    /// Added to every computed heating time (s).
    static constexpr double extra_preheat_time = 1.0;

    explicit LayerPlanBuffer(GCodeExport& gcode);
    /// Deletes the plans still held, unwritten.
    ~LayerPlanBuffer();
    LayerPlanBuffer(const LayerPlanBuffer&) = delete;
    LayerPlanBuffer& operator=(const LayerPlanBuffer&) = delete;

    /// Takes ownership of the plan (allocated with new); writes and deletes the oldest plan when more
    /// than buffer_size are held.
    void handle(LayerPlan& layer_plan, GCodeExport& gcode);
    /// Takes ownership of the plan without processing it.
    void push(LayerPlan& layer_plan);
    /// The look-ahead work for the newest plan; the oldest plan, removed from the buffer, when more
    /// than buffer_size are held, else nullptr.
    LayerPlan* processBuffer();
    /// End of a mesh group: finishes the newest plan's temperatures (unless that was done when it
    /// was handled), then writes and deletes every plan, oldest first.
    void flush();

    /// From here on handle gives the plans to write to a thread of their own; after_write runs on
    /// that thread after each plan is written.
    void startWritingBehind(std::function<void()> after_write);
    /// Returns when every plan handed to the thread is written; handle writes directly again.
    void finishWritingBehind();
    /// Whether a plan was given to the writing thread since startWritingBehind: the exporter is
    /// then that thread's until finishWritingBehind.
    bool isWritingBehind() const { return behind_writer && written_behind; }

    /// The travel from the end of prev_layer to the first travel destination of newest_layer,
    /// added to prev_layer.
    void addConnectingTravelMove(LayerPlan* prev_layer, const LayerPlan* newest_layer);
    /// The fan speed and minimal layer time of the newest plan, starting where the previous ended.
    void processFanSpeedLayerTime();

    // ---- Nozzle temperature planning (LayerPlanBufferTemperature.cpp) ----
    // extruder_plans lists every extruder plan of the held layers, oldest first.

    /// Start and print temperatures of the newest layer's extruder plans and the commands that
    /// prepare them; drops the newest layer when it prints nothing.
    void insertTempCommands();
    /// The commands before extruder plan extruder_plan_idx (at least 1).
    void insertTempCommands(std::vector<ExtruderPlan*>& extruder_plans, size_t extruder_plan_idx);
    /// Appends a command time_before_extruder_plan_end seconds before the end of the plan.
    void insertPreheatCommand(ExtruderPlan& extruder_plan, double time_before_extruder_plan_end, size_t extruder,
                              double temperature);
    /// The temperature change from one plan to the next of the same extruder, half of it before the
    /// end of prev_extruder_plan; false when nothing was inserted.
    bool insertPreheatCommand_singleExtrusion(ExtruderPlan& prev_extruder_plan, size_t extruder, double required_temp);
    /// How the extruder of plan extruder_plan_idx is cooled and heated again while it is idle.
    WarmUpPoint computeStandbyTempPlan(std::vector<ExtruderPlan*>& extruder_plans, size_t extruder_plan_idx);
    /// Gives standby_temp to the switch away from the extruder's previous plan.
    void handleStandbyTemp(std::vector<ExtruderPlan*>& extruder_plans, size_t extruder_plan_idx, double standby_temp);
    /// Standby and preheat commands for the extruder switched to at extruder_plan_idx.
    void insertPreheatCommand_multiExtrusion(std::vector<ExtruderPlan*>& extruder_plans, size_t extruder_plan_idx);
    /// The print temperature command after the travels at the start of the plan.
    void insertPrintTempCommand(ExtruderPlan& extruder_plan);
    /// The cool-down to the final print temperature before the switch away after last_extruder_plan_idx.
    void insertFinalPrintTempCommand(std::vector<ExtruderPlan*>& extruder_plans, size_t last_extruder_plan_idx);

    // ---- End of nozzle temperature planning ----

    /// The plans held, oldest first.
    const std::list<LayerPlan*>& getBuffer() const { return buffer; }

  private:
    GCodeExport& gcode;
    Preheat preheat_config;
    bool extruder_used_in_buffer[MAX_EXTRUDERS];              //!< given a start temperature once; never cleared
    std::list<LayerPlan*> buffer;                             //!< oldest first; owned
    bool newest_has_temperatures = false;                     //!< insertTempCommands ran since the last push
    std::unique_ptr<OrderedWorker<LayerPlan*>> behind_writer; //!< set while writing behind
    bool written_behind = false;                              //!< a plan was given to behind_writer

    /// Writes the plan and deletes it.
    void write(LayerPlan* layer_plan, GCodeExport& exporter);

    /// The first extruder plan of a fresh buffer: the exporter's initial temperatures (first mesh
    /// group) or the standby temperature of the extruder it takes over from.
    void handleFirstExtruderPlan(ExtruderPlan& extruder_plan);
};

} // namespace lamira

#endif // LAYERPLANBUFFER_H
