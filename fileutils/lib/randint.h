// Uniformly distributed random integers over a random byte source.
#ifndef FILEUTILS_RANDINT_H
#define FILEUTILS_RANDINT_H

#include <cstddef>
#include <cstdint>

#include "randread.h"

typedef uint64_t randint;

struct randint_source;

randint_source* randint_new(randread_source* source);
// Over randread_new(name, bytes_bound); null when that cannot be made.
randint_source* randint_all_new(const char* name, size_t bytes_bound);
randread_source* randint_get_source(const randint_source* s);

// A uniformly distributed integer from 0 to genmax; leftover randomness of
// earlier draws is used first, so no byte is wasted and no bias arises.
randint randint_genmax(randint_source* s, randint genmax);

void randint_free(randint_source* s);
// Also frees the byte source; the result (and errno) of closing its stream.
int randint_all_free(randint_source* s);

#endif
