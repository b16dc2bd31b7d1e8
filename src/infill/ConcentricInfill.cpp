// Concentric rings that follow the outline inward, with the gaps they leave.
#include "infill.h"

#include <algorithm>

namespace lamira
{

namespace
{

constexpr coord_t gap_margin = 15; // um between a gap area and the ring next to it

} // namespace

void Infill::generateConcentricInfill(Polygons& result, int ring_spacing)
{
    const coord_t half_width = line_width / 2;
    Polygons first_ring = mitredOffset(outline, area_offset + overlap - line_spacing + half_width);
    if (gap_output != nullptr)
    {
        gap_output->add(outline.difference(mitredOffset(first_ring, half_width + gap_margin)));
    }
    generateConcentricInfill(first_ring, result, ring_spacing);
}

void Infill::generateConcentricInfill(Polygons& outermost_ring, Polygons& result, int ring_spacing)
{
    const coord_t half_width = line_width / 2;
    result.add(outermost_ring);
    // Each ring must lie further in than the previous one, or the loop would never empty.
    if (ring_spacing > 0)
    {
        Polygons previous = outermost_ring;
        while (!previous.empty())
        {
            Polygons next = mitredOffset(previous, -ring_spacing);
            result.add(next);
            if (gap_output != nullptr)
            {
                const Polygons outer = mitredOffset(previous, -half_width - gap_margin);
                const Polygons inner = mitredOffset(next, half_width);
                gap_output->add(outer.difference(inner));
            }
            previous = std::move(next);
        }
    }
    std::reverse(result.paths.begin(), result.paths.end());
}

} // namespace lamira
