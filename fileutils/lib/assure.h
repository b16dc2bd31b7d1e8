// Checks of conditions that only a programming error can break; they hold
// in every build type.
#ifndef FILEUTILS_ASSURE_H
#define FILEUTILS_ASSURE_H

#include <cstdlib>

inline void assure(bool condition)
{
    if (!condition)
        abort();
}

#endif
