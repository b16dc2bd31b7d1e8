/*
 * Runs real sockets over the loopback, either two of them joined by ConnectedPair or one against a
 * raw TCP peer that sends and checks bytes itself. Each socket does its work on its own I/O
 * thread, so the tests poll for states, messages and error codes with a deadline instead of
 * expecting them at once. Where a test looks without waiting, it relies on an order: a call that
 * has returned, or a state that is set only after the error was told. Types have to be registered
 * on both ends, since sending checks them as well as receiving.
 */
#include "Nexil/Socket.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Nexil/SocketListener.h"
#include "RawPeer.h"

namespace Nexil
{

using google::protobuf::Int32Value;
using google::protobuf::Int64Value;
using google::protobuf::StringValue;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

namespace
{

/// Everything a socket told its listener, with the thread each state change came from.
class RecordingListener : public SocketListener
{
  public:
    // connect() calls this on the test's thread and later changes come from the I/O thread, hence
    // the lock. Both vectors grow under the same lock, so entry i of one belongs to entry i of the
    // other.
    void stateChanged(SocketState::SocketState new_state) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        states.push_back(new_state);
        state_threads.push_back(std::this_thread::get_id());
    }
    void messageReceived() override { received++; }
    void error(const Error& error) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        error_codes.push_back(error.getErrorCode());
        error_messages.push_back(error.getErrorMessage());
    }

    // The getters return copies, so a test can walk the result while the I/O thread goes on
    // recording. Two getter calls are two separate snapshots; compare them only once the socket
    // has settled.
    std::vector<int> errorCodes()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return error_codes;
    }
    std::vector<SocketState::SocketState> stateList()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return states;
    }
    std::vector<std::thread::id> stateThreads()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return state_threads;
    }

    // Atomic rather than guarded by the mutex, so that waitForCount can poll it directly.
    std::atomic<int> received{0};

  private:
    std::mutex mutex;
    std::vector<SocketState::SocketState> states;
    std::vector<std::thread::id> state_threads;
    std::vector<int> error_codes;
    std::vector<std::string> error_messages;
};

// A value of 1 to 127 bytes serialises to 2 bytes more, one for the field tag and one for the
// length. The size limit tests count on this: 14 characters make a 16-byte payload.
MessagePtr text(const std::string& value)
{
    auto message = std::make_shared<StringValue>();
    message->set_value(value);
    return message;
}

MessagePtr number(int32_t value)
{
    auto message = std::make_shared<Int32Value>();
    message->set_value(value);
    return message;
}

// A null message, such as waitForMessage returns on timeout, also gives the placeholder text, so a
// comparison fails with a readable message instead of crashing.
std::string textOf(const MessagePtr& message)
{
    const auto* string_value = dynamic_cast<const StringValue*>(message.get());
    return string_value ? string_value->value() : "<not a StringValue>";
}

// Samples the state every 2 ms, so it suits states that last, such as Connected, Closed and Error.
// A state that is passed through quickly can be missed; the listener's record shows those.
bool waitForState(const Socket& socket, SocketState::SocketState wanted, int timeout_ms = 10000)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (socket.getState() != wanted && Clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return socket.getState() == wanted;
}

/// Waits until the counter reaches wanted: the I/O thread tells the listener after it has queued the
/// message, so the count may lag behind what takeNextMessage already hands out.
bool waitForCount(const std::atomic<int>& counter, int wanted, int timeout_ms = 10000)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (counter.load() < wanted && Clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Equality, not "at least": a fourth callback where three are wanted makes the check fail if
    // it has come by now.
    return counter.load() == wanted;
}

// takeNextMessage(true) blocks for a short while itself, so the loop needs no sleep. The deadline
// is checked only between those waits, so the call may run over by one of them.
MessagePtr waitForMessage(Socket& socket, int timeout_ms = 10000)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < deadline)
    {
        if (MessagePtr message = socket.takeNextMessage(true))
        {
            return message;
        }
    }
    return nullptr;
}

bool waitForErrorCode(RecordingListener& listener, int code, int timeout_ms = 10000)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // The codes are looked at before the clock, so a timeout of 0 means exactly one look. Tests
    // use that to require that the error has already been told, or that it never was.
    while (true)
    {
        const std::vector<int> codes = listener.errorCodes();
        if (std::find(codes.begin(), codes.end(), code) != codes.end())
        {
            return true;
        }
        if (Clock::now() >= deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The socket keeps bare pointers to the prototypes. The default instances live as long as the
// program, so they outlast every socket here.
void registerTypes(Socket& socket)
{
    socket.registerMessageType(&StringValue::default_instance());
    socket.registerMessageType(&Int32Value::default_instance());
}

/// A listening socket and a socket connected to it, both with StringValue and Int32Value.
struct ConnectedPair
{
    Socket server;
    Socket client;
    // The sockets take ownership of their listeners, so these are never deleted here and may be
    // used only while the pair exists.
    RecordingListener* server_events = new RecordingListener;
    RecordingListener* client_events = new RecordingListener;

    // The limits are set before the connection starts, so they hold from the first frame. The
    // server has to listen first: port 0 lets the system choose, and the client needs the port
    // that was actually bound.
    explicit ConnectedPair(uint32_t client_limit = Socket::default_max_message_size,
                           uint32_t server_limit = Socket::default_max_message_size)
    {
        server.addListener(server_events);
        client.addListener(client_events);
        registerTypes(server);
        registerTypes(client);
        client.setMaxMessageSize(client_limit);
        server.setMaxMessageSize(server_limit);
        server.listen("127.0.0.1", 0);
        client.connect("127.0.0.1", server.getListeningPort());
    }

    // The two ends get there independently, so both are awaited. Each wait has its own 10 seconds.
    bool connected()
    {
        return waitForState(server, SocketState::Connected) && waitForState(client, SocketState::Connected);
    }
};

/// A port on the loopback that nothing listens on.
int unusedPort()
{
    // The listener closes when the function returns, after its port was read. A connection attempt
    // to that port is then refused at once instead of timing out.
    test::RawListener listener;
    return listener.port();
}

} // namespace

// Int32Value sits between two strings to show that the type travels with each frame and that types
// don't get separate queues.
TEST(SocketTest, MessagesArriveInOrderWithTheirTypes)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.connected());
    pair.client.sendMessage(text("one"));
    pair.client.sendMessage(number(2));
    pair.client.sendMessage(text("three"));

    const MessagePtr first = waitForMessage(pair.server);
    const MessagePtr second = waitForMessage(pair.server);
    const MessagePtr third = waitForMessage(pair.server);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(textOf(first), "one");
    ASSERT_NE(dynamic_cast<Int32Value*>(second.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Int32Value*>(second.get())->value(), 2);
    EXPECT_EQ(textOf(third), "three");
    // Taking the third message doesn't prove that its callback has run, so the count is awaited.
    EXPECT_TRUE(waitForCount(pair.server_events->received, 3)) << pair.server_events->received;

    pair.server.sendMessage(text("reply"));
    EXPECT_EQ(textOf(waitForMessage(pair.client)), "reply");
    EXPECT_EQ(pair.client.takeNextMessage(false), nullptr);
    EXPECT_TRUE(pair.client_events->errorCodes().empty());
    EXPECT_EQ(pair.client.getDroppedMessageCount(), 0u);
}

TEST(SocketTest, ListenerHearsStatesFromTheIoThread)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.connected());
    pair.client.close();
    // Once the server is Closed, its error codes are read without waiting, which relies on the
    // error being told before that state can be seen. The client needs no wait, because close()
    // returns only when it has gone through all its states.
    ASSERT_TRUE(waitForState(pair.server, SocketState::Closed));

    const std::vector<SocketState::SocketState> expected = {SocketState::Connecting, SocketState::Connected,
                                                            SocketState::Draining, SocketState::Closing,
                                                            SocketState::Closed};
    EXPECT_EQ(pair.client_events->stateList(), expected);
    const std::vector<std::thread::id> threads = pair.client_events->stateThreads();
    ASSERT_EQ(threads.size(), expected.size());
    EXPECT_EQ(threads[0], std::this_thread::get_id()); // connect() itself moves to Connecting
    EXPECT_NE(threads[1], std::this_thread::get_id());
    // The peer's end is a normal close, reported with its own code.
    EXPECT_EQ(pair.server_events->errorCodes(), std::vector<int>{ErrorCode::ConnectionClosed});
}

// About 30 MB are queued, and nothing takes a message from the server until close() has returned.
// The server's side therefore has to accept them without any help from the test; if it held the
// client back until messages were taken, close() would give up and drop the rest.
TEST(SocketTest, CloseSendsEverythingQueuedFirst)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.connected());
    const int count = 300;
    for (int i = 0; i < count; i++)
    {
        pair.client.sendMessage(text(std::to_string(i) + std::string(100000, 'x')));
    }
    pair.client.close(); // far more than the kernel buffers hold is still queued here
    EXPECT_EQ(pair.client.getState(), SocketState::Closed);
    EXPECT_EQ(pair.client.getDroppedMessageCount(), 0u);

    for (int i = 0; i < count; i++)
    {
        const MessagePtr message = waitForMessage(pair.server);
        ASSERT_TRUE(message) << "message " << i;
        // The number in front makes each text unique, so a lost, repeated or swapped message shows
        // up here.
        ASSERT_EQ(textOf(message), std::to_string(i) + std::string(100000, 'x'));
    }
    EXPECT_TRUE(waitForState(pair.server, SocketState::Closed));
}

TEST(SocketTest, SendsTheDocumentedBytes)
{
    test::RawListener peer;
    Socket socket;
    registerTypes(socket);
    socket.connect("127.0.0.1", peer.port());
    test::RawConnection connection = peer.accept(10000);
    ASSERT_TRUE(connection.isOpen());
    socket.sendMessage(text("hi"));
    // Header, the 27-byte type name, and the StringValue: field 1, length 2, "hi".
    const std::string expected = "NXIL\x01\x1b\x00\x00\x00\x04"s + "google.protobuf.StringValue" + "\x0a\x02hi";
    EXPECT_EQ(connection.receive(expected.size(), 5000), expected);
    // close() waits for the peer to end the stream too, and here the peer is this very thread.
    // Calling it directly would keep the test from reading the end and hanging up, so it runs on a
    // thread of its own until connection.close() lets it finish.
    std::thread closer([&socket] { socket.close(); });
    std::string rest;
    EXPECT_TRUE(connection.waitForEnd(5000, &rest)); // nothing more, then the end of the stream
    EXPECT_EQ(rest, "");
    connection.close();
    closer.join();
}

// All three frames are well formed, so the reader knows where the next one starts and the
// connection can go on. Only the content of the first two is unusable: a valid Int32Value that
// this server hasn't registered, then a string that promises 5 bytes and has 2.
TEST(SocketTest, DropsUnknownTypesAndUnreadablePayloadsAndStaysConnected)
{
    Socket server;
    auto* events = new RecordingListener;
    server.addListener(events);
    server.registerMessageType(&StringValue::default_instance());
    server.listen("127.0.0.1", 0);
    test::RawConnection peer;
    ASSERT_TRUE(peer.connectTo(server.getListeningPort()));
    ASSERT_TRUE(waitForState(server, SocketState::Connected));

    ASSERT_TRUE(peer.sendAll(test::frameBytes("google.protobuf.Int32Value", "\x08\x05")));
    ASSERT_TRUE(peer.sendAll(test::frameBytes("google.protobuf.StringValue", "\x0a\x05hi"))); // 5 bytes promised
    ASSERT_TRUE(peer.sendAll(test::frameBytes("google.protobuf.StringValue", "\x0a\x02ok")));

    // The good message comes last on purpose. Frames are handled in order, so once it is here both
    // errors have been reported and the list can be compared without waiting.
    EXPECT_EQ(textOf(waitForMessage(server)), "ok");
    const std::vector<int> expected = {ErrorCode::UnknownMessageType, ErrorCode::ParseFailed};
    EXPECT_EQ(events->errorCodes(), expected);
    EXPECT_EQ(server.getState(), SocketState::Connected);
    EXPECT_EQ(server.takeNextMessage(false), nullptr);
}

// Unlike an unusable payload, a broken header leaves no way to find the next frame, so the
// connection has to end. Each case first sends a good message, which must still be delivered
// although the stream breaks right behind it.
TEST(SocketTest, BrokenStreamsEndTheConnection)
{
    struct Case
    {
        std::string name;
        std::string bytes; // sent after one good message
        bool hang_up;      // the peer closes after sending
        int expected_code; // reported by the socket
        SocketState::SocketState expected_state;
    };
    const std::string good = test::frameBytes("google.protobuf.StringValue", "\x0a\x02ok");
    // With the limit at 1024 below, the length 0x0401 is 1025, one too many. The good frame has 41
    // bytes (10 header, 27 name, 4 payload), so the first 15 end within the name: the same hang-up
    // that is a normal close between frames is an error inside one.
    const std::vector<Case> cases = {
        {"garbage", "GET / HTTP/1.0\r\n\r\n", false, ErrorCode::InvalidFrame, SocketState::Error},
        {"version 9", "NXIL\x09\x01\x00\x00\x00\x00x"s, false, ErrorCode::InvalidFrame, SocketState::Error},
        {"too big", "NXIL\x01\x01\x00\x00\x04\x01"s, false, ErrorCode::MessageTooBig, SocketState::Error},
        {"cut frame", good.substr(0, 15), true, ErrorCode::InvalidFrame, SocketState::Error},
        {"clean end", "", true, ErrorCode::ConnectionClosed, SocketState::Closed},
    };
    for (const Case& test_case : cases)
    {
        SCOPED_TRACE(test_case.name);
        Socket server;
        auto* events = new RecordingListener;
        server.addListener(events);
        registerTypes(server);
        server.setMaxMessageSize(1024);
        server.listen("127.0.0.1", 0);
        test::RawConnection peer;
        ASSERT_TRUE(peer.connectTo(server.getListeningPort()));
        ASSERT_TRUE(peer.sendAll(good + test_case.bytes));
        if (test_case.hang_up)
        {
            peer.close();
        }
        EXPECT_EQ(textOf(waitForMessage(server)), "ok");
        EXPECT_TRUE(waitForState(server, test_case.expected_state));
        EXPECT_TRUE(waitForErrorCode(*events, test_case.expected_code));
        EXPECT_EQ(server.getLastError().getErrorCode(), test_case.expected_code);
        if (!test_case.hang_up)
        {
            EXPECT_TRUE(peer.waitForEnd(5000)); // the socket hung up on the stream it cannot read
        }
        // An ended connection accepts nothing more: the message is counted as dropped, not queued.
        server.sendMessage(text("late"));
        EXPECT_EQ(server.getDroppedMessageCount(), 1u);
    }
}

TEST(SocketTest, ConnectFailuresEndInError)
{
    struct Case
    {
        std::string address;
        int port;
        int expected_code;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", unusedPort(), ErrorCode::ConnectFailed},
        {"", unusedPort(), ErrorCode::ResolveFailed},
        {"127.0.0.1", 70000, ErrorCode::ConnectFailed},
    };
    for (const Case& test_case : cases)
    {
        SCOPED_TRACE(test_case.address + ":" + std::to_string(test_case.port));
        Socket socket;
        auto* events = new RecordingListener;
        socket.addListener(events);
        registerTypes(socket);
        socket.connect(test_case.address, test_case.port);
        // The attempt may fail before or after this call. Either way the message counts as
        // dropped, by being refused or by being thrown out of the queue, so the total below is 3
        // in both cases.
        socket.sendMessage(text("queued while connecting"));
        ASSERT_TRUE(waitForState(socket, SocketState::Error));
        // The single look requires that the listener hears the error before the state turns to
        // Error.
        EXPECT_TRUE(waitForErrorCode(*events, test_case.expected_code, 0));
        socket.sendMessage(text("after the failure"));
        socket.sendMessage(text("and another"));
        EXPECT_EQ(socket.getDroppedMessageCount(), 3u);
        const std::vector<int> codes = events->errorCodes();
        // Several messages are refused, but NotConnected is reported once per state, so that a
        // busy sender doesn't flood its listeners.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), ErrorCode::NotConnected), 1);
        // Closing after a failure returns and leaves the state at Error, so the reason stays
        // visible.
        socket.close();
        EXPECT_EQ(socket.getState(), SocketState::Error);
    }
}

// Refusals happen within sendMessage on the caller's thread, which is why getLastError can be read
// on the next line. A refused message counts as dropped but does no harm to the connection: the
// one at the limit still gets through, and the dropped count stays at 2.
TEST(SocketTest, RefusesMessagesItCannotSend)
{
    Socket idle;
    registerTypes(idle);
    idle.sendMessage(text("nobody there"));
    EXPECT_EQ(idle.getDroppedMessageCount(), 1u);
    EXPECT_EQ(idle.getLastError().getErrorCode(), ErrorCode::NotConnected);

    // Only the client's limit is 16 bytes; the server keeps the default, so a refusal can come
    // only from the sending side.
    ConnectedPair pair(16);
    ASSERT_TRUE(pair.connected());
    pair.client.sendMessage(text(std::string(20, 'x'))); // 22 bytes serialised
    EXPECT_EQ(pair.client.getLastError().getErrorCode(), ErrorCode::MessageTooBig);
    auto unregistered = std::make_shared<Int64Value>();
    unregistered->set_value(7);
    pair.client.sendMessage(unregistered);
    EXPECT_EQ(pair.client.getLastError().getErrorCode(), ErrorCode::UnknownMessageType);
    pair.client.sendMessage(text(std::string(14, 'y'))); // 16 bytes: at the limit
    EXPECT_EQ(textOf(waitForMessage(pair.server)), std::string(14, 'y'));
    EXPECT_EQ(pair.client.getDroppedMessageCount(), 2u);
    EXPECT_EQ(pair.client.getState(), SocketState::Connected);
}

// The client keeps the default limit and sends both messages, 16 and 17 bytes serialised. The
// server accepts the first and ends the connection at the second, since it won't read an oversized
// payload even to skip it.
TEST(SocketTest, ReceiverRefusesMessagesAboveItsLimit)
{
    ConnectedPair pair(Socket::default_max_message_size, 16);
    ASSERT_TRUE(pair.connected());
    pair.client.sendMessage(text(std::string(14, 'y')));
    pair.client.sendMessage(text(std::string(15, 'z')));
    EXPECT_EQ(textOf(waitForMessage(pair.server)), std::string(14, 'y'));
    EXPECT_TRUE(waitForState(pair.server, SocketState::Error));
    EXPECT_EQ(pair.server.getLastError().getErrorCode(), ErrorCode::MessageTooBig);
    EXPECT_EQ(pair.server.takeNextMessage(false), nullptr);
}

// There is deliberately no wait between connect and sendMessage. The message is normally queued
// while the state is still Connecting; if the connection is already up, it is simply sent.
TEST(SocketTest, MessagesSentWhileConnectingLeaveOnceConnected)
{
    Socket server;
    registerTypes(server);
    server.listen("127.0.0.1", 0);
    Socket client;
    registerTypes(client);
    client.connect("127.0.0.1", server.getListeningPort());
    client.sendMessage(text("early"));
    EXPECT_EQ(textOf(waitForMessage(server)), "early");
}

TEST(SocketTest, TakeNextMessageWaitsOnlyBriefly)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.connected());
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(pair.server.takeNextMessage(true), nullptr);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // The 5 ms allow for the rounding down to whole milliseconds and for timer differences.
    EXPECT_GE(waited, Socket::receive_wait_ms - 5);

    // A message that arrives during the wait ends it.
    std::thread sender(
        [&pair]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pair.client.sendMessage(text("soon"));
        });
    // waitForMessage repeats the short wait, so it doesn't matter in which round the message
    // lands.
    EXPECT_EQ(textOf(waitForMessage(pair.server, 1000)), "soon");
    sender.join();
}

// A second connect or listen reports InvalidState and changes nothing else; the running connection
// stays up on both ends.
TEST(SocketTest, ConnectOrListenOnlyOnce)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.connected());
    pair.client.connect("127.0.0.1", pair.server.getListeningPort());
    EXPECT_EQ(pair.client.getLastError().getErrorCode(), ErrorCode::InvalidState);
    pair.server.listen("127.0.0.1", 0);
    EXPECT_EQ(pair.server.getLastError().getErrorCode(), ErrorCode::InvalidState);
    EXPECT_EQ(pair.client.getState(), SocketState::Connected);
    EXPECT_EQ(pair.server.getState(), SocketState::Connected);

    Socket bound;
    bound.listen("127.0.0.1", 0);
    Socket same_port;
    // listen binds before it returns, so a port that is already taken shows as Error without any
    // waiting.
    same_port.listen("127.0.0.1", bound.getListeningPort());
    EXPECT_EQ(same_port.getState(), SocketState::Error);
    EXPECT_EQ(same_port.getLastError().getErrorCode(), ErrorCode::BindFailed);
    // No peer ever came, so close() has to interrupt the wait for a connection and still end in
    // Closed.
    bound.close();
    EXPECT_EQ(bound.getState(), SocketState::Closed);
}

// Frames of different threads may mix in any way, but each thread's own must keep their order. A
// value holds both parts: thread 2 sends its eighth message as 200007, which splits into 200007 /
// 100000 = 2 and 200007 % 100000 = 7.
TEST(SocketTest, SendersOnSeveralThreadsKeepTheirOwnOrder)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.connected());
    const int thread_count = 4;
    const int per_thread = 500;
    std::vector<std::thread> senders;
    for (int thread_nr = 0; thread_nr < thread_count; thread_nr++)
    {
        senders.emplace_back(
            [&pair, thread_nr]
            {
                for (int i = 0; i < per_thread; i++)
                {
                    pair.client.sendMessage(number(thread_nr * 100000 + i));
                }
            });
    }
    // Starting at -1 makes 0 the first number expected from each thread. Requiring exactly the
    // next number catches lost and repeated messages as well as swapped ones.
    std::vector<int> last(thread_count, -1);
    for (int received = 0; received < thread_count * per_thread; received++)
    {
        const MessagePtr message = waitForMessage(pair.server);
        ASSERT_TRUE(message) << "after " << received << " messages";
        const int value = dynamic_cast<Int32Value&>(*message).value();
        const int thread_nr = value / 100000;
        ASSERT_EQ(value % 100000, last[thread_nr] + 1);
        last[thread_nr] = value % 100000;
    }
    for (std::thread& sender : senders)
    {
        sender.join();
    }
}

TEST(SocketTest, CloseGivesUpOnAPeerThatTakesNothing)
{
    test::RawListener peer;
    Socket socket;
    auto* events = new RecordingListener;
    socket.addListener(events);
    registerTypes(socket);
    socket.connect("127.0.0.1", peer.port());
    // The connection has to stay open and unread. If it were closed, the socket would see the
    // stream end or fail, and the time limit would never be tested.
    test::RawConnection connection = peer.accept(10000); // accepted, never read
    ASSERT_TRUE(connection.isOpen());
    ASSERT_TRUE(waitForState(socket, SocketState::Connected));
    // 64 messages of 1 MiB are more than the kernel buffers on both sides take, so part of the
    // queue is still there when close() gives up.
    for (int i = 0; i < 64; i++)
    {
        socket.sendMessage(text(std::string(1 << 20, 'x')));
    }
    const Clock::time_point start = Clock::now();
    socket.close();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // close() has to wait out the full stall time before it drops anything, less 100 ms of
    // tolerance; the upper bound only shows that it does end.
    EXPECT_GE(took, Socket::drain_stall_timeout_ms - 100);
    EXPECT_LT(took, Socket::drain_stall_timeout_ms + 5000);
    EXPECT_GT(socket.getDroppedMessageCount(), 0u);
    EXPECT_TRUE(waitForErrorCode(*events, ErrorCode::DrainTimeout, 0));
    // Giving up is still a close the caller asked for, so the state is Closed and not Error; the
    // loss shows in the DrainTimeout report and the dropped count.
    EXPECT_EQ(socket.getState(), SocketState::Closed);
}

TEST(SocketTest, CloseWaitsAsLongAsThePeerKeepsTaking)
{
    // A reader far slower than the sender but steady, over far more than the kernel buffers hold:
    // between two of its reads the send buffer may drain too little to take more of the queue,
    // which is no stall as long as the peer takes bytes.
    const int stall_timeout_ms = 500;
    // The 96 messages make about 6 MiB, or some 154 reads of 40 KiB with 50 ms between them.
    // Draining therefore takes over 7 seconds, many times the 500 ms stall timeout, so the test
    // fails if the timeout measures the whole close instead of the time without progress.
    const size_t read_size = 40 << 10;
    test::RawListener peer(64 << 10);
    Socket socket;
    auto* events = new RecordingListener;
    socket.addListener(events);
    registerTypes(socket);
    socket.setDrainStallTimeout(stall_timeout_ms);
    socket.connect("127.0.0.1", peer.port());
    test::RawConnection connection = peer.accept(10000);
    ASSERT_TRUE(connection.isOpen());
    ASSERT_TRUE(waitForState(socket, SocketState::Connected));
    std::string expected;
    for (int i = 0; i < 96; i++)
    {
        const MessagePtr message = text(std::to_string(i) + std::string(64 << 10, 'x'));
        // The expected stream is put together by hand beside the sending, so the raw bytes can be
        // compared at the end without decoding them.
        expected += test::frameBytes("google.protobuf.StringValue", message->SerializeAsString());
        socket.sendMessage(message);
    }
    std::string received;
    // close() blocks until the peer has taken everything, so the reading has to go on in another
    // thread that is started first.
    std::thread reader(
        [&connection, &received, read_size]
        {
            while (true)
            {
                const std::string piece = connection.receive(read_size, 10000);
                received += piece;
                // receive returns fewer bytes than asked only when the stream ended or 10 seconds
                // passed. If the total were an exact multiple of the read size, the last piece
                // would be empty and end the loop too.
                if (piece.size() < read_size)
                {
                    return; // the end of the stream
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    socket.close();
    // The string belongs to the reader thread until this join; only then may it be compared.
    reader.join();
    EXPECT_EQ(socket.getDroppedMessageCount(), 0u);
    EXPECT_FALSE(waitForErrorCode(*events, ErrorCode::DrainTimeout, 0));
    EXPECT_EQ(socket.getState(), SocketState::Closed);
    EXPECT_EQ(received.size(), expected.size());
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print two strings of 6 MiB.
    EXPECT_TRUE(received == expected);
}

} // namespace Nexil
