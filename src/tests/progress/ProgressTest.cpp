/*
 * Checks how stage weights turn into an overall fraction, what is logged for progress and stage
 * changes, and how the timer restarts. The fraction is the weight of all earlier stages plus the
 * finished share of the current one, divided by the total. Tests that log or abort run their
 * statements in a child process, so exit codes and stderr can be matched and changed log settings
 * do not reach other tests.
 */
#include "progress/Progress.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "utils/gettime.h"
#include "utils/logoutput.h"

namespace lamira
{

class ProgressTest : public testing::Test
{
  protected:
    // Runs again before each test of the fixture, so init must rebuild the static sums rather than
    // add to them.
    void SetUp() override { Progress::init(); }
};

TEST_F(ProgressTest, InitAccumulatesTheWeights)
{
    // Each entry sums the stages before it, excluding its own weight: 78.613 - 6.802 = 71.811
    // belongs to INSET_SKIN.
    const double expected[] = {0, 0, 5.269, 6.802, 78.613, 129.622, 284.242};
    for (unsigned int stage = 0; stage < Progress::stage_count; stage++)
    {
        EXPECT_NEAR(Progress::accumulated_times[stage], expected[stage], 1e-9) << stage;
    }
    EXPECT_NEAR(Progress::total_timing, 284.342, 1e-9);
}

TEST_F(ProgressTest, OverallFraction)
{
    // (0.5 * 71.811 + 6.802) / 284.342 = 42.7075 / 284.342
    EXPECT_NEAR(Progress::calcOverallProgress(Progress::Stage::INSET_SKIN, 0.5f), 0.150198, 1e-6);
    // The last stage weighs 284.342 - 284.242 = 0.1, and completing it must give exactly 1.
    EXPECT_EQ(Progress::calcOverallProgress(Progress::Stage::FINISH, 1.0f), 1.0f);
    EXPECT_EQ(Progress::calcOverallProgress(Progress::Stage::START, 1.0f), 0.0f);
    EXPECT_EQ(Progress::calcOverallProgress(Progress::Stage::SLICING, 0.0f), 0.0f);
}

TEST_F(ProgressTest, StageProgressOutsideZeroToOneAborts)
{
    EXPECT_DEATH(Progress::calcOverallProgress(Progress::Stage::SLICING, 1.5f), "stage_progress <= 1\\.0");
    EXPECT_DEATH(Progress::calcOverallProgress(Progress::Stage::SLICING, -0.5f), "stage_progress >= 0\\.0");
}

TEST_F(ProgressTest, MessageProgressLogsTheOverallFraction)
{
    EXPECT_EXIT(
        {
            enableProgressLogging();
            Progress::messageProgress(Progress::Stage::INSET_SKIN, 5, 10);
            Progress::messageProgress(Progress::Stage::FINISH, 1, 1);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^Progress:inset\\+skin:5:10 \t0\\.150198%\nProgress:process:1:1 \t1\\.000000%\n$");
}

// Has to end the process itself, since EXPECT_EXIT fails if the statement returns.
static void logStages()
{
    increaseVerboseLevel();
    TimeKeeper time_keeper;
    Progress::messageProgressStage(Progress::Stage::START, &time_keeper);
    Progress::messageProgressStage(Progress::Stage::SLICING, &time_keeper);
    Progress::messageProgressStage(Progress::Stage::FINISH, &time_keeper);
    // Without a time keeper no line is expected for this call.
    Progress::messageProgressStage(Progress::Stage::EXPORT, nullptr);
    std::exit(0);
}

TEST_F(ProgressTest, MessageProgressStageLines)
{
    // The accomplished line names the stage preceding the new one in stage order, not the last one
    // reported: FINISH after SLICING gives export. In the pattern, " +" means one or more spaces.
    EXPECT_EXIT(logStages(), testing::ExitedWithCode(0),
                "^Starting start\\.\\.\\.\n"
                "Progress: start accomplished in +-?[0-9]+\\.[0-9]{3}s\nStarting slice\\.\\.\\.\n"
                "Progress: export accomplished in +-?[0-9]+\\.[0-9]{3}s\n$");
}

TEST(TimeKeeperTest, RestartMeasuresFromTheLastStart)
{
    TimeKeeper time_keeper;
    const double before = getTime();
    // Moving the start back 10 s yields a known minimum without sleeping.
    time_keeper.start_time = before - 10.0;
    const double elapsed = time_keeper.restart();
    EXPECT_GE(elapsed, 10.0);
    EXPECT_GE(time_keeper.start_time, before);
}

} // namespace lamira
