// Random bytes from a file (for example a device) or from the ISAAC
// generator seeded from /dev/urandom and process data.
#ifndef FILEUTILS_RANDREAD_H
#define FILEUTILS_RANDREAD_H

#include <cstddef>

struct randread_source;

// A byte bound of 0 gives a source from which nothing may be read.  With a
// file name, that file opened for binary reading (null when it cannot be
// opened) and buffered in min(bound, 2048) bytes; without one, the
// generator.
randread_source* randread_new(const char* name, size_t bytes_bound);

// Fills the buffer.  A short read from a file calls the failure handler
// (errno the stream's error, 0 at end of file) and then goes on.
void randread(randread_source* s, void* buffer, size_t size);

// The default handler reports "%s: end of file" or "%s: read error" and
// ends the program with exit_failure.
void randread_set_handler(randread_source* s, void (*handler)(const void*));
void randread_set_handler_arg(randread_source* s, const void* handler_arg);

// Clears and frees the source, closing its stream; the close's result.
int randread_free(randread_source* s);

#endif
