#ifndef NEXIL_ERROR_H
#define NEXIL_ERROR_H

#include <string>

namespace Nexil
{

namespace ErrorCode
{
/// What went wrong. ConnectionClosed is the normal end of a connection, not a failure.
enum ErrorCode
{
    NoError = 0,
    CreateFailed = 1,        //!< the system refused to create a socket or the I/O thread
    ResolveFailed = 2,       //!< the address could not be resolved
    ConnectFailed = 3,       //!< nothing accepted the connection (refused, unreachable, timed out)
    BindFailed = 4,          //!< the listening address could not be bound
    ListenFailed = 5,        //!< the bound socket could not listen
    AcceptFailed = 6,        //!< accepting the peer's connection failed
    SendFailed = 7,          //!< writing to the connection failed; the connection is gone
    ReceiveFailed = 8,       //!< reading from the connection failed; the connection is gone
    InvalidFrame = 9,        //!< the peer sent bytes that are not a frame; the connection is closed
    MessageTooBig = 10,      //!< a message exceeds the size limit; it is dropped
    UnknownMessageType = 11, //!< a message of a type that is not registered; it is dropped
    ParseFailed = 12,        //!< a payload is no valid message of its type; it is dropped
    ConnectionClosed = 13,   //!< the peer closed the connection
    NotConnected = 14,       //!< a message was sent while there is no connection; it is dropped
    InvalidState = 15,       //!< connect or listen on a socket that is already in use
    DrainTimeout = 16,       //!< close gave up on queued messages that the peer did not take
};
} // namespace ErrorCode

/// One error that a socket reports: a code of ErrorCode and a text for people.
class Error
{
  public:
    Error();
    Error(int error_code, std::string error_message);

    int getErrorCode() const;
    std::string getErrorMessage() const;

    /// Whether this holds an error (a code other than NoError).
    bool isValid() const;

  private:
    int error_code;
    std::string error_message;
};

} // namespace Nexil

#endif // NEXIL_ERROR_H
