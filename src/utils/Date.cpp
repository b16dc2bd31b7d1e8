/*
 * Turns the compiler's date text into numbers and prints dates with dashes.
 */
#include "utils/Date.h"

#include <cstdio>
#include <cstring>

namespace lamira
{

Date::Date() : year(-1), month(-1), day(-1) {}

Date::Date(int year, int month, int day) : year(year), month(month), day(day) {}

Date Date::getDate()
{
    return fromCompilerDate(__DATE__);
}

Date Date::fromCompilerDate(const char* text)
{
    static const char* const month_names = "JanFebMarAprMayJunJulAugSepOctNovDec";
    char month_name[4] = {};
    int day = -1;
    int year = -1;
    if (std::sscanf(text, "%3s %d %d", month_name, &day, &year) != 3 || std::strlen(month_name) != 3)
    {
        return Date();
    }
    const char* found = std::strstr(month_names, month_name);
    // The offset must be a multiple of 3, or a text like "anF" would match across two names; "Aug"
    // at offset 21 gives 21 / 3 + 1 = 8.
    if (!found || (found - month_names) % 3 != 0)
    {
        return Date();
    }
    return Date(year, static_cast<int>(found - month_names) / 3 + 1, day);
}

std::string Date::toStringDashed() const
{
    char text[32];
    // The default date prints as -001--1--1, because the padded width includes the sign.
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", year, month, day);
    return text;
}

} // namespace lamira
