#ifndef COMMUNICATION_NEXILPATHCOMPILER_H
#define COMMUNICATION_NEXILPATHCOMPILER_H

#include <cstdint>
#include <vector>

#include "PrintFeature.h"
#include "communication/Lamira.pb.h"
#include "communication/NexilCommunication.h"
#include "settings/types/LayerIndex.h"
#include "settings/types/Velocity.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"

namespace lamira
{

class ConstPolygonRef;

/*
 * Collects the paths that the G-code writer reports into runs of consecutive lines of one layer
 * and one extruder, as the packed arrays of a PathSegment, and hands each finished run to the
 * layer-message store. Used by the thread that writes layers only.
 *
 * Invariant: points is empty or holds one point more than there are lines: the first point is
 * where the run starts, point i + 1 is the end of line i. The four line vectors have equal length.
 * Travel between two reported positions becomes a line of type NoneType.
 */
class NexilCommunication::PathCompiler
{
  public:
    explicit PathCompiler(NexilCommunication::Private& store);

    /// A new layer number flushes the buffered lines into the old layer's message.
    void setLayer(LayerIndex new_layer_nr);

    /// A new extruder number flushes the buffered lines.
    void setExtruder(int32_t new_extruder_nr);

    /// Where the nozzle is: the start of an empty run, else a travel line when it moved.
    void handleCurrentPosition(const Point& position);

    /// A closed polygon: a travel to its first point when needed, a line to each further point
    /// (repeated points skipped) and back to the first. Fewer than 2 points add nothing.
    void sendPolygon(PrintFeatureType type, const ConstPolygonRef& polygon, coord_t line_width, coord_t line_thickness,
                     Velocity velocity);

    /// A line from the current point; a line to the current point is dropped. A position must
    /// have been reported first (else the process stops with an assertion).
    void sendLineTo(PrintFeatureType type, const Point& to, coord_t line_width, coord_t line_thickness,
                    Velocity velocity);

    /// Hands the buffered lines to the store as one segment of the current layer and empties the
    /// buffer, keeping the current point. No lines: nothing happens.
    void flushPathSegments();

  private:
    NexilCommunication::Private& store;
    int32_t layer_nr = 0;
    int32_t extruder_nr = 0;
    proto::PathSegment::PointType point_type = proto::PathSegment::Point2D;
    std::vector<PrintFeatureType> line_types;
    std::vector<float> line_widths;      //!< mm
    std::vector<float> line_thicknesses; //!< mm
    std::vector<float> line_feedrates;   //!< mm/s
    std::vector<float> points;           //!< x, y of each point, mm
    Point last_point{0, 0};              //!< the last point appended to points

    /// Appends p to points only.
    void addPoint(const Point& p);
    /// Appends a line to p.
    void addLine(PrintFeatureType type, const Point& p, coord_t line_width, coord_t line_thickness, Velocity velocity);
    /// Appends a travel line to p.
    void addTravel(const Point& p);
};

} // namespace lamira

#endif // COMMUNICATION_NEXILPATHCOMPILER_H
