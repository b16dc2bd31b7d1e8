/*
 * The engine runs as the one process it was started as, however it is started (directly, through the
 * dynamic loader, by a symbolic link, found on PATH), and its idle OpenMP threads sleep unless the
 * user chose a wait policy.
 */
#include <cstdlib>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/ProcessRunner.h"
#include "tests/StlFiles.h"
#include "tests/TextSearch.h"

namespace lamira
{

namespace
{

/// The dynamic loader named by this test program, which the engine of the same build names too.
std::string dynamicLoader()
{
    std::string loader;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found)
        {
            for (ElfW(Half) header = 0; header < info->dlpi_phnum; header++)
            {
                const ElfW(Phdr)& segment = info->dlpi_phdr[header];
                if (segment.p_type == PT_INTERP)
                {
                    *static_cast<std::string*>(found) =
                        reinterpret_cast<const char*>(info->dlpi_addr + segment.p_vaddr);
                    return 1;
                }
            }
            return 0;
        },
        &loader);
    return loader;
}

/// A variable of the environment that the engines started meanwhile inherit, removed at the end.
class ScopedVariable
{
  public:
    ScopedVariable(const char* name, const char* value) : name(name) { setenv(name, value, 1); }
    ~ScopedVariable() { unsetenv(name); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name;
};

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    {
        count++;
    }
    return count;
}

struct Start
{
    const char* label;
    std::string program;
    std::vector<std::string> arguments;
};

} // namespace

// The OpenMP runtime shows the settings it read when it is loaded: once, as the engine is not started
// again, and with a spin count of 0 (idle threads sleep at once) unless the user chose a policy.
TEST(EngineStartTest, OneProcessWithSleepingIdleThreadsHoweverItIsStarted)
{
    const std::string engine = LAMIRA_ENGINE_BINARY;
    const std::string loader = dynamicLoader();
    ASSERT_FALSE(loader.empty());
    test::TemporaryDirectory directory;
    const std::string link = directory.path("LamiraEngine");
    ASSERT_EQ(symlink(engine.c_str(), link.c_str()), 0);
    const Start starts[] = {
        {"directly", engine, {"help"}},
        {"through the dynamic loader", loader, {engine, "help"}},
        {"by a symbolic link", link, {"help"}},
        {"found on PATH", "/bin/sh", {"-c", "PATH=" + directory.path("") + " exec LamiraEngine help"}},
    };
    const ScopedVariable display("OMP_DISPLAY_ENV", "verbose");
    for (const Start& start : starts)
    {
        SCOPED_TRACE(start.label);
        const test::ProcessResult result = test::runProcess(start.program, start.arguments);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_TRUE(contains(result.err, "\nusage:\nLamiraEngine help\n")) << result.err;
        EXPECT_EQ(occurrences(result.err, "OPENMP DISPLAY ENVIRONMENT BEGIN"), 1u) << result.err;
        EXPECT_TRUE(contains(result.err, "GOMP_SPINCOUNT = '0'")) << result.err;
    }

    const ScopedVariable policy("OMP_WAIT_POLICY", "ACTIVE");
    for (const Start& start : {starts[0], starts[1]})
    {
        SCOPED_TRACE(start.label);
        const test::ProcessResult result = test::runProcess(start.program, start.arguments);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_TRUE(contains(result.err, "OMP_WAIT_POLICY = 'ACTIVE'")) << result.err;
        EXPECT_FALSE(contains(result.err, "GOMP_SPINCOUNT = '0'")) << result.err;
    }
}

} // namespace lamira
