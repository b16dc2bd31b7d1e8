// Permission modes: parsing the change-mode language, applying it, and
// printing modes as a long listing does.
#ifndef FILEUTILS_MODES_H
#define FILEUTILS_MODES_H

#include <sys/stat.h>
#include <sys/types.h>

// The twelve permission bits.
constexpr mode_t kChmodModeBits = 07777;

// Kinds of mode_change records.
enum
{
    MODE_DONE = 0, // end of the list
    MODE_ORDINARY_CHANGE = 1,
    MODE_X_IF_ANY_X = 2,   // execute only if some execute bit is set or a directory ("X")
    MODE_COPY_EXISTING = 3 // copy the existing bits of one class ("u", "g" or "o")
};

// One operation of a clause.
struct mode_change
{
    char op;          // '=', '+' or '-'
    char flag;        // the kind, MODE_*
    mode_t affected;  // the "who" bits; 0 when no who letter was given
    mode_t value;     // bits to set, add or remove
    mode_t mentioned; // bits the clause names explicitly
};

// A new list ending with a MODE_DONE record, or null for an invalid mode.
mode_change* mode_compile(const char* text);

// A list that sets all twelve bits to those of reference_file (its status
// query follows links); null when it cannot be queried.
mode_change* mode_create_from_ref(const char* reference_file);

// The permission bits after applying changes to old_mode; *touched_bits,
// when given, receives the bits the list touched.
mode_t mode_adjust(mode_t old_mode, bool is_directory, mode_t umask_value, const mode_change* changes,
                   mode_t* touched_bits);

// Ten characters of a long listing ("drwxr-xr-x"), a space and a zero byte.
void strmode(mode_t mode, char* text);
void filemodestring(const struct stat* st, char* text);

#endif
