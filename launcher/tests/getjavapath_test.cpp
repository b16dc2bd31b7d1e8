#include "packrun.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class GetJavaPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/packrun-path-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }

    void TearDown() override
    {
        std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    // Creates root/<components...>/<file> with relative steps, so that paths
    // longer than a single system call accepts can be built.
    std::string makeFile(const std::string &relative)
    {
        int dir = open(root.c_str(), O_DIRECTORY | O_RDONLY);
        size_t begin = 0;
        for (size_t slash; (slash = relative.find('/', begin)) != std::string::npos; begin = slash + 1) {
            std::string component = relative.substr(begin, slash - begin);
            mkdirat(dir, component.c_str(), 0755);
            int next = openat(dir, component.c_str(), O_DIRECTORY | O_RDONLY);
            close(dir);
            dir = next;
        }
        close(openat(dir, relative.substr(begin).c_str(), O_CREAT | O_WRONLY, 0755));
        close(dir);
        return root + "/" + relative;
    }

    std::string root;
    char buffer[PATH_MAX + 1];
};

TEST_F(GetJavaPathTest, CutsTwoLevelsAndAppendsBinJava)
{
    std::string launcher = makeFile("jre/lib/packrun");
    ASSERT_EQ(getJavaPath(launcher.c_str(), buffer, 2), 0);
    EXPECT_EQ(std::string(buffer), root + "/jre/bin/java");
}

TEST_F(GetJavaPathTest, ResolvesDotsAndLinks)
{
    makeFile("jre/lib/packrun");
    makeFile("other/x");
    ASSERT_EQ(symlink((root + "/jre/lib/packrun").c_str(), (root + "/other/link").c_str()), 0);
    ASSERT_EQ(getJavaPath((root + "/other/../other/link").c_str(), buffer, 2), 0);
    EXPECT_EQ(std::string(buffer), root + "/jre/bin/java");
}

TEST_F(GetJavaPathTest, UnresolvablePathReportsRealpathError)
{
    EXPECT_EQ(getJavaPath((root + "/missing/packrun").c_str(), buffer, 2), ENOENT);
    EXPECT_EQ(getJavaPath("", buffer, 2), ENOENT);
}

// Paths with fewer than two levels to cut: "/" resolves to one '/' and "/tmp"
// has one as well, so the second cut finds none.
TEST(GetJavaPathShallowTest, TooFewLevelsFailsCleanly)
{
    char buffer[PATH_MAX + 1];
    for (const char *path : { "/", "/tmp" }) {
        SCOPED_TRACE(path);
        errno = 0;
        EXPECT_EQ(getJavaPath(path, buffer, 2), ENOENT);
        EXPECT_EQ(errno, ENOENT);
    }
}

// Exactly two levels below the root ("/tmp/<dir>"): the root's own bin/java.
TEST_F(GetJavaPathTest, TwoLevelsBelowRootGiveRootJava)
{
    ASSERT_EQ(getJavaPath(root.c_str(), buffer, 2), 0);
    EXPECT_STREQ(buffer, "/bin/java");
}

// A resolved path of 4093 characters ending in "/a/p": cutting removes 4 and
// "/bin/java" adds 9, which would pass the PATH_MAX + 1 buffer.
TEST_F(GetJavaPathTest, ResultTooLongFailsCleanly)
{
    std::string relative;
    const size_t target = 4093 - root.size() - 1;
    while (relative.size() + 200 + 4 < target)
        relative += std::string(199, 'd') + "/";
    relative += std::string(target - relative.size() - 4, 'e') + "/a/p";
    std::string launcher = makeFile(relative);
    ASSERT_EQ(launcher.size(), 4093u);

    errno = 0;
    EXPECT_EQ(getJavaPath(launcher.c_str(), buffer, 2), ENAMETOOLONG);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

// The longest result that fits: exactly PATH_MAX characters.
TEST_F(GetJavaPathTest, ResultOfPathMaxCharactersFits)
{
    std::string relative;
    const size_t cut = PATH_MAX - 9;  // length left after the two cuts
    const size_t target = cut - root.size() - 1;
    while (relative.size() + 200 < target)
        relative += std::string(199, 'd') + "/";
    relative += std::string(target - relative.size(), 'e') + "/a/p";
    std::string launcher = makeFile(relative);

    ASSERT_EQ(getJavaPath(launcher.c_str(), buffer, 2), 0);
    EXPECT_EQ(strlen(buffer), static_cast<size_t>(PATH_MAX));
    EXPECT_EQ(std::string(buffer), launcher.substr(0, cut) + "/bin/java");
}

} // namespace
