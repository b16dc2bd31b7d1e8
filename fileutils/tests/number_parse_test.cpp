#include "number_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

constexpr uint32_t kMax = UINT32_MAX;

struct Case
{
    const char* input;
    int base;
    const char* suffixes; // null: trailing text accepted
    strtol_error result;
    uint32_t value;   // not checked for LONGINT_INVALID
    const char* rest; // text left at the end pointer; null: unchecked
};

TEST(NumberParse, Table)
{
    const Case cases[] = {
        {"123abc", 0, nullptr, LONGINT_OK, 123, "abc"},
        {"123abc", 0, "", LONGINT_INVALID_SUFFIX_CHAR, 123, nullptr},
        {" -5", 0, nullptr, LONGINT_INVALID, 0, nullptr},
        {"-0", 10, nullptr, LONGINT_INVALID, 0, nullptr},
        {"", 10, nullptr, LONGINT_INVALID, 0, nullptr},
        {"abc", 10, nullptr, LONGINT_INVALID, 0, nullptr},
        {"  7", 10, nullptr, LONGINT_OK, 7, ""},
        {"0x10", 0, nullptr, LONGINT_OK, 16, ""},
        {"010", 0, nullptr, LONGINT_OK, 8, ""},
        {"ff", 16, nullptr, LONGINT_OK, 255, ""},
        {"z", 36, nullptr, LONGINT_OK, 35, ""},
        {"4294967295", 10, nullptr, LONGINT_OK, kMax, ""},
        {"4294967296", 10, nullptr, LONGINT_OVERFLOW, kMax, nullptr},
        {"99999999999999999999999", 10, nullptr, LONGINT_OVERFLOW, kMax, nullptr},
        // A suffix letter alone stands for one unit.
        {"k", 10, "kK", LONGINT_OK, 1024, ""},
        {"x", 10, "kK", LONGINT_INVALID, 0, nullptr},
        {"1k", 10, "k", LONGINT_OK, 1024, ""},
        {"1K", 10, "K", LONGINT_OK, 1024, ""},
        {"2M", 10, "M", LONGINT_OK, 2097152, ""},
        {"2m", 10, "m", LONGINT_OK, 2097152, ""},
        {"1G", 10, "G", LONGINT_OK, 1073741824, ""},
        {"3g", 10, "g", LONGINT_OK, 3221225472u, ""},
        {"4G", 10, "G", LONGINT_OVERFLOW, kMax, ""},
        {"1T", 10, "T", LONGINT_OVERFLOW, kMax, ""},
        {"1P", 10, "P", LONGINT_OVERFLOW, kMax, ""},
        {"1b", 10, "b", LONGINT_OK, 512, ""},
        {"1B", 10, "B", LONGINT_OK, 1024, ""},
        {"3c", 10, "c", LONGINT_OK, 3, ""},
        {"3w", 10, "w", LONGINT_OK, 6, ""},
        {"1kB", 10, "k0", LONGINT_OK, 1000, ""},
        {"1kD", 10, "k0", LONGINT_OK, 1000, ""},
        {"1KiB", 10, "K0", LONGINT_OK, 1024, ""},
        {"1MB", 10, "M0", LONGINT_OK, 1000000, ""},
        {"4GB", 10, "G0", LONGINT_OK, 4000000000u, ""},
        {"5GB", 10, "G0", LONGINT_OVERFLOW, kMax, ""},
        // Without "0" in the list a second letter is trailing junk.
        {"1kB", 10, "k", LONGINT_INVALID_SUFFIX_CHAR, 1024, "B"},
        {"1x", 10, "k", LONGINT_INVALID_SUFFIX_CHAR, 1, "x"},
        {"5k!", 10, "k", LONGINT_INVALID_SUFFIX_CHAR, 5120, "!"},
        {"12kz", 10, "k", LONGINT_INVALID_SUFFIX_CHAR, 12288, "z"},
        {"4294967296x", 10, "k", LONGINT_INVALID_SUFFIX_CHAR_WITH_OVERFLOW, kMax, nullptr},
        {"5000000000k", 10, "k", LONGINT_OVERFLOW, kMax, ""},
        {"4194304k", 10, "k", LONGINT_OVERFLOW, kMax, ""},
        {"4194303k", 10, "k", LONGINT_OK, 4294966272u, ""},
    };
    for (const Case& c : cases)
    {
        uint32_t value = 0xdeadbeef;
        char* end = nullptr;
        strtol_error result = xstrtoul(c.input, &end, c.base, &value, c.suffixes);
        EXPECT_EQ(result, c.result) << c.input;
        if (c.result != LONGINT_INVALID)
        {
            EXPECT_EQ(value, c.value) << c.input;
        }
        if (c.rest)
        {
            EXPECT_STREQ(end, c.rest) << c.input;
        }
    }
}

TEST(NumberParse, InvalidResultLeavesValueAlone)
{
    uint32_t value = 77;
    EXPECT_EQ(xstrtoul("-1", nullptr, 10, &value, nullptr), LONGINT_INVALID);
    EXPECT_EQ(value, 77u);
}

TEST(NumberParse, UnsignedToText)
{
    char buf[kUintmaxTextSize];
    EXPECT_STREQ(umaxtostr(0, buf), "0");
    EXPECT_STREQ(umaxtostr(3, buf), "3");
    EXPECT_STREQ(umaxtostr(1000, buf), "1000");
    EXPECT_STREQ(umaxtostr(UINTMAX_MAX, buf), "18446744073709551615");
}

} // namespace
