#ifndef NEXIL_SOCKET_H
#define NEXIL_SOCKET_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Nexil/Error.h"
#include "Nexil/SocketState.h"

namespace google::protobuf
{
class Message;
}

namespace Nexil
{

class SocketListener;

using MessagePtr = std::shared_ptr<google::protobuf::Message>;

/*
 * One message connection over TCP: protocol-buffer messages framed with their full type names
 * (README.md describes the bytes). A socket either connects to a peer or listens for one peer;
 * either way it serves one connection, after which it is Closed or in Error for good.
 *
 * One I/O thread per socket resolves, connects or accepts, writes the queued messages and reads
 * incoming ones. Every public call may come from any thread.
 */
class Socket
{
  public:
    /// The largest message payload a socket accepts unless setMaxMessageSize lowers it (256 MiB).
    static constexpr uint32_t default_max_message_size = 256u << 20;

    /// How long takeNextMessage(true) waits for a message, milliseconds.
    static constexpr int receive_wait_ms = 100;

    /// How long connecting may take before it fails, milliseconds.
    static constexpr int connect_timeout_ms = 30000;

    /// How long close waits while the peer takes none of the queued bytes, milliseconds, unless
    /// setDrainStallTimeout changes it.
    static constexpr int drain_stall_timeout_ms = 10000;

    /// How long close waits for the peer's end of the stream after sending its own, milliseconds.
    static constexpr int linger_timeout_ms = 2000;

    /// A socket in state Initial.
    Socket();

    /// Closes the socket (see close) and deletes its listeners.
    virtual ~Socket();

    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    SocketState::SocketState getState() const;

    /// The error reported last; an invalid Error when there was none.
    Error getLastError() const;

    /// Adds a listener; the socket owns it from now on and deletes it when the socket is destroyed.
    void addListener(SocketListener* listener);

    /// Makes messages of the type of message_type (a default instance, which must outlive the
    /// socket) known under its full type name, so that they can be sent and received.
    void registerMessageType(const google::protobuf::Message* message_type);

    /// Lowers the payload size above which messages are refused, in both directions. Values above
    /// default_max_message_size are taken as that.
    void setMaxMessageSize(uint32_t bytes);

    /// Changes how long close waits while the peer takes none of the queued bytes (milliseconds,
    /// at least 1); call before close.
    void setDrainStallTimeout(int timeout_ms);

    /// Starts connecting to address (a host name, IPv4 or IPv6 address) and port, and returns at
    /// once: the state becomes Connecting, then Connected, or Error when it fails.
    void connect(const std::string& address, int port);

    /// Binds address and port (0 takes any free port) and waits on the I/O thread for one peer:
    /// the state becomes Listening, or Error when binding fails (before this returns), and
    /// Connected once a peer has connected.
    void listen(const std::string& address, int port);

    /// The local port of a listening socket (the one chosen when port 0 was asked for); 0 before.
    int getListeningPort() const;

    /// Ends the connection: sends what is queued (waiting while the peer takes it, at most
    /// drain_stall_timeout_ms without progress), ends the stream, waits up to linger_timeout_ms for
    /// the peer's end and releases everything. The state becomes Closed unless it is Error. Safe to
    /// call more than once; not from a listener callback.
    void close();

    /// Queues a message for sending and returns without waiting for the transmission; the socket
    /// serialises it before returning, so the caller may drop or reuse it at once. While the
    /// socket is Connecting or Listening the message waits for the connection. A message that
    /// cannot be sent (no connection, type not registered, too big) is dropped and counted, and an
    /// error is reported (NotConnected once per state).
    void sendMessage(MessagePtr message);

    /// The next received message in arrival order, or null when there is none. With wait_briefly,
    /// waits up to receive_wait_ms for one to arrive (less when the connection ends meanwhile).
    MessagePtr takeNextMessage(bool wait_briefly);

    /// The number of messages given to sendMessage that were not and will not be transmitted.
    size_t getDroppedMessageCount() const;

  private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace Nexil

#endif // NEXIL_SOCKET_H
