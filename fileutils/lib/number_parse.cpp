/*
 * Converts text to a 32-bit number with an optional size suffix, and a number back to decimal
 * text. xstrtoul lets strtoull read the digits, caps the result at UINT32_MAX, then has
 * apply_suffix multiply it by the unit. Outcomes are or-ed together, so an overflow and a bad
 * suffix can be reported at once.
 */
#include "number_parse.h"

#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr uint32_t kMaxValue = UINT32_MAX;

strtol_error scale(uint32_t* x, uint32_t factor)
{
    // Dividing the limit detects overflow before it happens. "4G" passes twice and fails on the
    // third factor of 1024, since 4194304 exceeds 4194303; "3G" fits.
    if (*x > kMaxValue / factor)
    {
        *x = kMaxValue;
        return LONGINT_OVERFLOW;
    }
    *x *= factor;
    return LONGINT_OK;
}

strtol_error scale_by_power(uint32_t* x, uint32_t base, int power)
{
    int result = LONGINT_OK;
    while (power-- > 0)
        result |= scale(x, base);
    return static_cast<strtol_error>(result);
}

// Power of the base that a unit letter stands for, or 0 when it is none.
int unit_power(char letter)
{
    switch (letter)
    {
    case 'k':
    case 'K':
        return 1;
    case 'M':
    case 'm':
        return 2;
    case 'G':
    case 'g':
        return 3;
    case 'T':
    case 't':
        return 4;
    case 'P':
        return 5;
    case 'E':
        return 6;
    case 'Z':
        return 7;
    case 'Y':
        return 8;
    default:
        return 0;
    }
}

// Applies the suffix at *p to *value, advancing *p past it.
int apply_suffix(const char** p, uint32_t* value, const char* valid_suffixes)
{
    const char* s = *p;
    if (!strchr(valid_suffixes, *s))
        return LONGINT_INVALID_SUFFIX_CHAR;

    uint32_t base = 1024;
    int length = 1;
    int power = unit_power(*s);
    // A '0' in valid_suffixes allows a second part: "kB" and "kD" mean 1000, "KiB" stays 1024.
    if (power != 0 && strchr(valid_suffixes, '0'))
    {
        if (s[1] == 'i' && s[2] == 'B')
            length += 2;
        else if (s[1] == 'B' || s[1] == 'D')
        {
            base = 1000;
            length++;
        }
    }

    int result;
    switch (*s)
    {
    case 'b':
        result = scale(value, 512);
        break;
    case 'B':
        result = scale(value, 1024);
        break;
    case 'c':
        result = LONGINT_OK;
        break;
    case 'w':
        result = scale(value, 2);
        break;
    default:
        if (power == 0)
            return LONGINT_INVALID_SUFFIX_CHAR;
        result = scale_by_power(value, base, power);
        break;
    }
    *p = s + length;
    if (**p != '\0')
        result |= LONGINT_INVALID_SUFFIX_CHAR;
    return result;
}

} // namespace

strtol_error xstrtoul(const char* s, char** end, int base, uint32_t* value, const char* valid_suffixes)
{
    assert(0 <= base && base <= 36 && "0 <= strtol_base && strtol_base <= 36");

    char* local_end;
    char** p = end ? end : &local_end;

    const char* q = s;
    while (isspace(static_cast<unsigned char>(*q)))
        q++;
    // strtoull would accept a minus sign and wrap the value, so it is refused beforehand.
    if (*q == '-')
        return LONGINT_INVALID;

    int result = LONGINT_OK;
    // strtoull does not reset errno on success, so an old value must be cleared to recognize
    // ERANGE.
    errno = 0;
    unsigned long long converted = strtoull(s, p, base);
    uint32_t tmp;
    if (*p == s)
    {
        // A bare suffix counts as one unit, so "k" gives 1024. **p is tested first because strchr
        // also matches the terminating zero.
        if (valid_suffixes && **p && strchr(valid_suffixes, **p))
            tmp = 1;
        else
            return LONGINT_INVALID;
    }
    else if (errno != 0)
    {
        if (errno != ERANGE)
            return LONGINT_INVALID;
        result = LONGINT_OVERFLOW;
        tmp = kMaxValue;
    }
    else if (converted > kMaxValue)
    {
        result = LONGINT_OVERFLOW;
        tmp = kMaxValue;
    }
    else
    {
        tmp = static_cast<uint32_t>(converted);
    }

    if (valid_suffixes && **p != '\0')
    {
        // When the suffix letter is not accepted, rest stays on it and the caller receives the
        // unscaled number.
        const char* rest = *p;
        result |= apply_suffix(&rest, &tmp, valid_suffixes);
        *p = const_cast<char*>(rest);
    }
    *value = tmp;
    return static_cast<strtol_error>(result);
}

char* umaxtostr(uintmax_t value, char* buf)
{
    // Digits are written backwards from the end of buf, so callers must use the returned pointer,
    // not buf; zero gives "0".
    char* p = buf + kUintmaxTextSize - 1;
    *p = '\0';
    do
        *--p = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    return p;
}
