// What the socket front end tells when the front end did not get the whole result of a job.
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

#include "communication/NexilCommunicationPrivate.h"

namespace lamira
{

namespace
{

using Clock = std::chrono::steady_clock;

bool waitForState(const Nexil::Socket& socket, Nexil::SocketState::SocketState wanted)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (socket.getState() != wanted && Clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return socket.getState() == wanted;
}

bool receiveOne(Nexil::Socket& socket)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline)
    {
        if (socket.takeNextMessage(true))
        {
            return true;
        }
    }
    return false;
}

std::shared_ptr<proto::GCodeLayer> gcode(const std::string& text)
{
    auto message = std::make_shared<proto::GCodeLayer>();
    message->set_data(text);
    return message;
}

/*
 * A job whose first `delivered` messages the front end reads before it hangs up; the engine sends
 * `missed` more after that, then finishes the connection. Ends the process (the death test's).
 */
[[noreturn]] void finishAJobWithMessagesMissed(int delivered, int missed)
{
    Nexil::Socket front_end;
    front_end.registerMessageType(&proto::GCodeLayer::default_instance());
    front_end.listen("127.0.0.1", 0);
    NexilCommunication::Private engine;
    engine.socket = std::make_unique<Nexil::Socket>();
    engine.socket->registerMessageType(&proto::GCodeLayer::default_instance());
    engine.socket->connect("127.0.0.1", front_end.getListeningPort());
    // Both ends connected: a front end that closes before it took the connection would leave the
    // engine's end waiting in the listen queue instead of closed.
    if (!waitForState(*engine.socket, Nexil::SocketState::Connected) ||
        !waitForState(front_end, Nexil::SocketState::Connected))
    {
        std::exit(3);
    }
    for (int message_nr = 0; message_nr < delivered; message_nr++)
    {
        engine.send(gcode("G1 X" + std::to_string(message_nr) + "\n"));
        if (!receiveOne(front_end))
        {
            std::exit(4);
        }
    }
    front_end.close();
    if (!waitForState(*engine.socket, Nexil::SocketState::Closed))
    {
        std::exit(5);
    }
    for (int message_nr = 0; message_nr < missed; message_nr++)
    {
        engine.send(gcode("M107\n"));
    }
    engine.finished_job_count = 1;
    engine.finishConnection();
    std::exit(0);
}

} // namespace

TEST(NexilDeliveryTest, MissedMessagesEndTheProcessWithStatusOneAndTheirCount)
{
    struct Case
    {
        int delivered;
        int missed;
        int expected_status;
        const char* expected_text;
    };
    const Case cases[] = {
        {2, 1, 1, "the whole result of the job: 1 of 3 messages were not delivered"},
        {1, 3, 1, "the whole result of the job: 3 of 4 messages were not delivered"},
        {0, 1, 1, "the whole result of the job: 1 of 1 messages were not delivered"},
        {3, 0, 0, "^$"},
    };
    for (const Case& test_case : cases)
    {
        SCOPED_TRACE(std::to_string(test_case.delivered) + " delivered, " + std::to_string(test_case.missed) +
                     " missed");
        EXPECT_EXIT(finishAJobWithMessagesMissed(test_case.delivered, test_case.missed),
                    testing::ExitedWithCode(test_case.expected_status), test_case.expected_text);
    }
}

} // namespace lamira
