// A light directory-cycle detector: remembers the directory met at every
// power-of-two count of descents; a later descent into it is a cycle.
#ifndef FILEUTILS_CYCLE_CHECK_H
#define FILEUTILS_CYCLE_CHECK_H

#include <cstdint>
#include <sys/stat.h>

struct cycle_check_state
{
    dev_t dev;
    ino_t ino;
    uint64_t chdir_counter;
    int magic;
};

void cycle_check_init(cycle_check_state* state);
// True when sb is the remembered directory (or the count wrapped).
bool cycle_check(cycle_check_state* state, const struct stat* sb);
// Leaving the directory sb for its parent: a remembered sb becomes the
// parent, so that returning into it later is no cycle.
void cycle_check_reflect_up(cycle_check_state* state, const struct stat* sb, const struct stat* parent);

#endif
