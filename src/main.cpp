#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>

#include "Application.h"
#include "utils/memoryUse.h"
#include "utils/outOfMemory.h"

/*
 * Idle worker threads that sleep instead of spinning, unless the user chose a wait policy. A spinning
 * thread holds its processor for milliseconds after every parallel loop: the serial steps between the
 * loops (the G-code writing above all) then share the processors with it, and on a machine that runs
 * other work too each loop waits for its slowest thread to get a processor back. The OpenMP runtime
 * reads its policy once, with getenv, while it is loaded: before main and before any constructor of
 * this program. This getenv, which the program's libraries find before the C library's, answers
 * "PASSIVE" for OMP_WAIT_POLICY when the environment holds none; every other name it looks up in the
 * environment as the C library does. The environment itself stays as it is.
 */
extern "C" char* getenv(const char* name) noexcept
{
    static char passive[] = "PASSIVE";
    if (name[0] == '\0')
    {
        return nullptr;
    }
    const size_t name_length = std::strlen(name);
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    {
        if (std::strncmp(*entry, name, name_length) == 0 && (*entry)[name_length] == '=')
        {
            return *entry + name_length + 1;
        }
    }
    return std::strcmp(name, "OMP_WAIT_POLICY") == 0 ? passive : nullptr;
}

int main(int argc, char** argv)
{
    setpriority(PRIO_PROCESS, 0, 10);
    std::signal(SIGFPE, lamira::signal_FPE);
    lamira::handleOutOfMemory();
    lamira::mapLargeBlocksApart();
    std::cerr << std::boolalpha;
    lamira::Application::getInstance().run(static_cast<unsigned int>(argc), argv);
    return 0;
}
