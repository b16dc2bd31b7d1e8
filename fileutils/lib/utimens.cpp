/*
 * Sets file times through the nanosecond calls and falls back to the microsecond ones when the
 * system reports ENOSYS. fdutimens and lutimens check a private copy of the pair, fill in a single
 * leave-unchanged field from the file, then try the precise call. What they learn about the
 * platform stays in two static flags, so a missing call is not tried again. On the fallback path
 * update_timespec must first replace the special values, which the microsecond calls do not know.
 */
#include "utimens.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{

constexpr long kNanosecondsPerSecond = 1000000000;
constexpr long kRoundingCheckMicroseconds = 500000;

// What is known of the platform's interfaces: 0 not yet known, 1 works,
// -1 fails (ENOSYS).
int nanosecond_setter_works = 0;
// The same three values for utimensat with AT_SYMLINK_NOFOLLOW; it can be missing while the
// link-following setter works.
int link_setter_works = 0;

struct timespec access_time(const struct stat* st)
{
    return st->st_atim;
}

struct timespec modification_time(const struct stat* st)
{
    return st->st_mtim;
}

bool is_special(long nanoseconds)
{
    return nanoseconds == UTIME_NOW || nanoseconds == UTIME_OMIT;
}

// The one leave-unchanged field of a pair that has exactly one takes the
// file's current time, so that file systems that mishandle a single
// leave-unchanged are not relied on.
void fill_single_omit(struct timespec ts[2], const struct stat* st)
{
    // Needs a pair with exactly one UTIME_OMIT: without one in the first field, the second is
    // overwritten.
    if (ts[0].tv_nsec == UTIME_OMIT)
        ts[0] = access_time(st);
    else
        ts[1] = modification_time(st);
}

int query(int fd, const char* name, struct stat* st)
{
    return fd < 0 ? stat(name, st) : fstat(fd, st);
}

// Clears a microsecond part that a platform rounded up to the next second
// instead of truncating.
void undo_rounding(int fd, const struct timeval t[2])
{
    // Only a part of half a second or more can have been rounded up, so smaller values save the
    // fstat.
    if (t[0].tv_usec < kRoundingCheckMicroseconds && t[1].tv_usec < kRoundingCheckMicroseconds)
        return;
    struct stat st;
    if (fstat(fd, &st) != 0)
        return;
    struct timeval fixed[2] = {t[0], t[1]};
    bool adjust = false;
    const struct timespec got[2] = {access_time(&st), modification_time(&st)};
    for (int i = 0; i < 2; i++)
    {
        // Asked for 7 s and 600000 microseconds but reading back 8 s and 0 ns, the file is set
        // again to 7 s and 0.
        if (t[i].tv_usec >= kRoundingCheckMicroseconds && got[i].tv_sec == t[i].tv_sec + 1 && got[i].tv_nsec == 0)
        {
            fixed[i].tv_usec = 0;
            adjust = true;
        }
    }
    if (adjust)
        futimes(fd, fixed);
}

// The microsecond interfaces, after the nanosecond setter proved missing.
int set_microseconds(int fd, const char* name, struct timespec* ts, bool has_special)
{
    // update_timespec may turn ts into null, meaning both times now, which is why ts is tested
    // again below.
    if (ts && has_special)
    {
        struct stat st;
        if (query(fd, name, &st) != 0)
            return -1;
        if (update_timespec(&st, &ts))
            return 0;
    }
    struct timeval storage[2];
    struct timeval* t = nullptr;
    if (ts)
    {
        for (int i = 0; i < 2; i++)
        {
            storage[i].tv_sec = ts[i].tv_sec;
            // Truncates, so 1999 ns becomes 1 microsecond.
            storage[i].tv_usec = ts[i].tv_nsec / 1000;
        }
        t = storage;
    }
    if (fd < 0)
        return utimes(name, t);
    if (futimes(fd, t) == 0)
    {
        if (t)
            undo_rounding(fd, t);
        return 0;
    }
    // When futimes fails, the name, if there is one, offers a second way to the file.
    if (!name)
        return -1;
    return utimes(name, t);
}

} // namespace

void gettime(struct timespec* time)
{
    clock_gettime(CLOCK_REALTIME, time);
}

struct timespec current_timespec()
{
    struct timespec now;
    gettime(&now);
    return now;
}

int validate_timespec(struct timespec timespec[2])
{
    int result = 0;
    int omits = 0;
    for (int i = 0; i < 2; i++)
    {
        long ns = timespec[i].tv_nsec;
        if (!is_special(ns) && (ns < 0 || ns >= kNanosecondsPerSecond))
        {
            errno = EINVAL;
            return -1;
        }
        if (is_special(ns))
        {
            result = 1;
            timespec[i].tv_sec = 0;
            omits += ns == UTIME_OMIT;
        }
    }
    // Two UTIME_OMIT fields give 1, since only a lone one has to be filled from the file.
    return omits == 1 ? 2 : result;
}

bool update_timespec(const struct stat* statbuf, struct timespec** ts)
{
    struct timespec* pair = *ts;
    if (pair[0].tv_nsec == UTIME_OMIT && pair[1].tv_nsec == UTIME_OMIT)
        return true;
    // A null pair lets the system take the current time itself, for both fields at once.
    if (pair[0].tv_nsec == UTIME_NOW && pair[1].tv_nsec == UTIME_NOW)
    {
        *ts = nullptr;
        return false;
    }
    const struct timespec current[2] = {access_time(statbuf), modification_time(statbuf)};
    for (int i = 0; i < 2; i++)
    {
        if (pair[i].tv_nsec == UTIME_OMIT)
            pair[i] = current[i];
        else if (pair[i].tv_nsec == UTIME_NOW)
            gettime(&pair[i]);
    }
    return false;
}

int fdutimens(int fd, const char* name, const struct timespec timespec[2])
{
    struct timespec adjusted[2];
    struct timespec* ts = nullptr;
    int validity = 0;
    if (timespec)
    {
        // A copy, because checking and filling in write to the pair while the caller's is const.
        adjusted[0] = timespec[0];
        adjusted[1] = timespec[1];
        ts = adjusted;
        validity = validate_timespec(ts);
        if (validity < 0)
            return -1;
    }
    if (fd < 0 && !name)
    {
        errno = EBADF;
        return -1;
    }
    if (validity == 2)
    {
        struct stat st;
        if (query(fd, name, &st) != 0)
            return -1;
        fill_single_omit(ts, &st);
        // The other field may still be UTIME_NOW, so the pair goes on counting as one with special
        // values.
        validity = 1;
    }
    if (nanosecond_setter_works >= 0)
    {
        int result = fd < 0 ? utimensat(AT_FDCWD, name, ts, 0) : futimens(fd, ts);
        // These calls are specified to return 0 or -1, so a positive result is treated as missing
        // support.
        if (result > 0)
            errno = ENOSYS;
        // Only ENOSYS leads on to the fallback. Errors such as ENOENT are real answers and leave
        // the flag as it was.
        if (result == 0 || errno != ENOSYS)
        {
            if (result == 0)
                nanosecond_setter_works = 1;
            return result == 0 ? 0 : -1;
        }
    }
    // Remembered for the rest of the process. The link setter uses utimensat as well, so it is
    // given up together with this one.
    nanosecond_setter_works = -1;
    link_setter_works = -1;
    return set_microseconds(fd, name, ts, validity > 0);
}

int utimens(const char* name, const struct timespec timespec[2])
{
    return fdutimens(-1, name, timespec);
}

int lutimens(const char* name, const struct timespec timespec[2])
{
    struct timespec adjusted[2];
    struct timespec* ts = nullptr;
    if (timespec)
    {
        adjusted[0] = timespec[0];
        adjusted[1] = timespec[1];
        ts = adjusted;
        int validity = validate_timespec(ts);
        if (validity < 0)
            return -1;
        if (validity == 2)
        {
            struct stat st;
            if (lstat(name, &st) != 0)
                return -1;
            fill_single_omit(ts, &st);
        }
    }
    if (link_setter_works >= 0)
    {
        int result = utimensat(AT_FDCWD, name, ts, AT_SYMLINK_NOFOLLOW);
        if (result > 0)
            errno = ENOSYS;
        if (result == 0 || errno != ENOSYS)
        {
            if (result == 0)
                link_setter_works = 1;
            return result == 0 ? 0 : -1;
        }
    }
    // Only the link setter is given up here; fdutimens below still tries the nanosecond call that
    // follows links.
    link_setter_works = -1;
    struct stat st;
    if (lstat(name, &st) != 0)
        return -1;
    // Following makes no difference for a file that is no link. For a link it would change the
    // target's times, so that case ends in ENOSYS.
    if (!S_ISLNK(st.st_mode))
        return fdutimens(-1, name, ts);
    errno = ENOSYS;
    return -1;
}

int lutimensat(int dir_fd, const char* name, const struct timespec timespec[2])
{
    // Passes the pair on unchecked and without a fallback, so special values and ENOSYS are left
    // to the system call and the caller.
    return utimensat(dir_fd, name, timespec, AT_SYMLINK_NOFOLLOW);
}
