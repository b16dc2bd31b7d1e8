/*
 * Copies the contents of one open file to another, trying the cheapest way first. copy_file_data
 * asks the file system for a clone, then for a source with holes walks its extent map through
 * extent_copy, and otherwise reads it straight through. Both ways move their bytes with
 * sparse_copy, which can turn blocks of zeros into holes. Reads, writes and seeks use the current
 * offsets of the two descriptors, so source and destination must advance in step. A hole at the
 * end only moves the offset, and the callers set the file size afterwards.
 */
#include "copy-data.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "alloc.h"
#include "extent-scan.h"
#include "i18n.h"
#include "quoting.h"
#include "safe_io.h"

namespace
{

constexpr size_t kMinBufferSize = 131072;
constexpr blksize_t kLargestBlockSize = blksize_t(1) << 29;
constexpr blksize_t kDefaultBlockSize = 512;
constexpr size_t kZeroBufferSize = 131072;
constexpr size_t kFallbackZeroSize = 1024;
// Buffer sizes stay below the signed 32-bit range.
constexpr size_t kBufferLimit = 2147483647;

const char* quoted(int n, const char* name)
{
    return quotearg_n_style(n, shell_escape_always_quoting_style, name);
}

const char* quoted_colon(const char* name)
{
    return quotearg_n_style_colon(0, shell_escape_quoting_style, name);
}

// Sizes outside 1 to 536870912 are replaced by 512, so the result is never zero and the buffer
// arithmetic stays within range.
blksize_t block_size(const struct stat* st)
{
    return st->st_blksize > 0 && st->st_blksize <= kLargestBlockSize ? st->st_blksize : kDefaultBlockSize;
}

// A file system reporting 4096 gets a buffer of 131072 bytes, while holes are still sought in
// blocks of 4096.
size_t io_blksize(const struct stat* st)
{
    return std::max(kMinBufferSize, static_cast<size_t>(block_size(st)));
}

// True when the length bytes at buf are all zero.
bool is_nul(const char* buf, size_t length)
{
    // Tests bytes one by one until a multiple of 16 remains, then compares the buffer with itself
    // shifted by the tested part. For 20 bytes, 4 are tested and memcmp checks that each of the
    // other 16 equals the byte 4 places before it, so the zeros carry through to the end.
    const char* p = buf;
    do
    {
        if (length == 0)
            return true;
        if (*p)
            return false;
        p++;
        length--;
    } while (length % 16 != 0);
    return memcmp(buf, p, length) == 0;
}

int punch_hole(int fd, off_t offset, off_t length)
{
    // FALLOC_FL_KEEP_SIZE never lengthens the file, so a hole at its end needs the size set
    // separately.
    int result = fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length);
    if (result < 0 && (errno == ENOSYS || errno == EOPNOTSUPP))
        result = 0;
    return result;
}

bool extend(int fd, const char* dst_name, off_t size)
{
    if (ftruncate(fd, size) == 0)
        return true;
    error(0, errno, _("failed to extend %s"), quoted(0, dst_name));
    return false;
}

// Copies the data extents of a sparse source; *require_normal_copy tells
// that the first mapping request failed and the plain copy must be used.
bool extent_copy(int src_fd, int dest_fd, char* buf, size_t buf_size, size_t hole_size, off_t src_total_size,
                 Sparse_type sparse_mode, const char* src_name, const char* dst_name, bool* require_normal_copy)
{
    extent_scan scan;
    off_t last_ext_start = 0;
    off_t last_ext_len = 0;
    off_t dest_pos = 0;
    // Starts true so that a source without extents still gets its size set after the loop.
    bool wrote_hole_at_eof = true;
    *require_normal_copy = false;
    extent_scan_init(src_fd, &scan);
    do
    {
        if (!extent_scan_read(&scan))
        {
            // A failed read can simply mean that the map is finished; the code after the loop then
            // deals with the tail.
            if (scan.reached_end)
                break;
            extent_scan_free(&scan);
            // Nothing has been written when the first request fails, so the caller can still start
            // a plain copy. A later failure is final.
            if (scan.first_request_failed)
            {
                *require_normal_copy = true;
                return false;
            }
            error(0, errno, _("%s: failed to get extents info"), quoted_colon(src_name));
            return false;
        }
        for (size_t i = 0; i < scan.ei_count; i++)
        {
            off_t ext_start = scan.extents[i].extent_start;
            off_t ext_len = static_cast<off_t>(scan.extents[i].extent_length);
            // Cuts an extent that reaches past the file size: for 10000 bytes, one at 8192 of
            // length 4096 is cut to 1808. One starting beyond the size becomes empty at the end,
            // and its gap covers the last hole.
            if (src_total_size < ext_start + ext_len)
            {
                if (src_total_size < ext_start)
                    ext_start = src_total_size;
                ext_len = src_total_size - ext_start;
            }
            // The hole since the previous extent. After one at 0 of length 4096, an extent at
            // 12288 leaves a gap of 8192.
            off_t gap = ext_start - last_ext_start - last_ext_len;
            wrote_hole_at_eof = false;
            if (gap)
            {
                // sparse_copy reads from the current offset, so the source skips the hole here
                // while the destination gets a hole or zeros of the same length.
                if (lseek(src_fd, ext_start, SEEK_SET) < 0)
                {
                    error(0, errno, _("cannot lseek %s"), quoted(0, src_name));
                    extent_scan_free(&scan);
                    return false;
                }
                if (sparse_mode != SPARSE_NEVER)
                {
                    if (!create_hole(dest_fd, dst_name, sparse_mode == SPARSE_ALWAYS, gap))
                    {
                        extent_scan_free(&scan);
                        return false;
                    }
                    wrote_hole_at_eof = true;
                }
                else if (!write_zeros(dest_fd, gap))
                {
                    error(0, errno, _("%s: write failed"), quoted_colon(dst_name));
                    extent_scan_free(&scan);
                    return false;
                }
            }
            off_t n_read;
            bool read_hole;
            // Blocks of zeros inside an extent become holes only with SPARSE_ALWAYS; a hole size
            // of 0 copies them as data.
            if (!sparse_copy(src_fd, dest_fd, buf, buf_size, sparse_mode == SPARSE_ALWAYS ? hole_size : 0, true,
                             src_name, dst_name, static_cast<uintmax_t>(ext_len), &n_read, &read_hole))
            {
                extent_scan_free(&scan);
                return false;
            }
            dest_pos = ext_start + n_read;
            // An empty read wrote nothing, so a hole made for the gap just before still counts as
            // the end of the output.
            if (n_read)
                wrote_hole_at_eof = read_hole;
            last_ext_start = ext_start;
            last_ext_len = ext_len;
            if (dest_pos == src_total_size)
            {
                // Everything up to the file size is copied, so the flag ends the outer loop as
                // well.
                scan.reached_end = true;
                break;
            }
        }
        extent_scan_free(&scan);
    } while (!scan.reached_end);
    extent_scan_free(&scan);

    // Seeking alone does not lengthen a file, so a copy that ended in a hole or before the
    // source's size gets its length here.
    if (dest_pos < src_total_size || wrote_hole_at_eof)
    {
        bool extended = sparse_mode != SPARSE_NEVER ? ftruncate(dest_fd, src_total_size) == 0
                                                    : write_zeros(dest_fd, src_total_size - dest_pos);
        if (!extended)
        {
            error(0, errno, _("failed to extend %s"), quoted(0, dst_name));
            return false;
        }
    }
    // Setting the size does not free blocks that the destination already had in the tail, so they
    // are deallocated explicitly.
    if (sparse_mode == SPARSE_ALWAYS && dest_pos < src_total_size &&
        punch_hole(dest_fd, dest_pos, src_total_size - dest_pos) < 0)
    {
        error(0, errno, _("error deallocating %s"), quoted(0, dst_name));
        return false;
    }
    return true;
}

} // namespace

bool create_hole(int fd, const char* name, bool punch_holes, off_t size)
{
    // The seek returns the end of the hole, so the range to free starts size bytes before it.
    off_t file_end = lseek(fd, size, SEEK_CUR);
    if (file_end < 0)
    {
        error(0, errno, _("cannot lseek %s"), quoted(0, name));
        return false;
    }
    if (punch_holes && punch_hole(fd, file_end - size, size) < 0)
    {
        error(0, errno, _("error deallocating %s"), quoted(0, name));
        return false;
    }
    return true;
}

bool write_zeros(int fd, off_t n_bytes)
{
    static char* zeros;
    // The buffer is allocated on first use and kept for later calls. If calloc fails, the static
    // array of 1024 bytes takes its place and nz shrinks to match, giving more but smaller writes.
    static size_t nz = kZeroBufferSize;
    static char fallback[kFallbackZeroSize];
    if (!zeros)
    {
        zeros = static_cast<char*>(calloc(nz, 1));
        if (!zeros)
        {
            zeros = fallback;
            nz = sizeof fallback;
        }
    }
    while (n_bytes)
    {
        size_t n = std::min(nz, static_cast<size_t>(std::min<off_t>(n_bytes, SSIZE_MAX)));
        if (full_write(fd, zeros, n) != n)
            return false;
        n_bytes -= n;
    }
    return true;
}

// Cuts each read into chunks of hole_size and joins neighbours of one kind into a run of psize
// bytes; pbuf marks where a data run starts. A run goes out when the kind changes or when the
// buffer ends in data. A hole run can carry over into the next read. With hole_size 0 nothing is
// tested for zeros, and each read is written whole.
bool sparse_copy(int src_fd, int dest_fd, char* buf, size_t buf_size, size_t hole_size, bool punch_holes,
                 const char* src_name, const char* dst_name, uintmax_t max_n_read, off_t* total_n_read,
                 bool* last_write_made_hole)
{
    *last_write_made_hole = false;
    *total_n_read = 0;
    bool make_hole = false;
    off_t psize = 0;
    while (max_n_read)
    {
        ssize_t n_read = read(src_fd, buf, std::min<uintmax_t>(max_n_read, buf_size));
        if (n_read < 0)
        {
            if (errno == EINTR)
                continue;
            error(0, errno, _("error reading %s"), quoted(0, src_name));
            return false;
        }
        if (n_read == 0)
            break;
        max_n_read -= n_read;
        *total_n_read += n_read;

        size_t csize = hole_size ? hole_size : buf_size;
        char* cbuf = buf;
        char* pbuf = buf;
        size_t remaining = static_cast<size_t>(n_read);
        while (remaining)
        {
            bool prev_hole = make_hole;
            csize = std::min(csize, remaining);
            if (hole_size && csize)
                make_hole = is_nul(cbuf, csize);
            // psize is 0 before the first run, so zeros at the very start do not count as a
            // change.
            bool transition = make_hole != prev_hole && psize;
            // Data has to be written before the next read overwrites buf. Zeros need no buffer and
            // can wait.
            bool last_chunk = (remaining == csize && !make_hole) || !csize;
            if (transition || last_chunk)
            {
                // Take hole_size 4096 and a read of two zero chunks and one data chunk. The third
                // chunk is a transition, so psize stays 8192 and that hole is made. The data chunk
                // becomes the new run, and a pass with csize 0 writes its 4096 bytes.
                if (!transition)
                    psize += csize;
                if (!prev_hole)
                {
                    if (full_write(dest_fd, pbuf, psize) != static_cast<size_t>(psize))
                    {
                        error(0, errno, _("error writing %s"), quoted(0, dst_name));
                        return false;
                    }
                }
                else if (!create_hole(dest_fd, dst_name, punch_holes, psize))
                {
                    return false;
                }
                // The chunk that ended the old run is the start of the new one.
                pbuf = cbuf;
                psize = csize;
                if (last_chunk)
                {
                    if (!csize)
                        remaining = 0; // the buffer is done
                    if (transition)
                        csize = 0; // one more pass flushes the last chunk
                    else
                        psize = 0;
                }
            }
            else if (__builtin_add_overflow(psize, static_cast<off_t>(csize), &psize))
            {
                error(0, 0, _("overflow reading %s"), quoted(0, src_name));
                return false;
            }
            remaining -= csize;
            cbuf += csize;
        }
        *last_write_made_hole = make_hole;
    }
    // A trailing hole moves the offset, so that later copies start right.
    return !make_hole || create_hole(dest_fd, dst_name, punch_holes, psize);
}

bool copy_file_data(int src_fd, const struct stat* src_st, int dest_fd, const struct stat* dst_st, const char* src_name,
                    const char* dst_name, Sparse_type sparse_mode, Reflink_type reflink_mode)
{
    if (reflink_mode != REFLINK_NEVER)
    {
        // A clone shares the source's blocks for the whole file and leaves nothing to copy. Its
        // failure is an error only with REFLINK_ALWAYS; otherwise the data is copied below.
        if (ioctl(dest_fd, FICLONE, src_fd) == 0)
            return true;
        if (reflink_mode == REFLINK_ALWAYS)
        {
            error(0, errno, _("failed to clone %s from %s"), quoted(0, dst_name), quoted(1, src_name));
            return false;
        }
    }
    size_t page = static_cast<size_t>(getpagesize());
    size_t buf_size = io_blksize(dst_st);
    size_t hole_size = static_cast<size_t>(block_size(dst_st));
    fdadvise(src_fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    // st_blocks counts units of 512 bytes. A file of 1048576 bytes fills 2048 of them, so one with
    // only 8 must have holes.
    bool sparse_src = S_ISREG(src_st->st_mode) && src_st->st_blocks < src_st->st_size / 512;
    bool make_holes =
        S_ISREG(dst_st->st_mode) && (sparse_mode == SPARSE_ALWAYS || (sparse_mode == SPARSE_AUTO && sparse_src));
    if (!make_holes)
    {
        size_t limit = kBufferLimit - page;
        size_t blcm = buffer_lcm(io_blksize(src_st), buf_size, limit);
        // A small file does not need the full size; the extra byte keeps an empty one from giving
        // 0.
        if (S_ISREG(src_st->st_mode) && static_cast<uintmax_t>(src_st->st_size) < buf_size)
            buf_size = static_cast<size_t>(src_st->st_size) + 1;
        // Rounds up to a multiple of blcm: with 131072, a file of 1000 bytes gives 1001 + 131071 =
        // 132072, cut to 131072. A result of 0 or above the limit becomes a single blcm.
        buf_size += blcm - 1;
        buf_size -= buf_size % blcm;
        if (buf_size == 0 || limit < buf_size)
            buf_size = blcm;
    }
    char* buf_alloc = static_cast<char*>(xmalloc(buf_size + page));
    // Moves up to the next page boundary, by at most page - 1 bytes, which the extra page in the
    // allocation covers. free needs buf_alloc, not this pointer.
    char* buf = buf_alloc + (page - reinterpret_cast<uintptr_t>(buf_alloc) % page) % page;

    bool ok = true;
    bool plain = true;
    if (sparse_src)
    {
        bool normal_copy_required;
        // The extent map helps even when no holes are wanted: the source's holes are not read, and
        // zeros are written for them.
        ok = extent_copy(src_fd, dest_fd, buf, buf_size, hole_size, src_st->st_size,
                         make_holes ? sparse_mode : SPARSE_NEVER, src_name, dst_name, &normal_copy_required);
        // Only an extent map that could not be read at all leads to the plain copy; other failures
        // have been reported and stay failures.
        plain = !ok && normal_copy_required;
        if (plain)
            ok = true;
    }
    if (plain)
    {
        off_t n_read;
        bool wrote_hole_at_eof;
        // Reads until end of file, so n_read is also the size the destination must have when the
        // data ended in a hole.
        ok = sparse_copy(src_fd, dest_fd, buf, buf_size, make_holes ? hole_size : 0, sparse_mode == SPARSE_ALWAYS,
                         src_name, dst_name, UINTMAX_MAX, &n_read, &wrote_hole_at_eof) &&
             (!wrote_hole_at_eof || extend(dest_fd, dst_name, n_read));
    }
    free(buf_alloc);
    return ok;
}
