// The directory-tree walk over generated trees: order and information
// codes in each follow mode, cycles, instructions, large directories and
// descriptor use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cycle_check.h"
#include "fts.h"
#include "i_ring.h"
#include "program_runner.h"
#include "temp_dir.h"

namespace
{

// "path code" lines of a whole walk.
std::vector<std::string> walk(const std::vector<std::string>& roots, int options, fts_comparison compar = nullptr)
{
    std::vector<char*> argv;
    for (const auto& root : roots)
        argv.push_back(const_cast<char*>(root.c_str()));
    // The open call gets no count of the roots, so a null pointer must end the list.
    argv.push_back(nullptr);
    FTS* sp = rpl_fts_open(argv.data(), options, compar);
    EXPECT_NE(sp, nullptr);
    if (!sp)
        return {};
    std::vector<std::string> seen;
    while (FTSENT* p = rpl_fts_read(sp))
        seen.push_back(std::string(p->fts_path) + " " + std::to_string(p->fts_info));
    // A null entry ends the walk both at its end and on failure. Only errno tells the two apart,
    // so it is checked before the close can change it.
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(rpl_fts_close(sp), 0);
    return seen;
}

// A walk over the one root; the walk keeps its own copy of the name.
FTS* open_walk(std::string root, int options, fts_comparison compar = nullptr)
{
    char* roots[] = {root.data(), nullptr};
    return rpl_fts_open(roots, options, compar);
}

// The walk hands over pointers to entry pointers, hence the double dereference. Names are ordered
// by their bytes, which gives the tests that pass this function a fixed sequence to compare with.
int by_name(const FTSENT** a, const FTSENT** b)
{
    return strcmp((*a)->fts_name, (*b)->fts_name);
}

class TreeWalk : public ::testing::Test
{
  protected:
    // The working directory moves into the temporary one, so that the tests can name trees
    // relatively and expect short paths such as "d/e/g".
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(start_, sizeof start_));
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        // d/{f, e/{g}, link -> e, dangling -> nowhere}
        ASSERT_EQ(mkdir("d", 0755), 0);
        write_file("d/f", "x");
        ASSERT_EQ(mkdir("d/e", 0755), 0);
        write_file("d/e/g", "");
        ASSERT_EQ(symlink("e", "d/link"), 0);
        ASSERT_EQ(symlink("nowhere", "d/dangling"), 0);
    }

    void TearDown() override
    {
        EXPECT_STREQ(getcwd(now_, sizeof now_), dir_.path().c_str()); // the walk put it back
        // The process leaves the temporary directory here, before dir_ is destroyed along with the
        // fixture.
        ASSERT_EQ(chdir(start_), 0);
    }

    TempDir dir_;
    char start_[4096];
    char now_[4096];
};

TEST_F(TreeWalk, OrderAndCodesInEachMode)
{
    // The numbers are fts_info values: 1 is a directory before its contents and 6 the same
    // directory after them, 8 a regular file, 12 a link that is not followed.
    const std::vector<std::string> physical = {"d 1",   "d/dangling 12", "d/e 1",     "d/e/g 8",
                                               "d/e 6", "d/f 8",         "d/link 12", "d 6"};
    // With links followed, d/link is walked as a directory of its own, so g comes up under both
    // names. That is no cycle, since e is not an ancestor of the link. The dangling link has no
    // target to report and gets 13.
    const std::vector<std::string> logical = {"d 1",   "d/dangling 13", "d/e 1",      "d/e/g 8",  "d/e 6",
                                              "d/f 8", "d/link 1",      "d/link/g 8", "d/link 6", "d 6"};
    // The physical variants differ in how the walk reaches a directory and checks for cycles,
    // which must not show in the entries.
    struct
    {
        int options;
        const std::vector<std::string>& expected;
    } cases[] = {
        {FTS_PHYSICAL, physical},
        {FTS_PHYSICAL | FTS_CWDFD, physical},
        {FTS_PHYSICAL | FTS_NOCHDIR, physical},
        {FTS_PHYSICAL | FTS_CWDFD | FTS_TIGHT_CYCLE_CHECK, physical},
        {FTS_LOGICAL, logical},
    };
    for (const auto& c : cases)
        EXPECT_EQ(walk({"d"}, c.options, by_name), c.expected) << c.options;
}

TEST_F(TreeWalk, RootsAndTheirLinks)
{
    ASSERT_EQ(symlink("d/e", "root-link"), 0);
    // Without a comparison the roots come in the order given, and a root that is a link is
    // reported but not entered.
    EXPECT_EQ(walk({"root-link", "d/f"}, FTS_PHYSICAL | FTS_CWDFD),
              (std::vector<std::string>{"root-link 12", "d/f 8"}));
    // FTS_COMFOLLOW follows links given as roots even in a physical walk. The paths below keep the
    // name of the link, not that of its target.
    EXPECT_EQ(walk({"root-link"}, FTS_PHYSICAL | FTS_COMFOLLOW | FTS_CWDFD),
              (std::vector<std::string>{"root-link 1", "root-link/g 8", "root-link 6"}));
    // Trailing slashes of longer names go, unless kept verbatim.
    EXPECT_EQ(walk({"d/e//"}, FTS_PHYSICAL | FTS_CWDFD), (std::vector<std::string>{"d/e 1", "d/e/g 8", "d/e 6"}));
    EXPECT_EQ(walk({"d/e//"}, FTS_PHYSICAL | FTS_CWDFD | FTS_VERBATIM),
              (std::vector<std::string>{"d/e// 1", "d/e//g 8", "d/e// 6"}));
    // A root that cannot be queried becomes an entry with code 10, and the walk goes on to the
    // next root.
    EXPECT_EQ(walk({"missing", "d/f"}, FTS_PHYSICAL | FTS_CWDFD), (std::vector<std::string>{"missing 10", "d/f 8"}));
    // With a comparison the roots are sorted too.
    EXPECT_EQ(walk({"d/f", "d/e/g"}, FTS_PHYSICAL | FTS_CWDFD, by_name),
              (std::vector<std::string>{"d/e/g 8", "d/f 8"}));
}

TEST_F(TreeWalk, DotsOnRequestAndUnqueriedEntries)
{
    // The dot entries get code 5 and are not descended into. They sort before g because a dot is a
    // lower byte than a letter.
    EXPECT_EQ(walk({"d/e"}, FTS_PHYSICAL | FTS_CWDFD | FTS_SEEDOT, by_name),
              (std::vector<std::string>{"d/e 1", "d/e/. 5", "d/e/.. 5", "d/e/g 8", "d/e 6"}));
    // Entries of a known non-directory type are not queried.
    auto seen = walk({"d"}, FTS_PHYSICAL | FTS_CWDFD | FTS_NOSTAT);
    // This walk has no comparison, so the order within a directory is not fixed and the lines are
    // sorted before they are compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"d 1", "d 6", "d/dangling 11", "d/e 1", "d/e 6", "d/e/g 11", "d/f 11",
                                              "d/link 11"}));
}

TEST_F(TreeWalk, LogicalCycle)
{
    ASSERT_EQ(symlink("..", "d/e/up"), 0);
    // The link leads back to d: a cycle, not followed again.
    auto seen = walk({"d"}, FTS_LOGICAL, by_name);
    // Code 2 marks a directory that is already an ancestor of the entry.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "d/e/up 2"), seen.end());
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const std::string& line) { return line.find("/up/") != std::string::npos; }),
              0);
}

TEST_F(TreeWalk, InstructionsAndChildren)
{
    FTS* sp = open_walk("d", FTS_PHYSICAL | FTS_CWDFD, by_name);
    ASSERT_NE(sp, nullptr);

    FTSENT* p = rpl_fts_read(sp);
    ASSERT_EQ(p->fts_info, FTS_D);
    // Listing the children ahead does not use them up: the reads below still return each of them.
    FTSENT* child = rpl_fts_children(sp, 0);
    std::vector<std::string> names;
    for (; child; child = child->fts_link)
        names.push_back(child->fts_name);
    EXPECT_EQ(names, (std::vector<std::string>{"dangling", "e", "f", "link"}));
    errno = 0;
    EXPECT_EQ(rpl_fts_children(sp, 7), nullptr);
    EXPECT_EQ(errno, EINVAL);
    // A refused instruction gives 1, not -1.
    EXPECT_EQ(rpl_fts_set(sp, p, 5), 1);
    EXPECT_EQ(errno, EINVAL);

    // The root was read before the loop, so its line is put in by hand.
    std::vector<std::string> seen = {"d 1"};
    while ((p = rpl_fts_read(sp)))
    {
        seen.push_back(std::string(p->fts_path) + " " + std::to_string(p->fts_info));
        // Skipping drops the contents of e but not its second visit, so "d/e 6" follows "d/e 1"
        // directly.
        if (strcmp(p->fts_name, "e") == 0 && p->fts_info == FTS_D)
            rpl_fts_set(sp, p, FTS_SKIP);
        // The followed link is returned a second time, now as a directory. The test for FTS_SL
        // limits the instruction to the first visit.
        if (strcmp(p->fts_name, "link") == 0 && p->fts_info == FTS_SL)
            rpl_fts_set(sp, p, FTS_FOLLOW);
        // The entry keeps fts_number between its visits. The first visit sees 0 and asks for
        // another, the second sees 1 and does not; without the count f would be returned forever.
        if (strcmp(p->fts_name, "f") == 0 && p->fts_number++ == 0)
            rpl_fts_set(sp, p, FTS_AGAIN);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"d 1", "d/dangling 12", "d/e 1", "d/e 6", "d/f 8", "d/f 8", "d/link 12",
                                              "d/link 1", "d/link/g 8", "d/link 6", "d 6"}));
    EXPECT_EQ(rpl_fts_close(sp), 0);
}

TEST_F(TreeWalk, DirectoryReplacedBeforeItIsEntered)
{
    FTS* sp = open_walk("d", FTS_PHYSICAL | FTS_CWDFD);
    ASSERT_NE(sp, nullptr);
    FTSENT* p = rpl_fts_read(sp);
    ASSERT_EQ(p->fts_info, FTS_D);
    ASSERT_EQ(rename("d", "old-d"), 0);
    ASSERT_EQ(mkdir("d", 0755), 0);
    write_file("d/intruder", "");
    // The name d now leads to another directory than the one already returned. The walk must
    // notice this on entering, report an error entry and never return the intruder.
    p = rpl_fts_read(sp);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->fts_info, FTS_ERR);
    EXPECT_EQ(p->fts_errno, ENOENT);
    EXPECT_EQ(rpl_fts_read(sp), nullptr);
    EXPECT_EQ(rpl_fts_close(sp), 0);
}

TEST(TreeWalkOptions, InvalidSets)
{
    // The first two sets choose neither a logical nor a physical walk, the third combines two
    // options that exclude each other, and the last has a bit that the walk does not accept.
    for (int options :
         {0, static_cast<int>(FTS_NOCHDIR), FTS_PHYSICAL | FTS_NOCHDIR | FTS_CWDFD, FTS_PHYSICAL | 0x1000})
    {
        errno = 0;
        EXPECT_EQ(open_walk(".", options), nullptr) << options;
        EXPECT_EQ(errno, EINVAL) << options;
    }
}

// The count includes the two dot entries and the descriptor of this listing itself. They are the
// same in each call, so only differences between counts mean anything.
int open_descriptors()
{
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    while (readdir(fds))
        count++;
    closedir(fds);
    return count;
}

TEST(TreeWalkLarge, DeepTreeKeepsFewDescriptors)
{
    TempDir dir;
    std::string path = dir.path();
    for (int i = 0; i < 40; i++)
    {
        path += "/n";
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    write_file(path + "/leaf", "");
    // Counted before the walk is opened, so that descriptors it takes on opening are included in
    // the difference.
    int before = open_descriptors();
    FTS* sp = open_walk(dir.path(), FTS_PHYSICAL | FTS_CWDFD);
    ASSERT_NE(sp, nullptr);
    int most = 0;
    int entries = 0;
    int posts = 0;
    while (FTSENT* p = rpl_fts_read(sp))
    {
        most = std::max(most, open_descriptors() - before);
        entries++;
        posts += p->fts_info == FTS_DP;
    }
    EXPECT_EQ(rpl_fts_close(sp), 0);
    // The 40 nested directories and the temporary one make 41, so 83 entries are expected.
    EXPECT_EQ(entries, 41 * 2 + 1); // each directory twice, and the leaf
    EXPECT_EQ(posts, 41);
    EXPECT_LE(most, 7); // ring of four, the current directory and the stream
    EXPECT_EQ(open_descriptors(), before);
}

TEST(TreeWalkLarge, LargeDirectoryInInodeOrder)
{
    TempDir dir;
    for (int i = 0; i < 20000; i++)
    {
        int fd = open((dir / ("e" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    FTS* sp = open_walk(dir.path(), FTS_PHYSICAL | FTS_CWDFD);
    ASSERT_NE(sp, nullptr);
    std::vector<ino_t> inodes;
    while (FTSENT* p = rpl_fts_read(sp))
    {
        // Level 1 holds the files; the root, at level 0, is left out because it would appear twice
        // among the inodes.
        if (p->fts_level == 1)
        {
            EXPECT_EQ(p->fts_info, FTS_F);
            inodes.push_back(p->fts_statp->st_ino);
        }
    }
    EXPECT_EQ(rpl_fts_close(sp), 0);
    ASSERT_EQ(inodes.size(), 20000u);
    // No comparison was given, so the order is the walk's own choice: for a directory this large,
    // rising inode numbers.
    EXPECT_TRUE(std::is_sorted(inodes.begin(), inodes.end()));
}

TEST(CycleCheck, RemembersAtPowersOfTwo)
{
    cycle_check_state state;
    cycle_check_init(&state);
    struct stat dirs[6] = {};
    for (int i = 0; i < 6; i++)
    {
        dirs[i].st_dev = 1;
        dirs[i].st_ino = 100 + i;
    }
    EXPECT_FALSE(cycle_check(&state, &dirs[0])); // count 1: remembered
    // A call that finds a cycle does not advance the count, which is why the next directory makes
    // it 2.
    EXPECT_TRUE(cycle_check(&state, &dirs[0]));
    EXPECT_FALSE(cycle_check(&state, &dirs[1])); // count 2: remembered
    EXPECT_FALSE(cycle_check(&state, &dirs[2]));
    EXPECT_FALSE(cycle_check(&state, &dirs[0])); // no longer remembered
    EXPECT_TRUE(cycle_check(&state, &dirs[0]));  // count 4 remembered it again
    // Leaving the remembered directory moves the memory to its parent, here dirs[5].
    cycle_check_reflect_up(&state, &dirs[0], &dirs[5]);
    // This call makes the count 5, which is no power of two, so dirs[5] stays remembered for the
    // next line.
    EXPECT_FALSE(cycle_check(&state, &dirs[0]));
    EXPECT_TRUE(cycle_check(&state, &dirs[5]));
}

TEST(DescriptorRing, PushDisplacesTheOldest)
{
    I_ring ring;
    // The value -1 fills the empty places, so a push that returns it has displaced nothing.
    i_ring_init(&ring, -1);
    EXPECT_TRUE(i_ring_empty(&ring));
    for (int v = 1; v <= 4; v++)
        EXPECT_EQ(i_ring_push(&ring, v), -1);
    // All four places are taken, so the fifth push hands back the oldest value, leaving 2 to 5.
    // Pops then take the newest first.
    EXPECT_EQ(i_ring_push(&ring, 5), 1);
    EXPECT_EQ(i_ring_pop(&ring), 5);
    EXPECT_EQ(i_ring_pop(&ring), 4);
    // Two pops have made room, so nothing is displaced and the ring holds 2, 3 and 6.
    EXPECT_EQ(i_ring_push(&ring, 6), -1);
    EXPECT_EQ(i_ring_pop(&ring), 6);
    EXPECT_EQ(i_ring_pop(&ring), 3);
    EXPECT_EQ(i_ring_pop(&ring), 2);
    EXPECT_TRUE(i_ring_empty(&ring));
}

TEST(TreeWalkUnprivileged, UnreadableDirectory)
{
    // Root could read the directory in spite of its mode, so the walk has to run as another user,
    // and only root can arrange that.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the walk as nobody";
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "d").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "d/u").c_str(), 0755), 0);
    write_file(dir / "d/u/hidden", "");
    write_file(dir / "d/f", "");
    ASSERT_EQ(chmod((dir / "d/u").c_str(), 0), 0);

    // A copy, so that nobody can run it wherever the build is.
    std::filesystem::copy_file(WALK_HELPER, dir / "helper");
    ASSERT_EQ(chmod((dir / "helper").c_str(), 0755), 0);
    RunSpec request;
    request.program = dir / "helper";
    request.operands = {"d"};
    request.directory = dir.path();
    request.unprivileged = true;
    RunResult r = run_program(request);
    EXPECT_EQ(r.status, 0) << r.err;
    // The directory u can be queried but not opened: its first visit is normal, then code 4 with
    // the error replaces its contents and its closing visit. The walk still ends without an error,
    // hence status 0.
    EXPECT_EQ(r.out, "d 1 0\n"
                     "d/f 8 0\n"
                     "d/u 1 0\n"
                     "d/u 4 " +
                         std::to_string(EACCES) +
                         "\n"
                         "d 6 0\n");
}

} // namespace
