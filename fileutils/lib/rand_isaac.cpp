/*
 * Seeding turns the words already in m into a mixed state, and each refill turns that state into
 * 256 output words while rewriting it in place. isaac_seed has to run before the first refill,
 * since it also zeroes a, b and c, which carry over from one refill to the next.
 */
#include "rand_isaac.h"

namespace
{

constexpr uint32_t kGoldenRatio = 0x9e3779b9;

void mix(uint32_t v[8])
{
    v[0] ^= v[1] << 11;
    v[3] += v[0];
    v[1] += v[2];
    v[1] ^= v[2] >> 2;
    v[4] += v[1];
    v[2] += v[3];
    v[2] ^= v[3] << 8;
    v[5] += v[2];
    v[3] += v[4];
    v[3] ^= v[4] >> 16;
    v[6] += v[3];
    v[4] += v[5];
    v[4] ^= v[5] << 10;
    v[7] += v[4];
    v[5] += v[6];
    v[5] ^= v[6] >> 4;
    v[0] += v[5];
    v[6] += v[7];
    v[6] ^= v[7] << 8;
    v[1] += v[6];
    v[7] += v[0];
    v[7] ^= v[0] >> 9;
    v[2] += v[7];
    v[0] += v[1];
}

// One pass over the state, adding the words of source first.
void seed_pass(isaac_state* s, const uint32_t* source, uint32_t v[8])
{
    for (int i = 0; i < kIsaacWords; i += 8)
    {
        for (int j = 0; j < 8; j++)
            v[j] += source[i + j];
        mix(v);
        for (int j = 0; j < 8; j++)
            s->m[i + j] = v[j];
    }
}

uint32_t state_word(const isaac_state* s, uint32_t x)
{
    // The mask works as a modulus because the word count is a power of two: x = 1028 gives 257,
    // which wraps to word 1.
    return s->m[(x >> 2) & (kIsaacWords - 1)];
}

} // namespace

void isaac_seed(isaac_state* s)
{
    uint32_t v[8];
    for (uint32_t& word : v)
        word = kGoldenRatio;
    for (int i = 0; i < 4; i++)
        mix(v);
    uint32_t seed[kIsaacWords];
    for (int i = 0; i < kIsaacWords; i++)
        seed[i] = s->m[i];
    seed_pass(s, seed, v);
    for (int i = 0; i < kIsaacWords; i++)
        seed[i] = s->m[i];
    // In the first pass a seed word affects only its own and later blocks of eight. The second
    // pass, with v carried over, brings the last words into the first block too.
    seed_pass(s, seed, v);
    s->a = s->b = s->c = 0;
}

void isaac_refill(isaac_state* s, uint32_t result[kIsaacWords])
{
    uint32_t a = s->a;
    uint32_t b = s->b + ++s->c;
    for (int i = 0; i < kIsaacWords; i++)
    {
        uint32_t x = s->m[i];
        switch (i % 4)
        {
        case 0:
            a ^= a << 13;
            break;
        case 1:
            a ^= a >> 6;
            break;
        case 2:
            a ^= a << 2;
            break;
        default:
            a ^= a >> 16;
            break;
        }
        // The word half the state away: i = 200 reads word 72, which this pass has already
        // replaced.
        a += s->m[(i + kIsaacWords / 2) % kIsaacWords];
        uint32_t y = state_word(s, x) + a + b;
        s->m[i] = y;
        b = state_word(s, y >> 8) + x;
        result[i] = b;
    }
    s->a = a;
    s->b = b;
}
