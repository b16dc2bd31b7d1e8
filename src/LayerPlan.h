#ifndef LAYERPLAN_H
#define LAYERPLAN_H

#include "settings/types/LayerIndex.h"

namespace lamira
{

class GCodeExport;

/// The planned paths of one layer. For now a plan holds only its layer number and writes nothing.
class LayerPlan
{
  public:
    explicit LayerPlan(LayerIndex layer_nr) : layer_nr(layer_nr) {}

    LayerIndex getLayerNr() const { return layer_nr; }

    /// Writes the plan's G-code.
    void writeGCode(GCodeExport& /*gcode*/) {}

  private:
    const LayerIndex layer_nr;
};

} // namespace lamira

#endif // LAYERPLAN_H
