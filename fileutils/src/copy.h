// The copy engine: one source file to one destination name, as an option
// record prescribes.
#ifndef FILEUTILS_COPY_H
#define FILEUTILS_COPY_H

#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

#include "backup_names.h"
#include "copy-data.h"

struct hash_table;

enum Dereference_symlink
{
    DEREF_UNDEFINED = 1,
    DEREF_NEVER = 2,
    DEREF_COMMAND_LINE_ARGUMENTS = 3,
    DEREF_ALWAYS = 4
};

enum Interactive
{
    I_ALWAYS_YES = 1,
    I_ALWAYS_NO = 2,
    I_ASK_USER = 3,
    I_UNSPECIFIED = 4
};

// Field order and sizes are fixed: booleans are one byte, enumerations
// 32-bit signed.
struct cp_options
{
    int32_t backup_type;      // enum backup_type
    int32_t link_following;   // Dereference_symlink
    int32_t overwrite_answer; // Interactive
    int32_t sparse_mode;      // Sparse_type
    uint32_t creation_mode;
    bool special_as_regular;
    bool remove_before_create;
    bool remove_after_failed_open;
    bool hard_link;
    bool is_move;
    bool is_install;
    bool can_chown;
    bool can_override_owner;
    bool single_file_system;
    bool keep_source_owner;
    bool keep_source_mode;
    bool keep_source_times;
    bool mode_not_kept_explicitly;
    bool apply_default_context;
    bool keep_hard_links;
    bool copy_contents;
    bool keeping_required;
    bool keep_source_context;
    bool context_keeping_required;
    bool copy_xattrs;
    bool xattr_keeping_required;
    bool fewer_diagnostics;
    bool descend_directories;
    bool use_creation_mode;
    bool symbolic_link;
    bool only_newer;
    bool verbose;
    bool input_is_tty;
    bool follow_dangling_destination;
    bool last_operand;
    int32_t prior_rename_errno;
    int32_t reflink_mode; // Reflink_type
    hash_table* created_files;
    hash_table* seen_sources;
};

// Every field zero, false or absent; prior_rename_errno -1; can_chown and
// can_override_owner when the effective user is root.
void cp_options_default(cp_options* x);

// The set of destinations made in this run (created_files).
void dest_info_init(cp_options* x);
void src_info_init(cp_options* x);

// The program-wide source-to-destination map.
void hash_init();
// Null when the entry is new, else the name recorded before.
const char* remember_copied(const char* name, ino_t ino, dev_t dev);
const char* src_to_dest_lookup(ino_t ino, dev_t dev);
void forget_created(ino_t ino, dev_t dev);
void forget_all();

// "SOURCE -> DEST" with " (backup: NAME)" on standard output.
void emit_verbose(const char* src, const char* dst, const char* backup_dst_name);

// Copies source to destination; true when the destination holds the copy.
// An invalid record stops the program.
bool copy(const char* src_name, const char* dst_name, bool nonexistent_dst, const cp_options* options,
          bool* copy_into_self, bool* rename_succeeded);

#endif
