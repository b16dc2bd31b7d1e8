// Text operations on file names.  Only "/" separates components.
#ifndef FILEUTILS_FILE_NAMES_H
#define FILEUTILS_FILE_NAMES_H

#include <cstddef>

// Start of the last component; trailing slashes stay part of it.  "/" and
// "" give the empty tail.
const char* last_component(const char* name);
char* last_component(char* name);

// Whether name is "." or "..".
inline bool is_dot_or_dot_dot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Length without trailing slashes, but at least 1 for a non-empty name.
size_t base_len(const char* name);

// Length of the directory part, keeping one leading slash.
size_t dir_len(const char* name);

// The directory part in new memory, "." when it is empty; mdir_name returns
// null when memory is short, dir_name ends the program.
char* mdir_name(const char* name);
char* dir_name(const char* name);

// Joins dir and base with one "/" (or "/." after a root when base is
// absolute); *base_in_result receives where base starts in the result.
// mfile_name_concat returns null when memory is short, file_name_concat
// ends the program.
char* mfile_name_concat(const char* dir, const char* base, char** base_in_result);
char* file_name_concat(const char* dir, const char* base, char** base_in_result);

#endif
