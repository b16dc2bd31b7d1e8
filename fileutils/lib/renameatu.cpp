/*
 * Tries renameat2 first and falls back to plain renameat when the error suggests the call or its
 * flags are not supported. Before the fallback, the destination is looked up if it must not be
 * replaced, and names with trailing slashes get their own checks. What the first lookup learned is
 * passed on, so a destination found missing is not looked up again.
 */
#include "renameatu.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{

bool ends_in_slash(const char* name, size_t length)
{
    return length > 0 && name[length - 1] == '/';
}

int fail(int error_number)
{
    errno = error_number;
    return -1;
}

// The checks renameat skips for names with trailing slashes.
int check_trailing_slashes(int source_dfd, const char* source, int dest_dfd, const char* destination,
                           bool dest_known_missing)
{
    size_t source_length = strlen(source);
    size_t dest_length = strlen(destination);
    // Empty names are left for renameat itself to reject.
    if (source_length == 0 || dest_length == 0)
        return 0;
    if (!ends_in_slash(source, source_length) && !ends_in_slash(destination, dest_length))
        return 0;

    struct stat source_st;
    if (fstatat(source_dfd, source, &source_st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    bool source_is_dir = S_ISDIR(source_st.st_mode);
    // Only a directory may be renamed to a missing name with a slash: a plain file f to new/ gives
    // ENOENT.
    if (dest_known_missing)
        return source_is_dir ? 0 : fail(ENOENT);

    struct stat dest_st;
    if (fstatat(dest_dfd, destination, &dest_st, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (!S_ISDIR(dest_st.st_mode))
            return fail(ENOTDIR);
        if (!source_is_dir)
            return fail(EISDIR);
        return 0;
    }
    // errno is still that of the destination lookup, so a non-directory source reports ENOENT
    // here.
    if (errno != ENOENT || !source_is_dir)
        return -1;
    return 0;
}

} // namespace

int renameatu(int source_dfd, const char* source, int dest_dfd, const char* destination, unsigned int flags)
{
    int result = renameat2(source_dfd, source, dest_dfd, destination, flags);
    // Any other error is a real answer and must not be retried.
    if (result == 0 || (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP))
        return result;

    if (flags & ~kRenameNoReplace)
        return fail(EOPNOTSUPP);

    bool dest_known_missing = false;
    if (flags & kRenameNoReplace)
    {
        struct stat st;
        // EOVERFLOW means the file exists but its data do not fit the structure.
        if (fstatat(dest_dfd, destination, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno == EOVERFLOW)
            return fail(EEXIST);
        if (errno != ENOENT)
            return -1;
        dest_known_missing = true;
    }
    if (check_trailing_slashes(source_dfd, source, dest_dfd, destination, dest_known_missing) != 0)
        return -1;
    return renameat(source_dfd, source, dest_dfd, destination);
}
