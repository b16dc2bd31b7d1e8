// Whether a destination is older than its source, allowing for a
// destination file system that stores times more coarsely than the
// source's.
#ifndef FILEUTILS_UTIMECMP_H
#define FILEUTILS_UTIMECMP_H

#include <sys/stat.h>

enum
{
    // Truncate the source time to the destination's resolution, learnt
    // once per device (by probing the destination when needed).
    UTIMECMP_TRUNCATE_SOURCE = 1
};

// -1 when the destination's modification time is older, 0 equal, 1 newer;
// with UTIMECMP_TRUNCATE_SOURCE also -2 when probing the destination failed.
int utimecmp(const char* dst_name, const struct stat* dst_stat, const struct stat* src_stat, int options);
int utimecmpat(int dir_fd, const char* dst_name, const struct stat* dst_stat, const struct stat* src_stat, int options);

#endif
