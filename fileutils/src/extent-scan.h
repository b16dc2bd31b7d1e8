// The extents of a file as the kernel maps them (FIEMAP), fetched in
// batches, with consecutive extents of equal flags merged.
#ifndef FILEUTILS_EXTENT_SCAN_H
#define FILEUTILS_EXTENT_SCAN_H

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

struct extent_record
{
    off_t extent_start;
    uint64_t extent_length;
    uint32_t extent_flags; // the kernel's FIEMAP_EXTENT_* flags
};

struct extent_scan
{
    int descriptor;
    off_t next_offset; // where the next request starts
    uint32_t request_flags;
    size_t ei_count; // records held in extents
    bool first_request_failed;
    bool reached_end;
    extent_record* extents;
};

void extent_scan_init(int descriptor, extent_scan* scan);

// Fetches the next batch into scan->extents (which the caller has emptied).
// False when the request failed (first_request_failed tells whether it was
// the very first), when nothing at all is mapped, or when the kernel
// reports an extent wholly inside earlier ones.
bool extent_scan_read(extent_scan* scan);

void extent_scan_free(extent_scan* scan);

#endif
