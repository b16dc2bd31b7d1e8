// The connection of the socket front end: sending, and why and how it ended.
#include "communication/NexilCommunicationPrivate.h"
#include "utils/logoutput.h"

namespace lamira
{

void NexilCommunication::Private::send(std::shared_ptr<google::protobuf::Message> message)
{
    sent_message_count++;
    socket->sendMessage(message);
}

void NexilCommunication::Private::noteError(const Nexil::Error& error)
{
    std::lock_guard<std::mutex> guard(connection_mutex);
    last_error = error;
}

void NexilCommunication::Private::noteState(Nexil::SocketState::SocketState state)
{
    std::lock_guard<std::mutex> guard(connection_mutex);
    if (state == Nexil::SocketState::Connected)
    {
        was_connected = true;
    }
    if (hasEnded(state) && !has_ended)
    {
        has_ended = true;
        end_error = last_error;
    }
}

bool NexilCommunication::Private::hasEnded(Nexil::SocketState::SocketState state)
{
    return state == Nexil::SocketState::Closed || state == Nexil::SocketState::Error;
}

bool NexilCommunication::Private::wasConnected() const
{
    std::lock_guard<std::mutex> guard(connection_mutex);
    return was_connected;
}

std::string NexilCommunication::Private::describeEnd() const
{
    std::lock_guard<std::mutex> guard(connection_mutex);
    // The socket reports the error before it changes its state, but its listener may hear of the
    // state later than the engine sees it: until then the last error is the one that ended it.
    const Nexil::Error& cause = has_ended ? end_error : last_error;
    const std::string reason = cause.isValid() ? " (" + cause.getErrorMessage() + ")" : "";
    if (!was_connected)
    {
        return "the engine could not connect to the front end" + reason;
    }
    switch (cause.getErrorCode())
    {
    case Nexil::ErrorCode::ConnectionClosed:
        return "the front end closed the connection";
    case Nexil::ErrorCode::InvalidFrame:
    case Nexil::ErrorCode::MessageTooBig:
        return "the front end sent a bad frame" + reason;
    default:
        return "the connection to the front end broke" + reason;
    }
}

void NexilCommunication::Private::finishConnection()
{
    socket->close();
    const size_t dropped = socket->getDroppedMessageCount();
    if (finished_job_count > 0 && dropped > 0)
    {
        // The front end is deleted while the process ends, after the main loop.
        exitWithErrorWhileExiting(
            1, "The front end did not get the whole result of the job: %zu of %zu messages were not delivered.\n",
            dropped, sent_message_count);
    }
}

} // namespace lamira
