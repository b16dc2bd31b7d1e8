// Library and platform calls replaced through link seams: this program is
// linked with the context queries, the access-list writers, the mode
// changes and the time setter wrapped, so that tests can stand in for a
// labelled system, a file system without lists and one that stores times
// in whole even seconds.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/acl.h>
#include <sys/stat.h>

#include "acl.h"
#include "file_context.h"
#include "temp_dir.h"
#include "utimecmp.h"
#include "utimens.h"

namespace
{

// The context and length the wrapped queries answer with.
const char* answer_context = nullptr;
// Returned as it stands, whatever the context holds, so a test can pair any length with any text.
int answer_length = 0;
bool lists_unsupported = false;
bool even_seconds = false;
int chmod_calls = 0;

// Hands out a fresh copy, because the receiver releases it with freecon. errno is not touched
// here, so a test that wants a certain error must set it before the query.
int answer(char** context)
{
    *context = answer_context ? strdup(answer_context) : nullptr;
    return answer_length;
}

} // namespace

// With the linker's wrap option, calls to getfilecon arrive at the __wrap_ name and __real_ names
// lead to the library. C linkage is needed, since a mangled name would not match.
extern "C" int __wrap_getfilecon(const char*, char** context)
{
    return answer(context);
}

extern "C" int __wrap_lgetfilecon(const char*, char** context)
{
    return answer(context);
}

extern "C" int __wrap_fgetfilecon(int, char** context)
{
    return answer(context);
}

extern "C" int __real_acl_set_file(const char*, acl_type_t, acl_t);
extern "C" int __real_acl_set_fd(int, acl_t);
extern "C" int __real_acl_delete_def_file(const char*);
extern "C" int __real_chmod(const char*, mode_t);
extern "C" int __real_fchmod(int, mode_t);
extern "C" int __real_utimensat(int, const char*, const struct timespec[2], int);

extern "C" int __wrap_acl_set_file(const char* name, acl_type_t type, acl_t acl)
{
    // Fails before the library is reached, so the file's list stays as it was.
    if (lists_unsupported)
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    return __real_acl_set_file(name, type, acl);
}

extern "C" int __wrap_acl_set_fd(int fd, acl_t acl)
{
    if (lists_unsupported)
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    return __real_acl_set_fd(fd, acl);
}

extern "C" int __wrap_acl_delete_def_file(const char* name)
{
    if (lists_unsupported)
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    return __real_acl_delete_def_file(name);
}

extern "C" int __wrap_chmod(const char* name, mode_t mode)
{
    // Counted and then really done, so a test can check both the number of changes and the
    // resulting mode.
    chmod_calls++;
    return __real_chmod(name, mode);
}

extern "C" int __wrap_fchmod(int fd, mode_t mode)
{
    // Shares the counter with chmod: the tests care how often the mode is set, not by which call.
    chmod_calls++;
    return __real_fchmod(fd, mode);
}

extern "C" int __wrap_utimensat(int dir_fd, const char* name, const struct timespec times[2], int flags)
{
    // Null times mean the current time for both stamps, so there is nothing to round.
    if (!even_seconds || !times)
        return __real_utimensat(dir_fd, name, times, flags);
    struct timespec coarse[2];
    for (int i = 0; i < 2; i++)
    {
        coarse[i] = times[i];
        // UTIME_NOW and UTIME_OMIT are marks in the nanosecond field and must get through
        // unrounded. Other stamps go down to an even second: 36001.5 becomes 36000.
        if (coarse[i].tv_nsec != UTIME_NOW && coarse[i].tv_nsec != UTIME_OMIT)
            coarse[i] = {coarse[i].tv_sec - (coarse[i].tv_sec & 1), 0};
    }
    return __real_utimensat(dir_fd, name, coarse, flags);
}

namespace
{

class ContextSeams : public ::testing::Test
{
  protected:
    // The settings are globals shared by the whole program. Resetting them here also covers a test
    // that stopped early at a failed assertion.
    void TearDown() override
    {
        answer_context = nullptr;
        answer_length = 0;
        lists_unsupported = false;
        even_seconds = false;
        chmod_calls = 0;
    }

    TempDir dir_;
};

TEST_F(ContextSeams, ContextAnswersMappedToFailures)
{
    struct
    {
        const char* context;
        int length;
        int result;
        int error;
        // Whether the caller still holds the context afterwards. "unlabeled" is turned into
        // ENODATA and its context is gone, while the empty context fails with EOPNOTSUPP and is
        // left for the caller to free.
        bool context_kept;
    } cases[] = {
        {"unlabeled", 10, -1, ENODATA, false},
        {"", 0, -1, EOPNOTSUPP, true},
        {"system_u:object_r:bin_t:s0", 28, 28, 0, true},
        {"unlabeledx", 11, 11, 0, true},
        {nullptr, -1, -1, ENOENT, true},
    };
    int (*const queries[])(const char*, char**) = {rpl_getfilecon, rpl_lgetfilecon};
    for (const auto& c : cases)
    {
        answer_context = c.context;
        answer_length = c.length;
        for (int q = 0; q < 3; q++)
        {
            // Starts as a non-null marker, so the rows expecting null pass only if the call really
            // stores null.
            char* context = reinterpret_cast<char*>(1);
            // Stands in for the error of the query that fails by itself, which has to come through
            // unchanged.
            errno = c.error == ENOENT ? ENOENT : 0;
            int result = q < 2 ? queries[q]("f", &context) : rpl_fgetfilecon(0, &context);
            EXPECT_EQ(result, c.result) << c.length;
            if (c.result < 0) {
                EXPECT_EQ(errno, c.error) << c.length;
            }
            EXPECT_EQ(context != nullptr, c.context_kept && c.context != nullptr) << c.length;
            if (context)
                freecon(context);
        }
    }
}

TEST_F(ContextSeams, WithoutListsTheModeIsChangedOnce)
{
    std::string file = dir_ / "f";
    write_file(file, "");
    lists_unsupported = true;
    chmod_calls = 0;
    EXPECT_EQ(qset_acl(file.c_str(), -1, 04755), 0);
    // The refused list ends in one plain mode change; applying the mode again after the fallback
    // would make this 2.
    EXPECT_EQ(chmod_calls, 1);
    EXPECT_EQ(mode_of(file) & 07777, 04755u);

    chmod_calls = 0;
    EXPECT_EQ(qset_acl(file.c_str(), -1, 0640), 0);
    EXPECT_EQ(chmod_calls, 1);
    EXPECT_EQ(mode_of(file) & 07777, 0640u);

    // A source with lists, copied where they cannot be written: the mode
    // goes across, the failure to carry a real list is reported.
    lists_unsupported = false;
    std::string source = dir_ / "s";
    write_file(source, "");
    // setfacl is a separate program, which the wrapped functions do not affect. Without a real
    // extended list on the source the copy below would have nothing to lose.
    if (system(("setfacl -m u:nobody:rwx '" + source + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "the file system refuses extended access lists";
    lists_unsupported = true;
    errno = 0;
    // Failure does not mean nothing happened: the mode 0600 is applied although the list is
    // refused.
    EXPECT_EQ(qcopy_acl(source.c_str(), -1, file.c_str(), -1, 0600), -1);
    EXPECT_EQ(errno, EOPNOTSUPP);
    EXPECT_EQ(mode_of(file) & 07777, 0600u);
}

TEST_F(ContextSeams, EvenSecondFileSystemNeedsTheProbe)
{
    std::string file = dir_ / "f";
    write_file(file, "");
    even_seconds = true;
    const time_t ten = 36000;
    const struct timespec pair[2] = {{ten, 0}, {ten, 0}};
    ASSERT_EQ(utimens(file.c_str(), pair), 0);
    struct stat dst;
    ASSERT_EQ(stat(file.c_str(), &dst), 0);
    // The kernel stamps the change time from its own clock. It is replaced by a whole even second
    // so that no stamp in the buffer reveals a finer resolution.
    dst.st_ctim = {ten, 0};
    struct stat src = dst;

    // 36001.5 would be stored as 36000, so the files count as equal. The later 36002.1 would be
    // stored as 36002, which makes the destination older.
    src.st_mtim = {ten + 1, 500000000};
    EXPECT_EQ(utimecmp(file.c_str(), &dst, &src, UTIMECMP_TRUNCATE_SOURCE), 0);
    src.st_mtim = {ten + 2, 100000000};
    EXPECT_EQ(utimecmp(file.c_str(), &dst, &src, UTIMECMP_TRUNCATE_SOURCE), -1);
    // Probing may write to the file's times, so the original modification time must be there again
    // afterwards.
    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, ten);

    // A destination that cannot be probed leaves the answer open.
    std::string missing = dir_ / "missing";
    struct stat other = dst;
    // A device number the earlier calls have not seen, so what they found out about the first file
    // system does not apply.
    other.st_dev = dst.st_dev + 1;
    src.st_mtim = {ten + 1, 500000000};
    EXPECT_EQ(utimecmp(missing.c_str(), &other, &src, UTIMECMP_TRUNCATE_SOURCE), -2);
}

} // namespace
