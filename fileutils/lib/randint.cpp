/*
 * Draws numbers from a pool, the pair randnum and randmax, which is topped up with whole bytes
 * from the byte source when its range is too small. Each draw divides the pool: the remainder is
 * the result and the quotient stays for the next call. The source is borrowed by randint_free but
 * released by randint_all_free.
 */
#include "randint.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "alloc.h"

struct randint_source
{
    randread_source* source;
    randint randnum; // uniformly distributed in 0..randmax
    randint randmax;
};

randint_source* randint_new(randread_source* source)
{
    auto* s = static_cast<randint_source*>(xmalloc(sizeof(randint_source)));
    s->source = source;
    s->randnum = s->randmax = 0;
    return s;
}

randint_source* randint_all_new(const char* name, size_t bytes_bound)
{
    randread_source* source = randread_new(name, bytes_bound);
    return source ? randint_new(source) : nullptr;
}

randread_source* randint_get_source(const randint_source* s)
{
    return s->source;
}

namespace
{

constexpr randint kByteMax = UCHAR_MAX;

// Bytes needed to raise randmax above genmax.
size_t bytes_needed(randint randmax, randint genmax)
{
    size_t n = 0;
    do
    {
        // From randmax 0 and genmax 999 the range grows to 255 and then 65535, so two bytes are
        // needed.
        randmax = randmax << CHAR_BIT | kByteMax;
        n++;
    } while (randmax < genmax);
    return n;
}

} // namespace

randint randint_genmax(randint_source* s, randint genmax)
{
    randint randnum = s->randnum;
    randint randmax = s->randmax;
    while (true)
    {
        if (randmax < genmax)
        {
            // Leftover randomness that cannot take another byte is dropped.
            if (randmax > UINT64_MAX >> CHAR_BIT)
                randnum = randmax = 0;
            unsigned char buffer[sizeof(randint)];
            size_t n = bytes_needed(randmax, genmax);
            randread(s->source, buffer, n);
            for (size_t i = 0; i < n; i++)
            {
                randnum = randnum << CHAR_BIT | buffer[i];
                randmax = randmax << CHAR_BIT | kByteMax;
            }
        }
        // The whole pool is the answer here. Returning now also keeps genmax + 1 below from
        // wrapping to 0 when genmax is UINT64_MAX.
        if (randmax == genmax)
        {
            s->randnum = s->randmax = 0;
            return randnum;
        }
        randint choices = genmax + 1;
        // With genmax 5 and randmax 255, excess is 250 % 6 = 4 and usable is 251. A randnum of 100
        // returns 4 and leaves 16 in a pool of 0..41.
        randint excess = (randmax - genmax) % choices;
        randint usable = randmax - excess;
        if (randnum <= usable)
        {
            s->randnum = randnum / choices;
            s->randmax = (randmax - genmax) / choices;
            return randnum % choices;
        }
        // A rejected number is still random over the excess values: 252..255 become 0..3, kept as
        // a pool with randmax 3.
        randnum %= choices;
        randmax = excess - 1;
    }
}

void randint_free(randint_source* s)
{
    explicit_bzero(s, sizeof *s);
    free(s);
}

int randint_all_free(randint_source* s)
{
    int result = randread_free(s->source);
    int saved_errno = errno;
    randint_free(s);
    errno = saved_errno;
    return result;
}
