/*
 * Starts a program in a forked child, captures its standard output and error through two pipes,
 * and reports how it ended. The parent builds the pipes and an optional pseudo-terminal before
 * forking; the child wires them to its descriptors, sets up directory, locale and arguments, and
 * replaces itself with the program. The parent then drains both pipes to their end before it
 * waits, so a child with much output cannot block on a full pipe. Setup failures in the parent
 * throw, while those in the child show up as exit statuses 126 and 127.
 */
#include "program_runner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// The closing "--" ends setpriv's own options, so what follows is taken as the program and its
// operands.
constexpr const char* kUnprivilegedPrefix[] = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};

std::vector<std::string> child_environment(const std::string& locale)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; e++)
    {
        // The LANG prefix also covers LANGUAGE, so the LC_ALL added below is the only locale
        // setting left.
        if (strncmp(*e, "LC_", 3) == 0 || strncmp(*e, "LANG", 4) == 0)
            continue;
        env.emplace_back(*e);
    }
    env.push_back("LC_ALL=" + locale);
    return env;
}

// The pointers borrow from texts, which must outlive them and stay unmodified. The null at the end
// is what exec needs to find the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (auto& t : texts)
        result.push_back(t.data());
    result.push_back(nullptr);
    return result;
}

// Opens a pseudo-terminal and returns its secondary side, or -1.
int open_terminal(int* primary)
{
    *primary = posix_openpt(O_RDWR | O_NOCTTY);
    if (*primary < 0)
        return -1;
    if (grantpt(*primary) != 0 || unlockpt(*primary) != 0)
        return -1;
    const char* name = ptsname(*primary);
    return name ? open(name, O_RDWR | O_NOCTTY) : -1;
}

[[noreturn]] void exec_child(const RunSpec& request, int out_fd, int err_fd, int terminal)
{
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    // Done last, so a terminal_fd of 0, 1 or 2 replaces the redirection made above; with 1, output
    // goes to the terminal and not to the pipe.
    if (terminal >= 0)
        dup2(terminal, request.terminal_fd);
    if (!request.directory.empty() && chdir(request.directory.c_str()) != 0)
        _exit(126);

    std::vector<std::string> env = child_environment(request.locale);
    std::vector<char*> envp = pointers(env);
    std::vector<std::string> args;
    // Here argv0 is not used: the program has to be named by its path for setpriv to run it.
    if (request.unprivileged)
    {
        args.assign(std::begin(kUnprivilegedPrefix), std::end(kUnprivilegedPrefix));
        args.push_back(request.program);
    }
    else
    {
        args.push_back(request.argv0.empty() ? request.program : request.argv0);
    }
    args.insert(args.end(), request.operands.begin(), request.operands.end());
    std::vector<char*> argv = pointers(args);

    if (request.unprivileged)
    {
        // setpriv is looked up through PATH.
        environ = envp.data();
        // execvp takes no environment argument, which is why environ is replaced first.
        execvp(argv[0], argv.data());
    }
    else
    {
        execve(request.program.c_str(), argv.data(), envp.data());
    }
    _exit(127);
}

// Reads both pipes until they are closed.
void collect(int out_fd, int err_fd, RunResult* result)
{
    // Both pipes are polled together. Reading one to its end first could deadlock with a child
    // blocked on the other.
    struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&result->out, &result->err};
    int open_count = 2;
    while (open_count > 0)
    {
        if (poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; i++)
        {
            // After a hang-up, data may still be buffered, so reading goes on until read returns
            // no more; poll skips an entry whose descriptor is -1.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0)
            {
                sinks[i]->append(buf, n);
            }
            else
            {
                close(fds[i].fd);
                fds[i].fd = -1;
                open_count--;
            }
        }
    }
}

} // namespace

RunResult run_program(const RunSpec& request)
{
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
        throw std::runtime_error("pipe failed");
    int primary = -1;
    int terminal = -1;
    if (request.terminal_fd >= 0)
    {
        terminal = open_terminal(&primary);
        if (terminal < 0)
            throw std::runtime_error("no pseudo-terminal");
    }

    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
        exec_child(request, out_pipe[1], err_pipe[1], terminal);

    // While the parent holds a write end, the pipes never report end of file and collect would not
    // return.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (terminal >= 0)
        close(terminal);
    RunResult result;
    collect(out_pipe[0], err_pipe[0], &result);
    int wstatus;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR)
        continue;
    if (primary >= 0)
        close(primary);
    result.exited = WIFEXITED(wstatus);
    // An exit with 2 gives exited true and status 2; a death by SIGTERM gives exited false and
    // status 15.
    result.status = result.exited ? WEXITSTATUS(wstatus) : WTERMSIG(wstatus);
    return result;
}

std::string describe(const std::vector<std::string>& operands)
{
    // The brackets keep an empty operand visible: {"a", ""} gives "[a][]".
    std::string text;
    for (const auto& operand : operands)
        text += "[" + operand + "]";
    return text.empty() ? "(no operands)" : text;
}
