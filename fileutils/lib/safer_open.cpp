/*
 * Opens through the usual calls and then moves any descriptor in the standard range to 3 or above.
 * Plain descriptors are simply duplicated, while directories and streams must be rebuilt around
 * the duplicate, because they own the descriptor they were opened with. Error paths save errno
 * around the cleanup calls, so the caller sees the failure that mattered.
 */
#include "safer_open.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr int kFirstSafeDescriptor = STDERR_FILENO + 1;

bool is_standard_descriptor(int fd)
{
    return STDIN_FILENO <= fd && fd <= STDERR_FILENO;
}

bool creates(int flags)
{
    // O_TMPFILE is made of several bits, one shared with O_DIRECTORY, so all of them must match.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

} // namespace

int dup_safer(int fd)
{
    return fcntl(fd, F_DUPFD, kFirstSafeDescriptor);
}

int fd_safer(int fd)
{
    // A failed open passes through here as well: -1 is returned with errno untouched.
    if (!is_standard_descriptor(fd))
        return fd;
    int duplicate = dup_safer(fd);
    int saved = errno;
    close(fd);
    errno = saved;
    return duplicate;
}

int open_safer(const char* name, int flags, mode_t mode)
{
    return fd_safer(creates(flags) ? open(name, flags, mode) : open(name, flags));
}

int openat_safer(int dir_fd, const char* name, int flags, mode_t mode)
{
    return fd_safer(creates(flags) ? openat(dir_fd, name, flags, mode) : openat(dir_fd, name, flags));
}

DIR* opendir_safer(const char* name)
{
    DIR* dir = opendir(name);
    if (!dir)
        return nullptr;
    int fd = dirfd(dir);
    if (!is_standard_descriptor(fd))
        return dir;

    DIR* replacement = nullptr;
    int saved;
    int duplicate = fcntl(fd, F_DUPFD_CLOEXEC, kFirstSafeDescriptor);
    if (duplicate < 0)
    {
        saved = errno;
    }
    else
    {
        // On success the new directory stream owns the duplicate; only on failure must it be
        // closed by hand.
        replacement = fdopendir(duplicate);
        saved = errno;
        if (!replacement)
            close(duplicate);
    }
    // The first stream is closed only after duplicating, since closing it also closes fd.
    closedir(dir);
    errno = saved;
    return replacement;
}

FILE* fopen_safer(const char* name, const char* mode)
{
    FILE* stream = fopen(name, mode);
    if (!stream)
        return nullptr;
    int fd = fileno(stream);
    if (!is_standard_descriptor(fd))
        return stream;

    int duplicate = dup_safer(fd);
    if (duplicate < 0)
    {
        int saved = errno;
        fclose(stream);
        errno = saved;
        return nullptr;
    }
    // A stream that fails to close is treated as a failed open, and the duplicate is given up.
    if (fclose(stream) != 0)
    {
        int saved = errno;
        close(duplicate);
        errno = saved;
        return nullptr;
    }
    stream = fdopen(duplicate, mode);
    if (!stream)
    {
        int saved = errno;
        close(duplicate);
        errno = saved;
    }
    return stream;
}

DIR* opendirat(int dir_fd, const char* name, int extra_flags, int* new_fd)
{
    int flags = O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOCTTY | O_NONBLOCK | extra_flags;
    int fd = openat_safer(dir_fd, name, flags);
    if (fd < 0)
        return nullptr;
    DIR* dir = fdopendir(fd);
    // From here the stream owns fd, so closedir releases it; the number stored for the caller is
    // not to be closed separately.
    if (dir)
    {
        *new_fd = fd;
    }
    else
    {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return dir;
}
