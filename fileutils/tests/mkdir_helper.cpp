// Makes directories with their ancestors the way "install -d" does, for
// tests that must run in another process (an unprivileged user, an
// unreadable working directory):
//   mkdir_helper [-o UID] [-m OCTAL] DIRECTORY...
// Prints "main PID" first, then "created NAME PID" for each directory made
// by the process PID; the exit status is 1 when any operand failed.
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "mkdir_p.h"
#include "program.h"
#include "savewd.h"

namespace
{

uid_t owner = static_cast<uid_t>(-1);
mode_t mode = 0755;

void announce(const char* dir, void*)
{
    printf("created %s %d\n", dir, static_cast<int>(getpid()));
}

int make_ancestor(const char* dir, const char* component, void* options)
{
    int result = mkdir(component, 0755);
    if (result == 0)
        announce(dir, options);
    return result;
}

int process_dir(char* dir, savewd* wd, void* options)
{
    return make_dir_parents(dir, wd, make_ancestor, options, mode, announce, 07777, owner, static_cast<gid_t>(-1),
                            false)
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv)
{
    initialize_program("helper");
    umask(0);
    int opt;
    while ((opt = getopt(argc, argv, "o:m:")) != -1)
    {
        if (opt == 'o')
            owner = static_cast<uid_t>(strtoul(optarg, nullptr, 10));
        else if (opt == 'm')
            mode = static_cast<mode_t>(strtoul(optarg, nullptr, 8));
        else
            return 2;
    }
    printf("main %d\n", static_cast<int>(getpid()));
    return savewd_process_files(argc - optind, argv + optind, process_dir, nullptr);
}
