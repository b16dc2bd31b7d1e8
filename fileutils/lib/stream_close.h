// Closing the standard streams at exit so that late write errors count.
#ifndef FILEUTILS_STREAM_CLOSE_H
#define FILEUTILS_STREAM_CLOSE_H

#include <cstdio>

// Closes stream; -1 when it had an error before or closing lost output.
// When only the earlier error indicator fails it, errno is 0.
int close_stream(FILE* stream);

// Registered with atexit: closes standard output, reporting "write error"
// and ending with exit_failure on failure, then standard error.
void close_stdout();
void close_stdout_set_file_name(const char* file);
void close_stdout_set_ignore_EPIPE(bool ignore);

// Closes standard input (flushing unread buffered input of a seekable
// file first), then runs close_stdout.
void close_stdin();
void close_stdin_set_file_name(const char* file);

#endif
