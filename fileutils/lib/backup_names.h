// Backup kinds chosen by the user and the names of backup files.
#ifndef FILEUTILS_BACKUP_NAMES_H
#define FILEUTILS_BACKUP_NAMES_H

enum backup_type
{
    no_backups = 0,
    simple_backups = 1,            // NAME followed by the suffix
    numbered_existing_backups = 2, // numbered if numbered backups exist, else simple
    numbered_backups = 3           // NAME.~N~
};

// The backup words and their kinds, in matching order; the word list ends
// with null.
extern const char* const backup_args[];
extern const backup_type backup_types[];

// The suffix of simple backups; null until set_simple_backup_suffix runs.
extern const char* simple_backup_suffix;

// Takes suffix (SIMPLE_BACKUP_SUFFIX when null) when it is non-empty and
// holds no "/", else "~".
void set_simple_backup_suffix(const char* suffix);

// numbered_existing_backups for a null or empty word, otherwise the kind of
// the matched word; an unknown or ambiguous word is reported and ends the
// program through __argmatch_die.
backup_type get_version(const char* context, const char* version);

// get_version of version when it is non-empty, otherwise of VERSION_CONTROL.
backup_type xget_version(const char* context, const char* version);

// The backup name of file (a simple or numbered kind), optionally renaming
// file to it without replacing a numbered backup made meanwhile; new text
// or null with errno set.  dir_fd is what the file's directory part is
// relative to when it is scanned for numbered backups.
char* backupfile_internal(int dir_fd, const char* file, backup_type type, bool rename);

// The name only; ends the program when memory is short.
char* find_backup_file_name(int dir_fd, const char* file, backup_type type);

// Renames file to its backup name and returns that name; null with errno.
char* backup_file_rename(int dir_fd, const char* file, backup_type type);

#endif
