// The extent scan and the security-context code with the kernel's extent
// map and libselinux replaced through link seams: this program is linked
// with ioctl and the context calls wrapped.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "copy-data.h"
#include "extent-scan.h"
#include "program.h"
#include "selinux.h"
#include "temp_dir.h"

namespace
{

// Batches of (start, length, flags) the wrapped FIEMAP request answers
// with, one per request; an empty script lets requests fail.
std::vector<std::vector<fiemap_extent>> fiemap_script;
std::vector<uint64_t> request_starts;

// What the wrapped context calls answer and what they were asked.
std::string path_context;
int lsetfilecon_errno = 0;
std::vector<std::string> calls;

fiemap_extent extent(uint64_t start, uint64_t length, uint32_t flags = 0)
{
    fiemap_extent e = {};
    e.fe_logical = start;
    e.fe_length = length;
    e.fe_flags = flags;
    return e;
}

} // namespace

extern "C" int __real_ioctl(int, unsigned long, ...);

extern "C" int __wrap_ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    if (request != FS_IOC_FIEMAP)
        return __real_ioctl(fd, request, argument);
    auto* map = static_cast<struct fiemap*>(argument);
    request_starts.push_back(map->fm_start);
    if (fiemap_script.empty())
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    const auto& batch = fiemap_script.front();
    map->fm_mapped_extents = static_cast<uint32_t>(batch.size());
    for (size_t i = 0; i < batch.size(); i++)
        map->fm_extents[i] = batch[i];
    fiemap_script.erase(fiemap_script.begin());
    return 0;
}

extern "C" int __wrap_matchpathcon(const char* path, mode_t, char** context)
{
    calls.push_back(std::string("matchpathcon ") + path);
    if (path_context.empty())
    {
        errno = ENOENT;
        return -1;
    }
    *context = strdup(path_context.c_str());
    return 0;
}

extern "C" int __wrap_matchpathcon_init_prefix(const char*, const char* prefix)
{
    calls.push_back(std::string("init ") + prefix);
    return 0;
}

extern "C" int __wrap_lsetfilecon(const char* path, const char* context)
{
    calls.push_back(std::string("lsetfilecon ") + path + " " + context);
    errno = lsetfilecon_errno;
    return lsetfilecon_errno ? -1 : 0;
}

namespace
{

class ExtentScan : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        fiemap_script.clear();
        request_starts.clear();
    }

    // (start, length, flags) of the batch read.
    static std::vector<std::vector<uint64_t>> records(const extent_scan& scan)
    {
        std::vector<std::vector<uint64_t>> result;
        for (size_t i = 0; i < scan.ei_count; i++)
            result.push_back({static_cast<uint64_t>(scan.extents[i].extent_start), scan.extents[i].extent_length,
                              scan.extents[i].extent_flags});
        return result;
    }
};

TEST_F(ExtentScan, MergesTrimsAndRefuses)
{
    constexpr uint32_t kUnwritten = FIEMAP_EXTENT_UNWRITTEN;
    constexpr uint32_t kLast = FIEMAP_EXTENT_LAST;
    struct
    {
        std::vector<std::vector<fiemap_extent>> script;
        bool result;
        std::vector<std::vector<uint64_t>> records;
        bool first_request_failed;
        bool reached_end;
    } cases[] = {
        // Consecutive extents of equal flags become one record.
        {{{extent(0, 4096), extent(4096, 4096), extent(12288, 4096, kLast)}},
         true,
         {{0, 8192, 0}, {12288, 4096, kLast}},
         false,
         true},
        // An overlapping extent is trimmed to the end of the data kept.
        {{{extent(0, 8192), extent(4096, 8192, kUnwritten | kLast)}},
         true,
         {{0, 8192, 0}, {8192, 4096, kUnwritten | kLast}},
         false,
         true},
        // One wholly inside earlier data fails the first request.
        {{{extent(0, 8192), extent(1000, 1000, kUnwritten)}}, false, {}, true, false},
        // Without a last flag the scan asks again from the end; nothing more
        // mapped is the end.
        {{{extent(0, 4096)}, {}}, true, {{0, 4096, 0}}, false, true},
        // Nothing mapped at all, and a failing first request.
        {{{}}, false, {}, false, true},
        {{}, false, {}, true, false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
    {
        const auto& c = cases[i];
        fiemap_script = c.script;
        extent_scan scan;
        extent_scan_init(3, &scan);
        EXPECT_EQ(extent_scan_read(&scan), c.result) << i;
        if (c.result) {
            EXPECT_EQ(records(scan), c.records) << i;
        }
        EXPECT_EQ(scan.first_request_failed, c.first_request_failed) << i;
        EXPECT_EQ(scan.reached_end, c.reached_end) << i;
        extent_scan_free(&scan);
    }
}

TEST_F(ExtentScan, FullBatchesAreFetchedAgainFromTheLastEnd)
{
    // 73 separate extents over two requests: the batch keeps 72 and the
    // next request starts at the end of the last one kept.
    std::vector<fiemap_extent> first;
    for (uint64_t i = 0; i < 72; i++)
        first.push_back(extent(i * 8192, 4096));
    fiemap_script = {first, {extent(72 * 8192, 4096, FIEMAP_EXTENT_LAST)}};
    extent_scan scan;
    extent_scan_init(3, &scan);
    ASSERT_TRUE(extent_scan_read(&scan));
    EXPECT_EQ(scan.ei_count, 72u);
    EXPECT_FALSE(scan.reached_end);
    EXPECT_EQ(scan.next_offset, 71 * 8192 + 4096);
    extent_scan_free(&scan);
    ASSERT_TRUE(extent_scan_read(&scan));
    EXPECT_EQ(scan.ei_count, 1u);
    EXPECT_TRUE(scan.reached_end);
    EXPECT_EQ(request_starts, (std::vector<uint64_t>{0, 71 * 8192 + 4096}));
    extent_scan_free(&scan);
}

TEST_F(ExtentScan, WithoutExtentMapsZeroBlocksStillBecomeHoles)
{
    // Data, 1 MiB of zeros written out, data: every request fails, as on a
    // file system without extent maps.
    TempDir dir;
    std::string src = dir / "src";
    std::string dst = dir / "dst";
    std::string content = "head" + std::string(1 << 20, '\0') + "tail";
    write_file(src, content);
    ASSERT_EQ(truncate(src.c_str(), 4 << 20), 0); // and a trailing hole: sparse
    int in = open(src.c_str(), O_RDONLY);
    int out = open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    struct stat in_st, out_st;
    ASSERT_EQ(fstat(in, &in_st), 0);
    ASSERT_EQ(fstat(out, &out_st), 0);
    ASSERT_LT(in_st.st_blocks, in_st.st_size / 512);
    EXPECT_TRUE(copy_file_data(in, &in_st, out, &out_st, src.c_str(), dst.c_str(), SPARSE_AUTO, REFLINK_NEVER));
    close(in);
    close(out);
    EXPECT_EQ(request_starts, std::vector<uint64_t>{0}); // tried once, then the plain copy
    struct stat result;
    ASSERT_EQ(stat(dst.c_str(), &result), 0);
    EXPECT_EQ(result.st_size, 4 << 20);
    EXPECT_EQ(read_file(dst), read_file(src));
    EXPECT_LT(result.st_blocks, (1 << 20) / 512); // the written zeros became holes too
}

class Contexts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setlocale(LC_ALL, "C");
        set_program_name("prog");
        write_file(file_, "");
    }

    void TearDown() override
    {
        path_context.clear();
        lsetfilecon_errno = 0;
        calls.clear();
    }

    TempDir dir_;
    std::string file_ = dir_ / "f";
};

TEST_F(Contexts, PathDefaultContext)
{
    // SELinux off: no call at all.
    path_context = "system_u:object_r:bin_t:s0";
    set_path_default_context(file_.c_str(), 0);
    EXPECT_TRUE(calls.empty());

    // The first call loads the table below the name's first directory only.
    testing::internal::CaptureStderr();
    set_path_default_context(file_.c_str(), 1);
    set_path_default_context(file_.c_str(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(calls, (std::vector<std::string>{"init /tmp/", "matchpathcon " + file_,
                                               "lsetfilecon " + file_ + " " + path_context, "matchpathcon " + file_,
                                               "lsetfilecon " + file_ + " " + path_context}));

    struct
    {
        std::string context;
        int error;
        std::string message;
    } cases[] = {
        {"<<none>>", 0, ""},
        {"", 0, ""}, // no entry in the table
        {"system_u:object_r:bin_t:s0", ENOTSUP, ""},
        {"system_u:object_r:bin_t:s0", EPERM,
         "prog: warning: " + file_ +
             ": failed to change context to 'system_u:object_r:bin_t:s0': Operation not "
             "permitted\n"},
    };
    for (const auto& c : cases)
    {
        calls.clear();
        path_context = c.context;
        lsetfilecon_errno = c.error;
        testing::internal::CaptureStderr();
        set_path_default_context(file_.c_str(), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.context;
        EXPECT_EQ(calls.size(), c.context.empty() || c.context == "<<none>>" ? 1u : 2u) << c.context;
    }

    // A name that cannot be examined is left alone.
    calls.clear();
    set_path_default_context((dir_ / "missing").c_str(), 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Contexts, DefaultContextOfARelativeNameWithMissingParents)
{
    char saved[4096];
    ASSERT_TRUE(getcwd(saved, sizeof saved));
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    errno = 0;
    EXPECT_EQ(defaultcon("not/yet/made", S_IFREG), -1);
    EXPECT_EQ(errno, ENODATA);
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"matchpathcon " + dir_.path() + "/not/yet/made"}));
}

} // namespace
