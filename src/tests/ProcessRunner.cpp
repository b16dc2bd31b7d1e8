/*
 * Runs a child program with its output captured and, on top of that, the engine's slice command.
 * runSlice goes through runEngine to runProcess, which spawns the child, lets drain collect both
 * streams and only then fetches the exit status. A program that can't be started yields the
 * default result with status -1.
 */
#include "ProcessRunner.h"

#include "StlFiles.h"

#include <cerrno>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lamira::test
{

/// Reads both pipes until both are closed, so neither child stream can fill up and block.
static void drain(int out_fd, int err_fd, ProcessResult& result)
{
    struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* targets[2] = {&result.out, &result.err};
    int open_count = 2;
    while (open_count > 0)
    {
        // No timeout: this waits until a stream has data or is closed. A signal merely restarts
        // the wait.
        if (poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return;
        }
        for (int i = 0; i < 2; i++)
        {
            // A closed pipe may report POLLHUP without POLLIN, so testing for POLLIN alone could
            // miss the end and spin.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            {
                continue;
            }
            char buffer[4096];
            const ssize_t count = read(fds[i].fd, buffer, sizeof(buffer));
            if (count > 0)
            {
                // Output beyond the buffer's 4096 bytes stays in the pipe and is picked up in the
                // next round.
                targets[i]->append(buffer, static_cast<size_t>(count));
                continue;
            }
            close(fds[i].fd);
            // poll skips negative descriptors, so the finished stream is left out while the other
            // is still read.
            fds[i].fd = -1;
            open_count--;
        }
    }
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    ProcessResult result;
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
    {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);

    std::vector<char*> argv;
    // argv only borrows the strings' memory; program and arguments outlive the spawn call. The
    // list must end with a null pointer.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
    {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn returns its error code instead of setting errno, and takes the path as given,
    // without searching PATH.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends before drain: while one is open, read never reports the
    // end and drain would not return.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (spawned != 0)
    {
        close(out_pipe[0]);
        close(err_pipe[0]);
        return result;
    }
    // Draining comes before waitpid, since a child blocked on a full pipe would never exit.
    drain(out_pipe[0], err_pipe[0], result);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ProcessResult runEngine(const std::vector<std::string>& arguments)
{
    return runProcess(LAMIRA_ENGINE_BINARY, arguments);
}

/// "-s" before each of the settings.
static void addSettings(std::vector<std::string>& arguments, const std::vector<std::string>& settings)
{
    for (const std::string& setting : settings)
    {
        arguments.insert(arguments.end(), {"-s", setting});
    }
}

std::vector<std::string> sliceArguments(const std::string& printer, const std::vector<std::string>& settings,
                                        const std::vector<SliceModel>& models, const std::vector<std::string>& options)
{
    // The order carries meaning: a setting after "-l" belongs to that model, one before the first
    // "-l" is global, as in -j printer -s a=1 -l cube.stl -s b=2.
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"-j", printer});
    addSettings(arguments, settings);
    for (const SliceModel& model : models)
    {
        arguments.insert(arguments.end(), {"-l", model.path});
        addSettings(arguments, model.settings);
    }
    return arguments;
}

SliceResult runSlice(const std::vector<std::string>& arguments, const std::string& output)
{
    std::vector<std::string> all{"slice"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.insert(all.end(), {"-o", output});
    SliceResult result{runEngine(all), ""};
    // Reading only on success keeps a file left at output by an earlier run from passing as this
    // one's.
    if (result.exit_status == 0)
    {
        result.gcode = readFile(output);
    }
    return result;
}

} // namespace lamira::test
