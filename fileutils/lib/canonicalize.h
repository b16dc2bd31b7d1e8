// Canonical absolute file names and reading symbolic links.
#ifndef FILEUTILS_CANONICALIZE_H
#define FILEUTILS_CANONICALIZE_H

#include <cstddef>

// Existence rules of canonicalize_filename_mode (low two bits), and the
// logical-resolution flag.
enum canonicalize_mode_t
{
    CAN_EXISTING = 0,     // every component must exist
    CAN_ALL_BUT_LAST = 1, // every component but the last must exist
    CAN_MISSING = 2,      // components may be missing
    CAN_NOLINKS = 4       // ".." applied textually, links followed by the status query
};

constexpr int kCanModeMask = CAN_EXISTING | CAN_ALL_BUT_LAST | CAN_MISSING;

// An absolute name without ".", ".." and repeated slashes and, unless
// CAN_NOLINKS is given, without symbolic links, in new memory; null with
// errno set: EINVAL for a null name or both low mode bits set, ENOENT for an
// empty name, else the error of the failing component (ELOOP for a loop).
char* canonicalize_filename_mode(const char* name, int mode);

// The target of the symbolic link file as new text, or null with errno set.
// size_hint is the expected target length (the link's size).
char* areadlink_with_size(const char* file, size_t size_hint);

#endif
