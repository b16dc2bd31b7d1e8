// Opening files and directories without ever handing out descriptors 0, 1
// or 2, so that a program started with a standard stream closed cannot
// write file data into it.
#ifndef FILEUTILS_SAFER_OPEN_H
#define FILEUTILS_SAFER_OPEN_H

#include <cstdio>
#include <dirent.h>
#include <sys/types.h>

// Lowest free descriptor of 3 or above that duplicates fd, or -1.
int dup_safer(int fd);

// A descriptor 0-2 is replaced by a duplicate of 3 or above (and closed,
// keeping the duplication's errno); any other value is returned as it is.
int fd_safer(int fd);

// open and openat through fd_safer; mode is passed only when flags create.
int open_safer(const char* name, int flags, mode_t mode = 0);
int openat_safer(int dir_fd, const char* name, int flags, mode_t mode = 0);

// opendir whose descriptor is 3 or above (close-on-exec); null with the
// error of the failing step.
DIR* opendir_safer(const char* name);

// fopen whose descriptor is 3 or above; null with the first error.
FILE* fopen_safer(const char* name, const char* mode);

// Opens the directory name relative to dir_fd for reading (close-on-exec,
// directory only, no controlling terminal, non-blocking, plus extra_flags)
// and stores its descriptor in *new_fd; null with errno kept on failure.
DIR* opendirat(int dir_fd, const char* name, int extra_flags, int* new_fd);

#endif
