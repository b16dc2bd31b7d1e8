/*
 * Holds the engine's side of a socket conversation with the front end: connect opens it, hasSlice
 * tells whether to go on, and sliceNext turns a Slice message into a job on the calling thread.
 * While that job computes, its results come back in through the send and flush methods. Progress,
 * G-code and estimates go out as messages of their own, whereas layer paths pass through the path
 * compiler into a shared store and leave together once the last mesh group is done. private_data
 * carries the socket, counters and buffers these methods share.
 */
#include "communication/NexilCommunication.h"

#include <Nexil/SocketListener.h>
#include <chrono>
#include <thread>

#include "Application.h"
#include "ExtruderTrain.h"
#include "FffProcessor.h"
#include "Slice.h"
#include "communication/NexilCommunicationPrivate.h"
#include "communication/NexilPathCompiler.h"
#include "utils/logoutput.h"
#include "utils/polygon.h"

namespace lamira
{

namespace
{

/// The pause after a job before the next message is taken.
constexpr std::chrono::milliseconds pause_after_slice(250);

/// The Nexil error code of a peer that closed the connection: the normal end, no failure.
constexpr int connection_closed_error_code = 13;

/// Logs what the socket reports and notes it for the front end; callbacks come from the socket's own
/// thread.
class Listener : public Nexil::SocketListener
{
  public:
    // Only a reference is kept, so the Private object has to outlive every callback the socket may
    // still make.
    explicit Listener(NexilCommunication::Private& connection) : connection(connection) {}

    // Recorded under a lock in noteState, because the main thread reads the result through
    // wasConnected and describeEnd.
    void stateChanged(Nexil::SocketState::SocketState state) override { connection.noteState(state); }
    // Nothing to do here: sliceNext takes messages from the socket itself, on its own thread.
    void messageReceived() override {}
    void error(const Nexil::Error& error) override
    {
        // Noted before the code is looked at, so that describeEnd can also name a plain close as
        // the reason.
        connection.noteError(error);
        if (error.getErrorCode() == connection_closed_error_code)
        {
            log("%s\n", error.getErrorMessage().c_str());
            return;
        }
        // The text is passed as an argument and not as the format, so a percent sign in it does no
        // harm.
        logError("%s\n", error.getErrorMessage().c_str());
    }

  private:
    NexilCommunication::Private& connection;
};

} // namespace

// The path compiler takes a reference to *private_data, so private_data must be built first.
// Members are initialised in the order the class declares them, which therefore has to stay as it
// is.
NexilCommunication::NexilCommunication()
    : private_data(std::make_unique<Private>()), path_compiler(std::make_unique<PathCompiler>(*private_data))
{
}

NexilCommunication::~NexilCommunication()
{
    log("Closing connection.\n");
    // Without a call to connect there is no socket and nothing to finish.
    if (private_data->socket)
    {
        private_data->finishConnection();
    }
    // Freed before private_data, which it refers to.
    path_compiler.reset();
    private_data.reset();
}

void NexilCommunication::connect(const std::string& address, unsigned short port)
{
    private_data->socket = std::make_unique<Nexil::Socket>();
    Nexil::Socket& socket = *private_data->socket;
    // The listener is added before connect is called, so it can hear the state changes and errors
    // of the connection attempt itself.
    socket.addListener(new Listener(*private_data));
    socket.registerMessageType(&proto::Slice::default_instance());
    socket.registerMessageType(&proto::Layer::default_instance());
    socket.registerMessageType(&proto::LayerOptimized::default_instance());
    socket.registerMessageType(&proto::Progress::default_instance());
    socket.registerMessageType(&proto::GCodeLayer::default_instance());
    socket.registerMessageType(&proto::PrintTimeMaterialEstimates::default_instance());
    socket.registerMessageType(&proto::SettingList::default_instance());
    socket.registerMessageType(&proto::GCodePrefix::default_instance());
    socket.registerMessageType(&proto::SlicingFinished::default_instance());
    socket.registerMessageType(&proto::SettingExtruder::default_instance());

    log("Connecting to %s:%i\n", address.c_str(), static_cast<int>(port));
    socket.connect(address, port);
    // A socket that closes while connecting ends the wait as well as one that fails.
    Nexil::SocketState::SocketState state = socket.getState();
    // Polls until the attempt is decided either way. With an interval of 0 the loop spins without
    // sleeping.
    while (state != Nexil::SocketState::Connected && !Private::hasEnded(state))
    {
        if (private_data->connect_poll_interval_ms > 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(private_data->connect_poll_interval_ms));
        }
        state = socket.getState();
    }
    if (state == Nexil::SocketState::Connected)
    {
        private_data->noteState(state); // before the socket's own thread may tell the listener
    }
    // Asks for the recorded history and not for the current state: a socket that connected and
    // closed between two polls leaves the loop as closed, yet still counts as connected if the
    // listener saw it.
    if (private_data->wasConnected())
    {
        // A connection that ended at once is reported by hasSlice, with what ended it.
        log("Connected to %s:%i\n", address.c_str(), static_cast<int>(port));
        return;
    }
    logError("Could not connect to the front end at %s:%i.\n", address.c_str(), static_cast<int>(port));
}

bool NexilCommunication::hasSlice() const
{
    // A socket that was never created counts as closed, so asking before connect ends the process
    // below instead of dereferencing null.
    const Nexil::SocketState::SocketState state =
        private_data->socket ? private_data->socket->getState() : Nexil::SocketState::Closed;
    if (private_data->finished_job_count == 0)
    {
        if (!Private::hasEnded(state))
        {
            return true;
        }
        // No job ran: ending with status 0 would report a failure as success.
        exitWithError(1, "No slice job was done: %s.\n", private_data->describeEnd().c_str());
    }
    // Once a job is finished the answer no longer depends on the socket, so a front end that stays
    // connected does not get a second job.
    return false;
}

bool NexilCommunication::isSequential() const
{
    return false;
}

void NexilCommunication::sendProgress(const float& progress) const
{
    // The cast cuts off the fraction: 0.4561 and 0.4567 both become 456, so the second of them is
    // not sent.
    const int32_t per_mille = static_cast<int32_t>(progress * 1000.0f);
    if (per_mille == private_data->last_progress_per_mille)
    {
        return;
    }
    // In floating point: the share of the finished groups plus this group's share.
    const float group_count = static_cast<float>(private_data->mesh_group_count);
    // With 4 groups of which 1 is finished, a progress of 0.5 in the current one gives (1 + 0.5) /
    // 4 = 0.375 for the job.
    const float finished = static_cast<float>(private_data->finished_group_count);
    auto message = std::make_shared<proto::Progress>();
    message->set_amount(group_count > 0 ? (finished + progress) / group_count : progress);
    private_data->send(message);
    private_data->last_progress_per_mille = per_mille;
}

void NexilCommunication::sendLayerComplete(const LayerIndex& layer_nr, const coord_t& z, const coord_t& thickness)
{
    // Goes straight to the locked store and leaves the path buffer alone, because threads that
    // build layer plans call this while another thread may be filling that buffer.
    private_data->setLayerHeight(layer_nr, z, thickness);
}

void NexilCommunication::sendPolygons(const PrintFeatureType& type, const Polygons& polygons, const coord_t& line_width,
                                      const coord_t& line_thickness, const Velocity& velocity)
{
    for (size_t polygon_idx = 0; polygon_idx < polygons.size(); polygon_idx++)
    {
        // Consecutive polygons share one buffer; the compiler joins the end of one to the start of
        // the next with a travel line.
        path_compiler->sendPolygon(type, polygons[polygon_idx], line_width, line_thickness, velocity);
    }
}

void NexilCommunication::sendPolygon(const PrintFeatureType& type, const ConstPolygonRef& polygon,
                                     const coord_t& line_width, const coord_t& line_thickness, const Velocity& velocity)
{
    path_compiler->sendPolygon(type, polygon, line_width, line_thickness, velocity);
}

void NexilCommunication::sendLineTo(const PrintFeatureType& type, const Point& to, const coord_t& line_width,
                                    const coord_t& line_thickness, const Velocity& velocity)
{
    path_compiler->sendLineTo(type, to, line_width, line_thickness, velocity);
}

void NexilCommunication::sendCurrentPosition(const Point& position)
{
    path_compiler->handleCurrentPosition(position);
}

void NexilCommunication::setExtruderForSend(const ExtruderTrain& extruder)
{
    path_compiler->setExtruder(static_cast<int32_t>(extruder.extruder_nr));
}

void NexilCommunication::setLayerForSend(const LayerIndex& layer_nr)
{
    path_compiler->setLayer(layer_nr);
}

void NexilCommunication::sendOptimizedLayerData()
{
    // Must come before finishMeshGroup: that call moves the layer id offset on, and segments
    // flushed after it would land on layers of the next group.
    path_compiler->flushPathSegments();
    std::vector<std::shared_ptr<proto::LayerOptimized>> messages;
    // False means that more groups follow; their layers are collected in the same store and
    // nothing is sent yet.
    if (!private_data->finishMeshGroup(messages))
    {
        return;
    }
    log("Sending %d layers.", static_cast<int>(messages.size()));
    for (const std::shared_ptr<proto::LayerOptimized>& message : messages)
    {
        logDebug("Sending layer data for layer %i of %i.\n", message->id(), static_cast<int>(messages.size()));
        private_data->send(message);
    }
}

void NexilCommunication::sendPrintTimeMaterialEstimates() const
{
    logDebug("Sending print time and material estimates.\n");
    GCodeExport& gcode = FffProcessor::instance.gcode_writer.gcode;
    const auto times = gcode.getTotalPrintTimePerFeature();
    auto message = std::make_shared<proto::PrintTimeMaterialEstimates>();
    // The times are read by position, so a change in the order of that array has to be followed in
    // these indices.
    message->set_time_none(static_cast<float>(times[0]));
    message->set_time_inset_0(static_cast<float>(times[1]));
    message->set_time_inset_x(static_cast<float>(times[2]));
    message->set_time_skin(static_cast<float>(times[3]));
    message->set_time_support(static_cast<float>(times[4]));
    message->set_time_skirt(static_cast<float>(times[5]));
    message->set_time_infill(static_cast<float>(times[6]));
    message->set_time_support_infill(static_cast<float>(times[7]));
    message->set_time_travel(static_cast<float>(times[8]));
    message->set_time_retract(static_cast<float>(times[9]));
    message->set_time_support_interface(static_cast<float>(times[10]));
    // Reads the scene through current_slice, so the estimates must be sent while the job is still
    // set up.
    const size_t extruder_count = Application::getInstance().current_slice->scene.extruders.size();
    for (size_t extruder_nr = 0; extruder_nr < extruder_count; extruder_nr++)
    {
        proto::MaterialEstimates* material = message->add_materialestimates();
        material->set_id(static_cast<int64_t>(extruder_nr));
        material->set_material_amount(static_cast<float>(gcode.getTotalFilamentUsed(extruder_nr)));
    }
    private_data->send(message);
    logDebug("Done sending print time and material estimates.\n");
}

void NexilCommunication::beginGCode()
{
    // The writer gets the address of the buffer, so private_data must stay alive for as long as
    // G-code is written.
    FffProcessor::instance.gcode_writer.gcode.setOutputStream(&private_data->gcode_stream);
}

void NexilCommunication::flushGCode()
{
    const std::string text = private_data->gcode_stream.str();
    if (text.empty())
    {
        return;
    }
    auto message = std::make_shared<proto::GCodeLayer>();
    message->set_data(text);
    private_data->send(message);
    // Without this the next flush would send the same text again, as str() copies the buffer and
    // does not drain it.
    private_data->gcode_stream.str("");
}

void NexilCommunication::sendGCodePrefix(const std::string& prefix) const
{
    auto message = std::make_shared<proto::GCodePrefix>();
    message->set_data(prefix);
    private_data->send(message);
}

void NexilCommunication::sendFinishedSlicing() const
{
    private_data->send(std::make_shared<proto::SlicingFinished>());
    logDebug("Sent slicing finished message.\n");
}

/// Settings whose value every settings object of the job reads from one extruder train; the first
/// entry for a key counts, extruder numbers out of range are ignored.
static void readLimitsToExtruders(const proto::Slice& slice_message, Scene& scene)
{
    for (const proto::SettingExtruder& limit : slice_message.limit_to_extruder())
    {
        // The trains must exist by now, or each limit would be out of range. The negative test
        // comes first because the cast would turn -1 into a huge number.
        if (limit.extruder() < 0 || static_cast<size_t>(limit.extruder()) >= scene.extruders.size())
        {
            continue;
        }
        // emplace leaves an existing key untouched, which makes the first entry win. The map holds
        // the address of the train, so the trains must stay in place from here on.
        scene.limit_to_extruder.emplace(limit.name(), &scene.extruders[static_cast<size_t>(limit.extruder())]);
    }
}

void NexilCommunication::sliceNext()
{
    const std::shared_ptr<proto::Slice> slice_message =
        std::dynamic_pointer_cast<proto::Slice>(private_data->socket->takeNextMessage(true));
    // The cast gives null both when no message came and when it was of another type; either way
    // the caller simply asks hasSlice again.
    if (!slice_message)
    {
        return;
    }
    logDebug("Received a Slice message.\n");
    // Built with the number of all object lists, which is an upper bound: lists without objects
    // use up no mesh group.
    Slice slice(static_cast<size_t>(slice_message->object_lists_size()));
    // Set before the readers below run, since they find the scene through this pointer.
    Application::getInstance().current_slice = &slice;
    // The order matters: the global settings hold the number of extruder trains, the limits point
    // to those trains, and each mesh looks up its train by extruder_nr.
    private_data->readGlobalSettingsMessage(slice_message->global_settings());
    private_data->readExtruderSettingsMessage(slice_message->extruders());
    readLimitsToExtruders(*slice_message, slice.scene);
    // Doubles as the index of the next group to fill, so it has to start at 0 for each message.
    private_data->mesh_group_count = 0;
    for (const proto::ObjectList& object_list : slice_message->object_lists())
    {
        private_data->readMeshGroupMessage(object_list);
    }
    logDebug("Done reading Slice message.\n");

    // Only lists with objects count: a job of empty lists has nothing to slice (and no group to
    // divide the progress by).
    if (private_data->mesh_group_count > 0)
    {
        // G-code written outside a processed group (the job's end code) reaches the front end too.
        beginGCode();
        slice.compute();
        // Comes before the flush, so that whatever the writer still puts out goes along with the
        // last GCodeLayer.
        FffProcessor::instance.gcode_writer.finalize();
        flushGCode();
        sendPrintTimeMaterialEstimates();
        // Sent last, after the G-code and the estimates, so its arrival tells the front end that
        // the result is complete.
        sendFinishedSlicing();
        slice.reset();
        // This makes hasSlice return false. The branch below leaves the count alone, so the engine
        // keeps listening.
        private_data->finished_job_count++;
    }
    else
    {
        logError("Received a Slice message without any object to slice; waiting for the next message.\n");
    }
    std::this_thread::sleep_for(pause_after_slice);
    // slice is a local object, so the global pointer must not survive this call.
    Application::getInstance().current_slice = nullptr;
}

} // namespace lamira
