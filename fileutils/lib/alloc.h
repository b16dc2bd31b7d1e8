// Guarded allocation: callers never see a failed allocation.  Every routine
// here ends the program with "memory exhausted" and the status exit_failure
// when memory cannot be had or a request is oversized.
#ifndef FILEUTILS_ALLOC_H
#define FILEUTILS_ALLOC_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Exit status of every fatal report of the support library: 1 unless the
// program sets it otherwise at start.
extern int exit_failure;

// Largest byte total of any request (the signed 32-bit maximum).
constexpr uint32_t kMaxAllocation = 2147483647u;

// True when n elements of s bytes exceed kMaxAllocation.
bool xalloc_oversized(size_t n, size_t s);

[[noreturn]] void xalloc_die();

void* xmalloc(size_t n);
void* xnmalloc(size_t n, size_t s);
char* xcharalloc(size_t n);
void* xzalloc(size_t n);
void* xcalloc(size_t n, size_t s);
// n = 0 with a non-null p frees p and returns null.
void* xrealloc(void* p, size_t n);
void* xnrealloc(void* p, size_t n, size_t s);
// Grows the array p of *pn elements of s bytes and stores the new count.
void* x2nrealloc(void* p, size_t* pn, size_t s);
void* x2realloc(void* p, size_t* pn);
void* xmemdup(const void* p, size_t n);
char* xstrdup(const char* string);

// The working directory in new memory; null with errno set on any failure
// other than lack of memory.
char* xgetcwd();

// Concatenation of count strings; null with errno EOVERFLOW when the total
// length exceeds the 32-bit range.
char* xstrcat(size_t count, const char* const* strings);

// Formatted text in new memory; null with errno set when formatting fails
// for a reason other than memory.
char* xvasprintf(const char* format, va_list args);
char* xasprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
