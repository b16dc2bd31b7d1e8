// What the current locale is.
#ifndef FILEUTILS_LOCALE_INFO_H
#define FILEUTILS_LOCALE_INFO_H

// False when the category's locale is "C" or "POSIX", true otherwise (also
// when its name cannot be read).
bool hard_locale(int category);

// The locale's character-set name; "ASCII" when the system reports none.
const char* locale_charset();

// ASCII-only case-blind comparison, independent of the locale.
int c_strcasecmp(const char* a, const char* b);

#endif
