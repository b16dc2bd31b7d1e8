// The install program run as a user would run it, in a temporary directory
// of its own; the unprivileged cases as nobody through setpriv.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "program_runner.h"
#include "temp_dir.h"

namespace
{

// Uses lstat, so a symbolic link is reported as itself and not as its target. The result starts
// zeroed, which leaves a mode of 0, matching no expected type, when the name is missing.
struct stat status(const std::string& name)
{
    struct stat st = {};
    lstat(name.c_str(), &st);
    return st;
}

// Follows some of the usage errors and not others; the expected texts spell out which, since
// messages are compared whole.
const std::string kUsageHint = "Try 'install --help' for more information.\n";

// Gives a test two temporary directories: tools_ holds the copied program and helper scripts, and
// dir_ is the usual working directory of the runs, so relative operands resolve there. It starts
// with a file a that contains "hello\n".
class Install : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A copy, so that nobody can run it wherever the build is.
        std::filesystem::copy_file(INSTALL_PROGRAM, tools_ / "install");
        ASSERT_EQ(chmod((tools_ / "install").c_str(), 0755), 0);
        // Open to everyone, as the runs as nobody have to create and rename files here.
        ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
        write_file(dir_ / "a", "hello\n");
    }

    // Runs the copy in dir_ with "install" as argv[0], so that messages begin with "install: " and
    // not with the temporary path. Messages of an unprivileged run do carry the full path, which
    // UnprivilegedUser allows for.
    RunResult run(const std::vector<std::string>& operands, bool unprivileged = false)
    {
        RunSpec request;
        request.program = tools_ / "install";
        request.argv0 = "install";
        request.operands = operands;
        request.directory = dir_.path();
        request.unprivileged = unprivileged;
        return run_program(request);
    }

    std::string path(const std::string& name) const { return dir_ / name; }

    TempDir tools_;
    TempDir dir_;
};

TEST_F(Install, UsageAndFatalReports)
{
    // f and t serve the rows that need an existing regular file or directory as target; a comes
    // from SetUp.
    write_file(path("f"), "");
    ASSERT_EQ(mkdir(path("t").c_str(), 0755), 0);
    struct
    {
        std::vector<std::string> operands;
        int status;
        // The whole of standard error, compared exactly. A row may have text here with status 0,
        // since warnings do not fail the run.
        std::string err;
    } cases[] = {
        {{}, 1, "install: missing file operand\n" + kUsageHint},
        {{"a"}, 1, "install: missing destination file operand after 'a'\n" + kUsageHint},
        {{"a", "missing/"}, 1, "install: target 'missing/' is not a directory: No such file or directory\n"},
        {{"a", "a", "f"}, 1, "install: target 'f' is not a directory\n"},
        {{"-T", "a", "b", "c"}, 1, "install: extra operand 'c'\n" + kUsageHint},
        {{"-T", "-t", "t", "a"}, 1, "install: cannot combine --target-directory (-t) and --no-target-directory (-T)\n"},
        {{"-d", "-s", "new"}, 1, "install: the strip option may not be used when installing a directory\n"},
        {{"-d", "-t", "t", "new"}, 1, "install: target directory not allowed when installing a directory\n"},
        {{"-t", "t", "-t", "t", "a"}, 1, "install: multiple target directories specified\n"},
        {{"-t", "missing", "a"}, 1, "install: failed to access 'missing': No such file or directory\n"},
        {{"-t", "f", "a"}, 1, "install: target 'f' is not a directory\n"},
        {{"-m", "bogus", "a", "b"}, 1, "install: invalid mode 'bogus'\n"},
        {{"-o", "no-such-user-here", "a", "b"}, 1, "install: invalid user 'no-such-user-here'\n"},
        {{"-g", "no-such-group-here", "a", "b"}, 1, "install: invalid group 'no-such-group-here'\n"},
        {{"-C", "-p", "a", "b"},
         1,
         "install: options --compare (-C) and --preserve-timestamps are mutually exclusive\n" + kUsageHint},
        {{"-C", "-s", "a", "b"},
         1,
         "install: options --compare (-C) and --strip are mutually exclusive\n" + kUsageHint},
        {{"--bogus"}, 1, "install: unrecognized option '--bogus'\n" + kUsageHint},
        {{"--backup=bogus", "a", "b"},
         1,
         "install: invalid argument 'bogus' for 'backup type'\nValid arguments are:\n  - 'none', 'off'\n"
         "  - 'simple', 'never'\n  - 'existing', 'nil'\n  - 'numbered', 't'\n" +
             kUsageHint},
        {{"a", "a"}, 1, "install: 'a' and 'a' are the same file\n"},
        {{"--strip-program=x", "a", "w1"},
         0,
         "install: WARNING: ignoring --strip-program option as -s option was not specified\n"},
        {{"-P", "a", "w2"},
         0,
         "install: warning: option '-P' is deprecated, please use '--preserve-context' instead\n"
         "install: WARNING: ignoring --preserve-context; this kernel is not SELinux-enabled\n"},
        {{"--context=x", "a", "w3"},
         0,
         "install: warning: ignoring --context; it requires an SELinux-enabled kernel\n"},
        {{"-Z", "a", "w4"}, 0, ""},
        {{"-c", "a", "w5"}, 0, ""},
    };
    // The rows share one directory, so the ones that succeed write to names of their own, w1 to
    // w5, and b and new stay free for the checks after the loop.
    for (const auto& c : cases)
    {
        RunResult r = run(c.operands);
        EXPECT_EQ(r.status, c.status) << describe(c.operands);
        EXPECT_EQ(r.err, c.err) << describe(c.operands);
    }
    EXPECT_FALSE(exists(path("new")));
    EXPECT_FALSE(exists(path("b")));
    EXPECT_EQ(read_file(path("a")), "hello\n");
}

TEST_F(Install, HelpAndVersion)
{
    RunResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match nowhere but at the start, so this is a prefix test.
    EXPECT_EQ(help.out.rfind("Usage: install [OPTION]... [-T] SOURCE DEST\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("  simple, never   always make simple backups\n"), std::string::npos);
    RunResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("install (Ostrel) 8.31\n", 0), 0u) << version.out;
}

TEST_F(Install, WriteErrorOnStandardOutputFailsTheRun)
{
    // Goes through the shell because standard output must be /dev/full, where writes fail with no
    // space left. The program is called by its full path here, which therefore starts the expected
    // message.
    std::string command = "cd '" + dir_.path() + "' && LC_ALL=C '" + tools_ / "install" + "' -v a b > /dev/full 2> err";
    int status = system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file(path("err")), tools_ / "install" + ": write error: No space left on device\n");
    // The file is installed in spite of the failure: what could not be written is the -v output,
    // and that alone turns the status to 1.
    EXPECT_EQ(read_file(path("b")), "hello\n");
}

TEST_F(Install, ModesOwnersAndForms)
{
    struct
    {
        std::vector<std::string> operands;
        std::string dest;
        // Compared together with the file type bits, so special bits must survive as well: "4755"
        // expects S_IFREG | 04755. Rows without -m expect 0755.
        mode_t mode;
    } cases[] = {
        {{"a", "plain"}, "plain", 0755},
        {{"-m", "644", "a", "octal"}, "octal", 0644},
        {{"-m", "u=rw,go=r", "a", "symbolic"}, "symbolic", 0644},
        {{"-m", "4755", "a", "setuid"}, "setuid", 04755},
        {{"-T", "a", "notdir"}, "notdir", 0755},
        {{"-D", "a", "lead/ing/dest"}, "lead/ing/dest", 0755},
    };
    for (const auto& c : cases)
    {
        RunResult r = run(c.operands);
        EXPECT_EQ(r.status, 0) << describe(c.operands) << r.err;
        EXPECT_EQ(read_file(path(c.dest)), "hello\n") << c.dest;
        EXPECT_EQ(status(path(c.dest)).st_mode, S_IFREG | c.mode) << c.dest;
    }

    // Into a directory, by operand and by -t, with -D making the target.
    ASSERT_EQ(mkdir(path("dir").c_str(), 0755), 0);
    write_file(path("b"), "b\n");
    EXPECT_EQ(run({"a", "b", "dir"}).status, 0);
    EXPECT_EQ(read_file(path("dir/b")), "b\n");
    // With -D the target of -t is created, including its parent new, which does not exist yet.
    RunResult made = run({"-D", "-t", "new/target", "a", "b"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(read_file(path("new/target/a")), "hello\n");
    EXPECT_EQ(read_file(path("new/target/b")), "b\n");

    // An owner given as a number no user bears (only root may give it).
    if (geteuid() == 0)
    {
        // Numbers are read with C prefixes: 0x10 is 16, and 017 is octal, 15.
        RunResult owned = run({"-o", "0x10", "-g", "017", "a", "numbered-owner"});
        EXPECT_EQ(owned.status, 0) << owned.err;
        EXPECT_EQ(status(path("numbered-owner")).st_uid, 16u);
        EXPECT_EQ(status(path("numbered-owner")).st_gid, 15u);
    }

    // One failing operand: the others are installed, the status is 1.
    ASSERT_EQ(mkdir(path("into").c_str(), 0755), 0);
    RunResult partial = run({"a", "missing", "b", "into"});
    EXPECT_EQ(partial.status, 1);
    EXPECT_EQ(partial.err, "install: cannot stat 'missing': No such file or directory\n");
    EXPECT_TRUE(exists(path("into/a")));
    EXPECT_TRUE(exists(path("into/b")));
}

TEST_F(Install, DirectoriesAreAnnounced)
{
    // Made beforehand with a mode of its own, to show that an existing parent is neither announced
    // nor changed.
    ASSERT_EQ(mkdir(path("x").c_str(), 0700), 0);
    RunResult r = run({"-d", "-v", "-m", "750", "x/y/z", "w"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "install: creating directory 'x/y'\n"
                     "install: creating directory 'x/y/z'\n"
                     "install: creating directory 'w'\n");
    EXPECT_EQ(status(path("x")).st_mode & 07777, 0700u);
    // A parent created on the way gets 0755; the 750 of -m goes to the named directories x/y/z and
    // w.
    EXPECT_EQ(status(path("x/y")).st_mode & 07777, 0755u);
    EXPECT_EQ(status(path("x/y/z")).st_mode & 07777, 0750u);
    EXPECT_EQ(status(path("w")).st_mode & 07777, 0750u);
    // w is resolved from the starting directory and not from the one made just before it.
    EXPECT_FALSE(exists(path("x/y/z/w")));

    // An existing directory still gets the mode.
    EXPECT_EQ(run({"-d", "-m", "700", "w"}).status, 0);
    EXPECT_EQ(status(path("w")).st_mode & 07777, 0700u);
}

// -d message-quotes the directory it cannot make (ASCII quotes in C, typographic ones in UTF-8, a
// quote inside escaped); -D names the same path in the shell's quotes in every locale.
TEST_F(Install, DirectoryFailuresQuoteEachInItsOwnStyle)
{
    // Longer than the 255 bytes that common Linux file systems allow in a component, so the first
    // directory can be made and the second fails. The final /c is not reached and is therefore
    // absent from the message.
    const std::string long_component(300, 'n');
    const std::string operand = "it's/" + long_component + "/c";
    const struct
    {
        const char* locale;
        std::string with_d; // the quoted name in -d's message
    } cases[] = {
        {"C", "'it\\'s/" + long_component + "'"},
        {"C.UTF-8", "\xe2\x80\x98it's/" + long_component + "\xe2\x80\x99"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.locale);
        // Each run in a directory of its own: none finds what another made.
        const std::string for_d = path(std::string("d in ") + c.locale);
        const std::string for_capital_d = path(std::string("D in ") + c.locale);
        ASSERT_EQ(mkdir(for_d.c_str(), 0777), 0);
        ASSERT_EQ(mkdir(for_capital_d.c_str(), 0777), 0);
        RunSpec request;
        request.program = tools_ / "install";
        request.argv0 = "install";
        request.directory = for_d;
        request.locale = c.locale;
        request.operands = {"-d", operand};
        const RunResult with_d = run_program(request);
        EXPECT_EQ(with_d.status, 1);
        EXPECT_EQ(with_d.err, "install: cannot create directory " + c.with_d + ": File name too long\n");

        request.directory = for_capital_d;
        // The source is given by its absolute path because the working directory of this run is
        // not dir_.
        request.operands = {"-D", path("a"), operand};
        const RunResult with_capital_d = run_program(request);
        EXPECT_EQ(with_capital_d.status, 1);
        EXPECT_EQ(with_capital_d.err,
                  "install: cannot create directory \"it's/" + long_component + "\": File name too long\n");
    }
}

// Marks name with an old modification time; a copy made later has a new one.
void mark_old(const std::string& name)
{
    // The first value is the access time and the second the modification time. A copy made during
    // the test gets the current time instead, which is what written_again relies on.
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Meaningful only after mark_old on the same name: anything but the marker second counts as a new
// write.
bool written_again(const std::string& name)
{
    return status(name).st_mtim.tv_sec != 1000000000;
}

TEST_F(Install, CompareKeepsIdenticalDestinations)
{
    ASSERT_EQ(run({"a", "b"}).status, 0);
    mark_old(path("b"));
    ASSERT_EQ(run({"-C", "a", "b"}).status, 0);
    EXPECT_FALSE(written_again(path("b")));

    // The mode is applied to the kept file; another mode is a reason to copy.
    ASSERT_EQ(chmod(path("b").c_str(), 0700), 0);
    ASSERT_EQ(run({"-C", "-m", "644", "a", "b"}).status, 0);
    EXPECT_TRUE(written_again(path("b")));
    EXPECT_EQ(status(path("b")).st_mode & 07777, 0644u);

    // Other contents of the same size, or a link: copied again.
    write_file(path("b"), "HELLO\n");
    // Size, mode and owner now match what the run would produce, so the contents are the one
    // difference left.
    ASSERT_EQ(chmod(path("b").c_str(), 0755), 0);
    mark_old(path("b"));
    ASSERT_EQ(run({"-C", "a", "b"}).status, 0);
    EXPECT_EQ(read_file(path("b")), "hello\n");
    // The link leads to a file with equal contents, yet it is replaced by a regular file and not
    // kept.
    ASSERT_EQ(symlink("b", path("link").c_str()), 0);
    ASSERT_EQ(run({"-C", "a", "link"}).status, 0);
    EXPECT_TRUE(S_ISREG(status(path("link")).st_mode));

    // Without -o, a destination of another owner than the caller.
    if (geteuid() == 0)
    {
        // The run gives no -o, but a fresh copy would belong to the caller; the foreign owner is
        // thus a difference and forces the copy.
        ASSERT_EQ(chown(path("b").c_str(), 65534, 0), 0);
        mark_old(path("b"));
        ASSERT_EQ(run({"-C", "a", "b"}).status, 0);
        EXPECT_TRUE(written_again(path("b")));
        EXPECT_EQ(status(path("b")).st_uid, getuid());
    }

    // A mode with special bits: a warning, and always a copy.
    ASSERT_EQ(run({"-m", "4755", "a", "s"}).status, 0);
    mark_old(path("s"));
    // 4755 has a bit outside 0777, so -C is dropped and even an identical s is written again.
    RunResult r = run({"-C", "-m", "4755", "a", "s"});
    EXPECT_EQ(r.err,
              "install: the --compare (-C) option is ignored when you specify a mode with non-permission bits\n");
    EXPECT_TRUE(written_again(path("s")));
}

TEST_F(Install, SameFilesAndDirectoriesInTheWay)
{
    // Two hard links of one file: the destination becomes an own copy.
    ASSERT_EQ(link(path("a").c_str(), path("hard").c_str()), 0);
    // Writing through the existing name would write to a as well; a new inode shows that the
    // destination was replaced instead.
    EXPECT_EQ(run({"a", "hard"}).status, 0);
    EXPECT_NE(status(path("hard")).st_ino, status(path("a")).st_ino);
    EXPECT_EQ(read_file(path("hard")), "hello\n");

    ASSERT_EQ(symlink("a", path("to-a").c_str()), 0);
    ASSERT_EQ(mkdir(path("d").c_str(), 0755), 0);
    // A directory named like the source inside d, so that copying a into d meets it.
    ASSERT_EQ(mkdir(path("d/a").c_str(), 0755), 0);
    struct
    {
        std::vector<std::string> operands;
        std::string err;
    } cases[] = {
        {{"to-a", "a"}, "install: 'to-a' and 'a' are the same file\n"},
        {{"./a", "a"}, "install: './a' and 'a' are the same file\n"},
        {{"a", "d"}, "install: cannot overwrite directory 'd/a' with non-directory\n"},
        {{"d", "x"}, "install: omitting directory 'd'\n"},
    };
    for (const auto& c : cases)
    {
        RunResult r = run(c.operands);
        EXPECT_EQ(r.status, 1) << describe(c.operands);
        EXPECT_EQ(r.err, c.err) << describe(c.operands);
    }
    // In the first two rows a is both source and destination, so a refusal after opening it for
    // writing would have emptied it.
    EXPECT_EQ(read_file(path("a")), "hello\n");
}

TEST_F(Install, Backups)
{
    write_file(path("b"), "old\n");
    RunResult r = run({"-b", "-v", "a", "b"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "'a' -> 'b' (backup: 'b~')\n");
    EXPECT_EQ(read_file(path("b~")), "old\n");

    // -S on its own is enough to ask for a backup. It holds "hello\n" because the run before
    // replaced b.
    EXPECT_EQ(run({"-S", ".orig", "a", "b"}).status, 0);
    EXPECT_EQ(read_file(path("b.orig")), "hello\n");
    EXPECT_EQ(run({"--backup=numbered", "a", "b"}).status, 0);
    // t means numbered too, and this second run takes the next number.
    EXPECT_EQ(run({"--backup=t", "a", "b"}).status, 0);
    EXPECT_TRUE(exists(path("b.~1~")));
    EXPECT_TRUE(exists(path("b.~2~")));

    // Without a backup the destination is removed first.
    RunResult removed = run({"-v", "a", "b"});
    EXPECT_EQ(removed.out, "removed 'b'\n'a' -> 'b'\n");

    // The source is the destination's own backup.
    RunResult destroy = run({"-b", "b~", "b"});
    EXPECT_EQ(destroy.status, 1);
    EXPECT_EQ(destroy.err, "install: backing up 'b' might destroy source;  'b~' not copied\n");
    EXPECT_EQ(read_file(path("b~")), "old\n");
}

TEST_F(Install, SameNameTwiceIntoOneTarget)
{
    ASSERT_EQ(mkdir(path("x").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("t").c_str(), 0755), 0);
    write_file(path("x/a"), "second\n");
    // Both sources end in a, so they map to t/a. The second is refused and the first copy stays,
    // but the run fails.
    RunResult r = run({"-t", "t", "a", "x/a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "install: will not overwrite just-created 't/a' with 'x/a'\n");
    EXPECT_EQ(read_file(path("t/a")), "hello\n");

    // With numbered backups the first copy moves aside.
    RunResult numbered = run({"--backup=numbered", "-t", "t", "a", "x/a"});
    EXPECT_EQ(numbered.status, 0) << numbered.err;
    EXPECT_EQ(read_file(path("t/a")), "second\n");
}

TEST_F(Install, SparseAndSpecialSources)
{
    // Data at the start, a large hole after it.
    {
        // The inner block closes the stream, so that "abc" is in the file before truncate extends
        // it.
        std::ofstream out(path("sparse"), std::ios::binary);
        out << "abc";
    }
    // Extending a file by truncate writes no data, so on a file system with holes the 64 MiB
    // occupy next to nothing.
    ASSERT_EQ(truncate(path("sparse").c_str(), 64 << 20), 0);
    write_file(path("hole"), "");
    ASSERT_EQ(truncate(path("hole").c_str(), 8 << 20), 0);
    write_file(path("dense"), "0123456789");
    for (const char* name : {"sparse", "hole", "dense"})
    {
        std::string dest = std::string(name) + ".out";
        RunResult r = run({std::string(name), dest});
        EXPECT_EQ(r.status, 0) << name << r.err;
        EXPECT_EQ(status(path(dest)).st_size, status(path(name)).st_size) << name;
        EXPECT_EQ(read_file(path(dest)), read_file(path(name))) << name;
        // st_blocks counts units of 512 bytes, so the allowance of 8 is 4096 bytes.
        EXPECT_LE(status(path(dest)).st_blocks, status(path(name)).st_blocks + 8) << name;
    }
    // 1024 units are 512 KiB; a copy with the hole written out would take 131072.
    EXPECT_LT(status(path("sparse.out")).st_blocks, 1024); // far below 64 MiB

    // A character device gives a regular file, with its times under -p.
    RunResult null = run({"-p", "/dev/null", "from-null"});
    EXPECT_EQ(null.status, 0) << null.err;
    EXPECT_TRUE(S_ISREG(status(path("from-null")).st_mode));
    EXPECT_EQ(status(path("from-null")).st_size, 0);
    EXPECT_EQ(status(path("from-null")).st_mtim.tv_sec, status("/dev/null").st_mtim.tv_sec);
}

TEST_F(Install, TimesKeptWithP)
{
    // Different values for access and modification, with nanoseconds, so that swapping or rounding
    // them would show.
    const struct timespec times[2] = {{1000000000, 111}, {1100000000, 222222222}};
    ASSERT_EQ(utimensat(AT_FDCWD, path("a").c_str(), times, 0), 0);
    ASSERT_EQ(run({"-p", "a", "b"}).status, 0);
    struct stat st = status(path("b"));
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 222222222);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
}

TEST_F(Install, StripProgram)
{
    std::string log = path("strip.log");
    // Writes down how it was called; the log then shows that the destination is the single
    // argument.
    write_file(tools_ / "strip-ok", "#!/bin/sh\necho \"$0 $*\" > '" + log + "'\n");
    write_file(tools_ / "strip-fails", "#!/bin/sh\nexit 3\n");
    chmod((tools_ / "strip-ok").c_str(), 0755);
    chmod((tools_ / "strip-fails").c_str(), 0755);

    RunResult ok = run({"-s", "--strip-program=" + tools_ / "strip-ok", "a", "b"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(read_file(log), tools_ / "strip-ok b\n");

    // A failing strip discards the installed file, so no unstripped c is left behind.
    RunResult failing = run({"-s", "--strip-program=" + tools_ / "strip-fails", "a", "c"});
    EXPECT_EQ(failing.status, 1);
    EXPECT_EQ(failing.err, "install: strip process terminated abnormally\n");
    EXPECT_FALSE(exists(path("c")));

    // Two messages: one for the program that could not be started, then the same one as for the
    // failing strip.
    RunResult missing = run({"-s", "--strip-program=no-such-strip-program", "a", "d"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "install: cannot run 'no-such-strip-program': No such file or directory\n"
                           "install: strip process terminated abnormally\n");
    EXPECT_FALSE(exists(path("d")));
}

// A write that fails part-way, through a file size limit below the source's
// size (the limit's signal ignored, so that the write fails instead).
TEST_F(Install, FailedCopyLeavesNoPartialDestination)
{
    // 65536 bytes, well above the limit of 4096 set below.
    write_file(path("big"), std::string(64 << 10, 'x'));
    write_file(path("old"), "old\n");
    write_file(path("kept"), "kept\n");
    struct
    {
        std::string options;
        std::string dest;
        std::string out;
        // fresh has nothing to restore. old was removed before the write and is lost, whereas kept
        // was renamed to kept~ and is renamed back.
        std::string left; // what the destination holds after; empty: nothing
    } cases[] = {
        {"", "fresh", "", ""},
        {"-v", "old", "removed 'old'\n'big' -> 'old'\n", ""},
        {"-b -v", "kept", "'big' -> 'kept' (backup: 'kept~')\n'kept~' -> 'kept' (unbackup)\n", "kept\n"},
    };
    for (const auto& c : cases)
    {
        // An ignored signal stays ignored across exec, so the trap set in the shell reaches the
        // program through prlimit. LC_ALL=C fixes the wording of the error that is compared below.
        std::string command = "cd '" + dir_.path() + "' && trap '' XFSZ && LC_ALL=C prlimit --fsize=4096 '" +
                              tools_ / "install" + "' " + c.options + " big " + c.dest + " > out 2> err";
        int status = system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.dest;
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.dest;
        EXPECT_EQ(read_file(path("out")), c.out) << c.dest;
        EXPECT_EQ(read_file(path("err")), tools_ / "install" + ": error writing '" + c.dest + "': File too large\n")
            << c.dest;
        if (c.left.empty())
        {
            EXPECT_FALSE(exists(path(c.dest))) << c.dest;
        }
        else
        {
            EXPECT_EQ(read_file(path(c.dest)), c.left) << c.dest;
        }
        // For kept the backup has been moved back; the other two never had one.
        EXPECT_FALSE(exists(path(c.dest + "~"))) << c.dest;
    }
}

TEST_F(Install, UnprivilegedUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run cases as nobody";
    // The unprivileged user must be able to read the source in the runs below, whatever mode it
    // was created with.
    ASSERT_EQ(chmod(path("a").c_str(), 0644), 0);
    std::string prog = tools_ / "install";

    RunResult owner = run({"-o", "0", "a", "b"}, true);
    EXPECT_EQ(owner.status, 1);
    EXPECT_EQ(owner.err, prog + ": cannot change ownership of 'b': Operation not permitted\n");
    // The mode is still the private 0600 and not 0755: the run stops at the failed change of
    // owner, before the final mode is set.
    EXPECT_EQ(status(path("b")).st_mode & 07777, 0600u);

    RunResult dir = run({"-d", "-o", "0", "d"}, true);
    EXPECT_EQ(dir.status, 1);
    EXPECT_EQ(dir.err, prog + ": cannot change owner and permissions of 'd': Operation not permitted\n");
    EXPECT_EQ(status(path("d")).st_mode & 07777, 0700u);

    // Belongs to root and gives others no write permission, so the unprivileged user may not
    // create a file in it.
    ASSERT_EQ(mkdir(path("locked").c_str(), 0755), 0);
    RunResult locked = run({"a", "locked/a"}, true);
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.err, prog + ": cannot create regular file 'locked/a': Permission denied\n");

    // A copy that fails after the backup was made puts the backup back.
    write_file(path("secret"), "s");
    ASSERT_EQ(chmod(path("secret").c_str(), 0600), 0);
    write_file(path("mine"), "kept\n");
    // Given to the unprivileged user, so that the failure to open secret is the one thing that
    // stops the run.
    ASSERT_EQ(chown(path("mine").c_str(), 65534, 65534), 0);
    RunResult undo = run({"-b", "-v", "secret", "mine"}, true);
    EXPECT_EQ(undo.status, 1);
    EXPECT_EQ(undo.out, "'secret' -> 'mine' (backup: 'mine~')\n'mine~' -> 'mine' (unbackup)\n");
    EXPECT_EQ(undo.err, prog + ": cannot open 'secret' for reading: Permission denied\n");
    EXPECT_EQ(read_file(path("mine")), "kept\n");
    EXPECT_FALSE(exists(path("mine~")));
}

TEST_F(Install, MakeInstallIntoAStagingDirectory)
{
    // A small project of the usual layout, installed with our program.
    ASSERT_EQ(mkdir(path("proj").c_str(), 0755), 0);
    write_file(path("proj/tool"), "#!/bin/sh\necho tool\n");
    write_file(path("proj/tool.1"), ".TH TOOL 1\n");
    write_file(path("proj/tool.conf"), "key=value\n");
    // INSTALL is overridden on the make command line, and the other two variables expand from it,
    // so every recipe line runs the program under test. The recipe covers -d, a file to a file, a
    // file into a directory, and -D.
    write_file(path("proj/Makefile"), "prefix = /usr/local\n"
                                      "INSTALL = install\n"
                                      "INSTALL_PROGRAM = $(INSTALL)\n"
                                      "INSTALL_DATA = $(INSTALL) -m 644\n"
                                      "install:\n"
                                      "\t$(INSTALL) -d $(DESTDIR)$(prefix)/bin $(DESTDIR)$(prefix)/share/man/man1\n"
                                      "\t$(INSTALL_PROGRAM) tool $(DESTDIR)$(prefix)/bin/tool\n"
                                      "\t$(INSTALL_DATA) tool.1 $(DESTDIR)$(prefix)/share/man/man1\n"
                                      "\t$(INSTALL_DATA) -D tool.conf $(DESTDIR)/etc/tool/tool.conf\n");
    std::string stage = path("stage");
    std::string command = "make -s -C '" + path("proj") + "' install INSTALL='" + tools_ / "install" + "' DESTDIR='" +
                          stage + "' > '" + path("make.log") + "' 2>&1";
    // The output of make went to a log outside the stage, shown here if the command fails.
    ASSERT_EQ(system(command.c_str()), 0) << read_file(path("make.log"));
    struct
    {
        std::string name;
        mode_t mode;
        // Empty for the directories, whose contents are not compared. /etc/tool comes from -D and
        // has 0755, although the file in it was installed with -m 644.
        std::string source;
    } files[] = {
        {"/usr/local/bin/tool", S_IFREG | 0755, "proj/tool"},
        {"/usr/local/share/man/man1/tool.1", S_IFREG | 0644, "proj/tool.1"},
        {"/etc/tool/tool.conf", S_IFREG | 0644, "proj/tool.conf"},
        {"/usr/local/bin", S_IFDIR | 0755, ""},
        {"/etc/tool", S_IFDIR | 0755, ""},
    };
    for (const auto& f : files)
    {
        EXPECT_EQ(status(stage + f.name).st_mode, f.mode) << f.name;
        if (!f.source.empty()) {
            EXPECT_EQ(read_file(stage + f.name), read_file(path(f.source))) << f.name;
        }
    }
}

} // namespace
