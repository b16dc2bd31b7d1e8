// Security-context queries of files whose empty and "unlabeled" answers
// come back as failures with defined error numbers.
#ifndef FILEUTILS_FILE_CONTEXT_H
#define FILEUTILS_FILE_CONTEXT_H

#include <selinux/selinux.h>

// The library's result, except: a length of 0 is -1 with EOPNOTSUPP; the
// context "unlabeled" is freed, *context set to null and -1 with ENODATA.
int rpl_getfilecon(const char* name, char** context);
int rpl_lgetfilecon(const char* name, char** context); // not following links
int rpl_fgetfilecon(int fd, char** context);

#endif
