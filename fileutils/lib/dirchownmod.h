// Owner, group and mode of a directory that was just made or already existed.
#ifndef FILEUTILS_DIRCHOWNMOD_H
#define FILEUTILS_DIRCHOWNMOD_H

#include <sys/types.h>

// Gives the directory (through fd when fd >= 0, else name) the owner and
// group (-1 leaves one unchanged) and the bits of mode selected by
// mode_bits.  creation_mode is the mode it was made with, or (mode_t) -1
// when it already existed: a directory just made is changed by name
// without following links.  0, or -1 with errno.  Closes fd.
int dirchownmod(int fd, const char* name, mode_t creation_mode, uid_t owner, gid_t group, mode_t mode,
                mode_t mode_bits);

#endif
