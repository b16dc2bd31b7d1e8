#include "dirchownmod.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "modes.h"

namespace
{

constexpr mode_t kAnyExecute = S_IXUSR | S_IXGRP | S_IXOTH;

int change_owner(int fd, const char* name, bool just_made, uid_t owner, gid_t group)
{
    if (fd >= 0)
        return fchown(fd, owner, group);
    return just_made ? lchown(name, owner, group) : chown(name, owner, group);
}

int change_mode(int fd, const char* name, bool just_made, mode_t mode)
{
    if (fd >= 0)
        return fchmod(fd, mode);
    return just_made ? lchmod(name, mode) : chmod(name, mode);
}

} // namespace

int dirchownmod(int fd, const char* name, mode_t creation_mode, uid_t owner, gid_t group, mode_t mode, mode_t mode_bits)
{
    struct stat st;
    int result = fd < 0 ? stat(name, &st) : fstat(fd, &st);
    bool just_made = creation_mode != static_cast<mode_t>(-1);
    if (result == 0 && !S_ISDIR(st.st_mode))
    {
        errno = ENOTDIR;
        result = -1;
    }
    if (result == 0)
    {
        // A change of owner may clear the set-id bits of an executable directory.
        mode_t uncertain = 0;
        if ((owner != static_cast<uid_t>(-1) && owner != st.st_uid) ||
            (group != static_cast<gid_t>(-1) && group != st.st_gid))
        {
            result = change_owner(fd, name, just_made, owner, group);
            if (result == 0 && (st.st_mode & kAnyExecute))
                uncertain = S_ISUID | S_ISGID;
        }
        if (result == 0 && (((st.st_mode ^ mode) | uncertain) & mode_bits))
        {
            mode_t new_mode = mode | (st.st_mode & kChmodModeBits & ~mode_bits);
            result = change_mode(fd, name, just_made, new_mode);
        }
    }
    if (fd >= 0)
    {
        if (result == 0)
        {
            result = close(fd);
        }
        else
        {
            int saved = errno;
            close(fd);
            errno = saved;
        }
    }
    return result;
}
