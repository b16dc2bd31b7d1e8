// Matching an argument against a list of words, abbreviations allowed.
#ifndef FILEUTILS_ARGMATCH_H
#define FILEUTILS_ARGMATCH_H

#include <cstddef>

// Index of the word equal to arg, else of the only word that arg
// abbreviates (several count as one when their values are byte-equal);
// -1 when nothing matches, -2 when the abbreviation is ambiguous.
// words ends with a null entry; values (may be null) is parallel to it,
// value_size bytes each.
ptrdiff_t argmatch(const char* arg, const char* const* words, const void* values, size_t value_size);

// Reports "invalid argument %s for %s" (problem -1) or "ambiguous argument
// %s for %s" (problem -2) without ending the program.
void argmatch_invalid(const char* context, const char* value, ptrdiff_t problem);

// Lists the valid words on standard error, words of one value on one line.
void argmatch_valid(const char* const* words, const void* values, size_t value_size);

typedef void (*argmatch_exit_fn)();

// What the program does after a word could not be matched: set by the
// program (install shows its usage hint and exits 1); unset, the program
// exits with exit_failure.
extern void (*argmatch_usage)(int status);
[[noreturn]] void __argmatch_die();

// The matched index, or on no match or ambiguity the two reports above and
// then exit_fn.
ptrdiff_t __xargmatch_internal(const char* context, const char* arg, const char* const* words, const void* values,
                               size_t value_size, argmatch_exit_fn exit_fn);

// The first word whose value is byte-equal to value, or null.
const char* argmatch_to_argument(const void* value, const char* const* words, const void* values, size_t value_size);

#endif
