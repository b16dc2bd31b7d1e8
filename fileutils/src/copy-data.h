// Moving the bytes of one open source into one newly created destination:
// holes of sparse sources are kept, dense sources copied with buffers that
// suit both files.
#ifndef FILEUTILS_COPY_DATA_H
#define FILEUTILS_COPY_DATA_H

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

enum Sparse_type
{
    SPARSE_UNUSED = 0,
    SPARSE_NEVER = 1, // never make holes
    SPARSE_AUTO = 2,  // holes where the source has them
    SPARSE_ALWAYS = 3 // holes for every run of zeros
};

enum Reflink_type
{
    REFLINK_NEVER = 0,
    REFLINK_AUTO = 1,
    REFLINK_ALWAYS = 2
};

// Copies at most max_n_read bytes (or to end of file), turning runs of
// all-zero chunks of hole_size bytes into holes when hole_size is not 0.
bool sparse_copy(int src_fd, int dest_fd, char* buf, size_t buf_size, size_t hole_size, bool punch_holes,
                 const char* src_name, const char* dst_name, uintmax_t max_n_read, off_t* total_n_read,
                 bool* last_write_made_hole);

// Advances the destination's offset by size, deallocating the range when
// punch_holes is set.
bool create_hole(int fd, const char* name, bool punch_holes, off_t size);

// Writes n_bytes zero bytes; false at the first short write.
bool write_zeros(int fd, off_t n_bytes);

// The data copy of one regular-file copy; reports its own failures.
bool copy_file_data(int src_fd, const struct stat* src_st, int dest_fd, const struct stat* dst_st, const char* src_name,
                    const char* dst_name, Sparse_type sparse_mode, Reflink_type reflink_mode);

#endif
