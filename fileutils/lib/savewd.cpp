/*
 * Lets a caller change into other directories and come back, as a small state machine kept in the
 * savewd that the calls pass along. The first change opens the starting directory, and restoring
 * does fchdir on that descriptor; where the open is denied, a forked child does the changing and
 * the parent only collects its status. The order is savewd_init, then rounds of savewd_chdir and
 * savewd_restore, then savewd_finish. savewd_process_files runs that order over a list of names,
 * with act making the changes.
 */
#include "savewd.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "assure.h"
#include "safer_open.h"

namespace
{

// Saves the working directory on the first change.  True in a parent that
// has handed the work to a child.
bool savewd_save(savewd* wd)
{
    switch (wd->state)
    {
    case savewd::INITIAL_STATE:
    {
        int fd = open_safer(".", O_RDONLY);
        if (fd >= 0)
        {
            wd->state = savewd::FD_STATE;
            wd->val.fd = fd;
            return false;
        }
        // A directory that denies reading can still be worked from, because a forked child
        // inherits it as its working directory. Other errors end the attempt and are kept for
        // savewd_errno.
        if (errno != EACCES && errno != ESTALE)
        {
            wd->state = savewd::ERROR_STATE;
            wd->val.errnum = errno;
            return false;
        }
        wd->state = savewd::FORKING_STATE;
        wd->val.child = -1;
    }
        [[fallthrough]];
    case savewd::FORKING_STATE:
        if (wd->val.child < 0)
        {
            // Output still buffered belongs to the parent: the child must not
            // write it a second time when it exits.
            fflush(nullptr);
            pid_t child = fork();
            if (child < 0)
            {
                wd->state = savewd::ERROR_STATE;
                wd->val.errnum = errno;
                return false;
            }
            // The child stores 0 here. That value neither forks again nor counts as delegating, so
            // the child returns false and performs the change itself.
            wd->val.child = child;
            return child > 0;
        }
        return false;
    default:
        return false;
    }
}

bool savewd_delegating(const savewd* wd)
{
    return wd->state == savewd::FORKING_STATE && wd->val.child > 0;
}

bool is_absolute(const char* name)
{
    return name[0] == '/';
}

} // namespace

void savewd_init(savewd* wd)
{
    wd->state = savewd::INITIAL_STATE;
}

int savewd_errno(const savewd* wd)
{
    return wd->state == savewd::ERROR_STATE ? wd->val.errnum : 0;
}

int savewd_chdir(savewd* wd, const char* dir, int options, int open_result[2])
{
    int fd = -1;
    int result = 0;
    if (open_result || (options & SAVEWD_CHDIR_NOFOLLOW))
    {
        int flags = O_RDONLY | O_DIRECTORY | O_NOCTTY | O_NONBLOCK;
        if (options & SAVEWD_CHDIR_NOFOLLOW)
            flags |= O_NOFOLLOW;
        fd = open_safer(dir, flags);
        if (open_result)
        {
            open_result[0] = fd;
            open_result[1] = errno;
        }
        if (fd < 0 && errno != EACCES)
            result = -1;
    }

    // With SAVEWD_CHDIR_SKIP_OPEN a successful open is the whole job: nothing is saved and the
    // state does not move.
    if (result == 0 && !(fd >= 0 && (options & SAVEWD_CHDIR_SKIP_OPEN)))
    {
        if (savewd_save(wd))
        {
            // The parent does no work in the directory, so clearing open_result makes the block
            // below close the descriptor.
            open_result = nullptr;
            result = -2;
        }
        else
        {
            result = fd < 0 ? chdir(dir) : fchdir(fd);
            if (result == 0 && wd->state == savewd::FD_STATE)
                wd->state = savewd::FD_POST_CHDIR_STATE;
        }
    }

    if (fd >= 0 && !open_result)
    {
        // close may overwrite the errno of a failed chdir, which the caller still has to read.
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return result;
}

int savewd_restore(savewd* wd, int status)
{
    switch (wd->state)
    {
    case savewd::INITIAL_STATE:
    case savewd::FD_STATE:
        return 0;
    case savewd::FD_POST_CHDIR_STATE:
        if (fchdir(wd->val.fd) == 0)
        {
            wd->state = savewd::FD_STATE;
            return 0;
        }
        {
            // The fchdir error is kept before close can change it; ERROR_STATE then reports it now
            // and on later calls.
            int chdir_errno = errno;
            close(wd->val.fd);
            wd->state = savewd::ERROR_STATE;
            wd->val.errnum = chdir_errno;
        }
        [[fallthrough]];
    case savewd::ERROR_STATE:
        errno = wd->val.errnum;
        return -1;
    case savewd::FORKING_STATE:
    {
        pid_t child = wd->val.child;
        if (child == 0)
            exit(status);
        if (child > 0)
        {
            int child_status;
            while (waitpid(child, &child_status, 0) < 0)
                assure(errno == EINTR);
            // Back to -1, so that the next change forks a new child.
            wd->val.child = -1;
            if (!WIFEXITED(child_status))
                raise(WTERMSIG(child_status));
            return WEXITSTATUS(child_status);
        }
        return 0;
    }
    case savewd::FINAL_STATE:
    default:
        assure(false);
        return 0;
    }
}

void savewd_finish(savewd* wd)
{
    switch (wd->state)
    {
    case savewd::INITIAL_STATE:
    case savewd::ERROR_STATE:
        break;
    case savewd::FD_STATE:
    case savewd::FD_POST_CHDIR_STATE:
        close(wd->val.fd);
        break;
    case savewd::FORKING_STATE:
        // A child must have been collected by savewd_restore before this point.
        assure(wd->val.child < 0);
        break;
    default:
        assure(false);
    }
    wd->state = savewd::FINAL_STATE;
}

int savewd_process_files(int n_files, char** file, int (*act)(char*, savewd*, void*), void* options)
{
    int exit_status = 0;
    savewd wd;
    savewd_init(&wd);

    // Names after the last relative one do not depend on the starting directory. For a, /b, c, /d
    // the result is 2: a and /b run in the loop, c and /d after savewd_finish.
    int last_relative = n_files - 1;
    while (last_relative >= 0 && is_absolute(file[last_relative]))
        last_relative--;

    int i = 0;
    for (; i < last_relative; i++)
    {
        // After a fork the child goes on through the following names until the next restore, so
        // the parent must not run them too.
        if (!savewd_delegating(&wd))
        {
            int status = act(file[i], &wd, options);
            if (status > exit_status)
                exit_status = status;
        }
        if (!is_absolute(file[i + 1]))
        {
            int status = savewd_restore(&wd, exit_status);
            if (status > exit_status)
                exit_status = status;
        }
    }

    // From FINAL_STATE savewd_chdir changes directory without saving anything, which suits names
    // that need no way back.
    savewd_finish(&wd);
    for (; i < n_files; i++)
    {
        int status = act(file[i], &wd, options);
        if (status > exit_status)
            exit_status = status;
    }
    return exit_status;
}
