#include <csignal>
#include <iostream>
#include <sys/resource.h>

#include "Application.h"
#include "utils/outOfMemory.h"

int main(int argc, char** argv)
{
    setpriority(PRIO_PROCESS, 0, 10);
    std::signal(SIGFPE, lamira::signal_FPE);
    lamira::handleOutOfMemory();
    std::cerr << std::boolalpha;
    lamira::Application::getInstance().run(static_cast<unsigned int>(argc), argv);
    return 0;
}
