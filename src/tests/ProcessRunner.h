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

/// A finished "slice": the process's result and the G-code it wrote, empty when it failed.
struct SliceResult : ProcessResult
{
    std::string gcode;
};

/// A model file for "slice" with the settings ("key=value") that apply to it alone.
struct SliceModel
{
    std::string path;
    std::vector<std::string> settings = {};
};

/// The arguments of "slice" for the options, then the printer definition, the global settings
/// ("key=value") and the models, each followed by its own settings.
std::vector<std::string> sliceArguments(const std::string& printer, const std::vector<std::string>& settings,
                                        const std::vector<SliceModel>& models,
                                        const std::vector<std::string>& options = {});

/// Runs "slice" of this build's engine with the arguments and "-o" output after them, and reads the
/// file it wrote.
SliceResult runSlice(const std::vector<std::string>& arguments, const std::string& output);

} // namespace lamira::test

#endif // TESTS_PROCESSRUNNER_H
