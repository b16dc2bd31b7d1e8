#ifndef NEXIL_TESTS_RAWPEER_H
#define NEXIL_TESTS_RAWPEER_H

#include <string>

namespace Nexil::test
{

/// A plain TCP connection on the loopback, for speaking bytes to a socket directly.
class RawConnection
{
  public:
    explicit RawConnection(int fd = -1) : fd(fd) {}
    ~RawConnection();
    RawConnection(RawConnection&& other) noexcept;
    RawConnection& operator=(RawConnection&& other) noexcept;

    /// Connects to 127.0.0.1:port; false when that fails.
    bool connectTo(int port);

    bool isOpen() const { return fd >= 0; }

    /// Writes all of bytes; false when the connection fails.
    bool sendAll(const std::string& bytes);

    /// Reads until size bytes have come, the stream ends or timeout_ms passes; what came.
    std::string receive(size_t size, int timeout_ms);

    /// Reads until the stream ends or timeout_ms passes; true when it ended.
    bool waitForEnd(int timeout_ms, std::string* rest = nullptr);

    void close();

  private:
    int fd;
};

/// A listening TCP socket on the loopback at a free port.
class RawListener
{
  public:
    /// With receive_buffer_bytes above 0, the accepted connections get a receive buffer of about
    /// that size, so that what they have not read holds the sender back soon.
    explicit RawListener(int receive_buffer_bytes = 0);
    ~RawListener();

    int port() const { return listening_port; }

    /// The next connection, or a closed one after timeout_ms.
    RawConnection accept(int timeout_ms);

    void close();

  private:
    int fd;
    int listening_port;
};

/// The bytes of a frame as the wire format describes them, built by hand.
std::string frameBytes(const std::string& type_name, const std::string& payload);

} // namespace Nexil::test

#endif // NEXIL_TESTS_RAWPEER_H
