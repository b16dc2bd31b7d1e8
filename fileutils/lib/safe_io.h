// Reading and writing that survive interruptions and huge counts,
// access-pattern advice and the I/O block size rule.
#ifndef FILEUTILS_SAFE_IO_H
#define FILEUTILS_SAFE_IO_H

#include <cstddef>
#include <cstdio>
#include <sys/types.h>

// Largest count passed to one read or write once the system has refused a
// larger one with EINVAL.
constexpr size_t kSysBufsizeMax = 0x7FF00000;

// One read or write, retried when interrupted; bytes transferred or -1.
ssize_t safe_read(int fd, void* buffer, size_t count);
ssize_t safe_write(int fd, const void* buffer, size_t count);

// Repeats until count bytes are transferred or a call fails, and returns
// the bytes transferred.  Short at end of file: errno 0 (full_read); a
// write that transfers nothing: errno ENOSPC (full_write).
size_t full_read(int fd, void* buffer, size_t count);
size_t full_write(int fd, const void* buffer, size_t count);

// Access-pattern advice (posix_fadvise advice values); the result is
// ignored.  fadvise advises the whole file and does nothing for null.
void fdadvise(int fd, off_t offset, off_t length, int advice);
void fadvise(FILE* stream, int advice);

// A buffer size that suits the block sizes a and b and is at most limit.
size_t buffer_lcm(size_t a, size_t b, size_t limit);

#endif
