// Every infill line and polygon printed several times side by side.
#include "infill.h"

namespace lamira
{

namespace
{

/// Every non-empty polygon closed into a polyline, clipped to the area and cut into two-point lines.
void appendAsClippedLines(const Polygons& polygons, const Polygons& area, Polygons& result_lines)
{
    Polygons closed_polylines;
    for (const ClipperLib::Path& path : polygons)
    {
        if (path.empty())
        {
            continue;
        }
        closed_polylines.paths.push_back(path);
        closed_polylines.paths.back().push_back(path.front());
    }
    for (const ClipperLib::Path& piece : closed_polylines.intersectionPolyLines(area))
    {
        for (size_t i = 1; i < piece.size(); ++i)
        {
            result_lines.addLine(piece[i - 1], piece[i]);
        }
    }
}

} // namespace

void Infill::multiplyInfill(Polygons& result_polygons, Polygons& result_lines)
{
    const bool is_even = line_multiplier % 2 == 0;
    if (fill_pattern == EFillMethod::Concentric)
    {
        // Nested rings become areas with holes, so their bands do not cancel out.
        result_polygons = result_polygons.processEvenOdd();
    }
    coord_t offset = line_width;
    if (is_even)
    {
        offset = line_width / 2;
        if (connect_line_ends)
        {
            area_offset -= line_width / 2;
        }
    }
    const Polygons area = mitredOffset(outline, area_offset);

    const Polygons line_bands = result_lines.offsetOpenLines(static_cast<int>(offset), ClipperLib::jtMiter);
    const Polygons rings = mitredOffset(result_polygons, offset).difference(mitredOffset(result_polygons, -offset));
    Polygons bands = line_bands.unionPolygons(rings);
    if (connect_line_ends)
    {
        bands = area.difference(bands);
    }

    Polygons copies = bands;
    Polygons inset = bands;
    for (size_t i = 1; i < line_multiplier / 2 && !inset.empty(); ++i)
    {
        inset = mitredOffset(inset, -line_width);
        copies.add(inset);
    }
    if (connect_line_ends)
    {
        copies = copies.intersection(area);
    }
    if (is_even)
    {
        result_polygons.clear();
        result_lines.clear();
    }
    result_polygons.add(copies);
    if (connect_line_ends)
    {
        return;
    }
    appendAsClippedLines(result_polygons, area, result_lines);
    result_polygons.clear();
}

} // namespace lamira
