#include "LayerPlanBuffer.h"

namespace lamira
{

void LayerPlanBuffer::handle(LayerPlan& layer_plan, GCodeExport& /*gcode*/)
{
    buffer.push_back(&layer_plan);
    if (buffer.size() > buffer_size)
    {
        writeOldest();
    }
}

void LayerPlanBuffer::flush()
{
    while (!buffer.empty())
    {
        writeOldest();
    }
}

void LayerPlanBuffer::writeOldest()
{
    LayerPlan* oldest = buffer.front();
    buffer.pop_front();
    oldest->writeGCode(gcode);
    delete oldest;
}

} // namespace lamira
