/*
 * Creates one directory, optionally after its ancestors, and then settles its ownership and mode.
 * mkancesdirs first moves wd to the parent, so the later steps use only the last component while
 * messages show the whole name. The outcome of mkdir then decides whether to stop, accept an
 * existing directory, or go on to savewd_chdir and dirchownmod. A result below -1 from mkancesdirs
 * or savewd_chdir means a child took over, and the function returns true at once.
 */
#include "mkdir_p.h"

#include <cerrno>
#include <error.h>
#include <sys/stat.h>

#include "dirchownmod.h"
#include "i18n.h"
#include "mkancesdirs.h"
#include "quoting.h"
#include "savewd.h"

namespace
{

constexpr mode_t kGroupOtherAll = S_IRWXG | S_IRWXO;
constexpr mode_t kGroupOtherWrite = S_IWGRP | S_IWOTH;
constexpr mode_t kAllPermissions = S_IRWXU | S_IRWXG | S_IRWXO;

// An existing directory of that name counts as made; false after reporting
// a name that exists but cannot be queried.
enum class Existing
{
    directory,
    not_found,
    failed
};

// ENOENT and ENOTDIR from stat mean there is nothing usable behind the name, such as a dangling
// link, and leave the mkdir error for the caller to report.
Existing existing_directory(const char* full_name, const char* name, int mkdir_errno)
{
    struct stat st;
    if (stat(name, &st) == 0)
        return S_ISDIR(st.st_mode) ? Existing::directory : Existing::not_found;
    if (mkdir_errno == EEXIST && errno != ENOENT && errno != ENOTDIR)
    {
        error(0, errno, _("cannot stat %s"), quote(full_name));
        return Existing::failed;
    }
    return Existing::not_found;
}

} // namespace

bool make_dir_parents(char* dir, savewd* wd, int (*make_ancestor)(const char*, const char*, void*), void* options,
                      mode_t mode, void (*announce)(const char*, void*), mode_t mode_bits, uid_t owner, gid_t group,
                      bool preserve_existing)
{
    // Only a relative name depends on the working directory, so an error held by wd does not stop
    // an absolute one.
    int mkdir_errno = dir[0] == '/' ? 0 : savewd_errno(wd);
    if (mkdir_errno == 0)
    {
        ptrdiff_t prefix_length = 0;
        int chdir_options = SAVEWD_CHDIR_SKIP_OPEN;
        if (make_ancestor)
        {
            prefix_length = mkancesdirs(dir, wd, make_ancestor, options);
            if (prefix_length < -1)
                return true;
            if (prefix_length < 0)
                mkdir_errno = errno;
        }

        if (prefix_length >= 0)
        {
            const char* last = dir + prefix_length;
            bool keep_owner = owner == static_cast<uid_t>(-1) && group == static_cast<gid_t>(-1);
            // With mode 01777 and the owner kept, the sticky bit makes this false, so mkdir gets
            // 01755 until dirchownmod applies the rest.
            bool keep_special_mode_bits = ((mode_bits & (S_ISUID | S_ISGID)) | (mode & S_ISVTX)) == 0;
            // Nobody else may use the directory before it is ready.
            mode_t mkdir_mode = mode;
            if (!keep_owner)
                mkdir_mode &= ~kGroupOtherAll;
            else if (!keep_special_mode_bits)
                mkdir_mode &= ~kGroupOtherWrite;

            if (mkdir(last, mkdir_mode) == 0)
            {
                bool umask_cannot_matter = (mode & mode_bits & kAllPermissions) == 0;
                announce(dir, options);
                // For a directory just made, this now means that nothing is left to adjust; with
                // mode 0755 and mode_bits 0777 the umask may have removed bits, so the work goes
                // on.
                preserve_existing = keep_owner && keep_special_mode_bits && umask_cannot_matter;
                chdir_options |= SAVEWD_CHDIR_NOFOLLOW;
            }
            else
            {
                mkdir_errno = errno;
                mkdir_mode = static_cast<mode_t>(-1);
            }

            if (preserve_existing)
            {
                if (mkdir_errno == 0)
                    return true;
                if (mkdir_errno != ENOENT && make_ancestor)
                {
                    Existing existing = existing_directory(dir, last, mkdir_errno);
                    if (existing == Existing::directory)
                        return true;
                    if (existing == Existing::failed)
                        return false;
                }
            }
            else
            {
                int open_result[2];
                int chdir_result = savewd_chdir(wd, last, chdir_options, open_result);
                if (chdir_result < -1)
                    return true;
                // After a successful change the directory is the working directory; otherwise it
                // is still reached by name.
                const char* subdir = chdir_result == 0 ? "." : last;
                if (dirchownmod(open_result[0], subdir, mkdir_mode, owner, group, mode, mode_bits) == 0)
                    return true;
                // If the name is not a directory, the mkdir error, such as EEXIST, tells more than
                // ENOTDIR, so control falls through to the last message.
                if (mkdir_errno == 0 || (mkdir_errno != ENOENT && make_ancestor && errno != ENOTDIR))
                {
                    error(0, errno,
                          keep_owner ? _("cannot change permissions of %s")
                                     : _("cannot change owner and permissions of %s"),
                          quote(dir));
                    return false;
                }
            }
        }
    }
    error(0, mkdir_errno, _("cannot create directory %s"), quote(dir));
    return false;
}
