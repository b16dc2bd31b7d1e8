// Fresh names from a template whose run of "X" characters is filled with
// random letters and digits.
#ifndef FILEUTILS_TEMPNAME_H
#define FILEUTILS_TEMPNAME_H

#include <cstddef>

enum
{
    GT_FILE = 0,    // create a file, mode 0600
    GT_DIR = 1,     // create a directory, mode 0700
    GT_NOCREATE = 2 // only find a name that does not exist
};

// Tries names until try_function succeeds (its non-negative result, errno
// as at entry) or fails with an error other than EEXIST; -1 with EINVAL
// when the template lacks x_count "X" before its suffix, -1 with EEXIST
// after 238,328 tries.  The template holds the last name tried.
int try_tempname_len(char* tmpl, int suffix_length, void* args, int (*try_function)(char*, void*), size_t x_count);
int try_tempname(char* tmpl, int suffix_length, void* args, int (*try_function)(char*, void*));

// With the try function of kind; flags are added to the creation of files.
int gen_tempname_len(char* tmpl, int suffix_length, int flags, int kind, size_t x_count);
int gen_tempname(char* tmpl, int suffix_length, int flags, int kind);

#endif
