#ifndef COMMUNICATION_COMMUNICATION_H
#define COMMUNICATION_COMMUNICATION_H

#include <string>

#include "PrintFeature.h"
#include "settings/types/LayerIndex.h"
#include "settings/types/Velocity.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"

namespace lamira
{

class ConstPolygonRef;
class ExtruderTrain;
class Polygons;

/*
 * The one interface between the engine and whatever gave it its job (the socket front end or the
 * command line). The Application creates one, owns it and runs `while (hasSlice()) sliceNext();`.
 * Lengths are micrometres, velocities mm/s. No front end locks anything itself: sendLayerComplete
 * is called inside the process-wide unnamed critical section, the path operations from the one
 * thread that writes layers in order, sendProgress from whichever thread reports.
 */
class Communication
{
  public:
    virtual ~Communication() = default;

    /// Whether another job is to be processed.
    virtual bool hasSlice() const = 0;

    /// Whether G-code leaves the engine as one stream written front to back.
    virtual bool isSequential() const = 0;

    /// The overall progress of the current mesh group, 0 to 1.
    virtual void sendProgress(const float& progress) const = 0;

    /// Height and thickness of a finished layer.
    virtual void sendLayerComplete(const LayerIndex& layer_nr, const coord_t& z, const coord_t& thickness) = 0;

    /// Closed polygons of one kind of path.
    virtual void sendPolygons(const PrintFeatureType& type, const Polygons& polygons, const coord_t& line_width,
                              const coord_t& line_thickness, const Velocity& velocity) = 0;

    /// One closed polygon.
    virtual void sendPolygon(const PrintFeatureType& type, const ConstPolygonRef& polygon, const coord_t& line_width,
                             const coord_t& line_thickness, const Velocity& velocity) = 0;

    /// One line from the current position to `to`.
    virtual void sendLineTo(const PrintFeatureType& type, const Point& to, const coord_t& line_width,
                            const coord_t& line_thickness, const Velocity& velocity) = 0;

    /// Where the nozzle now is.
    virtual void sendCurrentPosition(const Point& position) = 0;

    /// The extruder whose paths follow.
    virtual void setExtruderForSend(const ExtruderTrain& extruder) = 0;

    /// The layer whose paths follow.
    virtual void setLayerForSend(const LayerIndex& layer_nr) = 0;

    /// Called once per processed mesh group.
    virtual void sendOptimizedLayerData() = 0;

    virtual void sendPrintTimeMaterialEstimates() const = 0;

    /// Called before a mesh group's G-code is written.
    virtual void beginGCode() = 0;

    /// Called when written G-code may leave the engine.
    virtual void flushGCode() = 0;

    /// The finished G-code header text.
    virtual void sendGCodePrefix(const std::string& prefix) const = 0;

    virtual void sendFinishedSlicing() const = 0;

    /// Processes one whole job.
    virtual void sliceNext() = 0;
};

} // namespace lamira

#endif // COMMUNICATION_COMMUNICATION_H
