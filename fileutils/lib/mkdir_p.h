// Making a directory and its missing ancestors, then giving it its owner,
// group and mode.
#ifndef FILEUTILS_MKDIR_P_H
#define FILEUTILS_MKDIR_P_H

#include <sys/types.h>

struct savewd;

// Makes dir (its ancestors first through make_ancestor when it is given),
// announces it and applies owner, group (-1 leaves one unchanged) and the
// bits of mode selected by mode_bits.  With preserve_existing an existing
// directory is left as it is.  Reports its own failures ("cannot create
// directory %s" and others) and returns false; true on success or when a
// child process does the work.
bool make_dir_parents(char* dir, savewd* wd, int (*make_ancestor)(const char*, const char*, void*), void* options,
                      mode_t mode, void (*announce)(const char*, void*), mode_t mode_bits, uid_t owner, gid_t group,
                      bool preserve_existing);

#endif
