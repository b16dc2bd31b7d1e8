#ifndef LAYERPLANBUFFER_H
#define LAYERPLANBUFFER_H

#include <cstddef>
#include <list>

#include "LayerPlan.h"

namespace lamira
{

class GCodeExport;

/*
 * Holds the latest finished layer plans, in layer order, and writes the oldest once more than
 * `buffer_size` are held; owns the plans it holds and deletes each after writing it.
 */
class LayerPlanBuffer
{
  public:
    static constexpr size_t buffer_size = 5;

    explicit LayerPlanBuffer(GCodeExport& gcode) : gcode(gcode) {}

    /// Takes ownership of the plan; writes and deletes the oldest when more than buffer_size are held.
    void handle(LayerPlan& layer_plan, GCodeExport& gcode);

    /// Writes and deletes every plan still held, oldest first.
    void flush();

  private:
    GCodeExport& gcode;
    std::list<LayerPlan*> buffer;

    void writeOldest();
};

} // namespace lamira

#endif // LAYERPLANBUFFER_H
