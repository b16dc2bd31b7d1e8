// Allocation failures, made by a link seam: this test program is linked with
// malloc wrapped, so the support library's allocations can be refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "alloc.h"
#include "canonicalize.h"
#include "file_identity.h"
#include "hash_table.h"
#include "program.h"

// Allocations that still succeed before every further one is refused; -1
// refuses none.
static long allocations_left = -1;

// Sizes of the requests made while recording is on (without allocating).
static bool recording = false;
static size_t recorded_sizes[64];
static size_t recorded_count = 0;

extern "C" void* __real_malloc(size_t n);

extern "C" void* __wrap_malloc(size_t n)
{
    if (recording && recorded_count < sizeof recorded_sizes / sizeof recorded_sizes[0])
        recorded_sizes[recorded_count++] = n;
    if (allocations_left == 0)
        return nullptr;
    if (allocations_left > 0)
        allocations_left--;
    return __real_malloc(n);
}

namespace
{

const void* entry(uintptr_t value)
{
    return reinterpret_cast<const void*>(value);
}

// Distinct buckets in the smallest table, one bucket in any larger one.
size_t spread_then_collide(const void* p, size_t n)
{
    return n == 11 ? reinterpret_cast<uintptr_t>(p) % n : 0;
}

TEST(AllocationFailure, FailedRehashLosesNoEntry)
{
    hash_table* t = hash_initialize(0, nullptr, spread_then_collide, nullptr, nullptr);
    ASSERT_NE(t, nullptr);
    for (uintptr_t v = 1; v <= 5; v++)
        ASSERT_EQ(hash_insert(t, entry(v)), entry(v));

    // The new array can be had, the cells for the colliding entries cannot.
    allocations_left = 0;
    bool rehashed = hash_rehash(t, 100);
    allocations_left = -1;

    EXPECT_FALSE(rehashed);
    EXPECT_EQ(hash_get_n_buckets(t), 11u);
    EXPECT_EQ(hash_get_n_entries(t), 5u);
    EXPECT_EQ(hash_get_n_buckets_used(t), 5u);
    EXPECT_TRUE(hash_table_ok(t));
    for (uintptr_t v = 1; v <= 5; v++)
        EXPECT_EQ(hash_lookup(t, entry(v)), entry(v)) << v;

    // With memory the same rehash succeeds.
    EXPECT_TRUE(hash_rehash(t, 100));
    EXPECT_EQ(hash_get_n_buckets(t), 127u);
    EXPECT_EQ(hash_get_max_bucket_length(t), 5u);
    for (uintptr_t v = 1; v <= 5; v++)
        EXPECT_EQ(hash_lookup(t, entry(v)), entry(v)) << v;
    hash_free(t);
}

TEST(AllocationFailure, InsertionReportsLackOfMemory)
{
    hash_table* t = hash_initialize(0, nullptr, spread_then_collide, nullptr, nullptr);
    ASSERT_EQ(hash_insert(t, entry(1)), entry(1));

    allocations_left = 0;
    int result = hash_insert_if_absent(t, entry(12), nullptr); // needs a cell
    void* inserted = hash_insert(t, entry(23));
    allocations_left = -1;

    EXPECT_EQ(result, -1);
    EXPECT_EQ(inserted, nullptr);
    EXPECT_EQ(hash_get_n_entries(t), 1u);
    EXPECT_TRUE(hash_table_ok(t));
    EXPECT_EQ(hash_lookup(t, entry(12)), nullptr);
    hash_free(t);
}

void record_colliding_files_without_memory()
{
    set_program_name("prog");
    exit_failure = 2;
    hash_table* set = hash_initialize(0, nullptr, triple_hash_no_name, triple_compare_ino_str, triple_free);
    struct stat st = {};
    st.st_ino = 1;
    record_file(set, "a", &st);
    st.st_ino = 12;       // the same bucket
    allocations_left = 2; // the record and its name, not the cell
    record_file(set, "b", &st);
    _exit(0);
}

TEST(AllocationFailureDeathTest, FailedRecordEndsTheProgram)
{
    EXPECT_EXIT(record_colliding_files_without_memory(), ::testing::ExitedWithCode(2), "^prog: memory exhausted\n$");
}

void allocate_without_memory()
{
    set_program_name("prog");
    exit_failure = 2;
    allocations_left = 0;
    xmalloc(100);
    _exit(0);
}

TEST(AllocationFailureDeathTest, RefusedMemoryEndsTheProgram)
{
    EXPECT_EXIT(allocate_without_memory(), ::testing::ExitedWithCode(2), "^prog: memory exhausted\n$");
}

// The link buffers tried for a target of 2000 bytes.
std::vector<size_t> link_buffer_sizes(const char* link, size_t hint, char** target)
{
    recorded_count = 0;
    recording = true;
    *target = areadlink_with_size(link, hint);
    recording = false;
    return std::vector<size_t>(recorded_sizes, recorded_sizes + recorded_count);
}

TEST(AllocationFailure, LinkBufferGrowth)
{
    char dir[] = "/tmp/fileutils-link-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string link = std::string(dir) + "/link";
    std::string target_text(2000, 't');
    ASSERT_EQ(symlink(target_text.c_str(), link.c_str()), 0);

    char* target;
    EXPECT_EQ(link_buffer_sizes(link.c_str(), 0, &target),
              (std::vector<size_t>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048}));
    EXPECT_EQ(target, target_text);
    free(target);
    EXPECT_EQ(link_buffer_sizes(link.c_str(), 2000, &target), (std::vector<size_t>{1025, 2050}));
    EXPECT_EQ(target, target_text);
    free(target);
    EXPECT_EQ(link_buffer_sizes(link.c_str(), 500, &target), (std::vector<size_t>{501, 1002, 2004}));
    free(target);

    allocations_left = 0;
    errno = 0;
    target = areadlink_with_size(link.c_str(), 2000);
    allocations_left = -1;
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(errno, ENOMEM);

    unlink(link.c_str());
    rmdir(dir);
}

} // namespace
