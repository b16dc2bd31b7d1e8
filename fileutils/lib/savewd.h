// Saving the working directory so that it can be restored after changing
// into other directories.  When the working directory cannot even be
// opened, the work is handed to a child process instead.
#ifndef FILEUTILS_SAVEWD_H
#define FILEUTILS_SAVEWD_H

#include <sys/types.h>

struct savewd
{
    enum
    {
        INITIAL_STATE,       // nothing saved; the working directory is unchanged
        FD_STATE,            // the starting directory is open; still the working directory
        FD_POST_CHDIR_STATE, // the starting directory is open; the working directory changed
        FORKING_STATE,       // a child process does the work from the first change on
        ERROR_STATE,         // saving failed
        FINAL_STATE          // finished; nothing more may be restored
    } state;
    union
    {
        int fd;      // FD_STATE, FD_POST_CHDIR_STATE
        int errnum;  // ERROR_STATE
        pid_t child; // FORKING_STATE: 0 in the child, its id in the parent, -1 before the fork
    } val;
};

// Options of savewd_chdir.
enum
{
    SAVEWD_CHDIR_NOFOLLOW = 1, // do not follow a symbolic link at the target
    SAVEWD_CHDIR_SKIP_OPEN = 2 // when the target could be opened, do not change into it
};

void savewd_init(savewd* wd);

// The error number in ERROR_STATE, else 0.
int savewd_errno(const savewd* wd);

// Changes into dir, saving the starting directory first: 0, -1 with errno,
// or -2 in a parent that has just handed the work to a child (the caller
// then stops working and goes on to restoring).  open_result, when given,
// receives the descriptor of dir (or -1) and the errno of that open; the
// caller owns that descriptor.
int savewd_chdir(savewd* wd, const char* dir, int options, int open_result[2]);

// Returns to the starting directory: 0, -1 with errno, or in a parent the
// child's exit status.  A child ends here with status.
int savewd_restore(savewd* wd, int status);

// Closes a saved descriptor and moves to FINAL_STATE.
void savewd_finish(savewd* wd);

// Runs act on each name, restoring the working directory between relative
// names, and returns the largest status any action or restore returned.
int savewd_process_files(int n_files, char** file, int (*act)(char*, savewd*, void*), void* options);

#endif
