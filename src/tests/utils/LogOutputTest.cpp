/*
 * Checks the log functions by the exact bytes that reach stderr. Functions that print at the
 * starting verbosity run in this process under googletest's stderr capture. The verbosity and the
 * progress switch are process-wide, so tests that change them run in a child through EXPECT_EXIT
 * and leave the other tests' state alone. The last test writes from many threads at once and then
 * parses the captured text to show that no line was split or lost.
 */
#include "utils/logoutput.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <omp.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace lamira
{

TEST(LogOutputTest, PrefixesAndExactBytes)
{
    testing::internal::CaptureStderr();
    logError("x\n");
    logWarning("w %d\n", 3);
    // Two calls build one output line, so the function may add neither a prefix nor a line break
    // of its own.
    logAlways("plain %s", "text");
    logAlways("\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ERROR] x\n[WARNING] w 3\nplain text\n");
}

TEST(LogOutputTest, LongMessageIsWrittenWhole)
{
    const std::string long_text(10000, 'a');
    testing::internal::CaptureStderr();
    logError("%s\n", long_text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ERROR] " + long_text + "\n");
}

// The verbose level only grows, so each level is checked in a child process of its own.
static void logAtLevel(int level)
{
    for (int i = 0; i < level; i++)
    {
        increaseVerboseLevel();
    }
    log("normal\n");
    logDebug("debug\n");
    logAlways("end\n");
    // EXPECT_EXIT fails when its statement returns, so the child has to end itself here.
    std::exit(0);
}

TEST(LogOutputTest, VerboseLevelsFilterLogAndDebug)
{
    // The anchors make each pattern cover the child's whole stderr, so a surplus line fails as
    // surely as a missing one.
    EXPECT_EXIT(logAtLevel(0), testing::ExitedWithCode(0), "^end\n$");
    EXPECT_EXIT(logAtLevel(1), testing::ExitedWithCode(0), "^normal\nend\n$");
    EXPECT_EXIT(logAtLevel(2), testing::ExitedWithCode(0), "^normal\n\\[DEBUG\\] debug\nend\n$");
    EXPECT_EXIT(logAtLevel(3), testing::ExitedWithCode(0), "^normal\n\\[DEBUG\\] debug\nend\n$");
}

TEST(LogOutputTest, ProgressLinesOnlyWhenEnabled)
{
    // The first call comes before the switch and must leave no trace. The second shows that the
    // fraction is printed as passed, 0.150198, and not scaled by 100 despite the percent sign.
    EXPECT_EXIT(
        {
            logProgress("slice", 1, 2, 0.5f);
            enableProgressLogging();
            logProgress("inset+skin", 5, 10, 0.150198f);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^Progress:inset\\+skin:5:10 \t0\\.150198%\n$");
}

TEST(LogOutputTest, LinesStayWholeUnderManyThreads)
{
    constexpr int thread_count = 16;
    constexpr int lines_per_thread = 200;
    const std::string payload(300, 'p');
    int team_size = 0;
    testing::internal::CaptureStderr();
#pragma omp parallel num_threads(thread_count)
    {
        const int thread = omp_get_thread_num();
        // One thread alone writes the shared variable, which avoids a race; the barrier that ends
        // the parallel region makes the value visible afterwards.
        if (thread == 0)
        {
            team_size = omp_get_num_threads();
        }
        for (int line = 0; line < lines_per_thread; line++)
        {
            switch (line % 3)
            {
            case 0:
                logError("thread %d line %d %s\n", thread, line, payload.c_str());
                break;
            case 1:
                logWarning("thread %d line %d %s\n", thread, line, payload.c_str());
                break;
            default:
                logAlways("thread %d line %d %s\n", thread, line, payload.c_str());
                break;
            }
        }
    }
    const std::string output = testing::internal::GetCapturedStderr();

    // regex_match must consume the entire line, so text from another thread or a payload one
    // character short of 300 breaks the match.
    const std::regex whole_line("(\\[ERROR\\] |\\[WARNING\\] )?thread ([0-9]+) line ([0-9]+) p{300}");
    std::istringstream lines(output);
    std::string line;
    std::set<std::pair<int, int>> seen;
    while (std::getline(lines, line))
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole_line)) << "broken line: " << line.substr(0, 80);
        seen.insert({std::stoi(match[2].str()), std::stoi(match[3].str())});
    }
    // OpenMP may grant fewer threads than requested, so the team size is checked by itself. With
    // 16 threads the set must hold 16 * 200 = 3200 distinct pairs.
    EXPECT_EQ(team_size, thread_count);
    EXPECT_EQ(seen.size(), static_cast<size_t>(team_size * lines_per_thread));
}

} // namespace lamira
