/*
 * Compares two modification times after cutting the source's down to what the destination's file
 * system can store. Cheap tests come first: whole seconds far apart, then a bound read from the
 * digits of the destination's own timestamps. When these do not decide, the destination's time is
 * changed as a probe and read back. The measured resolution is kept per device in a static table,
 * so later files on that device skip the estimate and the probe.
 */
#include "utimecmp.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>

#include "hash_table.h"
#include "utimens.h"

namespace
{

constexpr long kBillion = 1000000000;
constexpr long kTwoSeconds = 2 * kBillion;
constexpr size_t kTableEntries = 16;

// Timestamp resolution of one destination device, in nanoseconds.
struct fs_resolution
{
    uint64_t dev;
    long resolution; // 1 to kTwoSeconds
    // While false, resolution is only the starting bound of two seconds and is estimated anew for
    // each file.
    bool exact;
};

hash_table* resolutions;
// Allocated before hash_insert and kept for the next call when the device already had a record;
// once inserted, it belongs to the table.
fs_resolution* spare_record;

size_t dev_info_hash(const void* entry, size_t n_buckets)
{
    return static_cast<const fs_resolution*>(entry)->dev % n_buckets;
}

bool dev_info_compare(const void* a, const void* b)
{
    return static_cast<const fs_resolution*>(a)->dev == static_cast<const fs_resolution*>(b)->dev;
}

int compare_times(time_t a_s, long a_ns, time_t b_s, long b_ns)
{
    if (a_s != b_s)
        return a_s < b_s ? -1 : 1;
    return (a_ns > b_ns) - (a_ns < b_ns);
}

time_t even(time_t seconds)
{
    // Rounds down for negative times too: -3 becomes -4.
    return seconds - (seconds & 1);
}

// The device's record in the table; when memory is short a temporary one
// (an existing record is still looked for).
fs_resolution* device_record(uint64_t dev, fs_resolution* temporary)
{
    if (!resolutions)
        resolutions = hash_initialize(kTableEntries, nullptr, dev_info_hash, dev_info_compare, free);
    if (resolutions)
    {
        if (!spare_record)
            spare_record = static_cast<fs_resolution*>(malloc(sizeof(fs_resolution)));
        if (spare_record)
        {
            spare_record->dev = dev;
            spare_record->resolution = kTwoSeconds;
            spare_record->exact = false;
            auto* found = static_cast<fs_resolution*>(hash_insert(resolutions, spare_record));
            if (found == spare_record)
                spare_record = nullptr;
            if (found)
                return found;
        }
        temporary->dev = dev;
        if (auto* found = static_cast<fs_resolution*>(hash_lookup(resolutions, temporary)))
            return found;
    }
    temporary->dev = dev;
    temporary->resolution = kTwoSeconds;
    temporary->exact = false;
    return temporary;
}

// Largest resolution that the destination's three timestamps allow.
long resolution_bound(const struct stat* st, long recorded)
{
    // A nonzero digit in one of the three times proves that digit is stored. With 0, 5000 and
    // 120000 the loop stops at 1000, because 5000 / 1000 % 10 is 5.
    const long ns[3] = {st->st_atim.tv_nsec, st->st_ctim.tv_nsec, st->st_mtim.tv_nsec};
    if (ns[0] % 10 || ns[1] % 10 || ns[2] % 10)
        return 1;
    long bound = 10;
    while (bound < recorded)
    {
        if ((ns[0] / bound) % 10 || (ns[1] / bound) % 10 || (ns[2] / bound) % 10)
            break;
        bound *= 10;
        if (bound == kBillion)
        {
            // An odd second cannot come from a file system that keeps only even ones, so two
            // seconds stays possible only when all three are even.
            bool odd = (st->st_atim.tv_sec | st->st_ctim.tv_sec | st->st_mtim.tv_sec) & 1;
            if (!odd)
                bound = kTwoSeconds;
            break;
        }
    }
    return bound;
}

// Sets the destination's modification time to a value that shows its
// resolution and reads it back; the times from before are set again when
// the probe changed them.  The exact resolution, or -2.
long probe_resolution(int dir_fd, const char* name, const struct stat* dst, long bound)
{
    struct timespec ts[2];
    ts[0] = dst->st_atim;
    // Puts nonzero digits below the bound: bound / 9 is 111 for 1000, and 222222222 for two
    // seconds, where the second is made odd as well. The digits that survive storing show the
    // resolution.
    ts[1].tv_sec = dst->st_mtim.tv_sec | (bound == kTwoSeconds ? 1 : 0);
    ts[1].tv_nsec = dst->st_mtim.tv_nsec + bound / 9;
    if (lutimensat(dir_fd, name, ts) != 0)
        return -2;
    struct stat probed;
    int stat_result = fstatat(dir_fd, name, &probed, AT_SYMLINK_NOFOLLOW);
    // After a failed stat it is unknown whether the time changed, so it is set back in that case
    // too, before the error is returned.
    if (stat_result != 0 || probed.st_mtim.tv_sec != dst->st_mtim.tv_sec ||
        probed.st_mtim.tv_nsec != dst->st_mtim.tv_nsec)
    {
        ts[1] = dst->st_mtim;
        lutimensat(dir_fd, name, ts);
    }
    if (stat_result != 0)
        return -2;
    // The odd second acts as the digit above the nanoseconds. If 1222222222 comes back as
    // 1222222000, the loop below stops at 1000, where the digit is 2.
    long value = kBillion * (probed.st_mtim.tv_sec & 1) + probed.st_mtim.tv_nsec;
    long resolution = 1;
    while (resolution < bound && resolution < kBillion && (value / resolution) % 10 == 0)
        resolution *= 10;
    if (resolution == kBillion && (value / resolution) % 10 == 0)
        resolution = kTwoSeconds;
    return resolution;
}

} // namespace

int utimecmp(const char* dst_name, const struct stat* dst_stat, const struct stat* src_stat, int options)
{
    return utimecmpat(AT_FDCWD, dst_name, dst_stat, src_stat, options);
}

int utimecmpat(int dir_fd, const char* dst_name, const struct stat* dst_stat, const struct stat* src_stat, int options)
{
    time_t dst_s = dst_stat->st_mtim.tv_sec;
    long dst_ns = dst_stat->st_mtim.tv_nsec;
    time_t src_s = src_stat->st_mtim.tv_sec;
    long src_ns = src_stat->st_mtim.tv_nsec;
    if (!(options & UTIMECMP_TRUNCATE_SOURCE))
        return compare_times(dst_s, dst_ns, src_s, src_ns);

    if (dst_s == src_s && dst_ns == src_ns)
        return 0;
    // Truncation moves the source back by less than two seconds, so whole seconds that differ by
    // two or more decide without knowing the resolution.
    if (dst_s < src_s - 1)
        return -1;
    if (src_s < dst_s - 1)
        return 1;

    fs_resolution temporary;
    fs_resolution* record = device_record(dst_stat->st_dev, &temporary);
    long resolution = record->resolution;
    if (!record->exact)
    {
        resolution = resolution_bound(dst_stat, resolution);
        if (resolution > 1)
        {
            time_t src_even = resolution == kTwoSeconds ? even(src_s) : src_s;
            if (compare_times(src_even, src_ns, dst_s, dst_ns) <= 0)
                return 1;
            // Cutting by the upper bound gives the lowest value the source could take on this
            // device, so a destination below that is older whatever the exact resolution is.
            long truncated_ns = resolution == kTwoSeconds ? 0 : src_ns - src_ns % resolution;
            if (compare_times(dst_s, dst_ns, src_even, truncated_ns) < 0)
                return -1;
            // A failed probe leaves the record inexact, so the next file on the device tries
            // again.
            resolution = probe_resolution(dir_fd, dst_name, dst_stat, resolution);
            if (resolution < 0)
                return -2;
        }
        // Holds either a probed value or 1, which a nonzero last digit proves without a probe.
        record->resolution = resolution;
        record->exact = true;
    }

    if (resolution == kTwoSeconds)
    {
        // A source of 11.7 s becomes 10.0 s and equals a destination stored as 10.0 s.
        src_s = even(src_s);
        src_ns = 0;
    }
    else
    {
        src_ns -= src_ns % resolution;
    }
    return compare_times(dst_s, dst_ns, src_s, src_ns);
}
