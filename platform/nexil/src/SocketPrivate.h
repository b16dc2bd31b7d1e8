#ifndef NEXIL_SOCKETPRIVATE_H
#define NEXIL_SOCKETPRIVATE_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Nexil/Socket.h"
#include "Nexil/SocketListener.h"

namespace Nexil
{

namespace wire
{
class FrameReader;
}

/*
 * The state of one socket, shared by the caller's threads and the I/O thread. Everything below
 * `mutex` is guarded by it. Listener callbacks are made with the mutex released, so that a
 * listener may call the socket (except close).
 */
class Socket::Private
{
  public:
    using Clock = std::chrono::steady_clock;

    /// While closing, how often the I/O thread looks whether the peer has taken bytes, milliseconds.
    static constexpr int drain_check_interval_ms = 50;

    Private();
    ~Private();

    mutable std::mutex mutex;
    std::condition_variable changed; //!< a message arrived or the state changed

    SocketState::SocketState state = SocketState::Initial;
    Error last_error;
    std::vector<std::unique_ptr<SocketListener>> listeners;
    std::unordered_map<std::string, const google::protobuf::Message*> message_types; //!< by full name
    uint32_t max_message_size = default_max_message_size;
    int stall_timeout_ms = drain_stall_timeout_ms; //!< close gives up after this long without progress

    std::deque<std::pair<MessagePtr, size_t>> received; //!< with their payload sizes
    size_t received_bytes = 0;                          //!< payload bytes in received
    std::deque<std::string> outgoing;                   //!< frames to send, in order
    size_t outgoing_offset = 0;                         //!< bytes of outgoing.front() already sent
    uint64_t bytes_sent = 0;                            //!< over the connection's life
    size_t dropped_count = 0;
    bool not_connected_reported = false; //!< NotConnected was reported in the current state
    bool close_requested = false;

    int connection_fd = -1;
    int listen_fd = -1;
    int listening_port = 0;
    int wake_fd = -1; //!< an eventfd that interrupts the I/O thread's wait
    std::string address;
    int port = 0;
    std::thread io_thread;

    /// Moves to new_state and tells the listeners. Call without holding mutex.
    void setState(SocketState::SocketState new_state);

    /// Records the error and tells the listeners. Call without holding mutex.
    void reportError(int error_code, const std::string& message);

    /// Interrupts the I/O thread's wait.
    void wake();

    /// Starts the I/O thread on body; false (with the error reported) when it cannot be started.
    bool startThread(void (Private::*body)());

    /// Whether the socket is still unused, so connect or listen may start; reports InvalidState
    /// when it is not.
    bool claimUnused(const char* operation);

    /// Counts the queued frames as dropped and forgets them. Call holding mutex.
    void dropOutgoing();

    // The I/O thread's work (IoThread.cpp).
    void runConnecting();
    void runListening();

  private:
    std::vector<SocketListener*> listenerSnapshot();

    /// Resolves, then tries every address until one accepts; -1 when none does or close was asked.
    int connectToPeer();
    /// Connects one socket to one address, waiting up to deadline; -1 on failure (errno set).
    int connectOne(const struct addrinfo& address_info, Clock::time_point deadline);
    /// Waits for fd to become ready for events or for a wake-up; the poll result for fd, 0 on timeout.
    short waitFor(int fd, short events, int timeout_ms);

    /// Moves messages both ways until the connection ends or close is asked and done.
    void transfer();
    /// The bytes sent that the peer's side has taken (acknowledged). Call holding mutex.
    uint64_t bytesTaken() const;
    /// Ends a close whose peer took nothing for stall_timeout milliseconds, dropping what is queued.
    void giveUpDraining(int stall_timeout);
    /// Writes queued bytes; false when the connection failed.
    bool writeQueued();
    /// Reads what has arrived into the reader and takes the frames; false when the connection ended.
    bool readArrived(wire::FrameReader& reader);
    /// Turns complete frames into received messages; false when the stream is broken.
    bool takeFrames(wire::FrameReader& reader);
    /// Drops the connection after a failure, reporting error_code and message.
    void fail(int error_code, const std::string& message);
    /// Sends the end of the stream, waits for the peer's end and closes.
    void endStream();
    /// Closes the connection's descriptor.
    void closeConnection();
};

} // namespace Nexil

#endif // NEXIL_SOCKETPRIVATE_H
