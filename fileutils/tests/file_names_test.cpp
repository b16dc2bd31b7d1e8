/*
 * Checks two groups of functions: those that split and join names purely as text, and those that
 * decide whether two names mean the same file. The text group runs from tables of literals, with
 * heap results freed through owned(). The identity group runs in a temporary tree that the fixture
 * creates and makes the working directory, so its relative names resolve there. Its hash functions
 * are first checked alone and then plugged into a hash_table that records seen files.
 */
#include "file_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "file_identity.h"
#include "hash_table.h"
#include "program.h"

namespace
{

namespace fs = std::filesystem;

// Copies before it frees; text must be a non-null malloc result that nobody uses afterwards.
std::string owned(char* text)
{
    std::string result = text;
    free(text);
    return result;
}

TEST(FileNames, Components)
{
    struct
    {
        const char* name;
        const char* last;
        // Counts bytes within name, so "a" gives 0 although dir is ".", which does not occur in
        // it; "//a//b//" gives 3, the length of "//a" without the slashes that follow.
        size_t dir_length;
        const char* dir;
    } cases[] = {
        {"//a//b//", "b//", 3, "//a"},
        {"a/b/", "b/", 1, "a"},
        {"a/b", "b", 1, "a"},
        {"/a", "a", 1, "/"},
        {"a", "a", 0, "."},
        {"a//b/", "b/", 1, "a"},
        {"/", "", 1, "/"},
        {"//", "", 1, "/"},
        {"", "", 0, "."},
        {"file", "file", 0, "."},
        {"/file", "file", 1, "/"},
        {"/usr/lib/x", "x", 8, "/usr/lib"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(last_component(c.name), c.last) << c.name;
        EXPECT_EQ(dir_len(c.name), c.dir_length) << c.name;
        EXPECT_EQ(owned(mdir_name(c.name)), c.dir) << c.name;
        EXPECT_EQ(owned(dir_name(c.name)), c.dir) << c.name;
    }
}

TEST(FileNames, BaseLength)
{
    struct
    {
        const char* name;
        // Trailing slashes do not count, but a name of nothing but slashes keeps one: "b//" and
        // "//" both give 1.
        size_t length;
    } cases[] = {{"b//", 1}, {"/", 1}, {"", 0}, {"abc", 3}, {"abc/", 3}, {"//", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(base_len(c.name), c.length) << c.name;
}

TEST(FileNames, Concatenation)
{
    struct
    {
        const char* dir;
        const char* base;
        // "dir//" loses its extra slash, while "/" with "/x" gets "./" in between, which keeps the
        // result from starting with two slashes.
        const char* joined;
    } cases[] = {
        {"dir", "x", "dir/x"}, {"dir/", "x", "dir/x"}, {"dir//", "x", "dir/x"},
        {"/", "x", "/x"},      {"/", "/x", "/./x"},    {"d", "/x", "d/x"},
        {"a/b", "c", "a/b/c"}, {"", "x", "x"},         {"dir", "", "dir/"},
    };
    for (const auto& c : cases)
    {
        char* base_in_result = nullptr;
        char* joined = file_name_concat(c.dir, c.base, &base_in_result);
        EXPECT_STREQ(joined, c.joined) << c.dir << " + " << c.base;
        // Compared before joined is freed, since the pointer leads into that buffer.
        EXPECT_STREQ(base_in_result, c.base) << c.dir << " + " << c.base;
        free(joined);
        EXPECT_EQ(owned(mfile_name_concat(c.dir, c.base, nullptr)), c.joined);
    }
}

// A directory tree made for the identity tests; the working directory is
// moved into it.
class FileIdentity : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array.
        char pattern[] = "/tmp/fileutils-names-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        saved_cwd_ = fs::current_path();
        fs::current_path(dir_);
        fs::create_directory("a");
        fs::create_directory("d");
        fs::create_directory_symlink("a", "c");
        std::ofstream("a/b") << "x";
        std::ofstream("a/other") << "y";
    }
    void TearDown() override
    {
        // Leave the tree first; otherwise the process would stay in a deleted directory.
        fs::current_path(saved_cwd_);
        fs::remove_all(dir_);
    }
    std::string dir_;
    fs::path saved_cwd_;
};

TEST_F(FileIdentity, SameName)
{
    EXPECT_TRUE(same_name("a/./b", "a/b"));
    EXPECT_TRUE(same_name("a/b", "a/b/"));
    EXPECT_TRUE(same_name("b", "./b"));
    EXPECT_TRUE(same_name((dir_ + "/a/b").c_str(), "a/b"));
    EXPECT_FALSE(same_name("a/b", "c/b")); // the link itself is compared
    EXPECT_FALSE(same_name("a/b", "d/b"));
    EXPECT_FALSE(same_name("a/b", "a/c"));
    // Different last components need no query, even of missing directories.
    EXPECT_FALSE(same_name("missing/b", "missing/c"));
}

TEST_F(FileIdentity, UnqueryableDirectoryEndsTheProgram)
{
    // The statement runs in a child process, so the exit, the locale and the program name do not
    // reach the other tests.
    EXPECT_EXIT(
        {
            setlocale(LC_ALL, "C");
            set_program_name("prog");
            same_name("missing/b", "a/b");
        },
        ::testing::ExitedWithCode(1), "^prog: missing: No such file or directory\n$");
}

TEST_F(FileIdentity, TripleHashes)
{
    char name[] = "ab";
    file_triple t = {name, 5, 9};
    // hash_pjw("ab") is 49762: 762 in 1000 buckets, exclusive-or 5.
    EXPECT_EQ(triple_hash(&t, 1000), 767u);
    t.st_ino = 1234;
    EXPECT_EQ(triple_hash_no_name(&t, 100), 34u);
}

TEST_F(FileIdentity, SeenFileSets)
{
    struct stat b_status;
    struct stat other_status;
    ASSERT_EQ(stat("a/b", &b_status), 0);
    ASSERT_EQ(stat("a/other", &other_status), 0);

    hash_table* set = hash_initialize(10, nullptr, triple_hash_no_name, triple_compare, triple_free);
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(seen_file(set, "a/b", &b_status));
    record_file(set, "a/b", &b_status);
    record_file(set, "a/./b", &b_status); // equal by same_name: not added
    EXPECT_EQ(hash_get_n_entries(set), 1u);
    EXPECT_TRUE(seen_file(set, "a/b", &b_status));
    EXPECT_FALSE(seen_file(set, "a/other", &other_status));
    // The status is that of the recorded file, but the name differs, so the status alone does not
    // make a match.
    EXPECT_FALSE(seen_file(set, "a/other", &b_status));
    record_file(set, "a/other", &other_status);
    EXPECT_TRUE(seen_file(set, "a/other", &other_status));
    hash_free(set);

    hash_table* by_text = hash_initialize(10, nullptr, triple_hash, triple_compare_ino_str, triple_free);
    record_file(by_text, "a/b", &b_status);
    EXPECT_TRUE(seen_file(by_text, "a/b", &b_status));
    // In this set names count as text, so the extra slash is enough for a miss.
    EXPECT_FALSE(seen_file(by_text, "a//b", &b_status));
    hash_free(by_text);

    // A null set is accepted: recording does nothing and the lookup answers false.
    record_file(nullptr, "a/b", &b_status);
    EXPECT_FALSE(seen_file(nullptr, "a/b", &b_status));
}

} // namespace
