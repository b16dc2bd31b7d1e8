#include "fts.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "alloc.h"
#include "assure.h"
#include "file_names.h"
#include "hash_table.h"
#include "safer_open.h"

namespace
{

constexpr size_t kMinPathBuffer = 4096;
constexpr size_t kPathGrowth = 256;
constexpr size_t kMaxBatch = 100000;
constexpr size_t kInodeSortThreshold = 10000;
constexpr size_t kActiveDirEntries = 31;
constexpr size_t kFsTypeEntries = 13;

// Entry flags.
constexpr unsigned short kDontChdir = 0x01; // the directory was never entered
constexpr unsigned short kSymFollow = 0x02; // reached by following a link
constexpr unsigned short kFollowed = 0x04;  // its status followed a link

// File-system types that decide how far link counts are trusted and
// whether sorting by inode pays.
constexpr long kNfs = 0x6969;
constexpr long kCifs = 0xFF534D42;
constexpr long kSmb2 = 0xFE534D42;
constexpr long kAfs = 0x5346414F;
constexpr long kProc = 0x9FA0;
constexpr long kTmpfs = 0x01021994;
constexpr long kXfs = 0x58465342;
constexpr long kReiserfs = 0x52654973;

enum class LeafTrust
{
    none,    // link counts say nothing
    no_dirs, // only entries of a known non-directory type skip the query
    full     // a directory of link count 2 has no subdirectories
};

enum class BuildKind
{
    read,     // entering the directory for the walk
    children, // fts_children with status
    names     // fts_children, names only
};

bool isset(const FTS* sp, int option)
{
    return (sp->fts_options & option) != 0;
}

// Active directories of the strict check, by device and inode.
struct active_dir
{
    dev_t dev;
    ino_t ino;
    FTSENT* fts_ent;
};

size_t active_dir_hash(const void* entry, size_t n_buckets)
{
    return static_cast<const active_dir*>(entry)->ino % n_buckets;
}

bool active_dir_compare(const void* a, const void* b)
{
    auto* x = static_cast<const active_dir*>(a);
    auto* y = static_cast<const active_dir*>(b);
    return x->dev == y->dev && x->ino == y->ino;
}

struct fs_type_record
{
    dev_t dev;
    long type; // 0 when it cannot be determined
};

size_t fs_type_hash(const void* entry, size_t n_buckets)
{
    return static_cast<const fs_type_record*>(entry)->dev % n_buckets;
}

bool fs_type_compare(const void* a, const void* b)
{
    return static_cast<const fs_type_record*>(a)->dev == static_cast<const fs_type_record*>(b)->dev;
}

long filesystem_type(FTS* sp, int dir_fd, dev_t dev)
{
    if (!sp->fts_leaf_optimization_works_ht)
        sp->fts_leaf_optimization_works_ht =
            hash_initialize(kFsTypeEntries, nullptr, fs_type_hash, fs_type_compare, free);
    fs_type_record probe = {dev, 0};
    if (sp->fts_leaf_optimization_works_ht)
    {
        if (auto* found = static_cast<fs_type_record*>(hash_lookup(sp->fts_leaf_optimization_works_ht, &probe)))
            return found->type;
    }
    struct statfs info;
    probe.type = fstatfs(dir_fd, &info) == 0 ? static_cast<long>(info.f_type) : 0;
    if (sp->fts_leaf_optimization_works_ht)
    {
        auto* record = static_cast<fs_type_record*>(malloc(sizeof probe));
        if (record)
        {
            *record = probe;
            if (hash_insert(sp->fts_leaf_optimization_works_ht, record) != record)
                free(record);
        }
    }
    return probe.type;
}

LeafTrust leaf_trust(long type)
{
    switch (type)
    {
    case kReiserfs:
    case kXfs:
        return LeafTrust::full;
    case 0:
    case kNfs:
    case kCifs:
    case kSmb2:
    case kAfs:
    case kProc:
        return LeafTrust::none;
    default:
        return LeafTrust::no_dirs;
    }
}

bool inode_sort_pays(long type)
{
    return type != kNfs && type != kTmpfs && type != kCifs && type != kSmb2;
}

FTSENT* new_entry(FTS* sp, const char* name, size_t namelen)
{
    auto* p = static_cast<FTSENT*>(malloc(sizeof(FTSENT) + namelen));
    if (!p)
        return nullptr;
    memset(p, 0, sizeof(FTSENT));
    memcpy(p->fts_name, name, namelen);
    p->fts_name[namelen] = '\0';
    p->fts_namelen = namelen;
    p->fts_fts = sp;
    p->fts_path = sp->fts_path;
    p->fts_accpath = p->fts_name;
    p->fts_instr = FTS_NOINSTR;
    p->fts_symfd = -1;
    p->fts_n_dirs_remaining = -1;
    return p;
}

void free_entry(FTSENT* p)
{
    if (p->fts_dirp)
        closedir(p->fts_dirp);
    if (p->fts_symfd >= 0)
        close(p->fts_symfd);
    free(p);
}

void free_list(FTSENT* head)
{
    while (head)
    {
        FTSENT* next = head->fts_link;
        free_entry(head);
        head = next;
    }
}

// Grows the path buffer to hold more bytes beyond its size; false with
// ENAMETOOLONG when the length overflows.
bool grow_path(FTS* sp, size_t more)
{
    size_t new_len = sp->fts_pathlen + kPathGrowth + more;
    if (new_len < sp->fts_pathlen || new_len > kMaxAllocation)
    {
        errno = ENAMETOOLONG;
        return false;
    }
    char* path = static_cast<char*>(realloc(sp->fts_path, new_len));
    if (!path)
        return false;
    sp->fts_path = path;
    sp->fts_pathlen = new_len;
    return true;
}

// Where the name of a child of p goes in the path buffer.
size_t name_offset(const FTSENT* p)
{
    return p->fts_pathlen > 0 && p->fts_path[p->fts_pathlen - 1] == '/' ? p->fts_pathlen - 1 : p->fts_pathlen;
}

// Directory the entry's access name is relative to.
int access_dir(const FTS* sp, const FTSENT* p)
{
    return isset(sp, FTS_NOCHDIR) || p->fts_level == FTS_ROOTLEVEL ? AT_FDCWD : sp->fts_cwd_fd;
}

unsigned short classify(FTS* sp, FTSENT* p)
{
    struct stat* sb = p->fts_statp;
    if (S_ISDIR(sb->st_mode))
    {
        if (p->fts_level > FTS_ROOTLEVEL && is_dot_or_dot_dot(p->fts_name))
            return FTS_DOT;
        bool below_two = sb->st_nlink < 2;
        p->fts_n_dirs_remaining = below_two || p->fts_level <= FTS_ROOTLEVEL
                                      ? -1
                                      : static_cast<ptrdiff_t>(sb->st_nlink) - (isset(sp, FTS_SEEDOT) ? 0 : 2);
        return FTS_D;
    }
    if (S_ISLNK(sb->st_mode))
        return FTS_SL;
    if (S_ISREG(sb->st_mode))
        return FTS_F;
    return FTS_DEFAULT;
}

// Queries p relative to dir_fd, following links in a logical walk or
// when follow is set.
unsigned short stat_entry(FTS* sp, FTSENT* p, int dir_fd, bool follow)
{
    struct stat* sb = p->fts_statp;
    p->fts_stat_required = false;
    p->fts_flags &= ~kFollowed;
    if (isset(sp, FTS_LOGICAL) || follow)
    {
        if (fstatat(dir_fd, p->fts_accpath, sb, 0) == 0)
        {
            p->fts_flags |= kFollowed;
            return classify(sp, p);
        }
        int error = errno;
        if (error == ENOENT && fstatat(dir_fd, p->fts_accpath, sb, AT_SYMLINK_NOFOLLOW) == 0)
        {
            p->fts_errno = 0;
            return FTS_SLNONE;
        }
        p->fts_errno = error;
        memset(sb, 0, sizeof *sb);
        return FTS_NS;
    }
    if (fstatat(dir_fd, p->fts_accpath, sb, AT_SYMLINK_NOFOLLOW) != 0)
    {
        p->fts_errno = errno;
        memset(sb, 0, sizeof *sb);
        return FTS_NS;
    }
    return classify(sp, p);
}

bool same_directory(const struct stat* a, const struct stat* b)
{
    return a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

// A descriptor of the directory name relative to dir_fd, which must be
// the directory of want (else ENOENT: it changed under the walk).
int open_checked(int dir_fd, const char* name, const struct stat* want, int extra_flags)
{
    int fd = openat_safer(dir_fd, name, O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOCTTY | O_NONBLOCK | extra_flags);
    if (fd < 0)
        return -1;
    struct stat got;
    if (fstat(fd, &got) != 0 || !same_directory(&got, want))
    {
        close(fd);
        errno = ENOENT;
        return -1;
    }
    return fd;
}

void close_ring(FTS* sp)
{
    while (!i_ring_empty(&sp->fts_fd_ring))
    {
        int fd = i_ring_pop(&sp->fts_fd_ring);
        if (fd >= 0)
            close(fd);
    }
}

// Makes fd the current directory (the process's too, unless the walk is
// virtual); the previous one is remembered in the ring.
bool change_to(FTS* sp, int fd, bool remember_previous)
{
    if (!isset(sp, FTS_CWDFD) && fchdir(fd) != 0)
    {
        int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    int previous = sp->fts_cwd_fd;
    sp->fts_cwd_fd = fd;
    if (previous < 0)
        return true;
    if (!remember_previous)
    {
        close(previous);
        return true;
    }
    int displaced = i_ring_push(&sp->fts_fd_ring, previous);
    if (displaced >= 0)
        close(displaced);
    return true;
}

bool restore_initial_directory(FTS* sp)
{
    close_ring(sp);
    if (sp->fts_cwd_fd >= 0)
        close(sp->fts_cwd_fd);
    sp->fts_cwd_fd = AT_FDCWD;
    return isset(sp, FTS_CWDFD) || isset(sp, FTS_NOCHDIR) || fchdir(sp->fts_rfd) == 0;
}

// Back from directory p to its parent.
bool return_to_parent(FTS* sp, FTSENT* p)
{
    if (p->fts_level == FTS_ROOTLEVEL)
        return restore_initial_directory(sp);
    const struct stat* want = p->fts_parent->fts_statp;
    int fd = -1;
    if (p->fts_symfd >= 0)
    {
        fd = p->fts_symfd;
        p->fts_symfd = -1;
    }
    else if (!i_ring_empty(&sp->fts_fd_ring))
    {
        fd = i_ring_pop(&sp->fts_fd_ring);
        struct stat got;
        if (fd >= 0 && (fstat(fd, &got) != 0 || !same_directory(&got, want)))
        {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        fd = open_checked(sp->fts_cwd_fd, "..", want, 0);
    return fd >= 0 && change_to(sp, fd, false);
}

// Enters directory cur through the descriptor of its open stream.
bool descend(FTS* sp, FTSENT* cur)
{
    int fd = fcntl(dirfd(cur->fts_dirp), F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        return false;
    // The directory opened must be the one queried: else it was replaced.
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !same_directory(&opened, cur->fts_statp))
    {
        close(fd);
        errno = ENOENT;
        return false;
    }
    if (cur->fts_flags & kSymFollow)
    {
        // Its ".." is no way back: keep the way.
        cur->fts_symfd = sp->fts_cwd_fd >= 0 ? fcntl(sp->fts_cwd_fd, F_DUPFD_CLOEXEC, 3) : -1;
    }
    return change_to(sp, fd, cur->fts_symfd < 0);
}

bool enter_dir(FTS* sp, FTSENT* p)
{
    if (sp->fts_active_dirs)
    {
        auto* ad = static_cast<active_dir*>(malloc(sizeof(active_dir)));
        if (!ad)
            return false;
        ad->dev = p->fts_statp->st_dev;
        ad->ino = p->fts_statp->st_ino;
        ad->fts_ent = p;
        auto* found = static_cast<active_dir*>(hash_insert(sp->fts_active_dirs, ad));
        if (!found)
        {
            free(ad);
            return false;
        }
        if (found != ad)
        {
            free(ad);
            p->fts_cycle = found->fts_ent;
            p->fts_info = FTS_DC;
        }
        return true;
    }
    if (cycle_check(&sp->fts_cycle_state, p->fts_statp))
    {
        p->fts_cycle = p;
        p->fts_info = FTS_DC;
    }
    return true;
}

void leave_dir(FTS* sp, FTSENT* p)
{
    if (sp->fts_active_dirs)
    {
        active_dir probe = {p->fts_statp->st_dev, p->fts_statp->st_ino, nullptr};
        auto* found = static_cast<active_dir*>(hash_lookup(sp->fts_active_dirs, &probe));
        if (found && found->fts_ent == p)
            free(hash_delete(sp->fts_active_dirs, found));
        return;
    }
    if (p->fts_parent && p->fts_parent->fts_level >= FTS_ROOTLEVEL)
        cycle_check_reflect_up(&sp->fts_cycle_state, p->fts_statp, p->fts_parent->fts_statp);
}

bool by_inode(const FTSENT* a, const FTSENT* b)
{
    return a->fts_statp->st_ino < b->fts_statp->st_ino;
}

// Relinks a list of n entries in the order of the caller's comparison or
// of inode numbers.
FTSENT* sort_list(FTS* sp, FTSENT* head, size_t n, bool inode_order)
{
    if (n > sp->fts_nitems)
    {
        auto* array = static_cast<FTSENT**>(realloc(sp->fts_array, n * sizeof(FTSENT*)));
        if (!array)
            return head;
        sp->fts_array = array;
        sp->fts_nitems = n;
    }
    FTSENT** array = sp->fts_array;
    size_t i = 0;
    for (FTSENT* p = head; p; p = p->fts_link)
        array[i++] = p;
    if (inode_order)
    {
        std::stable_sort(array, array + n, by_inode);
    }
    else
    {
        fts_comparison compar = sp->fts_compar;
        std::stable_sort(array, array + n, [compar](const FTSENT* a, const FTSENT* b) { return compar(&a, &b) < 0; });
    }
    for (i = 0; i + 1 < n; i++)
        array[i]->fts_link = array[i + 1];
    array[n - 1]->fts_link = nullptr;
    return array[0];
}

// Whether an entry of the given directory-entry type must be queried.
bool needs_query(FTS* sp, FTSENT* cur, unsigned char d_type, LeafTrust trust)
{
    if (!isset(sp, FTS_NOSTAT) || !isset(sp, FTS_PHYSICAL) || isset(sp, FTS_SEEDOT))
        return true;
    if (d_type != DT_UNKNOWN && d_type != DT_DIR && trust != LeafTrust::none)
        return false;
    return !(trust == LeafTrust::full && cur->fts_n_dirs_remaining == 0);
}

void close_stream(FTSENT* cur)
{
    if (cur->fts_dirp)
    {
        closedir(cur->fts_dirp);
        cur->fts_dirp = nullptr;
    }
}

// Reads (the next batch of) the entries of directory cur; its stream is
// left open, *more telling whether entries remain.  Null with cur's code
// and error set when nothing is to be returned.
FTSENT* build(FTS* sp, FTSENT* cur, BuildKind kind, bool* more)
{
    *more = false;
    bool continuing = cur->fts_dirp != nullptr;
    int dir_fd = -1;
    if (!continuing)
    {
        int nofollow = isset(sp, FTS_PHYSICAL) && !(cur->fts_flags & kFollowed) ? O_NOFOLLOW : 0;
        cur->fts_dirp = opendirat(access_dir(sp, cur), cur->fts_accpath, nofollow, &dir_fd);
        if (!cur->fts_dirp)
        {
            if (kind == BuildKind::read)
            {
                cur->fts_info = FTS_DNR;
                cur->fts_errno = errno;
            }
            return nullptr;
        }
        if (cur->fts_stat_required || cur->fts_info == FTS_NSOK)
            fstat(dir_fd, cur->fts_statp);
    }
    dir_fd = dirfd(cur->fts_dirp);
    long fs_type = filesystem_type(sp, dir_fd, cur->fts_statp->st_dev);
    LeafTrust trust = leaf_trust(fs_type);
    size_t base = name_offset(cur);
    bool query_now = sp->fts_compar && !isset(sp, FTS_DEFER_STAT) && kind != BuildKind::names;
    size_t limit = sp->fts_compar ? SIZE_MAX : kMaxBatch;

    FTSENT* head = nullptr;
    FTSENT* tail = nullptr;
    size_t nitems = 0;
    bool exhausted = true;
    while (true)
    {
        if (nitems == limit)
        {
            exhausted = false;
            break;
        }
        errno = 0;
        struct dirent* dp = readdir(cur->fts_dirp);
        if (!dp)
        {
            if (errno)
            {
                cur->fts_errno = errno;
                if (kind == BuildKind::read && nitems == 0)
                    cur->fts_info = FTS_ERR;
            }
            break;
        }
        if (!isset(sp, FTS_SEEDOT) && is_dot_or_dot_dot(dp->d_name))
            continue;
        size_t namelen = strlen(dp->d_name);
        bool room = base + 1 + namelen < sp->fts_pathlen || grow_path(sp, base + 1 + namelen);
        FTSENT* p = room ? new_entry(sp, dp->d_name, namelen) : nullptr;
        if (!p)
        {
            free_list(head);
            cur->fts_info = FTS_ERR;
            cur->fts_errno = errno;
            sp->fts_stopped = true;
            close_stream(cur);
            return nullptr;
        }
        p->fts_level = cur->fts_level + 1;
        p->fts_parent = cur;
        p->fts_pathlen = base + 1 + namelen;
        p->fts_statp->st_ino = dp->d_ino;
        if (query_now)
        {
            p->fts_info = stat_entry(sp, p, dir_fd, false);
        }
        else
        {
            p->fts_info = FTS_NSOK;
            p->fts_stat_required = kind != BuildKind::names && needs_query(sp, cur, dp->d_type, trust);
            if (!p->fts_stat_required && dp->d_type != DT_UNKNOWN)
                p->fts_statp->st_mode = DTTOIF(dp->d_type);
        }
        if (dp->d_type == DT_DIR && cur->fts_n_dirs_remaining > 0)
            cur->fts_n_dirs_remaining--;
        if (tail)
            tail->fts_link = p;
        else
            head = p;
        tail = p;
        nitems++;
    }
    *more = !exhausted;
    if (nitems == 0)
    {
        close_stream(cur);
        if (kind == BuildKind::read && cur->fts_info != FTS_DNR && cur->fts_info != FTS_ERR)
            cur->fts_info = FTS_DP;
        return nullptr;
    }
    if (sp->fts_compar)
        head = sort_list(sp, head, nitems, false);
    else if (nitems > kInodeSortThreshold && inode_sort_pays(fs_type))
        head = sort_list(sp, head, nitems, true);
    return head;
}

// The entries of directory p for the walk, entering it unless the walk
// keeps full names; null when there are none (p's code tells why).
FTSENT* read_directory(FTS* sp, FTSENT* p)
{
    bool first = p->fts_dirp == nullptr;
    bool more = false;
    FTSENT* children = build(sp, p, BuildKind::read, &more);
    if (children && first && !isset(sp, FTS_NOCHDIR) && !descend(sp, p))
    {
        p->fts_errno = errno;
        p->fts_flags |= kDontChdir;
        free_list(children);
        children = nullptr;
        more = false;
    }
    if (!more)
        close_stream(p);
    return children;
}

// Puts p's full name into the path buffer and makes it current.
void load_path(FTS* sp, FTSENT* p)
{
    if (p->fts_level == FTS_ROOTLEVEL)
    {
        memcpy(sp->fts_path, p->fts_name, p->fts_namelen + 1);
        p->fts_pathlen = p->fts_namelen;
    }
    else
    {
        size_t offset = name_offset(p->fts_parent);
        sp->fts_path[offset] = '/';
        memcpy(sp->fts_path + offset + 1, p->fts_name, p->fts_namelen + 1);
    }
    p->fts_path = sp->fts_path;
    p->fts_accpath = isset(sp, FTS_NOCHDIR) || p->fts_level == FTS_ROOTLEVEL ? sp->fts_path : p->fts_name;
}

FTSENT* present(FTS* sp, FTSENT* p)
{
    sp->fts_cur = p;
    if (p->fts_info == FTS_NSOK && p->fts_stat_required)
        p->fts_info = stat_entry(sp, p, access_dir(sp, p), p->fts_level == FTS_ROOTLEVEL && isset(sp, FTS_COMFOLLOW));
    if (p->fts_info == FTS_D)
    {
        if (p->fts_level == FTS_ROOTLEVEL)
            sp->fts_dev = p->fts_statp->st_dev;
        if (!enter_dir(sp, p))
        {
            errno = ENOMEM;
            return nullptr;
        }
    }
    return p;
}

// Back up to the parent of an exhausted directory's last entry.
FTSENT* ascend(FTS* sp, FTSENT* parent)
{
    sp->fts_cur = parent;
    if (parent->fts_level == FTS_ROOTPARENTLEVEL)
    {
        free_entry(parent);
        sp->fts_cur = nullptr;
        errno = 0;
        return nullptr;
    }
    sp->fts_path[parent->fts_pathlen] = '\0';
    parent->fts_path = sp->fts_path;
    if (!(parent->fts_flags & kDontChdir) && !isset(sp, FTS_NOCHDIR) && !return_to_parent(sp, parent))
    {
        parent->fts_errno = errno;
        sp->fts_stopped = true;
    }
    if (parent->fts_info != FTS_DC)
    {
        parent->fts_info = parent->fts_errno ? FTS_ERR : FTS_DP;
        if (parent->fts_errno == 0)
            leave_dir(sp, parent);
    }
    return sp->fts_stopped ? nullptr : parent;
}

// The walk after entry p: its next sibling (reading the next batch of the
// directory when there is one), or else its parent in postorder.
FTSENT* next_entry(FTS* sp, FTSENT* p)
{
    while (true)
    {
        FTSENT* done = p;
        FTSENT* parent = done->fts_parent;
        p = done->fts_link;
        if (!p && done->fts_level > FTS_ROOTLEVEL && parent->fts_dirp)
            p = read_directory(sp, parent);
        free_entry(done);
        if (!p)
            return sp->fts_stopped ? nullptr : ascend(sp, parent);
        if (p->fts_level == FTS_ROOTLEVEL)
        {
            if (!restore_initial_directory(sp))
            {
                sp->fts_stopped = true;
                return nullptr;
            }
            load_path(sp, p);
            return present(sp, p);
        }
        if (p->fts_instr == FTS_SKIP)
            continue;
        load_path(sp, p);
        if (p->fts_instr == FTS_FOLLOW)
        {
            p->fts_instr = FTS_NOINSTR;
            p->fts_info = stat_entry(sp, p, access_dir(sp, p), true);
            if (p->fts_info == FTS_D)
                p->fts_flags |= kSymFollow;
        }
        return present(sp, p);
    }
}

bool valid_options(int options)
{
    if (options & ~FTS_OPTIONMASK)
        return false;
    if ((options & FTS_NOCHDIR) && (options & FTS_CWDFD))
        return false;
    return (options & (FTS_LOGICAL | FTS_PHYSICAL)) != 0;
}

size_t root_length(const char* name, int options)
{
    size_t len = strlen(name);
    if (!(options & FTS_VERBATIM) && len > 2)
    {
        while (len > 1 && name[len - 1] == '/')
            len--;
    }
    return len;
}

void free_walk(FTS* sp)
{
    free(sp->fts_path);
    free(sp->fts_array);
    free(sp);
}

} // namespace

FTS* rpl_fts_open(char* const* roots, int options, fts_comparison compar)
{
    if (!valid_options(options))
    {
        errno = EINVAL;
        return nullptr;
    }
    if (options & FTS_LOGICAL)
    {
        options |= FTS_NOCHDIR;
        options &= ~FTS_CWDFD;
    }
    auto* sp = static_cast<FTS*>(calloc(1, sizeof(FTS)));
    if (!sp)
        return nullptr;
    sp->fts_options = options;
    sp->fts_compar = compar;
    sp->fts_rfd = -1;
    sp->fts_cwd_fd = AT_FDCWD;
    i_ring_init(&sp->fts_fd_ring, -1);
    cycle_check_init(&sp->fts_cycle_state);

    size_t longest = 0;
    for (char* const* root = roots; *root; root++)
        longest = std::max(longest, strlen(*root));
    sp->fts_pathlen = std::max(kMinPathBuffer, longest + 1);
    sp->fts_path = static_cast<char*>(malloc(sp->fts_pathlen));
    FTSENT* parent = sp->fts_path ? new_entry(sp, "", 0) : nullptr;
    if (!parent)
    {
        free_walk(sp);
        return nullptr;
    }
    parent->fts_level = FTS_ROOTPARENTLEVEL;
    parent->fts_info = FTS_INIT;

    FTSENT* head = nullptr;
    FTSENT* tail = nullptr;
    size_t nitems = 0;
    for (char* const* root = roots; *root; root++)
    {
        FTSENT* p = new_entry(sp, *root, root_length(*root, options));
        if (!p)
        {
            free_list(head);
            free_entry(parent);
            free_walk(sp);
            return nullptr;
        }
        p->fts_level = FTS_ROOTLEVEL;
        p->fts_parent = parent;
        p->fts_pathlen = p->fts_namelen;
        if (isset(sp, FTS_DEFER_STAT) && head)
        {
            p->fts_info = FTS_NSOK;
            p->fts_stat_required = true;
        }
        else
        {
            p->fts_info = stat_entry(sp, p, AT_FDCWD, isset(sp, FTS_COMFOLLOW));
        }
        if (tail)
            tail->fts_link = p;
        else
            head = p;
        tail = p;
        nitems++;
    }
    if (compar && nitems > 1)
        head = sort_list(sp, head, nitems, false);

    // The walk starts before the first root.
    sp->fts_cur = new_entry(sp, "", 0);
    if (!sp->fts_cur)
    {
        free_list(head);
        free_entry(parent);
        free_walk(sp);
        return nullptr;
    }
    sp->fts_cur->fts_link = head;
    sp->fts_cur->fts_info = FTS_INIT;
    sp->fts_cur->fts_level = FTS_ROOTLEVEL;
    sp->fts_cur->fts_parent = parent;

    if (isset(sp, FTS_LOGICAL) || isset(sp, FTS_TIGHT_CYCLE_CHECK))
    {
        sp->fts_active_dirs = hash_initialize(kActiveDirEntries, nullptr, active_dir_hash, active_dir_compare, free);
        if (!sp->fts_active_dirs)
        {
            rpl_fts_close(sp);
            errno = ENOMEM;
            return nullptr;
        }
    }
    if (!isset(sp, FTS_NOCHDIR) && !isset(sp, FTS_CWDFD))
    {
        sp->fts_rfd = open_safer(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (sp->fts_rfd < 0)
            sp->fts_options |= FTS_NOCHDIR;
    }
    return sp;
}

FTSENT* rpl_fts_read(FTS* sp)
{
    FTSENT* p = sp->fts_cur;
    if (!p || sp->fts_stopped)
        return nullptr;
    unsigned short instr = p->fts_instr;
    p->fts_instr = FTS_NOINSTR;

    if (instr == FTS_AGAIN)
    {
        p->fts_info = stat_entry(sp, p, access_dir(sp, p), false);
        return p;
    }
    if (instr == FTS_FOLLOW && (p->fts_info == FTS_SL || p->fts_info == FTS_SLNONE))
    {
        p->fts_info = stat_entry(sp, p, access_dir(sp, p), true);
        if (p->fts_info == FTS_D)
            p->fts_flags |= kSymFollow;
        return present(sp, p);
    }

    if (p->fts_info == FTS_D)
    {
        if (instr == FTS_SKIP || (isset(sp, FTS_XDEV) && p->fts_statp->st_dev != sp->fts_dev))
        {
            free_list(sp->fts_child);
            sp->fts_child = nullptr;
            p->fts_info = FTS_DP;
            leave_dir(sp, p);
            return p;
        }
        FTSENT* children = sp->fts_child;
        sp->fts_child = nullptr;
        if (children)
        {
            // Listed by fts_children: still to be entered.
            free_list(children);
        }
        children = read_directory(sp, p);
        if (!children)
        {
            if (sp->fts_stopped)
                return nullptr;
            if (p->fts_errno && p->fts_info != FTS_DNR)
                p->fts_info = FTS_ERR;
            leave_dir(sp, p);
            return p;
        }
        load_path(sp, children);
        return present(sp, children);
    }

    return next_entry(sp, p);
}

FTSENT* rpl_fts_children(FTS* sp, int instr)
{
    if (instr != 0 && instr != FTS_NAMEONLY)
    {
        errno = EINVAL;
        return nullptr;
    }
    FTSENT* p = sp->fts_cur;
    errno = 0;
    if (!p || sp->fts_stopped)
        return nullptr;
    if (p->fts_info == FTS_INIT)
        return p->fts_link;
    if (p->fts_info != FTS_D)
        return nullptr;
    free_list(sp->fts_child);
    sp->fts_child = nullptr;
    bool more = false;
    sp->fts_child = build(sp, p, instr == FTS_NAMEONLY ? BuildKind::names : BuildKind::children, &more);
    // Only listed: the walk reads the directory again when it enters it.
    close_stream(p);
    return sp->fts_child;
}

int rpl_fts_set(FTS*, FTSENT* p, int instr)
{
    if (instr < 0 || instr > FTS_SKIP)
    {
        errno = EINVAL;
        return 1;
    }
    p->fts_instr = static_cast<unsigned short>(instr);
    return 0;
}

int rpl_fts_close(FTS* sp)
{
    if (sp->fts_cur)
    {
        FTSENT* p = sp->fts_cur;
        while (p->fts_level >= FTS_ROOTLEVEL)
        {
            FTSENT* next = p->fts_link ? p->fts_link : p->fts_parent;
            free_entry(p);
            p = next;
        }
        free_entry(p);
    }
    free_list(sp->fts_child);
    int result = 0;
    int saved_errno = 0;
    close_ring(sp);
    if (sp->fts_cwd_fd >= 0 && close(sp->fts_cwd_fd) != 0)
    {
        result = -1;
        saved_errno = errno;
    }
    if (sp->fts_rfd >= 0)
    {
        if (fchdir(sp->fts_rfd) != 0 && result == 0)
        {
            result = -1;
            saved_errno = errno;
        }
        if (close(sp->fts_rfd) != 0 && result == 0)
        {
            result = -1;
            saved_errno = errno;
        }
    }
    if (sp->fts_active_dirs)
        hash_free(sp->fts_active_dirs);
    if (sp->fts_leaf_optimization_works_ht)
        hash_free(sp->fts_leaf_optimization_works_ht);
    free_walk(sp);
    errno = saved_errno;
    return result;
}

FTS* xfts_open(char* const* roots, int options, fts_comparison compar)
{
    FTS* sp = rpl_fts_open(roots, options | FTS_CWDFD, compar);
    if (!sp)
    {
        assure(errno != EINVAL);
        xalloc_die();
    }
    return sp;
}

bool cycle_warning_required(const FTS* sp, const FTSENT* ent)
{
    return (isset(sp, FTS_PHYSICAL) && !isset(sp, FTS_COMFOLLOW)) ||
           (isset(sp, FTS_PHYSICAL) && isset(sp, FTS_COMFOLLOW) && ent->fts_level != FTS_ROOTLEVEL);
}
