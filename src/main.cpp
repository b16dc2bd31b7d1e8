#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>

#include "Application.h"
#include "utils/outOfMemory.h"

namespace
{

/*
 * Starts the program anew with idle worker threads that sleep instead of spinning, unless the user
 * chose a wait policy. A spinning thread holds its processor for milliseconds after every parallel
 * loop: the serial steps between the loops (the G-code writing above all) then share the processors
 * with it, and on a machine that runs other work too each loop waits for its slowest thread to get a
 * processor back. The OpenMP runtime reads the policy only when it is loaded, before main. When the
 * program cannot be started again it goes on as it is.
 */
void restartWithSleepingIdleThreads(char** argv)
{
    if (std::getenv("OMP_WAIT_POLICY") != nullptr)
    {
        return;
    }
    setenv("OMP_WAIT_POLICY", "PASSIVE", 1);
    execv("/proc/self/exe", argv);
}

} // namespace

int main(int argc, char** argv)
{
    restartWithSleepingIdleThreads(argv);
    setpriority(PRIO_PROCESS, 0, 10);
    std::signal(SIGFPE, lamira::signal_FPE);
    lamira::handleOutOfMemory();
    std::cerr << std::boolalpha;
    lamira::Application::getInstance().run(static_cast<unsigned int>(argc), argv);
    return 0;
}
