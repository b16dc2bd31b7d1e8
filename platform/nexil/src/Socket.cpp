/*
 * Implements the calls that other threads make on a socket, and the helpers they share with its
 * I/O thread. A call changes the shared data under one mutex and, where the I/O thread must react,
 * writes to an eventfd that ends its sleep in poll. Connecting and listening store their
 * parameters and set the state before the thread starts; closing sets a flag, wakes the thread and
 * joins it. Listeners are called with the mutex released, so they can call back into the socket.
 */
#include "Nexil/Socket.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

#include "Frame.h"
#include "SocketPrivate.h"

namespace Nexil
{

// Non-blocking, so that neither writing nor reading the counter can hold up a thread. A failure
// leaves -1, which startThread reports later.
Socket::Private::Private() : wake_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Socket::Private::~Private()
{
    if (wake_fd >= 0)
    {
        ::close(wake_fd);
    }
}

// Copies the pointers so that the callbacks can run without the mutex. They stay valid because
// listeners are only added while the socket exists.
std::vector<SocketListener*> Socket::Private::listenerSnapshot()
{
    std::lock_guard<std::mutex> guard(mutex);
    std::vector<SocketListener*> snapshot;
    for (const std::unique_ptr<SocketListener>& listener : listeners)
    {
        snapshot.push_back(listener.get());
    }
    return snapshot;
}

// Must be called without the mutex. Setting the current state again does nothing, so calling close
// twice does not notify the listeners twice.
void Socket::Private::setState(SocketState::SocketState new_state)
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (state == new_state)
        {
            return;
        }
        state = new_state;
        // Each new state may report NotConnected once more.
        not_connected_reported = false;
    }
    changed.notify_all();
    for (SocketListener* listener : listenerSnapshot())
    {
        listener->stateChanged(new_state);
    }
}

// Stores the error before calling the listeners, and leaves the state alone: whether the
// connection survives is up to the caller. Must be called without the mutex.
void Socket::Private::reportError(int error_code, const std::string& message)
{
    const Error error(error_code, message);
    {
        std::lock_guard<std::mutex> guard(mutex);
        last_error = error;
    }
    for (SocketListener* listener : listenerSnapshot())
    {
        listener->error(error);
    }
}

// The eventfd stays readable until it is read, so a wake-up sent before the I/O thread reaches its
// poll is not lost.
void Socket::Private::wake()
{
    const uint64_t one = 1;
    if (wake_fd >= 0)
    {
        const ssize_t written = ::write(wake_fd, &one, sizeof(one));
        (void)written; // a full counter already wakes the thread
    }
}

// Starts the I/O thread with the given member function as its body. On failure the state becomes
// Error and no thread exists, which close recognises because io_thread is not joinable.
bool Socket::Private::startThread(void (Private::*body)())
{
    if (wake_fd < 0)
    {
        reportError(ErrorCode::CreateFailed,
                    std::string("Cannot create the wake-up descriptor: ") + std::strerror(errno));
        setState(SocketState::Error);
        return false;
    }
    try
    {
        io_thread = std::thread(body, this);
    }
    catch (const std::system_error& failure)
    {
        reportError(ErrorCode::CreateFailed, std::string("Cannot start the I/O thread: ") + failure.what());
        setState(SocketState::Error);
        return false;
    }
    return true;
}

// The caller must hold the mutex. A partly sent frame counts as one dropped message, and the
// offset into it is reset with the queue.
void Socket::Private::dropOutgoing()
{
    dropped_count += outgoing.size();
    outgoing.clear();
    outgoing_offset = 0;
}

Socket::Socket() : d(new Private) {}

Socket::~Socket()
{
    // Called from any thread but the I/O thread, this joins the I/O thread before the data it uses
    // is destroyed.
    close();
}

SocketState::SocketState Socket::getState() const
{
    std::lock_guard<std::mutex> guard(d->mutex);
    return d->state;
}

Error Socket::getLastError() const
{
    std::lock_guard<std::mutex> guard(d->mutex);
    return d->last_error;
}

void Socket::addListener(SocketListener* listener)
{
    if (!listener)
    {
        return;
    }
    std::lock_guard<std::mutex> guard(d->mutex);
    d->listeners.emplace_back(listener);
}

void Socket::registerMessageType(const google::protobuf::Message* message_type)
{
    if (!message_type)
    {
        return;
    }
    std::lock_guard<std::mutex> guard(d->mutex);
    // Only the pointer is stored; registering the same type name again replaces it.
    d->message_types[message_type->GetDescriptor()->full_name()] = message_type;
}

void Socket::setMaxMessageSize(uint32_t bytes)
{
    std::lock_guard<std::mutex> guard(d->mutex);
    d->max_message_size = std::min(bytes, default_max_message_size);
}

void Socket::setDrainStallTimeout(int timeout_ms)
{
    std::lock_guard<std::mutex> guard(d->mutex);
    d->stall_timeout_ms = std::max(1, timeout_ms);
}

// Lets connect or listen proceed only in state Initial, with no thread and no close requested.
// Otherwise it reports InvalidState but keeps the state, so a mistaken second call does not
// disturb a running connection.
bool Socket::Private::claimUnused(const char* operation)
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (state == SocketState::Initial && !io_thread.joinable() && !close_requested)
        {
            return true;
        }
    }
    reportError(ErrorCode::InvalidState, std::string(operation) + " on a socket that is already in use");
    return false;
}

void Socket::connect(const std::string& address, int port)
{
    if (!d->claimUnused("connect"))
    {
        return;
    }
    if (port < 0 || port > 65535)
    {
        d->reportError(ErrorCode::ConnectFailed,
                       "Cannot connect to port " + std::to_string(port) + ": ports are numbers from 0 to 65535");
        d->setState(SocketState::Error);
        return;
    }
    {
        // The I/O thread reads both values without the lock, so they must be set before it starts.
        std::lock_guard<std::mutex> guard(d->mutex);
        d->address = address;
        d->port = port;
    }
    // Set before the thread starts; otherwise a fast connection could reach Connected and then be
    // overwritten with Connecting.
    d->setState(SocketState::Connecting);
    d->startThread(&Private::runConnecting);
}

/// A bound and listening descriptor for the first usable address; -1 with errno and the failing
/// step's code set when there is none.
static int bindAndListen(const std::string& address, int port, int& error_code, std::string& reason)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* results = nullptr;
    const std::string service = std::to_string(port);
    // A null host together with AI_PASSIVE yields the wildcard address, so an empty address
    // listens on all local interfaces.
    const int resolved = getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints, &results);
    if (resolved != 0)
    {
        error_code = ErrorCode::ResolveFailed;
        reason = gai_strerror(resolved);
        return -1;
    }
    int fd = -1;
    // These values are reported if the list offers nothing to try; later failures replace them, so
    // the last candidate's reason remains.
    error_code = ErrorCode::BindFailed;
    reason = "no address to bind";
    for (const addrinfo* candidate = results; candidate && fd < 0; candidate = candidate->ai_next)
    {
        fd = ::socket(candidate->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
        {
            error_code = ErrorCode::CreateFailed;
            reason = std::strerror(errno);
            continue;
        }
        const int on = 1;
        // Lets the port be bound again while old connections on it are still in TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        if (::bind(fd, candidate->ai_addr, candidate->ai_addrlen) != 0)
        {
            error_code = ErrorCode::BindFailed;
        }
        else if (::listen(fd, 1) != 0)
        {
            error_code = ErrorCode::ListenFailed;
        }
        else
        {
            break;
        }
        // Taken before the descriptor is closed, since that may change errno.
        reason = std::strerror(errno);
        ::close(fd);
        // Both the loop condition and the return value rely on -1 meaning that no address has
        // worked yet.
        fd = -1;
    }
    freeaddrinfo(results);
    return fd;
}

/// The local port of a bound descriptor.
static int localPort(int fd)
{
    // Large enough for an IPv4 or an IPv6 address; the family decides below which structure to
    // read the port from.
    sockaddr_storage local{};
    socklen_t length = sizeof(local);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    {
        return 0;
    }
    if (local.ss_family == AF_INET6)
    {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
}

void Socket::listen(const std::string& address, int port)
{
    if (!d->claimUnused("listen"))
    {
        return;
    }
    // The failure of a port out of range; bindAndListen sets its own.
    int error_code = ErrorCode::BindFailed;
    std::string reason = "ports are numbers from 0 to 65535";
    // A port such as 70000 skips the binding and keeps the two values set above.
    const int fd = port < 0 || port > 65535 ? -1 : bindAndListen(address, port, error_code, reason);
    if (fd < 0)
    {
        d->reportError(error_code, "Cannot listen on " + address + ":" + std::to_string(port) + ": " + reason);
        d->setState(SocketState::Error);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(d->mutex);
        d->listen_fd = fd;
        // For port 0 the system chose a port while binding, so the number is known before listen
        // returns.
        d->listening_port = localPort(fd);
        d->address = address;
        d->port = port;
    }
    d->setState(SocketState::Listening);
    d->startThread(&Private::runListening);
}

int Socket::getListeningPort() const
{
    std::lock_guard<std::mutex> guard(d->mutex);
    return d->listening_port;
}

void Socket::close()
{
    {
        std::lock_guard<std::mutex> guard(d->mutex);
        // The flag must be set before the wake-up, so that the awakened thread finds it.
        d->close_requested = true;
    }
    d->wake();
    if (d->io_thread.joinable())
    {
        if (d->io_thread.get_id() == std::this_thread::get_id())
        {
            return; // from a listener callback: the I/O thread finishes the close itself
        }
        d->io_thread.join();
    }
    bool failed;
    {
        std::lock_guard<std::mutex> guard(d->mutex);
        // After the join this thread can finish what no I/O thread did. If starting the thread
        // failed after a successful listen, for example, the listening descriptor is still open
        // here.
        d->dropOutgoing();
        if (d->listen_fd >= 0)
        {
            ::close(d->listen_fd);
            d->listen_fd = -1;
        }
        // Error is final, so closing a failed socket keeps that state.
        failed = d->state == SocketState::Error;
    }
    if (!failed)
    {
        d->setState(SocketState::Closed);
    }
}

// Works in two locked steps with the serialisation between them, so a large message does not hold
// up the I/O thread. The state is examined only in the second step, because it may change
// meanwhile.
void Socket::sendMessage(MessagePtr message)
{
    if (!message)
    {
        return;
    }
    const std::string type_name = message->GetDescriptor()->full_name();
    uint32_t max_size;
    bool registered;
    {
        std::lock_guard<std::mutex> guard(d->mutex);
        max_size = d->max_message_size;
        registered = d->message_types.count(type_name) > 0;
    }
    std::string problem;
    int error_code = ErrorCode::NoError;
    std::string payload;
    // The name check keeps encodeFrame's precondition, whose length field has a single byte.
    if (!registered || !wire::isValidTypeName(type_name))
    {
        error_code = ErrorCode::UnknownMessageType;
        problem = "Cannot send a message of the unregistered type " + type_name;
    }
    else if (message->ByteSizeLong() > max_size || !message->SerializeToString(&payload))
    {
        // A payload of exactly max_size bytes still passes. A message that fails to serialise is
        // reported with this code too.
        error_code = ErrorCode::MessageTooBig;
        problem = "Cannot send a message of type " + type_name + ": it does not fit in " + std::to_string(max_size) +
                  " bytes";
    }
    bool report_not_connected = false;
    {
        std::lock_guard<std::mutex> guard(d->mutex);
        const bool may_queue = d->state == SocketState::Connecting || d->state == SocketState::Connected ||
                               d->state == SocketState::Listening;
        // The state can still be Connected just after close was called, so the flag is checked as
        // well; nothing may join the queue once draining has begun.
        if (error_code == ErrorCode::NoError && may_queue && !d->close_requested)
        {
            d->outgoing.push_back(wire::encodeFrame(type_name, payload));
        }
        else
        {
            d->dropped_count++;
            // Three messages sent in state Closed add 3 to the dropped count but report a single
            // NotConnected error.
            if (error_code == ErrorCode::NoError && !d->not_connected_reported)
            {
                d->not_connected_reported = true;
                report_not_connected = true;
            }
        }
    }
    if (error_code != ErrorCode::NoError)
    {
        d->reportError(error_code, problem);
        return;
    }
    if (report_not_connected)
    {
        d->reportError(ErrorCode::NotConnected,
                       "Cannot send a message of type " + type_name + ": the socket is not connected");
        return;
    }
    // The I/O thread may be asleep without watching for writability, because the queue was empty
    // when it last looked.
    d->wake();
}

MessagePtr Socket::takeNextMessage(bool wait_briefly)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    if (d->received.empty() && wait_briefly)
    {
        // The wait releases the mutex, so messages can arrive meanwhile; the condition guards
        // against spurious wake-ups and ends the wait early in a final state.
        d->changed.wait_for(lock, std::chrono::milliseconds(receive_wait_ms),
                            [this] {
                                return !d->received.empty() || d->state == SocketState::Closed ||
                                       d->state == SocketState::Error;
                            });
    }
    // The queue decides, not the state, so messages that arrived before the connection ended can
    // still be taken.
    if (d->received.empty())
    {
        return nullptr;
    }
    const MessagePtr message = d->received.front().first;
    // Must come before pop_front, which destroys the stored size.
    d->received_bytes -= d->received.front().second;
    d->received.pop_front();
    lock.unlock();
    d->wake(); // the I/O thread may have stopped reading while the queue was full
    return message;
}

size_t Socket::getDroppedMessageCount() const
{
    std::lock_guard<std::mutex> guard(d->mutex);
    return d->dropped_count;
}

} // namespace Nexil
