#include "copy.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <fcntl.h>
#include <unistd.h>

#include "acl.h"
#include "alloc.h"
#include "assure.h"
#include "file_identity.h"
#include "file_names.h"
#include "hash_table.h"
#include "i18n.h"
#include "quoting.h"
#include "selinux.h"
#include "utimens.h"

namespace
{

constexpr size_t kCreatedFilesBuckets = 61;
constexpr size_t kSrcToDestBuckets = 103;

// Names of the current call, for the messages of recursive copies.
const char* top_level_src_name;
const char* top_level_dst_name;

struct Src_to_dest
{
    uint64_t st_ino;
    uint64_t st_dev;
    char* name;
};

hash_table* src_to_dest;

size_t src_to_dest_hash(const void* x, size_t table_size)
{
    return static_cast<const Src_to_dest*>(x)->st_ino % table_size;
}

bool src_to_dest_compare(const void* x, const void* y)
{
    auto* a = static_cast<const Src_to_dest*>(x);
    auto* b = static_cast<const Src_to_dest*>(y);
    return a->st_ino == b->st_ino && a->st_dev == b->st_dev;
}

void src_to_dest_free(void* x)
{
    auto* a = static_cast<Src_to_dest*>(x);
    free(a->name);
    free(a);
}

const char* quoted(int n, const char* name)
{
    return quotearg_n_style(n, shell_escape_always_quoting_style, name);
}

bool same_inode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the copy may go on although source (followed) and destination
// entry (not followed) are one file.
bool same_file_ok(const char* src_name, const char* dst_name, const cp_options* x)
{
    struct stat src_sb;
    struct stat dst_sb;
    if (lstat(src_name, &src_sb) != 0 || lstat(dst_name, &dst_sb) != 0)
        return true;
    bool same_link = same_inode(src_sb, dst_sb);
    if (S_ISLNK(src_sb.st_mode) && S_ISLNK(dst_sb.st_mode))
        return true;
    if (x->backup_type != no_backups)
    {
        if (same_link)
            return !same_name(src_name, dst_name);
        return !(S_ISLNK(src_sb.st_mode) && !S_ISLNK(dst_sb.st_mode));
    }
    if (S_ISLNK(dst_sb.st_mode))
        return true;
    if (same_link && dst_sb.st_nlink > 1)
        return !same_name(src_name, dst_name);
    if (S_ISLNK(src_sb.st_mode))
        return false;
    return !same_link;
}

// The source is the destination's own simple backup.
bool source_is_dst_backup(const char* src_name, const struct stat* src_sb, const char* dst_name)
{
    const char* src_base = last_component(src_name);
    const char* dst_base = last_component(dst_name);
    size_t dst_base_len = strlen(dst_base);
    size_t suffix_len = strlen(simple_backup_suffix);
    if (strncmp(src_base, dst_base, dst_base_len) != 0 || strcmp(src_base + dst_base_len, simple_backup_suffix) != 0)
        return false;
    size_t dst_len = strlen(dst_name);
    char* backup = static_cast<char*>(xmalloc(dst_len + suffix_len + 1));
    memcpy(backup, dst_name, dst_len);
    memcpy(backup + dst_len, simple_backup_suffix, suffix_len + 1);
    struct stat backup_sb;
    bool result = stat(backup, &backup_sb) == 0 && same_inode(*src_sb, backup_sb);
    free(backup);
    return result;
}

bool close_reporting(int fd, const char* name)
{
    if (close(fd) == 0)
        return true;
    error(0, errno, _("failed to close %s"), quoted(0, name));
    return false;
}

// Opens, creates and fills the destination, then applies times and mode.
// *dst_created tells whether this call made the file under dst_name.
bool copy_regular(const char* src_name, const char* dst_name, const cp_options* x, mode_t dst_mode,
                  mode_t omitted_permissions, const struct stat* src_sb, bool* dst_created)
{
    *dst_created = false;
    int source_flags = O_RDONLY | (x->link_following == DEREF_NEVER ? O_NOFOLLOW : 0);
    int source_desc = open(src_name, source_flags);
    if (source_desc < 0)
    {
        error(0, errno, _("cannot open %s for reading"), quoted(0, src_name));
        return false;
    }
    struct stat src_open_sb;
    if (fstat(source_desc, &src_open_sb) != 0)
    {
        error(0, errno, _("cannot fstat %s"), quoted(0, src_name));
        close(source_desc);
        return false;
    }
    if (!same_inode(*src_sb, src_open_sb))
    {
        error(0, 0, _("skipping file %s, as it was replaced while being copied"), quoted(0, src_name));
        close(source_desc);
        return false;
    }

    mode_t open_mode = dst_mode & ~omitted_permissions & 0777;
    int dest_desc = open(dst_name, O_WRONLY | O_CREAT | O_EXCL, open_mode);
    int dest_errno = errno;
    *dst_created = dest_desc >= 0;
    if (dest_desc < 0 && dest_errno == EEXIST && !x->is_move)
    {
        struct stat dangling;
        if (lstat(dst_name, &dangling) == 0 && S_ISLNK(dangling.st_mode))
        {
            if (x->follow_dangling_destination)
            {
                dest_desc = open(dst_name, O_WRONLY, open_mode);
                dest_errno = errno;
            }
            else
            {
                error(0, 0, _("not writing through dangling symlink %s"), quoted(0, dst_name));
                close(source_desc);
                return false;
            }
        }
    }
    if (dest_desc < 0 && dest_errno == EISDIR && *dst_name && dst_name[strlen(dst_name) - 1] == '/')
        dest_errno = ENOTDIR;
    if (dest_desc < 0)
    {
        error(0, dest_errno, _("cannot create regular file %s"), quoted(0, dst_name));
        close(source_desc);
        return false;
    }

    bool ok = true;
    struct stat sb;
    if (fstat(dest_desc, &sb) != 0)
    {
        error(0, errno, _("cannot fstat %s"), quoted(0, dst_name));
        ok = false;
    }
    if (ok)
        ok = copy_file_data(source_desc, &src_open_sb, dest_desc, &sb, src_name, dst_name,
                            static_cast<Sparse_type>(x->sparse_mode), static_cast<Reflink_type>(x->reflink_mode));
    if (ok && x->keep_source_times)
    {
        const struct timespec times[2] = {src_sb->st_atim, src_sb->st_mtim};
        if (fdutimens(dest_desc, dst_name, times) != 0)
        {
            error(0, errno, _("preserving times for %s"), quoted(0, dst_name));
            if (x->keeping_required)
                ok = false;
        }
    }
    if (ok && x->use_creation_mode && set_acl(dst_name, dest_desc, x->creation_mode) != 0)
        ok = false;
    if (!close_reporting(dest_desc, dst_name))
        ok = false;
    if (!close_reporting(source_desc, src_name))
        ok = false;
    return ok;
}

// Puts a backup made for this call back after a failed copy; true when it
// now holds the destination's name.
bool restore_backup(const char* dst_name, const char* backup, const cp_options* x)
{
    if (!backup)
        return false;
    if (rename(backup, dst_name) != 0)
    {
        error(0, errno, _("cannot un-backup %s"), quoted(0, dst_name));
        return false;
    }
    if (x->verbose)
        printf(_("%s -> %s (unbackup)\n"), quoted(0, backup), quoted(1, dst_name));
    return true;
}

// After a failed copy no partly written file may keep the destination's
// name: the backup takes it back, or else the file this call made goes.
void undo(const char* dst_name, const struct stat* src_sb, const char* backup, bool dst_created, const cp_options* x)
{
    if (x->keep_source_context)
        restore_default_fscreatecon_or_die();
    forget_created(src_sb->st_ino, src_sb->st_dev);
    if (restore_backup(dst_name, backup, x) || !dst_created)
        return;
    if (unlink(dst_name) != 0 && errno != ENOENT)
        error(0, errno, _("cannot remove %s"), quoted(0, dst_name));
}

// Moves an existing destination out of the way: to its backup name (kept
// in *backup) or by removing it.
bool clear_destination(const char* src_name, const struct stat* src_sb, const char* dst_name, const cp_options* x,
                       char** backup)
{
    if (x->backup_type != no_backups && !is_dot_or_dot_dot(last_component(src_name)))
    {
        if (x->backup_type != numbered_backups && source_is_dst_backup(src_name, src_sb, dst_name))
        {
            error(0, 0, _("backing up %s might destroy source;  %s not copied"), quoted(0, dst_name),
                  quoted(1, src_name));
            return false;
        }
        *backup = backup_file_rename(AT_FDCWD, dst_name, static_cast<backup_type>(x->backup_type));
        if (!*backup && errno != ENOENT)
        {
            error(0, errno, _("cannot backup %s"), quoted(0, dst_name));
            return false;
        }
        return true;
    }
    if (unlink(dst_name) != 0 && errno != ENOENT)
    {
        error(0, errno, _("cannot remove %s"), quoted(0, dst_name));
        return false;
    }
    if (x->verbose)
        printf(_("removed %s\n"), quoted(0, dst_name));
    return true;
}

bool copy_internal(const char* src_name, const char* dst_name, bool nonexistent_dst, const cp_options* x,
                   bool* copy_into_self)
{
    *copy_into_self = false;
    struct stat src_sb;
    if (stat(src_name, &src_sb) != 0)
    {
        error(0, errno, _("cannot stat %s"), quoted(0, src_name));
        return false;
    }
    if (S_ISDIR(src_sb.st_mode))
    {
        error(0, 0, x->is_install ? _("omitting directory %s") : _("-r not specified; omitting directory %s"),
              quoted(0, src_name));
        return false;
    }

    bool new_dst = nonexistent_dst;
    struct stat dst_sb;
    if (!new_dst)
    {
        if (lstat(dst_name, &dst_sb) != 0)
        {
            if (errno != ENOENT)
            {
                error(0, errno, _("cannot stat %s"), quoted(0, dst_name));
                return false;
            }
            new_dst = true;
        }
    }

    char* backup = nullptr;
    if (!new_dst)
    {
        if (same_inode(src_sb, dst_sb))
        {
            if (!same_file_ok(src_name, dst_name, x))
            {
                error(0, 0, _("%s and %s are the same file"), quoted(0, src_name), quoted(1, dst_name));
                return false;
            }
        }
        if (S_ISDIR(dst_sb.st_mode))
        {
            error(0, 0, _("cannot overwrite directory %s with non-directory"), quoted(0, dst_name));
            return false;
        }
        if (x->created_files && x->backup_type != numbered_backups && seen_file(x->created_files, dst_name, &dst_sb))
        {
            error(0, 0, _("will not overwrite just-created %s with %s"), quoted(0, dst_name), quoted(1, src_name));
            return false;
        }
        if (!clear_destination(src_name, &src_sb, dst_name, x, &backup))
            return false;
        if (x->created_files && x->backup_type == no_backups && S_ISLNK(dst_sb.st_mode) &&
            seen_file(x->created_files, dst_name, &dst_sb))
        {
            error(0, 0, _("will not copy %s through just-created symlink %s"), quoted(0, src_name),
                  quoted(1, dst_name));
            free(backup);
            return false;
        }
        new_dst = true;
    }

    if (x->verbose)
        emit_verbose(src_name, dst_name, backup);

    mode_t dst_mode_bits = (x->use_creation_mode ? x->creation_mode : src_sb.st_mode) & 07777;
    mode_t omitted_permissions = x->keep_source_owner ? dst_mode_bits & 077 : 0;
    if (!set_process_security_ctx(src_name, dst_name, src_sb.st_mode, new_dst, x))
    {
        free(backup);
        return false;
    }
    bool dst_created;
    if (!copy_regular(src_name, dst_name, x, dst_mode_bits, omitted_permissions, &src_sb, &dst_created))
    {
        undo(dst_name, &src_sb, backup, dst_created, x);
        free(backup);
        return false;
    }
    if (x->created_files)
    {
        struct stat made;
        if (lstat(dst_name, &made) == 0)
            record_file(x->created_files, dst_name, &made);
    }
    free(backup);
    return true;
}

} // namespace

void cp_options_default(cp_options* x)
{
    memset(x, 0, sizeof *x);
    x->prior_rename_errno = -1;
    bool root = geteuid() == 0;
    x->can_chown = root;
    x->can_override_owner = root;
}

void dest_info_init(cp_options* x)
{
    x->created_files = hash_initialize(kCreatedFilesBuckets, nullptr, triple_hash, triple_compare, triple_free);
    if (!x->created_files)
        xalloc_die();
}

void src_info_init(cp_options* x)
{
    x->seen_sources = hash_initialize(kCreatedFilesBuckets, nullptr, triple_hash_no_name, triple_compare, triple_free);
    if (!x->seen_sources)
        xalloc_die();
}

void hash_init()
{
    src_to_dest = hash_initialize(kSrcToDestBuckets, nullptr, src_to_dest_hash, src_to_dest_compare, src_to_dest_free);
    if (!src_to_dest)
        xalloc_die();
}

const char* remember_copied(const char* name, ino_t ino, dev_t dev)
{
    auto* entry = static_cast<Src_to_dest*>(xmalloc(sizeof(Src_to_dest)));
    entry->name = xstrdup(name);
    entry->st_ino = ino;
    entry->st_dev = dev;
    auto* found = static_cast<Src_to_dest*>(hash_insert(src_to_dest, entry));
    if (!found)
        xalloc_die();
    if (found != entry)
    {
        src_to_dest_free(entry);
        return found->name;
    }
    return nullptr;
}

const char* src_to_dest_lookup(ino_t ino, dev_t dev)
{
    if (!src_to_dest)
        return nullptr;
    Src_to_dest probe = {ino, dev, nullptr};
    auto* found = static_cast<Src_to_dest*>(hash_lookup(src_to_dest, &probe));
    return found ? found->name : nullptr;
}

void forget_created(ino_t ino, dev_t dev)
{
    if (!src_to_dest)
        return;
    Src_to_dest probe = {ino, dev, nullptr};
    if (void* found = hash_delete(src_to_dest, &probe))
        src_to_dest_free(found);
}

void forget_all()
{
    if (src_to_dest)
        hash_free(src_to_dest);
    src_to_dest = nullptr;
}

void emit_verbose(const char* src, const char* dst, const char* backup_dst_name)
{
    printf("%s -> %s", quoted(0, src), quoted(1, dst));
    if (backup_dst_name)
        printf(_(" (backup: %s)"), quoted(2, backup_dst_name));
    putchar('\n');
}

bool copy(const char* src_name, const char* dst_name, bool nonexistent_dst, const cp_options* options,
          bool* copy_into_self, bool* rename_succeeded)
{
    assure(options->backup_type >= no_backups && options->backup_type <= numbered_backups);
    assure(options->sparse_mode >= SPARSE_NEVER && options->sparse_mode <= SPARSE_ALWAYS);
    assure(options->reflink_mode >= REFLINK_NEVER && options->reflink_mode <= REFLINK_ALWAYS);
    assure(!(options->hard_link && options->symbolic_link));
    assure(options->reflink_mode != REFLINK_ALWAYS || options->sparse_mode == SPARSE_AUTO);
    // Only the records install fills are served: links followed, no moving,
    // linking or recursion, destinations replaced by removal or backup.
    assure(options->link_following == DEREF_ALWAYS && !options->is_move && !options->hard_link &&
           !options->descend_directories && options->remove_before_create && options->special_as_regular);
    top_level_src_name = src_name;
    top_level_dst_name = dst_name;
    if (rename_succeeded)
        *rename_succeeded = false;
    return copy_internal(src_name, dst_name, nonexistent_dst, options, copy_into_self);
}
