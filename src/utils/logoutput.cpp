#include "utils/logoutput.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <omp.h>
#include <string>
#include <unistd.h>

namespace lamira
{

static int verbose_level = 0;
static bool progress_logging = false;

void increaseVerboseLevel()
{
    verbose_level++;
}

void enableProgressLogging()
{
    progress_logging = true;
}

int getVerboseLevel()
{
    return verbose_level;
}

/// The prefix followed by the formatted message.
static std::string formatLine(const char* prefix, const char* fmt, va_list args)
{
    std::string line(prefix);
    va_list args_for_size;
    va_copy(args_for_size, args);
    const int message_size = std::vsnprintf(nullptr, 0, fmt, args_for_size);
    va_end(args_for_size);
    if (message_size > 0)
    {
        const size_t prefix_size = line.size();
        line.resize(prefix_size + static_cast<size_t>(message_size) + 1);
        std::vsnprintf(&line[prefix_size], static_cast<size_t>(message_size) + 1, fmt, args);
        line.resize(prefix_size + static_cast<size_t>(message_size));
    }
    return line;
}

/// Formats the message first, then writes prefix and message with one write under the lock.
static void writeLine(const char* prefix, const char* fmt, va_list args)
{
    const std::string line = formatLine(prefix, fmt, args);
#pragma omp critical
    {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
}

void logError(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    writeLine("[ERROR] ", fmt, args);
    va_end(args);
}

void logWarning(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    writeLine("[WARNING] ", fmt, args);
    va_end(args);
}

void logAlways(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    writeLine("", fmt, args);
    va_end(args);
}

void log(const char* fmt, ...)
{
    if (verbose_level < 1)
    {
        return;
    }
    va_list args;
    va_start(args, fmt);
    writeLine("", fmt, args);
    va_end(args);
}

void logDebug(const char* fmt, ...)
{
    if (verbose_level < 2)
    {
        return;
    }
    va_list args;
    va_start(args, fmt);
    writeLine("[DEBUG] ", fmt, args);
    va_end(args);
}

void logProgress(const char* stage_name, int done, int total, float overall)
{
    if (!progress_logging)
    {
        return;
    }
    logAlways("Progress:%s:%i:%i \t%f%%\n", stage_name, done, total, static_cast<double>(overall));
}

namespace
{
std::atomic<void (*)()> abrupt_exit_cleanup{nullptr};

/// Set by the first thread that ends the process with an error.
std::atomic<bool> exiting{false};

/// Lets the first thread that ends the process with an error do so alone.
void leaveExitToTheFirstThread()
{
    if (exiting.exchange(true))
    {
        // Another thread is ending the process with its own message.
        while (true)
        {
            pause();
        }
    }
}

/// Removes what must not outlive the process and ends it without the exit handlers.
[[noreturn]] void exitAbruptly(int status)
{
    if (void (*cleanup)() = abrupt_exit_cleanup.load())
    {
        cleanup();
    }
    std::_Exit(status);
}
} // namespace

void setAbruptExitCleanup(void (*cleanup)())
{
    abrupt_exit_cleanup.store(cleanup);
}

namespace
{
/// Writes the line and ends the process with status: with the exit handlers unless abruptly.
[[noreturn]] void endWithError(int status, bool abruptly, const std::string& line)
{
    // Without the log lock: the thread that fails may hold it, or wait on a thread holding it.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (abruptly)
    {
        std::fflush(stdout);
        exitAbruptly(status);
    }
    std::exit(status);
}
} // namespace

void exitWithError(int status, const char* fmt, ...)
{
    leaveExitToTheFirstThread();
    va_list args;
    va_start(args, fmt);
    const std::string line = formatLine("[ERROR] ", fmt, args);
    va_end(args);
    // Inside a parallel region other threads of the team still use the process-wide objects that
    // exit would destroy.
    endWithError(status, omp_in_parallel(), line);
}

void exitWithErrorWhileExiting(int status, const char* fmt, ...)
{
    leaveExitToTheFirstThread();
    va_list args;
    va_start(args, fmt);
    const std::string line = formatLine("[ERROR] ", fmt, args);
    va_end(args);
    endWithError(status, true, line);
}

void exitWithErrorWithoutAllocating(int status, const char* line)
{
    leaveExitToTheFirstThread();
    const char prefix[] = "[ERROR] ";
    ssize_t ignored = write(STDERR_FILENO, prefix, sizeof(prefix) - 1);
    ignored = write(STDERR_FILENO, line, std::strlen(line));
    (void)ignored;
    exitAbruptly(status);
}

} // namespace lamira
