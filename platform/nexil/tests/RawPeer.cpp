/*
 * Implements the plain TCP peer that the socket tests talk to, with blocking descriptors and poll
 * for the time limits. RawListener binds a free loopback port and hands out each accepted
 * descriptor as a RawConnection, which then owns it. In both classes -1 marks a closed descriptor,
 * so closing twice does nothing. frameBytes builds frames independently of the library's encoder,
 * so that an error there can't hide in the tests.
 */
#include "RawPeer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Nexil::test
{

RawConnection::~RawConnection()
{
    close();
}

// The source gives up its descriptor; otherwise both destructors would close the same number.
RawConnection::RawConnection(RawConnection&& other) noexcept : fd(other.fd)
{
    other.fd = -1;
}

RawConnection& RawConnection::operator=(RawConnection&& other) noexcept
{
    if (this != &other)
    {
        close();
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

static sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool RawConnection::connectTo(int port)
{
    close();
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        close();
        return false;
    }
    return true;
}

bool RawConnection::sendAll(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        // send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL turns
        // a write to a closed connection into an error return instead of a SIGPIPE that would end
        // the test program.
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
        {
            return false;
        }
        done += static_cast<size_t>(sent);
    }
    return true;
}

/// Reads what arrives within the time left; false when the stream ended or failed.
static bool readSome(int fd, std::chrono::steady_clock::time_point deadline, std::string& into, size_t most)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait = {fd, POLLIN, 0};
    // Running out of time returns true, like a successful read; the callers tell the two apart by
    // checking the deadline themselves.
    if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
    {
        return true;
    }
    char chunk[65536];
    const ssize_t got = ::recv(fd, chunk, std::min(sizeof(chunk), most), 0);
    if (got <= 0)
    {
        return false;
    }
    into.append(chunk, static_cast<size_t>(got));
    return true;
}

std::string RawConnection::receive(size_t size, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string bytes;
    while (bytes.size() < size && std::chrono::steady_clock::now() < deadline)
    {
        // Asking for no more than is missing leaves later bytes in the kernel for the next receive
        // or waitForEnd.
        if (!readSome(fd, deadline, bytes, size - bytes.size()))
        {
            break;
        }
    }
    return bytes;
}

// A reset counts as the end just as an orderly close does. The bytes read on the way go to rest
// only when the end was seen; on a timeout rest stays untouched.
bool RawConnection::waitForEnd(int timeout_ms, std::string* rest)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string bytes;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (!readSome(fd, deadline, bytes, 65536))
        {
            if (rest)
            {
                *rest = bytes;
            }
            return true;
        }
    }
    return false;
}

void RawConnection::close()
{
    if (fd >= 0)
    {
        ::close(fd);
        fd = -1;
    }
}

RawListener::RawListener(int receive_buffer_bytes)
    : fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), listening_port(0)
{
    if (fd >= 0 && receive_buffer_bytes > 0)
    {
        // Set before listening, so that accepted connections start with it.
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer_bytes, sizeof(receive_buffer_bytes));
    }
    // Port 0 lets the kernel choose a free port, and getsockname then overwrites address with the
    // chosen one. If a step fails, port() stays 0.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 4) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        close();
        return;
    }
    listening_port = ntohs(address.sin_port);
}

RawListener::~RawListener()
{
    close();
}

// The kernel completes connections by itself once listen has been called, so a peer may connect
// and send before this runs.
RawConnection RawListener::accept(int timeout_ms)
{
    pollfd wait = {fd, POLLIN, 0};
    if (fd < 0 || ::poll(&wait, 1, timeout_ms) <= 0)
    {
        return RawConnection();
    }
    return RawConnection(::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC));
}

void RawListener::close()
{
    if (fd >= 0)
    {
        ::close(fd);
        fd = -1;
    }
}

std::string frameBytes(const std::string& type_name, const std::string& payload)
{
    std::string bytes = "NXIL";
    bytes.push_back('\x01');
    // The length is one byte, so type_name may have at most 255 characters.
    bytes.push_back(static_cast<char>(type_name.size()));
    const uint32_t size = static_cast<uint32_t>(payload.size());
    // Each cast keeps the low 8 bits, giving the big-endian order: 1025 is 0x0401 and becomes 00
    // 00 04 01.
    bytes.push_back(static_cast<char>(size >> 24));
    bytes.push_back(static_cast<char>(size >> 16));
    bytes.push_back(static_cast<char>(size >> 8));
    bytes.push_back(static_cast<char>(size));
    return bytes + type_name + payload;
}

} // namespace Nexil::test
