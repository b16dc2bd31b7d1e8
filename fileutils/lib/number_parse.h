// Validating number parser with unit suffixes, and unsigned-to-text.
#ifndef FILEUTILS_NUMBER_PARSE_H
#define FILEUTILS_NUMBER_PARSE_H

#include <cstdint>

// Result bits of xstrtoul; LONGINT_INVALID stands alone.
enum strtol_error
{
    LONGINT_OK = 0,
    LONGINT_OVERFLOW = 1,
    LONGINT_INVALID_SUFFIX_CHAR = 2,
    LONGINT_INVALID_SUFFIX_CHAR_WITH_OVERFLOW = 3,
    LONGINT_INVALID = 4
};

// Converts s in base 0-36 into *value (a 32-bit unsigned value; the largest
// one on overflow).  With a null suffix list trailing text is accepted; with
// a list, its letters scale the value ("b" 512, "B" 1024, "c" 1, "w" 2,
// "kKmMgGtTPEZY" powers of 1024, or of 1000 after "B"/"D" when the list
// holds "0").  *end receives the first unconverted character when end is
// given.  *value is stored for every result but LONGINT_INVALID.
strtol_error xstrtoul(const char* s, char** end, int base, uint32_t* value, const char* valid_suffixes);

// Room for the decimal text of any 64-bit unsigned value and its zero byte.
constexpr int kUintmaxTextSize = 21;

// Writes value as decimal text ending at the end of buf (kUintmaxTextSize
// bytes) and returns its start.
char* umaxtostr(uintmax_t value, char* buf);

#endif
