// Setting access and modification times with nanosecond precision, on a
// named file, an open descriptor or a symbolic link itself, with the
// special values "now" and "leave unchanged".
#ifndef FILEUTILS_UTIMENS_H
#define FILEUTILS_UTIMENS_H

#include <sys/stat.h>
#include <time.h>

// The current real-time clock with nanoseconds.
void gettime(struct timespec* time);
struct timespec current_timespec();

// Checks a pair: each nanosecond field is UTIME_NOW, UTIME_OMIT or
// 0-999,999,999 (else -1 with EINVAL); the seconds of a special field are
// set to 0.  Result: 0 no special value, 1 some special value, 2 exactly one
// field leave-unchanged.
int validate_timespec(struct timespec timespec[2]);

// Replaces the special values of *ts by the times of statbuf or the clock;
// true when nothing is left to do (both leave-unchanged).  Both "now"
// becomes a null pair.
bool update_timespec(const struct stat* statbuf, struct timespec** ts);

// Through fd when it is 0 or above, else by name following links; a null
// pair sets both times to now.  0, or -1 with errno.
int fdutimens(int fd, const char* name, const struct timespec timespec[2]);
int utimens(const char* name, const struct timespec timespec[2]);

// The times of a symbolic link itself (of the file when name is no link).
int lutimens(const char* name, const struct timespec timespec[2]);
// Relative to dir_fd, never following a final link.
int lutimensat(int dir_fd, const char* name, const struct timespec timespec[2]);

#endif
