#include <gtest/gtest.h>

namespace
{

/// Death tests run in a freshly started copy of the test binary, because OpenMP worker threads
/// may already exist when a test forks.
class ThreadsafeDeathTests : public testing::Environment
{
  public:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

const testing::Environment* const threadsafe_death_tests = testing::AddGlobalTestEnvironment(new ThreadsafeDeathTests);

} // namespace
