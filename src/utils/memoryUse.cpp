#include "utils/memoryUse.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lamira
{

/// Blocks of at least this many bytes are mapped apart (the C library's initial bound).
static constexpr int large_block_size = 128 * 1024;

void mapLargeBlocksApart()
{
#if defined(__GLIBC__)
    if (std::getenv("MALLOC_MMAP_THRESHOLD_") == nullptr)
    {
        mallopt(M_MMAP_THRESHOLD, large_block_size);
    }
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace lamira
