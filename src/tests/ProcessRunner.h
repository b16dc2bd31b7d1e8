#ifndef TESTS_PROCESSRUNNER_H
#define TESTS_PROCESSRUNNER_H

#include <string>
#include <vector>

namespace lamira::test
{

/// What a finished child process left behind.
struct ProcessResult
{
    int exit_status = -1; //!< the exit status, or -1 when the child did not exit normally
    std::string out;      //!< everything it wrote to standard output
    std::string err;      //!< everything it wrote to standard error
};

/// Runs the program with the arguments (argv[0] is the program path itself) and waits for it.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments);

/// Runs the LamiraEngine binary of this build.
ProcessResult runEngine(const std::vector<std::string>& arguments);

} // namespace lamira::test

#endif // TESTS_PROCESSRUNNER_H
