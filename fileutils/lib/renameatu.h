// Renaming with a do-not-replace flag, also where the system lacks one.
#ifndef FILEUTILS_RENAMEATU_H
#define FILEUTILS_RENAMEATU_H

#include <cstdio>

// Do not replace an existing destination (the value of the system's flag).
constexpr unsigned kRenameNoReplace = 1;

// Renames source (relative to source_dfd) to destination (relative to
// dest_dfd); flags is 0 or kRenameNoReplace.  0, or -1 with errno: EEXIST
// when the destination exists and must not be replaced, EOPNOTSUPP for
// other flags on a system without the flag-taking rename.
int renameatu(int source_dfd, const char* source, int dest_dfd, const char* destination, unsigned int flags);

#endif
