/*
 * Collects the lines of a layer into flat arrays and packs them into one PathSegment for the layer
 * store. A buffer that is not empty holds a start point and then one more point for each line,
 * while type, width, thickness and feedrate have exactly one entry per line. Drawing calls append
 * to these arrays, and a change of layer or extruder flushes them first, since a segment belongs
 * to one layer and one extruder. The owner must flush once more at the end of a mesh group.
 */
#include "communication/NexilPathCompiler.h"

#include <string>

#include "communication/NexilCommunicationPrivate.h"
#include "utils/LittleEndian.h"
#include "utils/assertion.h"
#include "utils/polygon.h"

namespace lamira
{

/// A length in micrometres as millimetres.
static float toMillimetres(coord_t micrometres)
{
    // Divides in double and narrows only the result, so large coordinates are not rounded twice.
    return static_cast<float>(static_cast<double>(micrometres) / 1000.0);
}

/// The floats as 4 little-endian bytes each.
static std::string littleEndianBytes(const std::vector<float>& values)
{
    std::string bytes;
    bytes.reserve(values.size() * 4);
    for (const float value : values)
    {
        appendLittleEndianFloat(bytes, value);
    }
    return bytes;
}

NexilCommunication::PathCompiler::PathCompiler(NexilCommunication::Private& store) : store(store) {}

void NexilCommunication::PathCompiler::setLayer(LayerIndex new_layer_nr)
{
    if (new_layer_nr == layer_nr)
    {
        return;
    }
    // Flushed before the number changes, because flushPathSegments files the segment under the
    // current layer_nr.
    flushPathSegments();
    layer_nr = new_layer_nr;
}

void NexilCommunication::PathCompiler::setExtruder(int32_t new_extruder_nr)
{
    if (new_extruder_nr == extruder_nr)
    {
        return;
    }
    // The buffered lines still belong to the old extruder, whose number the flush writes into the
    // segment.
    flushPathSegments();
    extruder_nr = new_extruder_nr;
}

void NexilCommunication::PathCompiler::addPoint(const Point& p)
{
    points.push_back(toMillimetres(p.X));
    points.push_back(toMillimetres(p.Y));
    // Kept in exact micrometres, so later comparisons do not depend on rounded floats.
    last_point = p;
}

void NexilCommunication::PathCompiler::addLine(PrintFeatureType type, const Point& p, coord_t line_width,
                                               coord_t line_thickness, Velocity velocity)
{
    addPoint(p);
    line_types.push_back(type);
    line_widths.push_back(toMillimetres(line_width));
    line_thicknesses.push_back(toMillimetres(line_thickness));
    line_feedrates.push_back(static_cast<float>(velocity));
}

// A move without extrusion still fills every per-line array; leaving one out would shift the
// values of all later lines.
void NexilCommunication::PathCompiler::addTravel(const Point& p)
{
    addPoint(p);
    line_types.push_back(PrintFeatureType::NoneType);
    line_widths.push_back(0.001f);
    line_thicknesses.push_back(0.0f);
    line_feedrates.push_back(0.0f);
}

void NexilCommunication::PathCompiler::handleCurrentPosition(const Point& position)
{
    // In an empty buffer the position becomes the start point and makes no line.
    if (points.empty())
    {
        addPoint(position);
    }
    else if (position != last_point)
    {
        addTravel(position);
    }
}

void NexilCommunication::PathCompiler::sendPolygon(PrintFeatureType type, const ConstPolygonRef& polygon,
                                                   coord_t line_width, coord_t line_thickness, Velocity velocity)
{
    // A single point has no line to draw, and an empty polygon has no first point to read.
    if (polygon.size() < 2)
    {
        return;
    }
    const Point& first = polygon[0];
    handleCurrentPosition(first);
    for (size_t point_idx = 1; point_idx < polygon.size(); point_idx++)
    {
        // Skips repeated points, which would give lines of zero length.
        if (polygon[point_idx] != last_point)
        {
            addLine(type, polygon[point_idx], line_width, line_thickness, velocity);
        }
    }
    // Closes the outline: corners A, B, C, D give the lines AB, BC, CD and this one, DA. A polygon
    // that already ends on its first point needs none.
    if (first != polygon.back())
    {
        addLine(type, first, line_width, line_thickness, velocity);
    }
}

void NexilCommunication::PathCompiler::sendLineTo(PrintFeatureType type, const Point& to, coord_t line_width,
                                                  coord_t line_thickness, Velocity velocity)
{
    // A line needs a start, and a flush empties the buffer. After a change of layer or extruder, a
    // position or polygon therefore has to come first.
    LAMIRA_ASSERT(!points.empty() && "A point must already be in the buffer for sendLineTo(.) to function properly.");
    if (to != last_point)
    {
        addLine(type, to, line_width, line_thickness, velocity);
    }
}

void NexilCommunication::PathCompiler::flushPathSegments()
{
    // A lone start point makes no segment and stays in the buffer.
    if (line_types.empty())
    {
        return;
    }
    proto::PathSegment segment;
    segment.set_extruder(extruder_nr);
    segment.set_point_type(point_type);
    segment.set_points(littleEndianBytes(points));
    // Copies one byte per line, which relies on PrintFeatureType being one byte wide.
    segment.set_line_type(std::string(reinterpret_cast<const char*>(line_types.data()), line_types.size()));
    segment.set_line_width(littleEndianBytes(line_widths));
    segment.set_line_thickness(littleEndianBytes(line_thicknesses));
    segment.set_line_feedrate(littleEndianBytes(line_feedrates));
    store.addPathSegment(layer_nr, std::move(segment));

    // The end point goes too, so the next segment begins with a start point of its own.
    points.clear();
    line_types.clear();
    line_widths.clear();
    line_thicknesses.clear();
    line_feedrates.clear();
}

} // namespace lamira
