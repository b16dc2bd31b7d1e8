#ifndef NEXIL_SOCKETSTATE_H
#define NEXIL_SOCKETSTATE_H

namespace Nexil
{

namespace SocketState
{
/// Where a socket is in its life. Closed and Error are final: a socket is used for one connection.
enum SocketState
{
    Initial = 0,    //!< created, neither connecting nor listening yet
    Connecting = 1, //!< resolving the address and connecting
    Connected = 2,  //!< messages flow both ways
    Listening = 3,  //!< bound and waiting for one peer to connect
    Draining = 4,   //!< close was called; queued messages are still being sent
    Closing = 5,    //!< everything was sent and the end of the stream too; waiting for the peer's end
    Closed = 6,     //!< the connection has ended (closed by either side)
    Error = 7,      //!< the connection failed or could not be made; getLastError says why
};
} // namespace SocketState

} // namespace Nexil

#endif // NEXIL_SOCKETSTATE_H
