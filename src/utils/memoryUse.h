#ifndef UTILS_MEMORY_USE_H
#define UTILS_MEMORY_USE_H

namespace lamira
{

/*
 * Makes the C library map every block of 128 KiB and more on its own and give it back to the system
 * when it is freed. By default the library raises that bound to the size of the largest such block
 * freed so far, after which the large lists of a job (the path lists of the layer plans above all)
 * come from the heaps of the threads, whose holes the system keeps: the peak memory of a job with
 * thousands of parts per layer grows by a sixth. A bound set in the environment
 * (MALLOC_MMAP_THRESHOLD_) is left as it is. Call before the work starts.
 */
void mapLargeBlocksApart();

/// Gives the memory that the heaps hold freed back to the system, as far as whole pages allow; for
/// the end of a stage that freed much of what it made.
void returnFreedMemory();

} // namespace lamira

#endif // UTILS_MEMORY_USE_H
