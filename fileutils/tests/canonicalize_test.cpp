/*
 * Checks how names become absolute under the three existence rules, with links followed or kept,
 * and how link targets of different lengths are read. The fixture builds a small tree in a
 * temporary working directory, against which the relative names resolve, and keeps that
 * directory's absolute name for the expected results. Failures are told apart by errno, which is
 * cleared before the call and compared after it.
 */
#include "canonicalize.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "temp_dir.h"

namespace
{

// A tree of directories and links; the working directory is moved into it.
//   dir/file          link_dir -> dir          chain1 -> chain2 -> dir/file
//   self -> self      loop_a -> loop_b -> loop_a
//   abs -> <root>/dir (absolute)              dangling -> missing
//   x/y/              l -> x/y                 up -> ../<root name>/dir
class Canonicalize : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The name is asked of the system, not taken from the temporary directory's own path:
        // getcwd gives it free of links, just as the resolved names will be.
        char* cwd = getcwd(nullptr, 0);
        root_ = cwd;
        free(cwd);
        ASSERT_EQ(mkdir("dir", 0755), 0);
        write_file("dir/file", "x");
        ASSERT_EQ(mkdir("x", 0755), 0);
        ASSERT_EQ(mkdir("x/y", 0755), 0);
        make_link("dir", "link_dir");
        make_link("chain2", "chain1");
        make_link("dir/file", "chain2");
        make_link("self", "self");
        make_link("loop_b", "loop_a");
        make_link("loop_a", "loop_b");
        make_link(root_ + "/dir", "abs");
        make_link("missing", "dangling");
        make_link("x/y", "l");
        // For a root of /tmp/t1 the link reads "../t1/dir", so following it leaves the tree and
        // comes back in through the parent.
        std::string root_name = root_.substr(root_.rfind('/') + 1);
        make_link("../" + root_name + "/dir", "up");
    }

    static void make_link(const std::string& target, const std::string& name)
    {
        // A target is stored as text and need not exist, which is why chain1, loop_a and dangling
        // can be made before or without theirs.
        ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0) << name;
    }

    // Built before SetUp runs, so the relative names made there land inside the temporary
    // directory.
    TempDir dir_{true};
    std::string root_;
};

// "@" in an expected name stands for the tree's absolute name.
std::string expand(const std::string& pattern, const std::string& root)
{
    // With root /tmp/t1, "@/x" becomes "/tmp/t1/x". A pattern without the mark, such as "/", comes
    // back unchanged.
    std::string result;
    for (char c : pattern)
        result += c == '@' ? root : std::string(1, c);
    return result;
}

struct Case
{
    const char* name;
    // One existence rule, to which CAN_NOLINKS may be added. Two rules together are refused with
    // EINVAL.
    int mode;
    const char* expected; // null: the call fails with error
    int error;
};

TEST_F(Canonicalize, ExistenceRulesLinksAndLoops)
{
    // CAN_EXISTING wants every component, CAN_ALL_BUT_LAST lets the last be missing, and
    // CAN_MISSING accepts gaps anywhere, even a loop, whose name is then kept. Links are followed
    // before ".." is applied: l points to x/y, so "l/.." is "@/x", while with CAN_NOLINKS the two
    // cancel as text and leave "@".
    const Case cases[] = {
        {"dir/file", CAN_EXISTING, "@/dir/file", 0},
        {"./dir//file", CAN_EXISTING, "@/dir/file", 0},
        {"dir/", CAN_EXISTING, "@/dir", 0},
        {"link_dir/file", CAN_EXISTING, "@/dir/file", 0},
        {"chain1", CAN_EXISTING, "@/dir/file", 0},
        {"abs/file", CAN_EXISTING, "@/dir/file", 0},
        {"up/file", CAN_EXISTING, "@/dir/file", 0},
        {"l/..", CAN_EXISTING, "@/x", 0},
        {"a/../b/./c", CAN_MISSING, "@/b/c", 0},
        {"a/../b/./c", CAN_EXISTING, nullptr, ENOENT},
        {"a/../b/./c", CAN_ALL_BUT_LAST, nullptr, ENOENT},
        {"l/z", CAN_ALL_BUT_LAST, "@/x/y/z", 0},
        {"l/z/", CAN_ALL_BUT_LAST, "@/x/y/z", 0},
        {"l/z", CAN_EXISTING, nullptr, ENOENT},
        {"l/z", CAN_MISSING, "@/x/y/z", 0},
        {"self", CAN_EXISTING, nullptr, ELOOP},
        {"self", CAN_ALL_BUT_LAST, nullptr, ELOOP},
        {"self", CAN_MISSING, "@/self", 0},
        {"loop_a", CAN_EXISTING, nullptr, ELOOP},
        {"loop_a/more", CAN_MISSING, "@/loop_a/more", 0},
        {"dangling", CAN_EXISTING, nullptr, ENOENT},
        {"dangling", CAN_ALL_BUT_LAST, "@/missing", 0},
        {"dangling", CAN_MISSING, "@/missing", 0},
        {"dangling/more", CAN_ALL_BUT_LAST, nullptr, ENOENT},
        {"dir/file/x", CAN_EXISTING, nullptr, ENOTDIR},
        {"dir/file/x", CAN_ALL_BUT_LAST, nullptr, ENOTDIR},
        {"dir/file/x", CAN_MISSING, "@/dir/file/x", 0},
        {"/", CAN_EXISTING, "/", 0},
        {"//", CAN_EXISTING, "/", 0},
        {"/..", CAN_EXISTING, "/", 0},
        {"/../..//.", CAN_MISSING, "/", 0},
        {"", CAN_MISSING, nullptr, ENOENT},
        {"dir", CAN_ALL_BUT_LAST | CAN_MISSING, nullptr, EINVAL},
        // Logical resolution: ".." is textual and links stay in the name.
        {"l/..", CAN_EXISTING | CAN_NOLINKS, "@", 0},
        {"link_dir/file", CAN_EXISTING | CAN_NOLINKS, "@/link_dir/file", 0},
        {"dangling", CAN_EXISTING | CAN_NOLINKS, nullptr, ENOENT},
        {"no/such/../thing", CAN_MISSING | CAN_NOLINKS, "@/no/thing", 0},
    };
    for (const Case& c : cases)
    {
        errno = 0;
        char* result = canonicalize_filename_mode(c.name, c.mode);
        // Saved at once, because the checks and their messages may call functions that change
        // errno.
        int error = errno;
        if (c.expected)
        {
            EXPECT_EQ(owned(result), expand(c.expected, root_)) << c.name << " mode " << c.mode;
        }
        else
        {
            EXPECT_EQ(result, nullptr) << c.name << " mode " << c.mode << ": " << owned(result);
            EXPECT_EQ(error, c.error) << c.name << " mode " << c.mode << ": " << strerror(error);
        }
    }
}

TEST_F(Canonicalize, NullNameAndParentOfTheWorkingDirectory)
{
    // A null name is an invalid argument, unlike the empty name in the table above, which gives
    // ENOENT.
    errno = 0;
    EXPECT_EQ(canonicalize_filename_mode(nullptr, CAN_MISSING), nullptr);
    EXPECT_EQ(errno, EINVAL);

    // A tree directly under "/" leaves an empty string here, and the expected parent is then "/".
    std::string parent = root_.substr(0, root_.rfind('/'));
    EXPECT_EQ(owned(canonicalize_filename_mode("..", CAN_EXISTING)), parent.empty() ? "/" : parent);
}

TEST_F(Canonicalize, LongComponentsAndLinkTargets)
{
    // Components longer than the 4096-byte growth step, missing allowed.
    std::string long_component(5000, 'c');
    std::string name = long_component + "/" + long_component;
    EXPECT_EQ(owned(canonicalize_filename_mode(name.c_str(), CAN_MISSING)), root_ + "/" + name);

    // A link whose target and the rest of the name together exceed the
    // smallest link buffer: target "dir/./././..." then "/file".
    std::string target = "dir";
    // Starting at 3 bytes and adding 2 a time, the target stops at 3001, short enough for one
    // link.
    while (target.size() < 3000)
        target += "/.";
    make_link(target, "long_link");
    std::string rest = "long_link";
    // These 800 steps add 1600 bytes and "/file" 5 more, so target and remainder together need
    // 4606 bytes. Each "/." changes nothing in the result.
    for (int i = 0; i < 800; i++)
        rest += "/.";
    rest += "/file";
    EXPECT_EQ(owned(canonicalize_filename_mode(rest.c_str(), CAN_EXISTING)), root_ + "/dir/file");
}

TEST_F(Canonicalize, ReadLinkWithAnySizeHint)
{
    std::string target(2000, 't');
    make_link(target, "long");
    // The hints lie below, at and just above the 2000-byte length. readlink does not say when it
    // cuts a target short, so a buffer filled exactly must not be taken for a complete answer.
    for (size_t hint : {0, 1, 1024, 1999, 2000, 2001, 100000})
        EXPECT_EQ(owned(areadlink_with_size("long", hint)), target) << "hint " << hint;
    EXPECT_EQ(owned(areadlink_with_size("l", 0)), "x/y");

    errno = 0;
    // A regular file exists but is no link, hence EINVAL; a missing name below gives ENOENT.
    EXPECT_EQ(areadlink_with_size("dir/file", 10), nullptr);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(areadlink_with_size("missing", 10), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
