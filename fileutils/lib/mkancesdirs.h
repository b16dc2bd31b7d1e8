// Making the ancestors of a file name and changing into each.
#ifndef FILEUTILS_MKANCESDIRS_H
#define FILEUTILS_MKANCESDIRS_H

#include <cstddef>

struct savewd;

// Makes every component of name but the last with make_dir(name cut after
// the component, component, argument) and changes into it.  Returns where
// the last component starts (relative to the new working directory), -1
// with errno on failure (name then stays cut after the failing
// component), or -2 when the work was handed to a child process.
ptrdiff_t mkancesdirs(char* name, savewd* wd, int (*make_dir)(const char*, const char*, void*), void* argument);

#endif
