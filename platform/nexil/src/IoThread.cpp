// The I/O thread of a socket: connecting or accepting, then moving frames both ways.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <google/protobuf/message.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Frame.h"
#include "SocketPrivate.h"

namespace Nexil
{

/// Milliseconds from now until deadline, at least 0.
static int millisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    // The cast cuts off fractions, so with 0.4 ms left the result is 0 and a poll with it returns
    // at once.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

/// Small messages such as progress should leave at once rather than wait for more bytes.
static void sendWithoutDelay(int fd)
{
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

// Sleeps until fd has one of the events, another thread calls wake, or the time is up; -1 waits
// without limit. The result is 0 when only a wake-up arrived, so callers must look at the shared
// requests again after every return.
short Socket::Private::waitFor(int fd, short events, int timeout_ms)
{
    pollfd fds[2] = {{fd, events, 0}, {wake_fd, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout_ms);
    if (ready <= 0)
    {
        return 0; // timed out, or interrupted: the caller looks at the time and the requests again
    }
    if (fds[1].revents & POLLIN)
    {
        uint64_t count;
        // Reading resets the eventfd counter to 0. Without this the descriptor would stay readable
        // and every later poll would return immediately. Several wake-ups before this point merge
        // into one.
        const ssize_t got = ::read(wake_fd, &count, sizeof(count));
        (void)got;
    }
    // This can include POLLERR and POLLHUP, which poll reports even when they were not asked for.
    return fds[0].revents;
}

// Tries a single address and returns the connected descriptor, which the caller then owns. On
// failure it returns -1 with the reason in errno and has already closed its descriptor; ECANCELED
// stands for a requested close and ETIMEDOUT for a passed deadline.
int Socket::Private::connectOne(const addrinfo& address_info, Clock::time_point deadline)
{
    const int fd = ::socket(address_info.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        return -1;
    }
    if (::connect(fd, address_info.ai_addr, address_info.ai_addrlen) == 0)
    {
        return fd;
    }
    // On a non-blocking socket EINPROGRESS means that the attempt goes on in the background; any
    // other error is final for this address.
    if (errno != EINPROGRESS)
    {
        // Closing may overwrite errno, which the caller needs for its message.
        const int failure = errno;
        ::close(fd);
        errno = failure;
        return -1;
    }
    while (Clock::now() < deadline)
    {
        const short ready = waitFor(fd, POLLOUT, millisecondsUntil(deadline));
        {
            // The request is checked before the result of the poll, so a close wins even when the
            // connection was completed at the same moment.
            std::lock_guard<std::mutex> guard(mutex);
            if (close_requested)
            {
                ::close(fd);
                errno = ECANCELED;
                return -1;
            }
        }
        // A wake-up or an interrupted poll says nothing about the connection; the loop condition
        // checks the time again.
        if (!ready)
        {
            continue;
        }
        // Becoming writable only means that the attempt has ended. SO_ERROR tells how: 0 for
        // success, otherwise the error number.
        int failure = 0;
        socklen_t length = sizeof(failure);
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length);
        if (failure == 0)
        {
            return fd;
        }
        ::close(fd);
        errno = failure;
        return -1;
    }
    ::close(fd);
    errno = ETIMEDOUT;
    return -1;
}

// Resolves the stored address and tries the results in order until one connects. Returns -1 when
// none does. The caller sets the state; this method only reports errors.
int Socket::Private::connectToPeer()
{
    const std::string target = address + ":" + std::to_string(port);
    if (address.empty())
    {
        reportError(ErrorCode::ResolveFailed, "Cannot connect to " + target + ": the address is empty");
        return -1;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is passed as a decimal string, so no service name lookup is needed.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* results = nullptr;
    const int resolved = getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &results);
    if (resolved != 0)
    {
        reportError(ErrorCode::ResolveFailed, "Cannot resolve " + address + ": " + gai_strerror(resolved));
        return -1;
    }
    // The clock starts after name resolution, and all candidates share it: if the first uses up 20
    // of the 30 seconds, 10 remain for the others.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(connect_timeout_ms);
    int fd = -1;
    int failure = 0;
    for (const addrinfo* candidate = results; candidate && fd < 0; candidate = candidate->ai_next)
    {
        fd = connectOne(*candidate, deadline);
        // Each failed candidate overwrites the reason, so the error names the failure of the last
        // one tried.
        failure = fd < 0 ? errno : 0;
    }
    freeaddrinfo(results);
    // A cancelled attempt is the result of a call to close, not an error to report.
    if (fd < 0 && failure != ECANCELED)
    {
        reportError(ErrorCode::ConnectFailed, "Cannot connect to " + target + ": " + std::strerror(failure));
    }
    return fd;
}

// Body of the I/O thread after connect. It stays in transfer for the whole life of the connection,
// so returning from here ends the thread.
void Socket::Private::runConnecting()
{
    const int fd = connectToPeer();
    if (fd < 0)
    {
        bool cancelled;
        {
            std::lock_guard<std::mutex> guard(mutex);
            // A descriptor of -1 does not tell a requested close from a failure; this flag decides
            // which final state is set.
            cancelled = close_requested;
            dropOutgoing();
        }
        // setState locks the mutex itself, so it must be called after the guard's scope has ended;
        // the mutex is not recursive.
        setState(cancelled ? SocketState::Closed : SocketState::Error);
        return;
    }
    sendWithoutDelay(fd);
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The descriptor must be in place before transfer starts, because reading and writing
        // there go through connection_fd.
        connection_fd = fd;
    }
    setState(SocketState::Connected);
    transfer();
}

// Body of the I/O thread after listen. It waits for a peer without a time limit; close ends the
// wait by setting its flag and waking the thread.
void Socket::Private::runListening()
{
    while (true)
    {
        const short ready = waitFor(listen_fd, POLLIN, -1);
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (close_requested)
            {
                // Messages queued while waiting for a peer will never be sent now, so they are
                // counted as dropped.
                dropOutgoing();
                break;
            }
        }
        if (!ready)
        {
            continue;
        }
        const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
        {
            // These errors concern one attempt, for example a peer that gave up before it was
            // accepted. The listening descriptor is still good, so the wait goes on.
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
            {
                continue;
            }
            reportError(ErrorCode::AcceptFailed, std::string("Cannot accept a connection: ") + std::strerror(errno));
            {
                std::lock_guard<std::mutex> guard(mutex);
                dropOutgoing();
            }
            setState(SocketState::Error);
            return;
        }
        sendWithoutDelay(fd);
        {
            std::lock_guard<std::mutex> guard(mutex);
            ::close(listen_fd); // one socket serves one connection
            // The value -1 tells Socket::close that there is no listening descriptor left to
            // close.
            listen_fd = -1;
            connection_fd = fd;
        }
        setState(SocketState::Connected);
        transfer();
        return;
    }
    setState(SocketState::Closed);
}

// Locks the mutex itself, so the caller must not hold it. A second call finds -1 and does nothing,
// which matters because a descriptor number may already be reused.
void Socket::Private::closeConnection()
{
    std::lock_guard<std::mutex> guard(mutex);
    if (connection_fd >= 0)
    {
        ::close(connection_fd);
        connection_fd = -1;
    }
}

// Ends the connection after an error. The error is stored before the state changes, so a listener
// that is told of the state Error already finds the reason in getLastError. The I/O loop must be
// left afterwards, since the descriptor is gone.
void Socket::Private::fail(int error_code, const std::string& message)
{
    closeConnection();
    {
        std::lock_guard<std::mutex> guard(mutex);
        dropOutgoing();
    }
    reportError(error_code, message);
    setState(SocketState::Error);
}

// Sends queued frames until the queue is empty or the kernel takes no more. Returns false only
// when the connection has failed, with errno left for the caller's message. The mutex is held
// throughout, which stays short because the descriptor is non-blocking.
bool Socket::Private::writeQueued()
{
    std::lock_guard<std::mutex> guard(mutex);
    while (!outgoing.empty())
    {
        const std::string& frame = outgoing.front();
        // MSG_NOSIGNAL makes a write to a broken connection return EPIPE; otherwise SIGPIPE would
        // by default end the process.
        const ssize_t sent =
            ::send(connection_fd, frame.data() + outgoing_offset, frame.size() - outgoing_offset, MSG_NOSIGNAL);
        if (sent < 0)
        {
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
        // If 600 bytes of a 1000-byte frame were taken, the offset becomes 600 and the next call
        // sends the remaining 400. The frame stays at the front until then, so frames never mix on
        // the wire.
        outgoing_offset += static_cast<size_t>(sent);
        bytes_sent += static_cast<uint64_t>(sent);
        if (outgoing_offset < frame.size())
        {
            return true; // the kernel's buffer is full; wait until it drains
        }
        // This destroys the string that frame refers to, so the size comparison has to come first.
        outgoing.pop_front();
        outgoing_offset = 0;
    }
    return true;
}

// Handles every complete frame in the reader. An unknown type or an unreadable payload costs just
// that message, because the next frame's start is still known. A broken or oversized frame ends
// the connection, and false tells the caller that fail has already run.
bool Socket::Private::takeFrames(wire::FrameReader& reader)
{
    std::string type_name;
    std::string payload;
    std::string problem;
    while (true)
    {
        switch (reader.next(type_name, payload, problem))
        {
        case wire::FrameReader::Status::NeedMore:
            return true;
        case wire::FrameReader::Status::Bad:
            fail(ErrorCode::InvalidFrame, "Received bytes that are no message frame (" + problem + ")");
            return false;
        case wire::FrameReader::Status::TooBig:
            fail(ErrorCode::MessageTooBig, "Received a message that is too big (" + problem + ")");
            return false;
        case wire::FrameReader::Status::Frame:
            break;
        }
        const google::protobuf::Message* prototype = nullptr;
        {
            // The lock covers the lookup alone: parsing can take long, and reportError locks the
            // same mutex.
            std::lock_guard<std::mutex> guard(mutex);
            const auto type = message_types.find(type_name);
            prototype = type == message_types.end() ? nullptr : type->second;
        }
        if (!prototype)
        {
            reportError(ErrorCode::UnknownMessageType, "Dropped a received message of the unknown type " + type_name);
            continue;
        }
        // New on the registered default instance creates an empty message of the same concrete
        // type, which the shared pointer then owns.
        MessagePtr message(prototype->New());
        if (!message->ParseFromString(payload))
        {
            reportError(ErrorCode::ParseFailed, "Dropped a received message that is no valid " + type_name);
            continue;
        }
        {
            std::lock_guard<std::mutex> guard(mutex);
            // The payload size is kept beside the message so that takeNextMessage subtracts
            // exactly what is added here.
            received.emplace_back(message, payload.size());
            received_bytes += payload.size();
        }
        // Wakes a takeNextMessage that is waiting; the listeners are called afterwards, without
        // the lock.
        changed.notify_all();
        for (SocketListener* listener : listenerSnapshot())
        {
            listener->messageReceived();
        }
    }
}

// Reads at most 65536 bytes and handles the frames they complete, then returns so that the loop
// can also write. False means that the connection is over and its final state is set.
bool Socket::Private::readArrived(wire::FrameReader& reader)
{
    char chunk[65536];
    const ssize_t got = ::recv(connection_fd, chunk, sizeof(chunk), 0);
    if (got < 0)
    {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        {
            return true;
        }
        fail(ErrorCode::ReceiveFailed, std::string("Cannot receive: ") + std::strerror(errno));
        return false;
    }
    if (got > 0)
    {
        reader.append(chunk, static_cast<size_t>(got));
        return takeFrames(reader);
    }
    // The peer ended the stream: nothing more can be exchanged.
    closeConnection();
    {
        std::lock_guard<std::mutex> guard(mutex);
        dropOutgoing();
    }
    // A stream may end only between frames. If, say, 7 bytes of a header are left in the reader,
    // the last message was cut off and the state becomes Error.
    if (reader.insideFrame())
    {
        reportError(ErrorCode::InvalidFrame, "The connection ended inside a message frame");
        setState(SocketState::Error);
        return false;
    }
    // Listeners are told of this normal end through error as well, but the state becomes Closed.
    reportError(ErrorCode::ConnectionClosed, "The peer closed the connection.");
    setState(SocketState::Closed);
    return false;
}

// Finishes a requested close once the queue is empty: ends the sending direction, then reads and
// discards until the peer ends its own or the time is up.
void Socket::Private::endStream()
{
    int fd;
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The copy stays valid through the loop below because only the I/O thread closes this
        // descriptor.
        fd = connection_fd;
    }
    ::shutdown(fd, SHUT_WR);
    setState(SocketState::Closing);
    // Reading on until the peer's end keeps unread bytes from turning our close into a reset,
    // which could destroy what the peer has not read yet.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(linger_timeout_ms);
    char chunk[65536];
    while (Clock::now() < deadline)
    {
        // wake_fd is left out: close has already been requested, so no wake-up could change what
        // this loop does.
        pollfd wait = {fd, POLLIN, 0};
        if (::poll(&wait, 1, millisecondsUntil(deadline)) <= 0)
        {
            continue;
        }
        const ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
        // An error ends the wait as well, since no end of stream can follow it.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
        {
            break;
        }
    }
    closeConnection();
    setState(SocketState::Closed);
}

// Counts the bytes that the peer's TCP has acknowledged; the caller must hold the mutex. SIOCOUTQ
// gives what is still in the send queue, so with 5000 bytes sent and 1200 outstanding the result
// is 3800.
uint64_t Socket::Private::bytesTaken() const
{
    int unacknowledged = 0;
    if (connection_fd < 0 || ::ioctl(connection_fd, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged < 0)
    {
        return bytes_sent; // without the kernel's count, what it accepted from us
    }
    // The minimum keeps the unsigned subtraction from wrapping around below 0.
    return bytes_sent - std::min<uint64_t>(bytes_sent, static_cast<uint64_t>(unacknowledged));
}

/// "10 s", or "500 ms" for a time that is no whole number of seconds.
static std::string durationText(int milliseconds)
{
    return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s" : std::to_string(milliseconds) + " ms";
}

// Ends a close whose peer has stopped taking data. The result is the state Closed with a
// DrainTimeout error, not the state Error.
void Socket::Private::giveUpDraining(int stall_timeout)
{
    size_t unsent;
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Must be read before dropOutgoing empties the queue. A frame that was sent in part is
        // still in it and counts as unsent.
        unsent = outgoing.size();
        dropOutgoing();
    }
    reportError(ErrorCode::DrainTimeout, "Closed with " + std::to_string(unsent) +
                                             " messages unsent: the peer took no data for " +
                                             durationText(stall_timeout));
    closeConnection();
    setState(SocketState::Closed);
}

// The loop that serves an established connection. Each pass copies the shared requests under the
// lock, acts on them without it, and sleeps in waitFor. It returns only after the connection has
// ended and one of the called methods has set the final state.
void Socket::Private::transfer()
{
    uint32_t max_size;
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Read once, so a later setMaxMessageSize affects sending but not what this connection
        // accepts.
        max_size = max_message_size;
    }
    wire::FrameReader reader(max_size);
    // While draining, progress is the peer taking bytes: the kernel's send queue shrinking. A full
    // send buffer only becomes writable again once much of it has drained, which takes long with a
    // slow reader although it reads all the time.
    Clock::time_point last_progress = Clock::now();
    uint64_t taken = 0;
    bool draining = false;
    int stall_timeout = 0;
    while (true)
    {
        bool want_write;
        bool want_read;
        bool closing;
        uint64_t taken_now;
        {
            std::lock_guard<std::mutex> guard(mutex);
            want_write = !outgoing.empty();
            // Reading pauses while the untaken payloads reach the limit, which makes TCP slow the
            // peer down. The limit can be passed: with 990 of 1000 bytes waiting, another read is
            // still allowed and may add more. takeNextMessage wakes the loop to resume.
            want_read = received_bytes < max_size;
            closing = close_requested;
            // Outside a close the value stays unchanged, so the progress check below does nothing
            // and the kernel is not asked.
            taken_now = closing ? bytesTaken() : taken;
            stall_timeout = stall_timeout_ms;
        }
        if (taken_now != taken)
        {
            taken = taken_now;
            last_progress = Clock::now();
        }
        if (closing && !draining)
        {
            draining = true;
            // The stall time counts from the moment the close is noticed, not from the last
            // activity before it.
            last_progress = Clock::now();
            setState(SocketState::Draining);
        }
        // sendMessage refuses messages once close_requested is set, so a queue seen empty here
        // stays empty.
        if (closing && !want_write)
        {
            endStream();
            return;
        }
        // Every bit of progress moves this deadline, so a slow peer that keeps reading may take
        // far longer than stall_timeout in total.
        const Clock::time_point stall_deadline = last_progress + std::chrono::milliseconds(stall_timeout);
        if (closing && Clock::now() >= stall_deadline)
        {
            giveUpDraining(stall_timeout);
            return;
        }
        // Acknowledged bytes do not wake poll, so a close must look at the count regularly.
        // Otherwise the loop sleeps without limit and relies on wake.
        const int timeout = closing ? std::min(millisecondsUntil(stall_deadline), drain_check_interval_ms) : -1;
        // POLLOUT is asked for only with data queued; an idle connection is nearly always writable
        // and would keep the loop spinning.
        const short events = static_cast<short>((want_read ? POLLIN : 0) | (want_write ? POLLOUT : 0));
        const short ready = waitFor(connection_fd, events, timeout);
        if ((ready & POLLOUT) && !writeQueued())
        {
            fail(ErrorCode::SendFailed, std::string("Cannot send: ") + std::strerror(errno));
            return;
        }
        // Hang-ups and errors also go to the reading side, where recv tells an ended stream from a
        // failure.
        if ((ready & (POLLIN | POLLHUP | POLLERR)) && !readArrived(reader))
        {
            return;
        }
    }
}

} // namespace Nexil
