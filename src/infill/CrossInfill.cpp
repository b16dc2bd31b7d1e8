// The cross patterns of the infill generator: the fractal's polygon of the layer clipped to the area.
#include "infill.h"
#include "infill/SierpinskiFillProvider.h"

namespace lamira
{

void Infill::generateCrossInfill(const SierpinskiFillProvider& cross_fill_provider, Polygons& result_polygons,
                                 Polygons& result_lines)
{
    if (connect_line_ends)
    {
        area_offset -= line_width / 2;
    }
    const Polygons area = mitredOffset(outline, area_offset);
    Polygon cross = cross_fill_provider.generate(fill_pattern, layer_z, line_width, cross_pocket_size);
    if (cross.empty())
    {
        return;
    }
    if (connect_line_ends)
    {
        Polygons cross_area;
        cross_area.add(cross);
        result_polygons.add(area.intersection(cross_area));
        return;
    }
    // The closed curve as a polyline, cut to the area and printed segment by segment.
    const Point start = cross[0];
    cross.add(start);
    Polygons curve;
    curve.add(cross);
    for (ConstPolygonRef piece : curve.intersectionPolyLines(area))
    {
        for (size_t point_idx = 1; point_idx < piece.size(); ++point_idx)
        {
            result_lines.addLine(piece[point_idx - 1], piece[point_idx]);
        }
    }
}

} // namespace lamira
