#ifndef COMMUNICATION_NEXILCOMMUNICATIONPRIVATE_H
#define COMMUNICATION_NEXILCOMMUNICATIONPRIVATE_H

#include <Nexil/Error.h>
#include <Nexil/Socket.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "communication/Lamira.pb.h"
#include "communication/NexilCommunication.h"
#include "settings/types/LayerIndex.h"
#include "utils/Coord_t.h"

namespace lamira
{

/*
 * The state of the socket front end: the socket, the job's counters, the G-code buffer and the
 * store of layer messages.
 *
 * The store (the four fields from finished_group_count to layer_messages) is reached from the
 * thread that writes layers (through the path buffer) and from the threads that build layer plans
 * (sendLayerComplete, called inside the log functions' critical section); every access takes
 * layer_messages_mutex and nothing logs while holding it. The other fields are used by one thread
 * at a time.
 */
class NexilCommunication::Private
{
  public:
    std::unique_ptr<Nexil::Socket> socket; //!< created by connect, closed by ~NexilCommunication
    uint32_t mesh_group_count = 0;         //!< object lists with at least one object in the Slice
    std::ostringstream gcode_stream;       //!< the G-code between two flushes

    uint32_t finished_group_count = 0; //!< mesh groups whose layer data has been handed over
    int32_t layer_message_count = 0;   //!< layer messages created in the job so far
    uint32_t layer_id_offset = 0;      //!< added to layer numbers: the earlier groups' layer messages
    std::unordered_map<int32_t, std::shared_ptr<proto::LayerOptimized>> layer_messages; //!< by id

    int32_t last_progress_per_mille = -1; //!< of the last Progress sent
    int32_t finished_job_count = 0;       //!< jobs completed on this connection
    uint32_t connect_poll_interval_ms = 100;
    size_t sent_message_count = 0; //!< messages handed to the socket (send)

    /// Hands message to the socket for sending and counts it.
    void send(std::shared_ptr<google::protobuf::Message> message);

    /// The socket's listener reports each error and state here (from the socket's thread): the
    /// error that came last before the connection ended tells why it ended.
    void noteError(const Nexil::Error& error);
    void noteState(Nexil::SocketState::SocketState state);

    /// Whether a socket in state is closed or broken: it sends and receives nothing more.
    static bool hasEnded(Nexil::SocketState::SocketState state);

    /// Whether the socket has been connected at some time.
    bool wasConnected() const;

    /// What ended the connection, for the log: the front end closed it, sent a bad frame, it broke,
    /// or it was never made.
    std::string describeEnd() const;

    /// Closes the socket after sending everything queued (the socket waits while the front end takes
    /// data). When a job was done and messages of it were not delivered, ends the process with
    /// status 1 at once: called from the destructor of the front end, while the process ends.
    void finishConnection();

    /// Adds the settings to the scene's global settings, in order (a later duplicate wins).
    void readGlobalSettingsMessage(const proto::SettingList& global_settings_message);

    /// Creates the "machine_extruder_count" extruder trains and fills them from the messages; ids
    /// out of range are skipped with a warning. More than MAX_EXTRUDERS trains end the process
    /// with status 2.
    void readExtruderSettingsMessage(const google::protobuf::RepeatedPtrField<proto::Extruder>& extruder_messages);

    /// Fills the next mesh group from a list with objects (a list without objects is skipped).
    /// A vertex that is not a finite number of millimetres ends the process with status 1.
    void readMeshGroupMessage(const proto::ObjectList& mesh_group_message);

    /// The message of a layer of the current mesh group (its id is layer_nr + layer_id_offset),
    /// created when the layer has none yet.
    std::shared_ptr<proto::LayerOptimized> getOptimizedLayerById(LayerIndex layer_nr);

    /// Stores a layer's print height and thickness (micrometres, sent as such).
    void setLayerHeight(LayerIndex layer_nr, coord_t z, coord_t thickness);

    /// Appends a path segment to a layer's message.
    void addPathSegment(LayerIndex layer_nr, proto::PathSegment&& segment);

    /// Counts a finished mesh group and lets the next group's layer ids follow this group's. After
    /// the job's last group, moves every layer message into messages (in order of their ids),
    /// empties the store and returns true.
    bool finishMeshGroup(std::vector<std::shared_ptr<proto::LayerOptimized>>& messages);

  private:
    std::mutex layer_messages_mutex;

    mutable std::mutex connection_mutex; //!< guards the four fields below
    bool was_connected = false;          //!< the socket reached the connected state
    bool has_ended = false;              //!< the socket reached the closed or error state
    Nexil::Error last_error;             //!< the last error reported
    Nexil::Error end_error;              //!< the last error reported before the end

    /// getOptimizedLayerById with layer_messages_mutex held.
    std::shared_ptr<proto::LayerOptimized> layerMessageLocked(LayerIndex layer_nr);
};

} // namespace lamira

#endif // COMMUNICATION_NEXILCOMMUNICATIONPRIVATE_H
