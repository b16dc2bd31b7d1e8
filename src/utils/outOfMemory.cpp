#include "utils/outOfMemory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "utils/logoutput.h"

namespace lamira
{

namespace
{

std::atomic<const char*> memory_work{"the job"};

/// The terminate handler in place before ours: it ends the process for every other exception.
std::terminate_handler previous_terminate = nullptr;

/// Called by operator new when it finds no memory: ends the process instead of throwing.
void onNewFailed()
{
    exitOutOfMemory();
}

/// Called for an exception no code caught (also one leaving a parallel region or a thread).
[[noreturn]] void onTerminate()
{
    if (std::exception_ptr exception = std::current_exception())
    {
        try
        {
            std::rethrow_exception(exception);
        }
        catch (const std::bad_alloc&)
        {
            exitOutOfMemory();
        }
        catch (...)
        {
        }
    }
    if (previous_terminate)
    {
        previous_terminate();
    }
    std::abort();
}

} // namespace

void handleOutOfMemory()
{
    std::set_new_handler(onNewFailed);
    std::terminate_handler previous = std::set_terminate(onTerminate);
    if (previous != onTerminate)
    {
        previous_terminate = previous;
    }
}

void setMemoryWork(const char* work)
{
    memory_work.store(work);
}

void exitOutOfMemory()
{
    // A fixed buffer: there is no memory to format the line in.
    char line[256];
    std::snprintf(line, sizeof(line), "not enough memory for %s.\n", memory_work.load());
    exitWithErrorWithoutAllocating(1, line);
}

} // namespace lamira
