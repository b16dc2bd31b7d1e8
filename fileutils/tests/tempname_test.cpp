// Temporary names, uniform random integers and the random byte sources.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "program.h"
#include "rand_isaac.h"
#include "randint.h"
#include "randread.h"
#include "temp_dir.h"
#include "tempname.h"

namespace
{

const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool only_alphabet(const std::string& text)
{
    // Empty text passes as well, so callers check the length separately.
    return text.find_first_not_of(kAlphabet) == std::string::npos;
}

TEST(Tempname, KindsFillOnlyTheXRun)
{
    TempDir dir;
    struct
    {
        int kind;
        // Compared with mode_of, which gives 0 for a missing name; the 0 row therefore proves that
        // GT_NOCREATE left nothing on disk.
        mode_t type_and_mode; // 0: nothing is made
    } cases[] = {
        {GT_FILE, S_IFREG | 0600},
        {GT_DIR, S_IFDIR | 0700},
        {GT_NOCREATE, 0},
    };
    // With nothing masked, the mode found is exactly the one asked for, and a stray group or other
    // permission would show.
    umask(0);
    for (const auto& c : cases)
    {
        std::string tmpl = dir / "OsXXXXXX.tmp";
        std::vector<char> text(tmpl.begin(), tmpl.end());
        text.push_back('\0');
        // The 4 is the length of ".tmp"; the run of X is looked for just before that suffix.
        int result = gen_tempname(text.data(), 4, 0, c.kind);
        ASSERT_GE(result, 0) << c.kind;
        // Only for GT_FILE is the result a descriptor that needs closing.
        if (c.kind == GT_FILE)
            close(result);
        std::string name = text.data();
        ASSERT_EQ(name.size(), tmpl.size());
        // The last ten characters are the six replaced ones and the four of the suffix.
        EXPECT_EQ(name.substr(0, name.size() - 10), dir / "Os");
        EXPECT_TRUE(only_alphabet(name.substr(name.size() - 10, 6))) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
        EXPECT_EQ(mode_of(name) & (S_IFMT | 07777), c.type_and_mode) << name;
    }
    // The umask belongs to the whole process, so the tests that follow run with this value.
    umask(022);
}

TEST(Tempname, TemplatesThatCannotHoldTheName)
{
    for (const char* tmpl : {"dir/OsXXXXX", "XXXXX", "OsXXXXXX.t", ""})
    {
        std::string text = tmpl;
        errno = 0;
        // Five X are too few. For "OsXXXXXX.t" a suffix length of 3 claims "X.t", which leaves
        // only five X before it.
        EXPECT_EQ(gen_tempname(&text[0], strcmp(tmpl, "OsXXXXXX.t") == 0 ? 3 : 0, 0, GT_NOCREATE), -1) << tmpl;
        EXPECT_EQ(errno, EINVAL) << tmpl;
    }
}

// Script and record for scripted_try: errors is filled in before the search, names grows by one
// with each try.
struct TryLog
{
    std::vector<std::string> names;
    std::vector<int> errors; // of the tries in order; the rest succeed
};

// Fails with the scripted errors in turn, then returns 42 for every further try. With two errors,
// tries 0 and 1 fail and try 2 succeeds.
int scripted_try(char* name, void* argument)
{
    auto* log = static_cast<TryLog*>(argument);
    log->names.push_back(name);
    size_t attempt = log->names.size() - 1;
    if (attempt < log->errors.size())
    {
        errno = log->errors[attempt];
        return -1;
    }
    return 42;
}

TEST(Tempname, TryFunctionResults)
{
    // Two names taken, then success: three names tried, errno as at entry.
    TryLog log;
    log.errors = {EEXIST, EEXIST};
    char tmpl[] = "dir/OsXXXXXX";
    // An arbitrary value that must survive: the EEXIST of the two failed tries may not leak out of
    // a successful search.
    errno = 1234;
    EXPECT_EQ(try_tempname(tmpl, 0, &log, scripted_try), 42);
    EXPECT_EQ(errno, 1234);
    ASSERT_EQ(log.names.size(), 3u);
    EXPECT_EQ(std::set<std::string>(log.names.begin(), log.names.end()).size(), 3u);
    // The template is rewritten in place and ends up holding the name that succeeded.
    EXPECT_EQ(log.names.back(), tmpl);

    // Another error ends the search with it.
    TryLog refused;
    refused.errors = {EEXIST, EACCES};
    char other[] = "OsXXXXXX";
    EXPECT_EQ(try_tempname(other, 0, &refused, scripted_try), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(refused.names.size(), 2u);
}

TEST(Tempname, ThousandsOfNamesNeverCollide)
{
    TempDir dir;
    std::set<std::string> names;
    for (int i = 0; i < 5000; i++)
    {
        std::string tmpl = dir / "tXXXXXX";
        int fd = gen_tempname(&tmpl[0], 0, 0, GT_FILE);
        ASSERT_GE(fd, 0) << i;
        close(fd);
        // The set drops duplicates, so its size equals the number of rounds only if all names
        // differ. The files stay in place until dir goes, so later names have to avoid them.
        names.insert(tmpl);
    }
    EXPECT_EQ(names.size(), 5000u);
}

// A file source over the given bytes.
class ByteFile
{
  public:
    explicit ByteFile(const std::vector<unsigned char>& bytes)
    {
        write_file(name_, std::string(bytes.begin(), bytes.end()));
    }
    const char* name() const { return name_.c_str(); }

  private:
    // Must be declared before name_, whose initializer uses it. Both are ready when the
    // constructor body writes the file, and the directory is removed with the object.
    TempDir dir_;
    std::string name_ = dir_ / "bytes";
};

TEST(Randint, DrawsTakeOnlyTheBytesTheyNeed)
{
    // The draws use 7, then 200, then 1 and 2 together; the 3 stays unread.
    ByteFile bytes({7, 200, 1, 2, 3});
    randint_source* s = randint_all_new(bytes.name(), 8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(randint_genmax(s, 0), 0u); // reads nothing
    EXPECT_EQ(randint_genmax(s, 255), 7u);
    EXPECT_EQ(randint_genmax(s, 255), 200u);
    // A range of 65536 needs two bytes, and the first one read is the more significant: 1 * 256 +
    // 2.
    EXPECT_EQ(randint_genmax(s, 65535), 0x0102u);
    EXPECT_EQ(randint_all_free(s), 0);
}

TEST(Randint, LeftoverRandomnessIsReused)
{
    // 200 of 0..255 gives 200 % 10 = 0 and keeps 20 of 0..24; the next two
    // draws of 0..4 come from that without reading (the source has no more).
    ByteFile bytes({200});
    randint_source* s = randint_all_new(bytes.name(), 8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(randint_genmax(s, 9), 0u);
    // The kept 20 gives 20 % 5 = 0 and leaves 20 / 5 = 4 of 0..4, which is the whole of the next
    // draw.
    EXPECT_EQ(randint_genmax(s, 4), 0u);
    EXPECT_EQ(randint_genmax(s, 4), 4u);
    randint_all_free(s);

    // A byte beyond the largest multiple of the range is not used as it is.
    ByteFile rejected({250, 3});
    s = randint_all_new(rejected.name(), 8);
    ASSERT_NE(s, nullptr);
    // The largest multiple of 62 within 256 is 248. 250 lies beyond it, so 250 - 248 = 2 is kept
    // as a value of 0..7 and joined with the next byte: 2 * 256 + 3 = 515, and 515 % 62 = 19.
    EXPECT_EQ(randint_genmax(s, 61), (3u + 256u * 2u) % 62u);
    randint_all_free(s);
}

TEST(Randint, UniformOverAFixedByteStream)
{
    // The seed is fixed, so the stream and the outcome are the same in every run.
    std::mt19937 generator(12345);
    std::vector<unsigned char> stream(200000);
    for (auto& byte : stream)
        byte = static_cast<unsigned char>(generator() & 0xFF);
    ByteFile bytes(stream);
    randint_source* s = randint_all_new(bytes.name(), 2048);
    ASSERT_NE(s, nullptr);
    // 124000 draws over 62 values make 2000 expected for each. The stream has about 1.6 bytes per
    // draw, which leaves room for rejected bytes.
    constexpr int kDraws = 124000;
    std::vector<int> counts(62);
    for (int i = 0; i < kDraws; i++)
        counts[randint_genmax(s, 61)]++;
    randint_all_free(s);
    double expected = kDraws / 62.0;
    double chi_square = 0;
    for (int count : counts)
        chi_square += (count - expected) * (count - expected) / expected;
    // 61 degrees of freedom: 99.6 is the 0.1 % point.  A plain modulo would
    // favour 0-7 by a quarter and give thousands.
    EXPECT_LT(chi_square, 99.6);
}

TEST(Randread, GeneratorAndFileSources)
{
    randread_source* s = randread_new(nullptr, 64);
    ASSERT_NE(s, nullptr);
    std::vector<unsigned char> a(3000), b(3000);
    // Taking one byte first puts the following large read at an odd offset in both the source and
    // the destination.
    randread(s, a.data(), 1);
    randread(s, a.data() + 1, a.size() - 1); // unaligned, across blocks
    randread(s, b.data(), b.size());
    EXPECT_NE(a, b);
    EXPECT_EQ(randread_free(s), 0);

    errno = 0;
    EXPECT_EQ(randread_new("/nonexistent/source", 8), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(randint_all_new("/nonexistent/source", 8), nullptr);
}

// Global because the handler below captures nothing and gets only its one argument, the limit.
std::vector<int> handler_errors;

TEST(Randread, ShortFileCallsTheHandlerAndGoesOn)
{
    ByteFile bytes({1, 2});
    randread_source* s = randread_new(bytes.name(), 8);
    ASSERT_NE(s, nullptr);
    handler_errors.clear();
    unsigned char buffer[4] = {9, 9, 9, 9};
    // One more call of the handler per retry at end of file: stop after two.
    randread_set_handler(s,
                         [](const void* limit)
                         {
                             handler_errors.push_back(errno);
                             // randread tries again whenever the handler returns, so throwing is
                             // the way out of an endless loop at end of file.
                             if (handler_errors.size() >= *static_cast<const size_t*>(limit))
                                 throw 0;
                         });
    static const size_t limit = 2;
    randread_set_handler_arg(s, &limit);
    EXPECT_ANY_THROW(randread(s, buffer, sizeof buffer));
    // An errno of 0 in the handler tells end of file from a read error.
    EXPECT_EQ(handler_errors, (std::vector<int>{0, 0}));
    // The bytes read before the end are delivered even though the call never completes.
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], 2);
    randread_free(s);
}

TEST(RandreadDeathTest, EndOfFileEndsTheProgram)
{
    // The message expected below starts with this name.
    set_program_name("prog");
    ByteFile bytes({1});
    EXPECT_EXIT(
        {
            randread_source* s = randread_new(bytes.name(), 8);
            unsigned char buffer[4];
            randread(s, buffer, sizeof buffer);
        },
        ::testing::ExitedWithCode(1), "prog: '.*/bytes': end of file");
}

TEST(Isaac, PublishedOutputOfTheZeroSeed)
{
    isaac_state state;
    // isaac_seed gets nothing but the state, so the seed is whatever the state holds at that point
    // and has to be set first.
    memset(&state, 0, sizeof state);
    isaac_seed(&state);
    uint32_t block[kIsaacWords];
    isaac_refill(&state, block); // the published vectors start with the second block
    isaac_refill(&state, block);
    EXPECT_EQ(block[0], 0xf650e4c8u);
    EXPECT_EQ(block[1], 0xe448e96du);
    EXPECT_EQ(block[2], 0x98db2fb4u);
    EXPECT_EQ(block[3], 0xf5fad54fu);
}

} // namespace
