// Setting times by name, descriptor and on links themselves, and comparing
// them at the destination's resolution.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "temp_dir.h"
#include "utimecmp.h"
#include "utimens.h"

namespace
{

struct stat status(const std::string& name)
{
    struct stat st;
    EXPECT_EQ(lstat(name.c_str(), &st), 0) << name;
    return st;
}

bool same(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// File times come from the kernel's coarse clock, which may lag the clock
// read here by a tick: "now" is anything from a second before b on.
bool not_before(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec >= b.tv_sec - 1;
}

constexpr struct timespec kAccess = {1000000000, 123456789};
constexpr struct timespec kModify = {1100000000, 987654321};
constexpr struct timespec kNewer = {1200000000, 5};

class Timestamps : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        write_file(file_, "x");
        const struct timespec start[2] = {kAccess, kModify};
        ASSERT_EQ(utimens(file_.c_str(), start), 0);
    }

    TempDir dir_;
    std::string file_ = dir_ / "f";
};

TEST_F(Timestamps, PairsWithSpecialValues)
{
    struct
    {
        struct timespec pair[2];
        struct timespec access, modify; // expected; {-1, 0}: now
    } cases[] = {
        {{kNewer, kNewer}, kNewer, kNewer},
        {{kNewer, {77, UTIME_OMIT}}, kNewer, kModify},
        {{{77, UTIME_OMIT}, kNewer}, kAccess, kNewer},
        {{{0, UTIME_OMIT}, {0, UTIME_OMIT}}, kAccess, kModify},
        {{{5, UTIME_NOW}, kNewer}, {-1, 0}, kNewer},
        {{{5, UTIME_OMIT}, {5, UTIME_NOW}}, kAccess, {-1, 0}},
    };
    for (int through_descriptor = 0; through_descriptor < 2; through_descriptor++)
    {
        for (const auto& c : cases)
        {
            const struct timespec start[2] = {kAccess, kModify};
            ASSERT_EQ(utimens(file_.c_str(), start), 0);
            struct timespec before = current_timespec();
            int fd = through_descriptor ? open(file_.c_str(), O_RDONLY) : -1;
            EXPECT_EQ(fdutimens(fd, through_descriptor ? nullptr : file_.c_str(), c.pair), 0);
            if (fd >= 0)
                close(fd);
            struct stat st = status(file_);
            auto check = [&](const struct timespec& got, const struct timespec& want)
            {
                if (want.tv_sec == -1)
                    EXPECT_TRUE(not_before(got, before)) << got.tv_sec;
                else
                    EXPECT_TRUE(same(got, want)) << got.tv_sec << "." << got.tv_nsec;
            };
            check(st.st_atim, c.access);
            check(st.st_mtim, c.modify);
        }
    }
}

TEST_F(Timestamps, NullPairMeansNow)
{
    struct timespec before = current_timespec();
    ASSERT_EQ(utimens(file_.c_str(), nullptr), 0);
    struct stat st = status(file_);
    EXPECT_TRUE(not_before(st.st_atim, before));
    EXPECT_TRUE(not_before(st.st_mtim, before));
}

TEST_F(Timestamps, Refusals)
{
    struct
    {
        struct timespec pair[2];
        const char* name;
        int error;
    } cases[] = {
        {{{1, 1000000000}, kNewer}, "f", EINVAL},
        {{kNewer, {1, -1}}, "f", EINVAL},
        {{kNewer, kNewer}, nullptr, EBADF},
        {{kNewer, kNewer}, "missing", ENOENT},
        {{kNewer, {0, UTIME_OMIT}}, "missing", ENOENT},
    };
    for (const auto& c : cases)
    {
        std::string name = c.name ? dir_ / c.name : "";
        errno = 0;
        EXPECT_EQ(fdutimens(-1, c.name ? name.c_str() : nullptr, c.pair), -1) << name;
        EXPECT_EQ(errno, c.error) << name;
    }
    EXPECT_TRUE(same(status(file_).st_mtim, kModify));
}

TEST_F(Timestamps, LinkTimesAreTheLinksOwn)
{
    std::string link = dir_ / "link";
    ASSERT_EQ(symlink("f", link.c_str()), 0);
    const struct timespec pair[2] = {kNewer, kNewer};
    ASSERT_EQ(lutimens(link.c_str(), pair), 0);
    EXPECT_TRUE(same(status(link).st_mtim, kNewer));
    EXPECT_TRUE(same(status(file_).st_mtim, kModify));

    const struct timespec only_access[2] = {kAccess, {0, UTIME_OMIT}};
    ASSERT_EQ(lutimens(link.c_str(), only_access), 0);
    EXPECT_TRUE(same(status(link).st_atim, kAccess));
    EXPECT_TRUE(same(status(link).st_mtim, kNewer));

    // A name that is no link gets its own times.
    ASSERT_EQ(lutimens(file_.c_str(), pair), 0);
    EXPECT_TRUE(same(status(file_).st_mtim, kNewer));

    // Relative to a directory, not following the link either.
    int dir_fd = open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir_fd, 0);
    ASSERT_EQ(lutimensat(dir_fd, "link", only_access), 0);
    close(dir_fd);
    EXPECT_TRUE(same(status(file_).st_atim, kNewer));
}

struct stat with_mtime(struct stat st, time_t seconds, long nanoseconds)
{
    st.st_mtim = {seconds, nanoseconds};
    return st;
}

TEST_F(Timestamps, PlainComparison)
{
    struct stat base = status(file_);
    struct
    {
        time_t dst_s;
        long dst_ns;
        time_t src_s;
        long src_ns;
        int result;
    } cases[] = {
        {10, 5, 10, 5, 0}, {10, 5, 10, 6, -1}, {10, 6, 10, 5, 1}, {9, 999999999, 10, 0, -1}, {11, 0, 10, 999, 1},
    };
    for (const auto& c : cases)
    {
        struct stat dst = with_mtime(base, c.dst_s, c.dst_ns);
        struct stat src = with_mtime(base, c.src_s, c.src_ns);
        EXPECT_EQ(utimecmp(file_.c_str(), &dst, &src, 0), c.result) << c.dst_s << "." << c.dst_ns;
    }
}

// A destination whose three timestamps are whole even seconds looks as if
// its file system stored only those.
struct stat coarse_destination(const std::string& name, time_t seconds)
{
    const struct timespec pair[2] = {{seconds, 0}, {seconds, 0}};
    EXPECT_EQ(utimens(name.c_str(), pair), 0);
    struct stat st = status(name);
    st.st_ctim = {seconds, 0};
    return st;
}

TEST_F(Timestamps, TruncatingComparisonProbesTheDestination)
{
    const time_t ten = 36000;
    struct stat dst = coarse_destination(file_, ten);
    struct stat src = dst;

    // Clearly newer or older sources need no probe.
    src.st_mtim = {ten + 2, 100000000};
    EXPECT_EQ(utimecmp(file_.c_str(), &dst, &src, UTIMECMP_TRUNCATE_SOURCE), -1);
    src.st_mtim = {ten - 5, 0};
    EXPECT_EQ(utimecmp(file_.c_str(), &dst, &src, UTIMECMP_TRUNCATE_SOURCE), 1);

    // Half a second apart: only probing tells.  This file system keeps
    // nanoseconds, so the source is newer, and the probe leaves the
    // destination's times as they were.
    src.st_mtim = {ten + 1, 500000000};
    EXPECT_EQ(utimecmp(file_.c_str(), &dst, &src, UTIMECMP_TRUNCATE_SOURCE), -1);
    struct stat after = status(file_);
    EXPECT_TRUE(same(after.st_mtim, dst.st_mtim));
    EXPECT_TRUE(same(after.st_atim, dst.st_atim));

    // The resolution is known now: the same question needs no probe.
    EXPECT_EQ(utimecmp(file_.c_str(), &dst, &src, UTIMECMP_TRUNCATE_SOURCE), -1);
}

} // namespace
