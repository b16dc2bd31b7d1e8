/*
 * Reads the process's current locale through setlocale and nl_langinfo, changing nothing, and
 * compares strings with a fixed ASCII case folding.
 */
#include "locale_info.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

bool hard_locale(int category)
{
    const char* name = setlocale(category, nullptr);
    if (!name)
        return true;
    return strcmp(name, "C") != 0 && strcmp(name, "POSIX") != 0;
}

const char* locale_charset()
{
    const char* codeset = nl_langinfo(CODESET);
    if (!codeset || *codeset == '\0')
        return "ASCII";
    return codeset;
}

int c_strcasecmp(const char* a, const char* b)
{
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    for (;; a++, b++)
    {
        // Going through unsigned char makes bytes above 127 sort after ASCII even where char is
        // signed.
        int d = lower(static_cast<unsigned char>(*a)) - lower(static_cast<unsigned char>(*b));
        if (d != 0 || *a == '\0')
            return d;
    }
}
