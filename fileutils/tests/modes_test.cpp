#include "modes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

#include "temp_dir.h"

namespace
{

struct Adjusted
{
    mode_t mode;
    mode_t touched;
};

Adjusted apply(const char* text, mode_t old_mode, bool is_directory, mode_t umask_value = 0)
{
    mode_change* changes = mode_compile(text);
    EXPECT_NE(changes, nullptr) << text;
    if (!changes)
        return {0, 0};
    Adjusted result;
    result.mode = mode_adjust(old_mode, is_directory, umask_value, changes, &result.touched);
    free(changes);
    return result;
}

TEST(Modes, InvalidTexts)
{
    for (const char* text :
         {"8", "u=rwx,", "u=q", "ug=7", "+010000", "", "0x755", "7558", "u", "u+r,,g+w", "=7a", "u=rw x", "10000"})
    {
        mode_change* changes = mode_compile(text);
        EXPECT_EQ(changes, nullptr) << text;
        free(changes);
    }
}

TEST(Modes, Applying)
{
    struct
    {
        const char* text;
        mode_t old_mode;
        bool is_directory;
        mode_t umask_value;
        mode_t expected;
    } cases[] = {
        {"755", 0, false, 0, 0755},
        {"755", 02755, true, 0, 02755},  // set-gid of a directory is kept unless named
        {"00755", 02755, true, 0, 0755}, // five digits name it
        {"4755", 02700, true, 0, 06755}, // set-uid in the number is named, set-gid kept
        {"755", 06644, false, 0, 0755},  // files keep nothing
        {"u=rwx,go=rx", 07777, false, 0, 0755},
        {"u=rwx,go=rx", 0, true, 0, 0755},
        {"a+X", 0644, true, 0, 0755},
        {"a+X", 0744, false, 0, 0755},
        {"a+X", 0644, false, 0, 0644},
        {"g=u", 0640, false, 0, 0660},
        {"o=g", 0751, false, 0, 0755},
        {"+t", 0640, false, 0, 01640},
        {"u+s,g=", 0755, false, 0, 04705},
        {"+w", 0444, false, 022, 0644}, // without who letters the umask limits
        {"a+w", 0444, false, 022, 0666},
        {"=r", 0777, false, 0222, 0444},
        {"=", 04755, false, 0, 0},
        {"go-w+x,u-r", 0666, false, 0, 0255},
        {"=600", 0777, false, 0, 0600},
        {"u=r,u+w,u-r", 0, false, 0, 0200},
        {"a=rwxst", 0, false, 0, 07777},
        {"g+s", 0750, true, 0, 02750},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply(c.text, c.old_mode, c.is_directory, c.umask_value).mode, c.expected)
            << c.text << " on " << std::oct << c.old_mode;
}

TEST(Modes, TouchedBits)
{
    struct
    {
        const char* text;
        bool is_directory;
        mode_t touched;
    } cases[] = {
        {"755", false, 07777}, {"755", true, 01777}, {"00755", true, 07777}, {"u+x", false, 0100},
        {"g=r", false, 02070}, {"g=r", true, 070},   {"-w", false, 0222},    {"a=", true, 01777},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply(c.text, 0, c.is_directory).touched, c.touched) << c.text << (c.is_directory ? " dir" : "");
}

TEST(Modes, CopyFromReference)
{
    TempDir dir;
    write_file(dir / "ref", "");
    ASSERT_EQ(chmod((dir / "ref").c_str(), 02741), 0);
    mode_change* changes = mode_create_from_ref((dir / "ref").c_str());
    ASSERT_NE(changes, nullptr);
    EXPECT_EQ(mode_adjust(07777, false, 022, changes, nullptr), 02741u);
    EXPECT_EQ(mode_adjust(0, true, 0, changes, nullptr), 02741u);
    free(changes);
    EXPECT_EQ(mode_create_from_ref((dir / "missing").c_str()), nullptr);
}

TEST(Modes, ListingText)
{
    struct
    {
        mode_t mode;
        const char* text;
    } cases[] = {
        {0104755, "-rwsr-xr-x "},         {041777, "drwxrwxrwt "},
        {S_IFCHR | 0620, "crw--w---- "},  {S_IFBLK | 0660, "brw-rw---- "},
        {S_IFLNK | 0777, "lrwxrwxrwx "},  {S_IFIFO | 0644, "prw-r--r-- "},
        {S_IFSOCK | 0755, "srwxr-xr-x "}, {0644, "?rw-r--r-- "},
        {S_IFREG | 07000, "---S--S--T "}, {S_IFREG | 02010, "------s--- "},
        {S_IFDIR | 01000, "d--------T "}, {S_IFREG, "---------- "},
    };
    for (const auto& c : cases)
    {
        char text[12];
        strmode(c.mode, text);
        EXPECT_STREQ(text, c.text) << std::oct << c.mode;
    }
}

TEST(Modes, ListingTextOfRealFiles)
{
    TempDir dir;
    write_file(dir / "file", "");
    ASSERT_EQ(chmod((dir / "file").c_str(), 0640), 0);
    ASSERT_EQ(mkdir((dir / "dir").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("file", (dir / "link").c_str()), 0);
    struct
    {
        std::string name;
        const char* text;
    } cases[] = {{"file", "-rw-r----- "}, {"dir", "drwx------ "}, {"fifo", "prw------- "}, {"link", "lrwxrwxrwx "}};
    for (const auto& c : cases)
    {
        struct stat st;
        ASSERT_EQ(lstat((dir / c.name).c_str(), &st), 0);
        char text[12];
        filemodestring(&st, text);
        EXPECT_STREQ(text, c.text) << c.name;
    }
}

} // namespace
