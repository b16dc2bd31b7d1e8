/*
 * Checks the allocation helpers in two ways: successful calls by the memory and counts they
 * return, fatal ones by the way a child process ends. Fatal cases go through EXPECT_EXHAUSTED,
 * which sets the program name and exit status inside the child, so neither these settings nor a
 * lowered memory limit reaches the other tests. A statement that returns instead of exiting fails
 * its test. Blocks obtained in the parent are released by the test that asked for them.
 */
#include "alloc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "program.h"

namespace
{

// Runs an allocation in a child that must end it with "memory exhausted".
#define EXPECT_EXHAUSTED(status, ...)                                                                                  \
    EXPECT_EXIT(                                                                                                       \
        {                                                                                                              \
            set_program_name("prog");                                                                                  \
            exit_failure = (status);                                                                                   \
            __VA_ARGS__;                                                                                               \
        },                                                                                                             \
        ::testing::ExitedWithCode(status), "^prog: memory exhausted\n$")

void grow_past_the_limit()
{
    // This is 357913941 elements. Growing by half plus one would give 536870912, and at 4 bytes
    // each that is 2147483648, one past the signed 32-bit maximum.
    size_t n = 1431655764u / 4;
    // Kept reachable: the program ends inside the call, with the block alive.
    static void* volatile p;
    // Only 4 bytes really exist behind p, whatever n claims, so the call has to stop on the count
    // alone.
    p = xmalloc(4);
    x2nrealloc(p, &n, 4);
}

// Its only caller is compiled out under the address sanitizer, hence the attribute. The limit is
// 256 MiB and the request 1 GiB, so the system has to refuse it.
[[maybe_unused]] void allocate_beyond_the_address_limit()
{
    struct rlimit limit = {256u << 20, 256u << 20};
    setrlimit(RLIMIT_AS, &limit);
    xmalloc(1u << 30);
}

TEST(Alloc, FirstGrowthIsAbout64Bytes)
{
    struct
    {
        size_t element_size;
        // The count is 64 divided by the element size, rounded down but at least 1: size 3 gives
        // 21, while size 128 gives 0, raised to 1.
        size_t count;
    } cases[] = {{100, 1}, {8, 8}, {1, 64}, {64, 1}, {128, 1}, {3, 21}};
    for (const auto& c : cases)
    {
        size_t n = 0;
        void* p = x2nrealloc(nullptr, &n, c.element_size);
        EXPECT_EQ(n, c.count) << c.element_size;
        free(p);
    }
}

TEST(Alloc, GrowthByHalfPlusOne)
{
    size_t n = 0;
    char* p = static_cast<char*>(x2realloc(nullptr, &n));
    // Each step adds half, rounded down, plus one: 64 + 32 + 1 = 97, then 97 + 48 + 1 = 146.
    const size_t expected[] = {64, 97, 146, 220, 331};
    for (size_t want : expected)
    {
        EXPECT_EQ(n, want);
        memset(p, 'x', n); // the whole array is usable
        // The call also updates n, which the next round checks; the last round grows once more,
        // and that block is the one freed below.
        p = static_cast<char*>(x2realloc(p, &n));
    }
    free(p);

    // With a null pointer, a count other than zero is a request for that many elements and comes
    // back unchanged.
    size_t kept = 5;
    void* q = x2nrealloc(nullptr, &kept, 4);
    EXPECT_EQ(kept, 5u);
    free(q);
}

TEST(Alloc, ReallocToZeroFrees)
{
    void* p = xmalloc(10);
    // No free follows, because the call itself has to release p.
    EXPECT_EQ(xrealloc(p, 0), nullptr);
}

TEST(Alloc, CopiesAndZeroedMemory)
{
    char* s = xstrdup("abc");
    EXPECT_STREQ(s, "abc");
    free(s);
    // The null byte in the middle shows that the copy goes by size and does not stop as a string
    // copy would.
    const char bytes[] = {'a', '\0', 'b'};
    char* m = static_cast<char*>(xmemdup(bytes, sizeof bytes));
    EXPECT_EQ(memcmp(m, bytes, sizeof bytes), 0);
    free(m);
    unsigned char* z = static_cast<unsigned char*>(xzalloc(100));
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(z[i], 0);
    free(z);
    int* c = static_cast<int*>(xcalloc(10, sizeof(int)));
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(c[i], 0);
    free(c);
}

TEST(AllocDeathTest, OversizedRequestsEndTheProgram)
{
    // The same request runs with two statuses to show that the exit code follows exit_failure.
    EXPECT_EXHAUSTED(2, xnmalloc(65536, 65536));
    EXPECT_EXHAUSTED(1, xnmalloc(65536, 65536));
    // The smallest size over the limit; the conversion to size_t comes first so that the addition
    // is done in that type.
    EXPECT_EXHAUSTED(1, xmalloc(size_t{kMaxAllocation} + 1));
    // 65536 * 32768 is 2147483648, one past the signed 32-bit maximum; the next request reaches
    // the same product.
    EXPECT_EXHAUSTED(2, xcalloc(1u << 16, 1u << 15));
    EXPECT_EXHAUSTED(2, xnrealloc(nullptr, 1u << 30, 2));
    EXPECT_EXHAUSTED(2, xalloc_die());
}

TEST(AllocDeathTest, GrowthLimitEndsTheProgramBeforeGrowing)
{
    // Two thirds of the signed 32-bit maximum, divided by the element size.
    EXPECT_EXHAUSTED(2, grow_past_the_limit());
}

TEST(AllocDeathTest, RefusedMemoryEndsTheProgram)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address-space limits do not apply under the sanitizer";
#else
    EXPECT_EXHAUSTED(2, allocate_beyond_the_address_limit());
#endif
}

TEST(Alloc, ZeroSizedRequestsDoNotEndTheProgram)
{
    // Zero bytes may come back as null; anything else must be a block of its own that free takes
    // (the sanitizer build checks the free).
    void* blocks[] = {xmalloc(0), xcalloc(0, 8), xnmalloc(0, 8), xzalloc(0), xcalloc(8, 0)};
    // Compares each pair once while all the blocks are still held, since an address could be
    // reused after a free.
    for (size_t i = 0; i < std::size(blocks); i++) {
        for (size_t j = i + 1; j < std::size(blocks); j++) {
            if (blocks[i] != nullptr) {
                EXPECT_NE(blocks[i], blocks[j]) << "requests " << i << " and " << j << " share a block";
            }
        }
    }
    for (void* block : blocks)
        free(block);
}

TEST(Alloc, StringConcatenation)
{
    const char* parts[] = {"ab", "", "cd", "e"};
    char* s = xstrcat(4, parts);
    EXPECT_STREQ(s, "abcde");
    free(s);
    // A count of zero must still give an allocated empty string, whatever the array holds.
    s = xstrcat(0, parts);
    EXPECT_STREQ(s, "");
    free(s);
}

TEST(Alloc, Formatting)
{
    struct
    {
        // A std::string makes the comparison below one of text; two char pointers would be
        // compared by address.
        std::string expected;
        char* actual;
    } cases[] = {
        {"abcd", xasprintf("%s%s", "ab", "cd")}, {"x", xasprintf("%s", "x")},
        {"7-x", xasprintf("%d-%s", 7, "x")},     {"%s", xasprintf("%%s")},
        {"ab ", xasprintf("%s ", "ab")},         {"", xasprintf("%s", "")},
    };
    for (auto& c : cases)
    {
        ASSERT_NE(c.actual, nullptr);
        EXPECT_EQ(c.actual, c.expected);
        free(c.actual);
    }
}

TEST(Alloc, WorkingDirectory)
{
    char* cwd = xgetcwd();
    ASSERT_NE(cwd, nullptr);
    char buf[PATH_MAX];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    EXPECT_STREQ(cwd, buf);
    free(cwd);
}

} // namespace
