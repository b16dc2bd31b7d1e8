#ifndef NEXIL_SOCKETLISTENER_H
#define NEXIL_SOCKETLISTENER_H

#include "Nexil/Error.h"
#include "Nexil/SocketState.h"

namespace Nexil
{

/*
 * Receives the events of a socket. The callbacks run on the socket's I/O thread, except errors
 * that a call on another thread finds by itself (sending a message that cannot be sent), which are
 * reported on that thread before the call returns. A callback must not call Socket::close.
 */
class SocketListener
{
  public:
    virtual ~SocketListener();

    /// The socket has moved to new_state.
    virtual void stateChanged(SocketState::SocketState new_state) = 0;

    /// A message was added to the socket's queue of received messages.
    virtual void messageReceived() = 0;

    /// Something went wrong; the socket's state says whether the connection survived it.
    virtual void error(const Error& error) = 0;
};

} // namespace Nexil

#endif // NEXIL_SOCKETLISTENER_H
