// The horizontal fills of a wire print (the bottom, roofs and floors): per ring and chain a zig-zag
// pass between two rings and a flat pass along the new ring, then the borders of the areas.
#include "Wireframe2gcode.h"
#include "gcodeExport.h"
#include "utils/logoutput.h"

namespace lamira
{

// The zig-zag pass of the bottom goes straight to each planned end, without the sag and pull
// corrections or the pauses that roof strands get. Up, down and flat moves are treated alike:
// bottom speed, but the flow of strands rather than of flat lines.
const Wireframe2gcode::ConnectionHandler Wireframe2gcode::bottom_connection_handler =
    [](Wireframe2gcode& writer, WeaveConnectionPart& part, unsigned int segment_idx)
{
    const WeaveConnectionSegment& segment = part.segments[segment_idx];
    // A DOWN_AND_FLAT still has to bring the nozzle to its end, because the next extrusion starts
    // from wherever the nozzle stands.
    if (segment.segmentType == WeaveSegmentType::MOVE || segment.segmentType == WeaveSegmentType::DOWN_AND_FLAT)
    {
        writer.writeMoveWithRetract(segment.to);
        return;
    }
    writer.gcode.writeExtrusion(segment.to, writer.speed_bottom, writer.extrusion_mm3_per_mm_connection,
                                PrintFeatureType::Skin, false);
};

const Wireframe2gcode::FlatHandler Wireframe2gcode::bottom_flat_handler =
    [](Wireframe2gcode& writer, WeaveConnectionSegment& segment)
{ writer.writeFlatSegment(segment, writer.speed_bottom, false); };

const Wireframe2gcode::ConnectionHandler Wireframe2gcode::roof_connection_handler =
    [](Wireframe2gcode& writer, WeaveConnectionPart& part, unsigned int segment_idx)
{ writer.handle_roof_segment(part, segment_idx); };

const Wireframe2gcode::FlatHandler Wireframe2gcode::roof_flat_handler =
    [](Wireframe2gcode& writer, WeaveConnectionSegment& segment)
{ writer.writeFlatSegment(segment, writer.speed_flat, true); };

void Wireframe2gcode::writeFlatSegment(const WeaveConnectionSegment& segment, const Velocity& speed, bool pause_after)
{
    if (segment.segmentType == WeaveSegmentType::MOVE)
    {
        writeMoveWithRetract(segment.to);
        return;
    }
    // The nozzle stays where it is, so the next flat line starts from the last point written.
    if (segment.segmentType == WeaveSegmentType::DOWN_AND_FLAT)
    {
        return;
    }
    gcode.writeExtrusion(segment.to, speed, extrusion_mm3_per_mm_flat, PrintFeatureType::Skin, false);
    if (pause_after)
    {
        gcode.writeDelay(flat_delay);
    }
}

// Each chain gets both passes before the next chain starts, since its flat pass runs over the
// strand ends its zig-zag has just made. Without rings, just the outlines are written. The
// handlers choose speed, flow and pauses; this method sets the order.
void Wireframe2gcode::writeFill(std::vector<WeaveRoofPart>& infill_insets, Polygons& outlines,
                                const ConnectionHandler& connection_handler, const FlatHandler& flat_handler)
{
    gcode.writeTypeComment(PrintFeatureType::Infill);
    for (WeaveRoofPart& ring : infill_insets)
    {
        for (WeaveConnectionPart& part : ring.connections)
        {
            gcode.writeTypeComment(PrintFeatureType::Support);
            std::vector<WeaveConnectionSegment>& segments = part.segments;
            // Leading travels only move the start.
            Point3 start = part.from;
            unsigned int first_printed = 0;
            // For MOVE a, MOVE b, UP c this gives start b and index 2, so one travel replaces two.
            while (first_printed < segments.size() && segments[first_printed].segmentType == WeaveSegmentType::MOVE)
            {
                start = segments[first_printed].to;
                first_printed++;
            }
            // Also true for a chain without segments; neither pass is written.
            if (first_printed == segments.size())
            {
                continue;
            }
            writeMoveWithRetract(start);
            for (unsigned int segment_idx = first_printed; segment_idx < segments.size(); segment_idx++)
            {
                connection_handler(*this, part, segment_idx);
            }
            gcode.writeTypeComment(PrintFeatureType::InnerWall);
            for (WeaveConnectionSegment& segment : segments)
            {
                // Down moves end on the previous ring. For UP a, DOWN b, UP c the zig-zag visits
                // a, b, c and the flat pass a, c.
                if (segment.segmentType != WeaveSegmentType::DOWN)
                {
                    flat_handler(*this, segment);
                }
            }
        }
    }

    gcode.writeTypeComment(PrintFeatureType::OuterWall);
    for (ConstPolygonRef outline : outlines)
    {
        // back() below needs at least one point.
        if (outline.empty())
        {
            continue;
        }
        // Starting at the last point closes the loop: for A, B, C, D the lines are D-A, A-B, B-C
        // and C-D.
        writeMoveWithRetract(outline.back());
        for (const Point& point : outline)
        {
            // Outlines are two-dimensional; the height is the one the preceding moves left the
            // nozzle at.
            WeaveConnectionSegment segment(Point3(point.X, point.Y, gcode.getPositionZ()), WeaveSegmentType::FLAT);
            flat_handler(*this, segment);
        }
    }
}

void Wireframe2gcode::handle_roof_segment(WeaveConnectionPart& part, unsigned int segment_idx)
{
    const std::vector<WeaveConnectionSegment>& segments = part.segments;
    const WeaveConnectionSegment& segment = segments[segment_idx];
    switch (segment.segmentType)
    {
    case WeaveSegmentType::UP:
        writeRoofStrand(part, segment_idx);
        break;
    case WeaveSegmentType::DOWN:
        // Unlike an upward strand, this one is aimed at its planned end without corrections.
        gcode.writeExtrusion(segment.to, speed_down, extrusion_mm3_per_mm_connection, PrintFeatureType::Skin, false);
        gcode.writeDelay(roof_outer_delay);
        break;
    case WeaveSegmentType::FLAT:
        logError("Flat move in connection!");
        break;
    case WeaveSegmentType::MOVE:
    case WeaveSegmentType::DOWN_AND_FLAT:
        // A collapsed run: travel straight on to the end of its return on the outer ring.
        if (segment_idx + 1 < segments.size() &&
            segments[segment_idx + 1].segmentType != WeaveSegmentType::DOWN_AND_FLAT)
        {
            // In a run of three DOWN_AND_FLAT followed by an UP, the first two write nothing and
            // the third travels. A run that ends the chain writes no travel, as no strand follows
            // it.
            writeMoveWithRetract(segment.to);
        }
        break;
    }
}

void Wireframe2gcode::writeRoofStrand(WeaveConnectionPart& part, unsigned int segment_idx)
{
    const WeaveConnectionSegment& segment = part.segments[segment_idx];
    const Point3 strand = segment.to - moveStart(part, segment_idx);
    // The push below is scaled by the strand's length, which must not be zero.
    if (strand == Point3())
    {
        return;
    }
    // Raised by the expected sag, pushed forward along the strand and pulled back against the next move.
    Point3 target = segment.to + Point3(0, 0, roof_fall_down);
    // With a pull of 600, a strand of (3000, 0, 4000) has length 5000 and is pushed by (360, 0,
    // 480), so the push raises the target too.
    target = target + scaled(strand, roof_drag_along, length3D(strand));
    // The pull back is horizontal and measured from the planned end, not the shifted target.
    // Clamping comes last so that it covers the sum of the corrections.
    target = insideMachine(target - horizontalOfLength(nextMove(part, segment_idx).to - segment.to, roof_drag_along));
    gcode.writeExtrusion(target, speed_up, extrusion_mm3_per_mm_connection, PrintFeatureType::Skin, false);
}

} // namespace lamira
