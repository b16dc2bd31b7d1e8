// Reading all entry names of a directory at once.
#ifndef FILEUTILS_SAVEDIR_H
#define FILEUTILS_SAVEDIR_H

#include <dirent.h>

enum savedir_option
{
    SAVEDIR_SORT_NONE = 0,  // the directory's own order
    SAVEDIR_SORT_NAME = 1,  // byte order of the names
    SAVEDIR_SORT_INODE = 2, // ascending inode numbers
    SAVEDIR_SORT_FASTREAD = SAVEDIR_SORT_INODE
};

// Every entry name but "." and "..", each followed by a zero byte, and one
// more zero byte at the end, in new memory; null with errno on a read error.
char* streamsavedir(DIR* dir, savedir_option option);

// The same for the directory name, opened with opendir_safer and closed
// again; a failing close frees the result and returns null.
char* savedir(const char* name, savedir_option option);

#endif
