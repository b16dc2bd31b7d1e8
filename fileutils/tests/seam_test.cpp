// Platform calls replaced through link seams: this program is linked with
// renameat2 and write wrapped, so that tests can make the system lack the
// flag-taking rename, let another process win a race for a name, or make a
// write transfer nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "backup_names.h"
#include "renameatu.h"
#include "safe_io.h"
#include "temp_dir.h"

namespace
{

// What the wrapped calls do; empty: the real call.
std::function<int(int, const char*, int, const char*, unsigned int)> rename_hook;
bool writes_transfer_nothing = false;
// The wrapper counts a call before it consults the hook, so a hook reads 1 during the first call.
int rename_calls = 0;

} // namespace

// With the linker's wrap option, calls to renameat2 and write land in the __wrap_ functions, and
// the __real_ names reach the system's own. A __wrap_ function that called the plain name would
// come back to itself.
extern "C" int __real_renameat2(int, const char*, int, const char*, unsigned int);
extern "C" ssize_t __real_write(int, const void*, size_t);

extern "C" int __wrap_renameat2(int old_dfd, const char* old_name, int new_dfd, const char* new_name,
                                unsigned int flags)
{
    rename_calls++;
    if (rename_hook)
        return rename_hook(old_dfd, old_name, new_dfd, new_name, flags);
    return __real_renameat2(old_dfd, old_name, new_dfd, new_name, flags);
}

extern "C" ssize_t __wrap_write(int fd, const void* buffer, size_t count)
{
    if (writes_transfer_nothing)
        return 0;
    return __real_write(fd, buffer, count);
}

namespace
{

class Seams : public ::testing::Test
{
  protected:
    // The hook and flags are globals that outlive the fixture. A hook may capture this, so it has
    // to go before the object does.
    void TearDown() override
    {
        rename_hook = nullptr;
        writes_transfer_nothing = false;
        rename_calls = 0;
    }

    static void without_flag_taking_rename()
    {
        // Every call fails, even one with flags 0, so a rename that succeeds under this hook must
        // have been done by some other call.
        rename_hook = [](int, const char*, int, const char*, unsigned int)
        {
            errno = EINVAL;
            return -1;
        };
    }

    int rename(const std::string& from, const std::string& to, unsigned int flags)
    {
        // Cleared so that the errno checks after a call can't be met by a value from an earlier
        // one.
        errno = 0;
        return renameatu(AT_FDCWD, (dir_ / from).c_str(), AT_FDCWD, (dir_ / to).c_str(), flags);
    }

    TempDir dir_;
};

TEST_F(Seams, RenameWithoutTheSystemsFlag)
{
    without_flag_taking_rename();
    write_file(dir_ / "a", "A");
    write_file(dir_ / "b", "B");

    EXPECT_EQ(rename("a", "b", kRenameNoReplace), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(dir_ / "a"), "A");
    EXPECT_EQ(read_file(dir_ / "b"), "B");
    EXPECT_EQ(rename_calls, 1); // the platform's form was tried first

    // Flags of 2 are refused with an error instead of being dropped. File a must survive this too,
    // since the next rename carries its content to c.
    EXPECT_EQ(rename("a", "b", 2), -1);
    EXPECT_EQ(errno, EOPNOTSUPP);

    EXPECT_EQ(rename("a", "c", kRenameNoReplace), 0);
    EXPECT_EQ(read_file(dir_ / "c"), "A");
    // With flags 0 an existing target is replaced, so b changes from B to A.
    EXPECT_EQ(rename("c", "b", 0), 0);
    EXPECT_EQ(read_file(dir_ / "b"), "A");
}

TEST_F(Seams, RenameTrailingSlashesWithoutTheSystemsFlag)
{
    without_flag_taking_rename();
    write_file(dir_ / "f", "F");
    ASSERT_EQ(mkdir((dir_ / "d").c_str(), 0755), 0);
    struct
    {
        const char* from;
        const char* to;
        unsigned int flags;
        int error; // 0: renamed
    } cases[] = {
        {"f", "missing/", 0, ENOENT}, {"f", "gone/", kRenameNoReplace, ENOENT},
        {"f", "d/", 0, EISDIR},       {"d/", "f", 0, ENOTDIR},
        {"nothing/", "x", 0, ENOENT},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(rename(c.from, c.to, c.flags), -1) << c.from << " " << c.to;
        EXPECT_EQ(errno, c.error) << c.from << " " << c.to;
    }
    EXPECT_EQ(read_file(dir_ / "f"), "F");

    // A trailing slash on a missing target is accepted when the source is a directory, whereas the
    // regular file f got ENOENT for the same form above.
    EXPECT_EQ(rename("d", "e/", 0), 0);
    EXPECT_TRUE(S_ISDIR(mode_of(dir_ / "e")));
    EXPECT_EQ(rename("e/", "g/", kRenameNoReplace), 0);
    EXPECT_TRUE(S_ISDIR(mode_of(dir_ / "g")));
}

TEST_F(Seams, NumberedBackupTakenMeanwhileMakesTheRenameRetry)
{
    write_file(dir_ / "f", "current");
    write_file(dir_ / "f.~1~", "first");
    // Another process makes f.~2~ between the scan and the rename.
    rename_hook = [this](int old_dfd, const char* old_name, int new_dfd, const char* new_name, unsigned int flags)
    {
        // The file appears only during the first call, just before the real rename, which then
        // finds the chosen name taken.
        if (rename_calls == 1)
            write_file(dir_ / "f.~2~", "interloper");
        return __real_renameat2(old_dfd, old_name, new_dfd, new_name, flags);
    };
    // The scan sees f.~1~ and picks 2, the rename collides, and the second round picks 3. That
    // makes two renames, with the interloper's file left as it was.
    EXPECT_EQ(owned(backup_file_rename(AT_FDCWD, (dir_ / "f").c_str(), numbered_backups)), dir_ / "f.~3~");
    EXPECT_EQ(rename_calls, 2);
    EXPECT_EQ(read_file(dir_ / "f.~1~"), "first");
    EXPECT_EQ(read_file(dir_ / "f.~2~"), "interloper");
    EXPECT_EQ(read_file(dir_ / "f.~3~"), "current");
    EXPECT_FALSE(exists(dir_ / "f"));
}

TEST_F(Seams, WriteThatTransfersNothingMeansNoSpace)
{
    int fd = open((dir_ / "out").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    writes_transfer_nothing = true;
    // The wrapper returns 0 without touching errno, so the ENOSPC checked below has to come from
    // full_write.
    errno = 0;
    size_t written = full_write(fd, "abc", 3);
    // Switched off at once, because the flag affects every write that goes through the wrapper.
    writes_transfer_nothing = false;
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
}

} // namespace
