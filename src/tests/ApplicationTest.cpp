#include "Application.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "tests/TextSearch.h"

namespace lamira
{

using test::ProcessResult;
using test::runEngine;

static const char* const banner_line = "Lamira_Forgeline version 3.6.18\n";
static const char* const usage_first = "\nusage:\nLamiraEngine help\n\tShow this help message\n";
static const char* const usage_last = "delimited by a (semi-)colon.\n\n";

static bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(EngineProcessTest, HelpPrintsBannerAndUsage)
{
    const ProcessResult result = runEngine({"help"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.find("\n" + std::string(banner_line)), 0u) << result.err;
    EXPECT_TRUE(contains(result.err, usage_first));
    EXPECT_TRUE(endsWith(result.err, usage_last));
    EXPECT_FALSE(contains(result.err, "[ERROR]"));
}

TEST(EngineProcessTest, NoArgumentPrintsUsageOnlyAndFails)
{
    const ProcessResult result = runEngine({});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(contains(result.err, banner_line));
    EXPECT_TRUE(contains(result.err, usage_first));
    EXPECT_FALSE(contains(result.err, "Unknown command"));
    EXPECT_FALSE(contains(result.err, "Command called"));
}

TEST(EngineProcessTest, UnknownCommandsFail)
{
    for (const std::string command : {"slicer", "", "helpme", "connec"})
    {
        const ProcessResult result = runEngine({command, "extra"});
        EXPECT_EQ(result.exit_status, 1) << command;
        const std::string call_line = "[ERROR] Command called:\n[ERROR] " + std::string(LAMIRA_ENGINE_BINARY) +
                                      " [ERROR] " + command + " [ERROR] extra [ERROR] \n";
        EXPECT_TRUE(contains(result.err, "[ERROR] Unknown command: " + command + "\n" + call_line)) << result.err;
        EXPECT_TRUE(endsWith(result.err, usage_last));
    }
}

TEST(EngineProcessTest, CommandWordsIgnoreCase)
{
    EXPECT_EQ(runEngine({"HeLp"}).exit_status, 0);
    EXPECT_EQ(runEngine({"HELP"}).exit_status, 0);

    // Without definitions, placing the empty mesh group finds no machine settings.
    const ProcessResult slice = runEngine({"Slice"});
    EXPECT_EQ(slice.exit_status, 2);
    EXPECT_TRUE(contains(slice.err, "[ERROR] Trying to retrieve setting with no value given: 'machine_center_is_zero'"))
        << slice.err;
    EXPECT_FALSE(contains(slice.err, "Unknown command"));

    // Nothing listens on the default port: the engine ends with status 1 after trying it.
    const ProcessResult connect = runEngine({"CONNECT"});
    EXPECT_EQ(connect.exit_status, 1);
    EXPECT_TRUE(contains(connect.err, "[ERROR] Could not connect to the front end at 127.0.0.1:49674.\n"))
        << connect.err;
    EXPECT_FALSE(contains(connect.err, "Unknown command"));
}

namespace
{

struct ConnectCase
{
    std::vector<std::string> arguments; // after "connect"
    std::string expected_target;        // the address and port connected to
    int expected_threads;
};

} // namespace

// Only loopback addresses and ports nothing listens on: every run fails to connect (status 1).
TEST(EngineProcessTest, ConnectArguments)
{
    const std::vector<ConnectCase> cases = {
        {{"127.0.0.1:1234", "-v", "-m3"}, "127.0.0.1:1234", 3},
        {{"192.168.0.5", "-v", "-m3"}, "127.0.0.1:49674", 3}, // no ':': the whole argument is ignored
        {{":1234", "-v", "-m3"}, ":1234", 3},
        {{"127.0.0.1: +42xyz", "-v", "-m3"}, "127.0.0.1:42", 3},
        {{"127.0.0.1:65535", "-v", "-m3"}, "127.0.0.1:65535", 3},
        {{"127.0.0.1:1", "-vm4v"}, "127.0.0.1:1", 4},
        {{"127.0.0.1:1", "-m0", "-v"}, "127.0.0.1:1", 1},
        {{"127.0.0.1:1", "-m", "-v"}, "127.0.0.1:1", 1},
        {{"127.0.0.1:1", "-m12v"}, "127.0.0.1:1", 12},
        {{"127.0.0.1:1", "m7", "-v", "-m2"}, "127.0.0.1:1", 2},
    };
    for (const ConnectCase& connect_case : cases)
    {
        std::vector<std::string> arguments = {"connect"};
        arguments.insert(arguments.end(), connect_case.arguments.begin(), connect_case.arguments.end());
        const ProcessResult result = runEngine(arguments);
        EXPECT_EQ(result.exit_status, 1) << connect_case.expected_target;
        EXPECT_TRUE(contains(result.err, "Connecting to " + connect_case.expected_target + "\n")) << result.err;
        EXPECT_TRUE(
            contains(result.err, "Slicing with up to " + std::to_string(connect_case.expected_threads) + " threads.\n"))
            << result.err;
        EXPECT_FALSE(contains(result.err, "Connected to")) << result.err;
        EXPECT_FALSE(contains(result.err, "Unknown option")) << result.err;
    }
}

TEST(EngineProcessTest, ConnectUnknownOptionIsReportedAndParsingGoesOn)
{
    const ProcessResult result = runEngine({"connect", "127.0.0.1:7", "-xv", "-jm2"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(contains(result.err, "[ERROR] Unknown option: x\n[ERROR] Command called:\n")) << result.err;
    EXPECT_TRUE(contains(result.err, "[ERROR] Unknown option: j\n"));
    EXPECT_TRUE(contains(result.err, usage_first));
    EXPECT_TRUE(contains(result.err, "Slicing with up to 2 threads.\nConnecting to 127.0.0.1:7\n"));
    EXPECT_TRUE(contains(result.err, "[ERROR] Could not connect to the front end at 127.0.0.1:7.\n"));
}

TEST(EngineProcessTest, ConnectRefusesBadPorts)
{
    for (const std::string target :
         {"127.0.0.1:70000", "127.0.0.1:-1", "127.0.0.1:abc", "127.0.0.1:", "127.0.0.1:99999999999"})
    {
        const ProcessResult result = runEngine({"connect", target});
        EXPECT_EQ(result.exit_status, 1) << target;
        EXPECT_TRUE(contains(result.err, "[ERROR] Invalid port in \"" + target + "\"")) << result.err;
        EXPECT_FALSE(contains(result.err, "connect to")) << result.err;
    }
}

TEST(EngineProcessTest, VerboseLevels)
{
    const ProcessResult quiet = runEngine({"connect", "127.0.0.1:1"});
    EXPECT_FALSE(contains(quiet.err, "Connecting to"));
    EXPECT_FALSE(contains(quiet.err, "[DEBUG]"));

    const ProcessResult level_one = runEngine({"connect", "127.0.0.1:1", "-v"});
    EXPECT_TRUE(contains(level_one.err, "Connecting to 127.0.0.1:1"));
    EXPECT_FALSE(contains(level_one.err, "[DEBUG]"));
    // The thread-count line is logged before the options raise the level.
    EXPECT_FALSE(contains(level_one.err, "OpenMP multithreading enabled"));

    const ProcessResult level_two = runEngine({"connect", "127.0.0.1:1", "-v", "-v"});
    EXPECT_TRUE(contains(level_two.err, "Connecting to 127.0.0.1:1"));
    EXPECT_TRUE(contains(level_two.err, "[DEBUG] Verbose level 2.\n")) << level_two.err;
}

TEST(ArithmeticExceptionTest, LogsAndExitsWithStatusOne)
{
    EXPECT_EXIT(
        {
            std::signal(SIGFPE, signal_FPE);
            std::raise(SIGFPE);
        },
        testing::ExitedWithCode(1), "^\\[ERROR\\] Arithmetic exception\\.\n$");
}

// The handler must not wait for the log lock: the faulting thread may be the one holding it.
TEST(ArithmeticExceptionTest, ExitsWhileTheLogLockIsHeld)
{
    EXPECT_EXIT(
        {
            std::signal(SIGFPE, signal_FPE);
#pragma omp critical
            {
                std::raise(SIGFPE);
            }
        },
        testing::ExitedWithCode(1), "\\[ERROR\\] Arithmetic exception\\.");
}

} // namespace lamira
