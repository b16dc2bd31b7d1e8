#ifndef COMMUNICATION_NEXILCOMMUNICATION_H
#define COMMUNICATION_NEXILCOMMUNICATION_H

#include <memory>
#include <string>

#include "communication/Communication.h"

namespace lamira
{

/*
 * The front end of the "connect" command: connects to a front-end application through a Nexil
 * message socket, receives one Slice message, runs that job and sends back progress, G-code, the
 * layer paths for the preview, the G-code header, the estimates and the end of the job. One job
 * per connection; afterwards hasSlice is false and the process ends.
 *
 * The layer-data operations fill a path buffer (PathCompiler) on the thread that writes layers and
 * a store of layer messages that the threads building layer plans reach too; the store has a lock
 * of its own. Everything else runs on the main thread, sendProgress on one thread at a time.
 */
class NexilCommunication : public Communication
{
  public:
    class Private;
    class PathCompiler;

    NexilCommunication();

    /// Logs "Closing connection.", closes the socket (sending what is still queued) and frees it.
    /// When the job's result did not wholly reach the front end, logs an error and ends the process
    /// with status 1.
    ~NexilCommunication() override;

    /// Creates the socket, registers the protocol's message types, starts connecting and waits
    /// until the socket is connected or has failed or closed. Called once, before the main loop.
    void connect(const std::string& address, unsigned short port);

    /// True while the socket is open and no job has finished. When the connection has ended
    /// before any job finished, logs an error and ends the process with status 1.
    bool hasSlice() const override;

    bool isSequential() const override;

    /// Sends a Progress for the whole job when the mesh group's progress, in whole per mille,
    /// differs from the one sent last.
    void sendProgress(const float& progress) const override;

    void sendLayerComplete(const LayerIndex& layer_nr, const coord_t& z, const coord_t& thickness) override;
    void sendPolygons(const PrintFeatureType& type, const Polygons& polygons, const coord_t& line_width,
                      const coord_t& line_thickness, const Velocity& velocity) override;
    void sendPolygon(const PrintFeatureType& type, const ConstPolygonRef& polygon, const coord_t& line_width,
                     const coord_t& line_thickness, const Velocity& velocity) override;
    void sendLineTo(const PrintFeatureType& type, const Point& to, const coord_t& line_width,
                    const coord_t& line_thickness, const Velocity& velocity) override;
    void sendCurrentPosition(const Point& position) override;
    void setExtruderForSend(const ExtruderTrain& extruder) override;
    void setLayerForSend(const LayerIndex& layer_nr) override;

    /// Counts the finished mesh group; after the job's last one sends every layer message, in
    /// order of their ids.
    void sendOptimizedLayerData() override;

    void sendPrintTimeMaterialEstimates() const override;

    /// G-code written from now on goes into the front end's text buffer.
    void beginGCode() override;

    /// Sends the buffered G-code as one GCodeLayer and empties the buffer; nothing when empty.
    void flushGCode() override;

    void sendGCodePrefix(const std::string& prefix) const override;
    void sendFinishedSlicing() const override;

    /// Takes the next message (waiting briefly); a Slice becomes one job, other messages are
    /// dropped. A Slice without any object runs nothing (an error is logged) and the engine waits
    /// for the next message.
    void sliceNext() override;

  private:
    std::unique_ptr<Private> private_data;
    std::unique_ptr<PathCompiler> path_compiler; //!< refers to private_data
};

} // namespace lamira

#endif // COMMUNICATION_NEXILCOMMUNICATION_H
