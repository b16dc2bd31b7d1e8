#include "cycle_check.h"

#include "assure.h"

namespace
{

constexpr int kMagic = 9827862;

bool zero_or_power_of_two(uint64_t n)
{
    return (n & (n - 1)) == 0;
}

} // namespace

void cycle_check_init(cycle_check_state* state)
{
    state->dev = 0;
    state->ino = 0;
    state->chdir_counter = 0;
    state->magic = kMagic;
}

bool cycle_check(cycle_check_state* state, const struct stat* sb)
{
    assure(state->magic == kMagic);
    if (state->chdir_counter && state->dev == sb->st_dev && state->ino == sb->st_ino)
        return true;
    if (zero_or_power_of_two(++state->chdir_counter))
    {
        if (state->chdir_counter == 0)
            return true;
        state->dev = sb->st_dev;
        state->ino = sb->st_ino;
    }
    return false;
}

void cycle_check_reflect_up(cycle_check_state* state, const struct stat* sb, const struct stat* parent)
{
    if (state->chdir_counter && state->dev == sb->st_dev && state->ino == sb->st_ino)
    {
        state->dev = parent->st_dev;
        state->ino = parent->st_ino;
    }
}
