// The saved working directory, the ancestor walk and directory creation
// with attributes, in this process and, for the unprivileged cases, in the
// helper program run as nobody.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "mkancesdirs.h"
#include "mkdir_p.h"
#include "program.h"
#include "program_runner.h"
#include "savewd.h"
#include "temp_dir.h"

namespace
{

std::string cwd()
{
    char* text = getcwd(nullptr, 0);
    return owned(text);
}

// Each test runs inside its own temporary directory. root_ is that directory's absolute name and
// announced_ lists the directories reported as made, in order.
class DirectoryCreation : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setlocale(LC_ALL, "C");
        set_program_name("prog");
        // Read after dir_ has moved the process into the tree, since members are built before
        // SetUp runs.
        root_ = cwd();
    }

    // The callbacks get their state as an untyped pointer, so every caller must pass a vector of
    // strings as the log.
    static void announce(const char* dir, void* log) { static_cast<std::vector<std::string>*>(log)->push_back(dir); }

    // As install's: makes the ancestor with mode 0755 and announces it.
    static int make_ancestor(const char* dir, const char* component, void* log)
    {
        // Only the component is made, because the walk has already entered its parent; the longer
        // dir is what gets announced.
        int result = mkdir(component, 0755);
        if (result == 0)
            announce(dir, log);
        return result;
    }

    // make_dir_parents of name from the starting directory, which is
    // restored afterwards.
    bool make(const std::string& name, mode_t mode, mode_t mode_bits = 07777)
    {
        savewd wd;
        savewd_init(&wd);
        // The name is copied into writable memory, as the ancestor walk cuts it in place while it
        // works.
        std::vector<char> text(name.begin(), name.end());
        text.push_back('\0');
        bool ok = make_dir_parents(text.data(), &wd, make_ancestor, &announced_, mode, announce, mode_bits,
                                   static_cast<uid_t>(-1), static_cast<gid_t>(-1), false);
        // Restoring has to come before finishing, which puts the object into its final state. The
        // check after both makes sure that no test starts the next operand from the wrong place.
        EXPECT_EQ(savewd_restore(&wd, 0), 0);
        savewd_finish(&wd);
        EXPECT_EQ(cwd(), root_);
        return ok;
    }

    TempDir dir_{true};
    std::string root_;
    std::vector<std::string> announced_;
};

TEST_F(DirectoryCreation, SavedWorkingDirectoryStates)
{
    ASSERT_EQ(mkdir("a", 0755), 0);
    ASSERT_EQ(symlink("a", "link"), 0);
    savewd wd;
    savewd_init(&wd);
    EXPECT_EQ(wd.state, savewd::INITIAL_STATE);
    EXPECT_EQ(savewd_restore(&wd, 0), 0); // nothing to restore

    // The first change saves the starting directory as an open descriptor before moving.
    EXPECT_EQ(savewd_chdir(&wd, "a", 0, nullptr), 0);
    EXPECT_EQ(wd.state, savewd::FD_POST_CHDIR_STATE);
    EXPECT_EQ(cwd(), root_ + "/a");
    EXPECT_EQ(savewd_restore(&wd, 0), 0);
    // The descriptor is kept after restoring, so the state does not fall back to INITIAL_STATE.
    EXPECT_EQ(wd.state, savewd::FD_STATE);
    EXPECT_EQ(cwd(), root_);

    // Only opened: the working directory stays.
    int open_result[2];
    // The first result is the opened descriptor, now the caller's to close, or -1; the second is
    // the error number. At least 3 is expected because 0 to 2 are the standard streams.
    EXPECT_EQ(savewd_chdir(&wd, "a", SAVEWD_CHDIR_SKIP_OPEN, open_result), 0);
    EXPECT_GE(open_result[0], 3);
    EXPECT_EQ(wd.state, savewd::FD_STATE);
    EXPECT_EQ(cwd(), root_);
    close(open_result[0]);

    // Refused although the link leads to a real directory.
    EXPECT_EQ(savewd_chdir(&wd, "link", SAVEWD_CHDIR_NOFOLLOW, nullptr), -1);
    EXPECT_EQ(savewd_chdir(&wd, "missing", 0, open_result), -1);
    EXPECT_EQ(open_result[0], -1);
    EXPECT_EQ(open_result[1], ENOENT);
    EXPECT_EQ(cwd(), root_);
    // A directory that could not be entered is the caller's affair; only trouble with the saved
    // start is remembered in the object.
    EXPECT_EQ(savewd_errno(&wd), 0);

    savewd_finish(&wd);
    EXPECT_EQ(wd.state, savewd::FINAL_STATE);
}

TEST_F(DirectoryCreation, WorkingDirectoryThatCannotBeSaved)
{
    // No descriptor is left for saving the working directory.
    ASSERT_EQ(mkdir("a", 0755), 0);
    struct rlimit saved_limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved_limit), 0);
    // dup returns the lowest free number. Descriptors must stay below the limit, so if it returns
    // 5, a limit of 5 leaves none to open.
    int next_free = dup(STDIN_FILENO);
    ASSERT_GE(next_free, 0);
    close(next_free);
    struct rlimit limit = saved_limit;
    limit.rlim_cur = next_free;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

    savewd wd;
    savewd_init(&wd);
    int result = savewd_chdir(&wd, "a", 0, nullptr);
    // Raised again before anything is checked, since capturing stderr below needs descriptors of
    // its own.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved_limit), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(cwd(), root_ + "/a");
    // The change itself succeeded; what failed is saving the way back, and that error is kept for
    // later calls.
    EXPECT_EQ(wd.state, savewd::ERROR_STATE);
    EXPECT_EQ(savewd_errno(&wd), EMFILE);
    errno = 0;
    // Reports the error from the failed saving, though descriptors are available again by now.
    EXPECT_EQ(savewd_restore(&wd, 0), -1);
    EXPECT_EQ(errno, EMFILE);

    // A relative name cannot be made while the start cannot be restored.
    testing::internal::CaptureStderr();
    char name[] = "rel";
    EXPECT_FALSE(make_dir_parents(name, &wd, make_ancestor, &announced_, 0755, announce, 07777, static_cast<uid_t>(-1),
                                  static_cast<gid_t>(-1), false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "prog: cannot create directory 'rel': Too many open files\n");
    EXPECT_FALSE(exists("rel"));
    savewd_finish(&wd);
}

// Ancestors made by mkancesdirs: the caller's (name, component) pairs.
std::vector<std::string> made_calls;

int record_and_make(const char* name, const char* component, void*)
{
    // The name is the operand up to and including this component, so the second step of
    // "a/b/./c//d" records "a/b|b".
    made_calls.push_back(std::string(name) + "|" + component);
    return mkdir(component, 0755);
}

int refuse(const char*, const char*, void*)
{
    // An error that mkdir would not give in this writable tree, so finding it later shows that it
    // came from here.
    errno = EROFS;
    return -1;
}

TEST_F(DirectoryCreation, AncestorWalk)
{
    struct
    {
        std::string name;
        // The offset of the last component, which the walk leaves to the caller: in "a/b/./c//d"
        // the "d" is at 9, and in "q//r" the "r" is at 3. A name without ancestors gives the
        // offset of its only component, 2 for "./p/".
        ptrdiff_t result;
        // "." and ".." are never handed to the callback, so "a/../x/y" makes only a and x.
        std::vector<std::string> calls;
        std::string final_directory; // relative to the root
        std::string name_after;
    } cases[] = {
        {"a/b/./c//d", 9, {"a|a", "a/b|b", "a/b/./c|c"}, "/a/b/c", "a/b/./c//d"},
        {"a/../x/y", 7, {"a|a", "a/../x|x"}, "/x", "a/../x/y"},
        {"plain", 0, {}, "", "plain"},
        {"./p/", 2, {}, "", "./p/"},
        {"q//r", 3, {"q|q"}, "/q", "q//r"},
    };
    for (const auto& c : cases)
    {
        made_calls.clear();
        savewd wd;
        savewd_init(&wd);
        std::vector<char> text(c.name.begin(), c.name.end());
        text.push_back('\0');
        EXPECT_EQ(mkancesdirs(text.data(), &wd, record_and_make, nullptr), c.result) << c.name;
        EXPECT_EQ(made_calls, c.calls) << c.name;
        // After success the process stands in the parent of the last component, ready to make it
        // there.
        EXPECT_EQ(cwd(), root_ + c.final_directory) << c.name;
        // Cuts made during the walk are undone, so the operand can be printed in full.
        EXPECT_EQ(std::string(text.data()), c.name_after) << c.name;
        EXPECT_EQ(savewd_restore(&wd, 0), 0);
        savewd_finish(&wd);
    }

    // A regular file in the way: the change fails and the name stays cut.
    write_file("file", "");
    savewd wd;
    savewd_init(&wd);
    char blocked[] = "file/sub/x";
    errno = 0;
    EXPECT_EQ(mkancesdirs(blocked, &wd, record_and_make, nullptr), -1);
    EXPECT_EQ(errno, ENOTDIR);
    // The cut name tells the caller which ancestor stopped the walk; the message for "file/sub"
    // further down names only 'file' for this reason.
    EXPECT_STREQ(blocked, "file");

    // A missing ancestor that could not be made reports the making's error.
    char refused[] = "nothere/x";
    errno = 0;
    EXPECT_EQ(mkancesdirs(refused, &wd, refuse, nullptr), -1);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(savewd_restore(&wd, 0), 0);
    savewd_finish(&wd);
}

TEST_F(DirectoryCreation, AncestorsModeAndAnnouncements)
{
    ASSERT_EQ(mkdir("a", 0700), 0);
    // With this umask a plain mkdir of mode 0777 would give 0755, so the checks below can tell an
    // exact mode from a masked one.
    umask(022);
    EXPECT_TRUE(make("a/b/c", 0777));
    // "a" was there before and is not announced.
    EXPECT_EQ(announced_, (std::vector<std::string>{"a/b", "a/b/c"}));
    EXPECT_EQ(mode_of("a") & 07777, 0700u);     // existing ancestors are left alone
    EXPECT_EQ(mode_of("a/b") & 07777, 0755u);   // ancestors: 0755 less the umask
    EXPECT_EQ(mode_of("a/b/c") & 07777, 0777u); // the last: exactly the mode

    // The set-group-ID bit has to arrive as well, together with the group write bit that the umask
    // would remove.
    EXPECT_TRUE(make("s", 02775));
    EXPECT_EQ(mode_of("s") & 07777, 02775u);
    umask(022);
}

TEST_F(DirectoryCreation, ExistingDirectoriesAndFilesInTheWay)
{
    ASSERT_EQ(mkdir("existing", 0700), 0);
    EXPECT_TRUE(make("existing", 0755));
    EXPECT_TRUE(announced_.empty());
    // A directory that exists already is accepted and gets the requested mode, but is not
    // announced as made.
    EXPECT_EQ(mode_of("existing") & 07777, 0755u);

    // Bits the mode text did not name stay as they are.
    ASSERT_EQ(chmod("existing", 02700), 0);
    // The mask 01777 leaves out the set-ID bits. The directory at 02700 therefore takes 0755 from
    // the mode and keeps its own 02000, which gives 02755.
    EXPECT_TRUE(make("existing", 0755, 01777));
    EXPECT_EQ(mode_of("existing") & 07777, 02755u);

    write_file("file", "");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(make("file", 0755));
    EXPECT_FALSE(make("file/sub", 0755));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "prog: cannot create directory 'file': File exists\n"
                                                      "prog: cannot create directory 'file': Not a directory\n");
}

TEST_F(DirectoryCreation, RelativeOperandsStartFromTheStartingDirectory)
{
    char first[] = "x/y";
    char second[] = "z";
    char third[] = "w";
    std::string absolute = root_ + "/abs/t";
    std::vector<char> fourth(absolute.begin(), absolute.end());
    fourth.push_back('\0');
    // The absolute name sits between relative ones, so both kinds of change are tried: "z" must
    // not end up below "x", and "w" must not end up below "abs".
    char* names[] = {first, second, fourth.data(), third};
    // The result is used as an exit status, 0 for success and 1 for failure.
    auto act = [](char* name, savewd* wd, void* log)
    {
        return make_dir_parents(name, wd, make_ancestor, log, 0755, announce, 07777, static_cast<uid_t>(-1),
                                static_cast<gid_t>(-1), false)
                   ? 0
                   : 1;
    };
    EXPECT_EQ(savewd_process_files(4, names, act, &announced_), 0);
    EXPECT_TRUE(S_ISDIR(mode_of("x/y")));
    EXPECT_TRUE(S_ISDIR(mode_of("z")));
    EXPECT_TRUE(S_ISDIR(mode_of("abs/t")));
    EXPECT_TRUE(S_ISDIR(mode_of("w")));
    EXPECT_FALSE(exists("x/z"));
    EXPECT_EQ(announced_, (std::vector<std::string>{"x", "x/y", "z", root_ + "/abs", absolute, "w"}));
}

// The helper program run as nobody in a directory of its own.
class UnprivilegedDirectoryCreation : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Only root can switch to another user, so the cases are skipped, not failed, elsewhere.
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to run cases as nobody";
        // Copied next to the working directory, since nobody may have no access to the place where
        // the helper was built.
        std::filesystem::copy_file(MKDIR_HELPER, dir_ / "helper");
        ASSERT_EQ(chmod((dir_ / "helper").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir_ / "work").c_str(), 0777), 0);
        // mkdir's mode is reduced by the umask; chmod opens the directory fully so that nobody can
        // create entries.
        ASSERT_EQ(chmod((dir_ / "work").c_str(), 0777), 0);
    }

    RunResult run(const std::vector<std::string>& operands)
    {
        RunSpec request;
        request.program = dir_ / "helper";
        request.operands = operands;
        request.directory = dir_ / "work";
        request.unprivileged = true;
        return run_program(request);
    }

    // "created NAME PID" lines by name, with the main process's id.
    static std::map<std::string, std::vector<std::string>> announcements(const std::string& out, std::string* main)
    {
        // All process ids are kept for a name, so that a directory announced twice shows up as two
        // entries.
        std::map<std::string, std::vector<std::string>> result;
        std::istringstream lines(out);
        std::string word, name, pid;
        while (lines >> word)
        {
            if (word == "main")
            {
                lines >> *main;
                continue;
            }
            lines >> name >> pid;
            result[name].push_back(pid);
        }
        return result;
    }

    TempDir dir_;
};

TEST_F(UnprivilegedDirectoryCreation, UnreadableWorkingDirectoryHandsTheWorkToAChild)
{
    // Write and search without read: nobody can enter the directory and create in it but cannot
    // open it for reading, so the start cannot be saved as a descriptor.
    ASSERT_EQ(chmod((dir_ / "work").c_str(), 0333), 0);
    RunResult r = run({"a/b", "c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(S_ISDIR(mode_of(dir_ / "work/a/b")));
    EXPECT_TRUE(S_ISDIR(mode_of(dir_ / "work/c")));
    EXPECT_FALSE(exists(dir_ / "work/a/c"));

    // Every directory is announced exactly once; the one made after the
    // first change of directory by another process.
    std::string main_pid;
    auto lines = announcements(r.out, &main_pid);
    // First and last occurrence agree, so the line was printed once. Output still buffered when a
    // child is forked would otherwise appear twice.
    EXPECT_EQ(r.out.find("main "), r.out.rfind("main ")) << r.out;
    ASSERT_EQ(lines.size(), 3u) << r.out;
    for (const auto& entry : lines)
        EXPECT_EQ(entry.second.size(), 1u) << entry.first << "\n" << r.out;
    EXPECT_EQ(lines["a"], std::vector<std::string>{main_pid});
    EXPECT_NE(lines["a/b"], std::vector<std::string>{main_pid});
    // Made by the main process after the child has worked in "a", which shows that the child's
    // change of directory did not move its parent.
    EXPECT_EQ(lines["c"], std::vector<std::string>{main_pid});
}

TEST_F(UnprivilegedDirectoryCreation, ExitStatusIsTheChilds)
{
    ASSERT_EQ(mkdir((dir_ / "work/a").c_str(), 0777), 0);
    ASSERT_EQ(chmod((dir_ / "work/a").c_str(), 0777), 0);
    // A regular file where the last directory should go makes the child's part of the work fail.
    write_file(dir_ / "work/a/b", "");
    ASSERT_EQ(chmod((dir_ / "work").c_str(), 0333), 0);
    RunResult r = run({"a/b", "c"});
    // The failure in the child must survive into the final status even though "c", handled later,
    // succeeds.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "helper: cannot create directory 'a/b': File exists\n");
    EXPECT_TRUE(S_ISDIR(mode_of(dir_ / "work/c")));
}

TEST_F(UnprivilegedDirectoryCreation, OwnerThatCannotBeGiven)
{
    // An ordinary user may not give a directory to user 0, so it is created but the change of
    // owner fails.
    RunResult r = run({"-o", "0", "d"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "helper: cannot change owner and permissions of 'd': Operation not permitted\n");
    EXPECT_EQ(mode_of(dir_ / "work/d") & 07777, 0700u); // never open to others before it is ready
}

} // namespace
