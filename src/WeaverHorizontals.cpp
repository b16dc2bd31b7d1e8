// The horizontal parts of a wire print: roofs (where a layer reaches further out than the next) and
// floors (where the next layer overhangs), each filled with concentric rings at the layer's top
// height that are joined like two levels, and the collapsing of strands too short to print.
#include <cstddef>

#include "Weaver.h"
#include "currentScene.h"

namespace lamira
{

namespace
{

/// The miter limit of every offset of the horizontal fills.
constexpr double fill_miter_limit = 1.2;

/// The area opened by distance: shrunk, then grown back, which drops every part narrower than about
/// twice the distance.
Polygons opened(const Polygons& area, coord_t distance)
{
    const int inset = static_cast<int>(distance);
    return area.offset(-inset, ClipperLib::jtMiter, fill_miter_limit)
        .offset(inset, ClipperLib::jtMiter, fill_miter_limit);
}

/// The outlines and the holes of the area's parts; holes reversed when asked.
void splitOutlinesAndHoles(const Polygons& area, bool reverse_holes, Polygons& outlines, Polygons& holes)
{
    for (const PolygonsPart& part : area.splitIntoParts(false))
    {
        outlines.add(part[0]);
        for (size_t hole_idx = 1; hole_idx < part.size(); hole_idx++)
        {
            holes.add(part[hole_idx]);
            if (reverse_holes)
            {
                holes.back().reverse();
            }
        }
    }
}

} // namespace

void Weaver::createHorizontalFill(WeaveLayer& layer, const Polygons& layer_above)
{
    const int bridgeable = static_cast<int>(meshGroupSettings().getPositiveLength("wireframe_height"));
    // Only what lies farther than the bridgeable distance outside the layer above needs a roof; the
    // strands of the next connection bridge the rest.
    fillRoofs(layer.supported, layer_above.offset(bridgeable, ClipperLib::jtMiter, fill_miter_limit), -1, layer.z1,
              layer.roofs);
    fillFloors(layer.supported, layer_above.offset(-bridgeable, ClipperLib::jtMiter, fill_miter_limit), 1, layer.z1,
               layer.roofs);
    for (WeaveRoofPart& ring : layer.roofs.roof_insets)
    {
        connections2moves(ring);
    }
}

void Weaver::fillRoofs(const Polygons& supporting, const Polygons& to_be_supported, int direction, int32_t z,
                       WeaveRoof& horizontals)
{
    if (supporting.empty())
    {
        return;
    }
    const coord_t roof_inset = meshGroupSettings().getNonNegativeLength("wireframe_roof_inset");
    const Polygons roofs = opened(supporting.difference(to_be_supported), roof_inset);
    if (roofs.empty())
    {
        return;
    }
    Polygons roof_outlines;
    Polygons roof_holes;
    splitOutlinesAndHoles(roofs, true, roof_outlines, roof_holes);

    Polygons supporting_outlines;
    Polygons unused_holes;
    splitOutlinesAndHoles(supporting, false, supporting_outlines, unused_holes);

    // The rings step inward by the roof inset from the outline of the supporting area; without a
    // positive inset they would never shrink, so only the outlines are printed then.
    Polygons previous = supporting;
    Polygons ring_outline = roof_inset > 0 ? supporting_outlines : Polygons();
    while (!ring_outline.empty())
    {
        const Polygons next_outline =
            ring_outline.offset(static_cast<int>(direction * roof_inset), ClipperLib::jtRound, fill_miter_limit);
        const Polygons ring_area = next_outline.intersection(roof_outlines).unionPolygons(roof_holes);
        if (ring_area.empty())
        {
            break;
        }
        horizontals.roof_insets.emplace_back();
        WeaveRoofPart& ring = horizontals.roof_insets.back();
        connect(previous, z, ring_area, z, ring);
        previous = ring.supported;
        ring_outline = next_outline;
    }
    horizontals.roof_outlines.add(roofs);
}

void Weaver::fillFloors(const Polygons& supporting, const Polygons& to_be_supported, int direction, int32_t z,
                        WeaveRoof& horizontals)
{
    if (to_be_supported.empty() || supporting.empty())
    {
        return;
    }
    const coord_t roof_inset = meshGroupSettings().getNonNegativeLength("wireframe_roof_inset");
    const Polygons floors = opened(to_be_supported.difference(supporting), roof_inset);
    if (floors.empty())
    {
        return;
    }
    Polygons floor_outlines;
    Polygons floor_holes;
    splitOutlinesAndHoles(floors, false, floor_outlines, floor_holes);

    // The rings grow outward from the supporting area into the overhang, following the clipped area;
    // rings that coincide with a floor border are left to the border's flat line.
    Polygons previous = supporting;
    Polygons ring_start = supporting;
    while (!ring_start.empty())
    {
        const Polygons grown =
            ring_start.offset(static_cast<int>(direction * roof_inset), ClipperLib::jtRound, fill_miter_limit);
        const Polygons ring_area = grown.intersection(floors).remove(floor_holes, 0).remove(floor_outlines, 0);
        horizontals.roof_insets.emplace_back();
        WeaveRoofPart& ring = horizontals.roof_insets.back();
        connect(previous, z, ring_area, z, ring);
        previous = ring.supported;
        ring_start = ring_area;
    }
    horizontals.roof_outlines.add(floors);
}

void Weaver::connections2moves(WeaveRoofPart& inset)
{
    const coord_t line_width = meshGroupSettings().get<coord_t>("wall_line_width_x");
    const coord_t line_width2 = line_width * line_width;
    for (WeaveConnectionPart& part : inset.connections)
    {
        std::vector<WeaveConnectionSegment>& segments = part.segments;
        const auto isShort = [&part, &segments, line_width2](size_t idx)
        { return lengthSquared3D(segments[idx].to - moveStart(part, idx)) < line_width2; };
        for (size_t segment_idx = 0; segment_idx < segments.size(); segment_idx += 2)
        {
            const WeaveConnectionSegment& segment = segments[segment_idx];
            LAMIRA_ASSERT(segment.segmentType == WeaveSegmentType::UP);
            if (!isShort(segment_idx))
            {
                continue;
            }
            size_t idx = segment_idx;
            for (; idx < segments.size(); idx += 2)
            {
                LAMIRA_ASSERT(segments[idx].segmentType == WeaveSegmentType::UP);
                if (!isShort(idx))
                {
                    break;
                }
            }
            if (idx >= segments.size())
            {
                segments.erase(segments.begin() + segment_idx, segments.end());
                break;
            }
            // Keep the last short strand as a travel and its return as a flat line; the long strand now
            // two moves further on is not examined again.
            segments.erase(segments.begin() + segment_idx, segments.begin() + (idx - 2));
            segments[segment_idx].segmentType = WeaveSegmentType::MOVE;
            segments[segment_idx + 1].segmentType = WeaveSegmentType::DOWN_AND_FLAT;
            segment_idx += 2;
        }
    }
}

} // namespace lamira
