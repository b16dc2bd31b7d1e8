// A file-hierarchy walk: every file below a list of roots, directories
// before and after their contents, with status information, directory
// cycles detected and the number of open descriptors bounded.
#ifndef FILEUTILS_FTS_H
#define FILEUTILS_FTS_H

#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <sys/stat.h>

#include "cycle_check.h"
#include "i_ring.h"

struct hash_table;

// Walk options.
enum
{
    FTS_COMFOLLOW = 0x0001, // follow symbolic links given as roots
    FTS_LOGICAL = 0x0002,   // follow all links
    FTS_NOCHDIR = 0x0004,   // never change the working directory
    FTS_NOSTAT = 0x0008,    // do not query entries that are no directories
    FTS_PHYSICAL = 0x0010,  // do not follow links
    FTS_SEEDOT = 0x0020,    // return "." and ".."
    FTS_XDEV = 0x0040,      // stay on the roots' devices
    FTS_WHITEOUT = 0x0080,  // accepted, no effect
    FTS_TIGHT_CYCLE_CHECK = 0x0100,
    FTS_CWDFD = 0x0200,      // directories through descriptors, cwd unchanged
    FTS_DEFER_STAT = 0x0400, // query entries only when they are returned
    FTS_VERBATIM = 0x0800,   // keep trailing slashes of root names
    FTS_OPTIONMASK = 0x0fff,
    FTS_NAMEONLY = 0x1000 // fts_children: names only
};

// Levels.
enum
{
    FTS_ROOTPARENTLEVEL = -1,
    FTS_ROOTLEVEL = 0
};

// Information codes.
enum
{
    FTS_D = 1,       // directory in preorder
    FTS_DC = 2,      // directory that closes a cycle
    FTS_DEFAULT = 3, // other file type
    FTS_DNR = 4,     // unreadable directory
    FTS_DOT = 5,     // "." or ".."
    FTS_DP = 6,      // directory in postorder
    FTS_ERR = 7,
    FTS_F = 8, // regular file
    FTS_INIT = 9,
    FTS_NS = 10,    // no status: the query failed
    FTS_NSOK = 11,  // status not requested
    FTS_SL = 12,    // symbolic link
    FTS_SLNONE = 13 // symbolic link to nothing
};

// Instructions of fts_set.
enum
{
    FTS_AGAIN = 1,
    FTS_FOLLOW = 2,
    FTS_NOINSTR = 3,
    FTS_SKIP = 4
};

struct FTS;

struct FTSENT
{
    FTSENT* fts_cycle; // the directory a cycle repeats
    FTSENT* fts_parent;
    FTSENT* fts_link;  // next sibling
    DIR* fts_dirp;     // open while the directory is being read
    long fts_number;   // for the caller
    void* fts_pointer; // for the caller
    char* fts_accpath; // name relative to the walk's current directory
    char* fts_path;    // whole name (shared buffer, valid until the next read)
    int fts_errno;
    int fts_symfd; // the parent directory's descriptor when one was kept
    size_t fts_pathlen;
    FTS* fts_fts;
    ptrdiff_t fts_level;
    size_t fts_namelen;
    ptrdiff_t fts_n_dirs_remaining; // subdirectories still expected, -1 unknown
    unsigned short fts_info;
    unsigned short fts_flags;
    unsigned short fts_instr;
    bool fts_stat_required;
    struct stat fts_statp[1];
    char fts_name[1];
};

typedef int (*fts_comparison)(const FTSENT**, const FTSENT**);

struct FTS
{
    FTSENT* fts_cur;
    FTSENT* fts_child;
    FTSENT** fts_array; // sorting space
    dev_t fts_dev;
    char* fts_path;
    int fts_rfd;        // the starting directory, unless the walk never changes it
    int fts_cwd_fd;     // the current directory of the virtual working directory
    size_t fts_pathlen; // size of fts_path
    size_t fts_nitems;  // size of fts_array
    fts_comparison fts_compar;
    int fts_options;
    bool fts_stopped;
    hash_table* fts_leaf_optimization_works_ht; // file-system types by device
    hash_table* fts_active_dirs;                // with the logical walk or the strict check
    cycle_check_state fts_cycle_state;
    I_ring fts_fd_ring;
};

FTS* rpl_fts_open(char* const* roots, int options, fts_comparison compar);
// The next entry; null at the end (errno 0) or on a fatal error.
FTSENT* rpl_fts_read(FTS* sp);
FTSENT* rpl_fts_children(FTS* sp, int instr);
int rpl_fts_set(FTS* sp, FTSENT* p, int instr);
int rpl_fts_close(FTS* sp);

// rpl_fts_open with FTS_CWDFD added; ends the program with "memory
// exhausted" on any failure but an invalid option set (a caller's error).
FTS* xfts_open(char* const* roots, int options, fts_comparison compar);

// True when a cycle found at ent must be reported to the user.
bool cycle_warning_required(const FTS* sp, const FTSENT* ent);

#endif
