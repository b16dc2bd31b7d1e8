// The ISAAC pseudo-random generator with 32-bit words and a 256-word state.
#ifndef FILEUTILS_RAND_ISAAC_H
#define FILEUTILS_RAND_ISAAC_H

#include <cstdint>

constexpr int kIsaacWords = 256;
constexpr int kIsaacBytes = kIsaacWords * 4;

struct isaac_state
{
    uint32_t m[kIsaacWords]; // the state; the seed words before isaac_seed
    uint32_t a, b, c;
};

// Initialises the state from the seed words in s->m.
void isaac_seed(isaac_state* s);

// Produces the next 256 output words.
void isaac_refill(isaac_state* s, uint32_t result[kIsaacWords]);

#endif
