#include "extent-scan.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include "alloc.h"
#include "assure.h"

namespace
{

// One request: the header and room for 72 extents.
constexpr size_t kRequestBytes = 4096;
constexpr size_t kExtentsPerRequest = (kRequestBytes - sizeof(struct fiemap)) / sizeof(struct fiemap_extent);
static_assert(kExtentsPerRequest == 72, "a request holds 72 extents");
constexpr uint64_t kOffsetMax = INT64_MAX;

uint64_t end_of(const extent_record& e)
{
    return static_cast<uint64_t>(e.extent_start) + e.extent_length;
}

} // namespace

void extent_scan_init(int descriptor, extent_scan* scan)
{
    scan->descriptor = descriptor;
    scan->next_offset = 0;
    scan->request_flags = FIEMAP_FLAG_SYNC;
    scan->ei_count = 0;
    scan->first_request_failed = false;
    scan->reached_end = false;
    scan->extents = nullptr;
}

bool extent_scan_read(extent_scan* scan)
{
    size_t kept = 0;
    while (true)
    {
        union
        {
            struct fiemap header;
            char bytes[kRequestBytes];
        } request;
        memset(&request, 0, sizeof request);
        struct fiemap* fiemap = &request.header;
        fiemap->fm_start = static_cast<uint64_t>(scan->next_offset);
        fiemap->fm_length = ~static_cast<uint64_t>(scan->next_offset);
        fiemap->fm_flags = scan->request_flags;
        fiemap->fm_extent_count = kExtentsPerRequest;
        if (ioctl(scan->descriptor, FS_IOC_FIEMAP, fiemap) < 0)
        {
            if (scan->next_offset == 0)
                scan->first_request_failed = true;
            return false;
        }
        size_t mapped = fiemap->fm_mapped_extents;
        if (mapped == 0)
        {
            scan->reached_end = true;
            return scan->next_offset != 0;
        }
        assure(scan->ei_count <= SIZE_MAX - mapped);
        scan->ei_count += mapped;
        scan->extents = static_cast<extent_record*>(xnrealloc(scan->extents, scan->ei_count, sizeof(extent_record)));

        const struct fiemap_extent* fm_extents = fiemap->fm_extents;
        for (size_t i = 0; i < mapped; i++)
        {
            assure(fm_extents[i].fe_length <= kOffsetMax &&
                   fm_extents[i].fe_logical <= kOffsetMax - fm_extents[i].fe_length);
            uint64_t start = fm_extents[i].fe_logical;
            uint64_t length = fm_extents[i].fe_length;
            uint32_t flags = fm_extents[i].fe_flags;
            while (true)
            {
                extent_record* last = kept ? &scan->extents[kept - 1] : nullptr;
                if (last && last->extent_flags == (flags & ~FIEMAP_EXTENT_LAST) && end_of(*last) == start)
                {
                    last->extent_length += length;
                    last->extent_flags = flags;
                    break;
                }
                uint64_t reference = last ? end_of(*last) : static_cast<uint64_t>(scan->next_offset);
                if (start < reference)
                {
                    uint64_t overlap = reference - start;
                    if (overlap >= length)
                    {
                        if (scan->next_offset == 0)
                            scan->first_request_failed = true;
                        return false;
                    }
                    start = reference;
                    length -= overlap;
                    continue;
                }
                scan->extents[kept++] = {static_cast<off_t>(start), length, flags};
                break;
            }
        }

        if (kept && (scan->extents[kept - 1].extent_flags & FIEMAP_EXTENT_LAST))
        {
            scan->reached_end = true;
            scan->ei_count = kept;
            return true;
        }
        if (kept > kExtentsPerRequest)
        {
            // The last one is fetched again with the next batch.
            scan->ei_count = kept - 1;
            scan->next_offset = static_cast<off_t>(end_of(scan->extents[kept - 2]));
            return true;
        }
        scan->ei_count = kept;
        if (kept)
            scan->next_offset = static_cast<off_t>(end_of(scan->extents[kept - 1]));
        if (kept == kExtentsPerRequest)
            return true;
    }
}

void extent_scan_free(extent_scan* scan)
{
    free(scan->extents);
    scan->extents = nullptr;
    scan->ei_count = 0;
}
