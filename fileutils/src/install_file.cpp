/*
 * Installs one file in a fixed order: compare if asked, copy, strip, set times, then owner, mode
 * and context. The settings record, filled from the command line before the first install, steers
 * these steps together with the cp_options record that is also handed to the copy engine. A
 * destination found identical is not copied, yet its attributes are still set. The comparison
 * reads into two buffers shared by the whole file, so only one can run at a time.
 */
#include "install_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <fcntl.h>
#include <selinux/selinux.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "copy.h"
#include "file_context.h"
#include "i18n.h"
#include "quoting.h"
#include "safe_io.h"
#include "selinux.h"
#include "utimens.h"

install_settings settings;

namespace
{

constexpr size_t kCompareChunk = 4096;
constexpr mode_t kSpecialBits = S_ISUID | S_ISGID | S_ISVTX;

char compare_buffer_a[kCompareChunk];
char compare_buffer_b[kCompareChunk];

const char* quoted(const char* name)
{
    return quotearg_style(shell_escape_always_quoting_style, name);
}

bool contents_differ(int a, int b)
{
    while (true)
    {
        // need_copy has found the sizes equal, so the end of a is taken as the end of b. A pair of
        // 5000 bytes takes rounds of 4096 and 904, and the third read gets 0.
        size_t got_a = full_read(a, compare_buffer_a, sizeof compare_buffer_a);
        if (got_a == 0)
            return false;
        size_t got_b = full_read(b, compare_buffer_b, sizeof compare_buffer_b);
        if (got_a != got_b || memcmp(compare_buffer_a, compare_buffer_b, got_a) != 0)
            return true;
    }
}

bool owner_differs(uid_t owner, uint32_t wanted, uid_t (*real_id)())
{
    // Without -o or -g the owner is expected to be the process's own id. errno is cleared first,
    // so that -1 counts as a failure only if the call set it.
    if (wanted != UINT32_MAX)
        return owner != wanted;
    errno = 0;
    uid_t id = real_id();
    if (id == static_cast<uid_t>(-1) && errno)
        return true;
    return owner != id;
}

bool contexts_differ(const char* from, const char* to)
{
    char* a = nullptr;
    char* b = nullptr;
    // A context that cannot be read counts as different and so leads to a copy. b may still be
    // null when the first call fails.
    bool differ = rpl_getfilecon(from, &a) < 0 || rpl_getfilecon(to, &b) < 0 || strcmp(a, b) != 0;
    if (a)
        freecon(a);
    if (b)
        freecon(b);
    return differ;
}

// Whether from must be copied over to, rather than counting as identical.
bool need_copy(const char* from, const char* to, const cp_options* x)
{
    struct stat src_sb;
    struct stat dest_sb;
    if (lstat(from, &src_sb) != 0 || lstat(to, &dest_sb) != 0)
        return true;
    if (!S_ISREG(src_sb.st_mode) || !S_ISREG(dest_sb.st_mode))
        return true;
    if ((src_sb.st_mode | dest_sb.st_mode) & kSpecialBits)
        return true;
    if (src_sb.st_size != dest_sb.st_size || (dest_sb.st_mode & 07777) != settings.file_mode)
        return true;
    if (owner_differs(dest_sb.st_uid, settings.install_uid, getuid) ||
        owner_differs(dest_sb.st_gid, settings.install_gid, getgid))
        return true;
    if (settings.selinux_on && x->keep_source_context && contexts_differ(from, to))
        return true;
    int src_fd = open(from, O_RDONLY);
    if (src_fd < 0)
        return true;
    int dest_fd = open(to, O_RDONLY);
    if (dest_fd < 0)
    {
        close(src_fd);
        return true;
    }
    bool result = contents_differ(src_fd, dest_fd);
    close(src_fd);
    close(dest_fd);
    return result;
}

bool strip(const char* name)
{
    // Output still buffered must not be written twice.
    fflush(stdout);
    pid_t pid = fork();
    if (pid < 0)
    {
        error(0, errno, _("fork system call failed"));
        return false;
    }
    if (pid == 0)
    {
        execlp(settings.strip_command, settings.strip_command, name, static_cast<char*>(nullptr));
        error(0, errno, _("cannot run %s"), quoted(settings.strip_command));
        // _exit, unlike exit, does not run the atexit handlers or flush stdio buffers inherited
        // from the parent.
        _exit(EXIT_FAILURE);
    }
    int status;
    while (waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            error(0, errno, _("waiting for strip"));
            return false;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        error(0, 0, _("strip process terminated abnormally"));
        return false;
    }
    return true;
}

bool change_attributes(const char* name)
{
    bool ok = false;
    // lchown comes first because it can clear the set-user-ID and set-group-ID bits: 4755 set
    // before it could end as 0755. An id of all ones reaches lchown as -1, meaning no change, so
    // -g alone leaves the owner as it is.
    if ((settings.install_uid != UINT32_MAX || settings.install_gid != UINT32_MAX) &&
        lchown(name, settings.install_uid, settings.install_gid) != 0)
    {
        error(0, errno, _("cannot change ownership of %s"), quoted(name));
    }
    else if (chmod(name, settings.file_mode) != 0)
    {
        error(0, errno, _("cannot change permissions of %s"), quoted(name));
    }
    else
    {
        ok = true;
    }
    if (settings.apply_path_context)
        set_path_default_context(name, settings.selinux_on);
    return ok;
}

} // namespace

bool install_file_in_file(const char* from, const char* to, const cp_options* x)
{
    struct stat from_sb;
    // Taken before the copy, since reading the source may change its access time. from_sb is
    // filled only with keep_source_times.
    if (x->keep_source_times && stat(from, &from_sb) != 0)
    {
        error(0, errno, _("cannot stat %s"), quoted(from));
        return false;
    }
    bool compare = settings.compare_first && !(settings.file_mode & kSpecialBits);
    if (!compare || need_copy(from, to, x))
    {
        bool into_self;
        if (!copy(from, to, false, x, &into_self, nullptr))
            return false;
    }
    if (settings.strip_requested && !strip(to))
    {
        // A destination that strip may have left half done is removed; if even that fails, the
        // whole program ends.
        if (unlink(to) != 0)
            error(EXIT_FAILURE, errno, _("cannot unlink %s"), quoted(to));
        return false;
    }
    // Strip rewrites the file after the copy, so the times have to be put on again.
    if (x->keep_source_times && (settings.strip_requested || !S_ISREG(from_sb.st_mode)))
    {
        const struct timespec times[2] = {from_sb.st_atim, from_sb.st_mtim};
        if (utimens(to, times) != 0)
        {
            error(0, errno, _("cannot set timestamps for %s"), quoted(to));
            return false;
        }
    }
    return change_attributes(to);
}
