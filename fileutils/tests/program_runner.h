// Runs a built program in a child process and collects what it reports.
#ifndef FILEUTILS_TESTS_PROGRAM_RUNNER_H
#define FILEUTILS_TESTS_PROGRAM_RUNNER_H

#include <string>
#include <vector>

struct RunSpec
{
    std::string program; // path of the executable
    std::string argv0;   // argv[0]; empty: the program path
    std::vector<std::string> operands;
    std::string locale = "C";  // LC_ALL of the child
    std::string directory;     // working directory; empty: unchanged
    bool unprivileged = false; // run as nobody through setpriv
    int terminal_fd = -1;      // descriptor to hold a terminal, or -1
};

struct RunResult
{
    bool exited = false; // false when a signal ended the child
    int status = -1;     // exit status, or the signal number
    std::string out;
    std::string err;
};

RunResult run_program(const RunSpec& request);

// Operands joined for failure messages.
std::string describe(const std::vector<std::string>& operands);

#endif
