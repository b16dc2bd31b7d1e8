// The condition utility run as a user runs it: operand lists with their
// exit status and standard error.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "program_runner.h"

namespace
{

namespace fs = std::filesystem;

// The exit statuses of the utility. An error has its own value, so a malformed expression can't
// pass for a false one.
constexpr int kTrue = 0;
constexpr int kFalse = 1;
constexpr int kError = 2;

// One command line and what it must produce. Standard output is not listed because expect_cases
// requires it to be empty in every case.
struct Case
{
    std::vector<std::string> operands;
    int status;
    std::string err; // without the "test: " prefix; empty: no output
};

// The fixed argv0 gives messages the "test: " prefix that expect_cases puts in front of each
// expected error. The C locale keeps the quotation marks in them plain apostrophes, as the tables
// are written.
RunResult run_test(const std::vector<std::string>& operands, const std::string& directory = "",
                   const std::string& locale = "C")
{
    RunSpec request;
    request.program = TEST_PROGRAM;
    request.argv0 = "test";
    request.operands = operands;
    request.directory = directory;
    request.locale = locale;
    return run_program(request);
}

void expect_cases(const std::vector<Case>& cases, const std::string& directory = "")
{
    // The checks are of the non-fatal kind, so one failing row doesn't hide the rows after it;
    // describe tells which operands failed.
    for (const Case& c : cases)
    {
        RunResult r = run_test(c.operands, directory);
        // An empty err demands silence on standard error, not merely that its content is ignored.
        std::string expected_err = c.err.empty() ? "" : "test: " + c.err + "\n";
        EXPECT_TRUE(r.exited) << describe(c.operands);
        EXPECT_EQ(r.status, c.status) << describe(c.operands);
        EXPECT_EQ(r.err, expected_err) << describe(c.operands);
        EXPECT_EQ(r.out, "") << describe(c.operands);
    }
}

// Thirty digits are more than a 64-bit integer can hold, and the two values differ only in the
// last digit. A comparison that overflowed, saturated or went through floating point would not
// tell them apart.
const std::string k30Digits = "123456789012345678901234567890";
const std::string k30DigitsLess = "123456789012345678901234567889";

TEST(TestProgram, OperandCountRules)
{
    // The number of operands decides the reading. A single one is true when not empty, even if it
    // looks like an operator or option. With three, a binary operator in the middle is looked for
    // first, then a leading "!" or a pair of parentheses. So "! ! !" negates the two-operand "!
    // !", which is itself false because the second "!" is just a non-empty string, and the result
    // is true.
    expect_cases({
        {{}, kFalse, ""},
        {{""}, kFalse, ""},
        {{"-n"}, kTrue, ""},
        {{"-t"}, kTrue, ""},
        {{"!"}, kTrue, ""},
        {{"--help"}, kTrue, ""},
        {{"--version"}, kTrue, ""},
        {{"!", ""}, kTrue, ""},
        {{"!", "a"}, kFalse, ""},
        {{"!", "!"}, kFalse, ""},
        {{"-z", ""}, kTrue, ""},
        {{"-z", "a"}, kFalse, ""},
        {{"-n", ""}, kFalse, ""},
        {{"x", "y"}, kError, "missing argument after 'y'"},
        {{"a", "-eq"}, kError, "missing argument after '-eq'"},
        {{"(", ")"}, kError, "missing argument after ')'"},
        {{"-q", "x"}, kError, "'-q': unary operator expected"},
        {{"!", "-z", ""}, kFalse, ""},
        {{"!", "!", "!"}, kTrue, ""},
        {{"(", "a", ")"}, kTrue, ""},
        {{"(", "", ")"}, kFalse, ""},
        {{"a", "b", "c"}, kError, "'b': binary operator expected"},
        {{"a", "<", "b"}, kError, "'<': binary operator expected"},
        {{"-x", "a", "b"}, kError, "'a': binary operator expected"},
        {{"!", "a", "=", "b"}, kTrue, ""},
        {{"!", "a", "=", "a"}, kFalse, ""},
        {{"(", "a", "=", "a", ")"}, kTrue, ""},
        {{"(", "a", "=", "a"}, kError, "')' expected"},
        {{"(", "a"}, kError, "missing argument after 'a'"},
        {{"(", "a", "=", "a", "b"}, kError, "')' expected, found 'b'"},
        {{"a", "=", "a", "b"}, kError, "extra argument 'b'"},
    });
}

TEST(TestProgram, StringComparisons)
{
    // In the last row -l changes nothing: a string comparison takes the text abc and not its
    // length, since 3 = abc would be false.
    expect_cases({
        {{"a", "=", "a"}, kTrue, ""},
        {{"a", "==", "b"}, kFalse, ""},
        {{"a", "==", "a"}, kTrue, ""},
        {{"a", "!=", "b"}, kTrue, ""},
        {{"a", "!=", "a"}, kFalse, ""},
        {{"", "=", ""}, kTrue, ""},
        {{"abc", "=", "abcd"}, kFalse, ""},
        {{"-l", "abc", "=", "abc"}, kTrue, ""},
    });
}

TEST(TestProgram, IntegerComparisons)
{
    // Integers are compared by value at any length: leading zeros, one sign and surrounding blanks
    // are accepted, and -0 equals 0. The large rows sit just past the 32-bit and 64-bit limits,
    // where a conversion to a machine type would give equal or reversed results. A second sign,
    // inner blanks, a missing digit or a hexadecimal prefix is an error.
    expect_cases({
        {{"007", "-eq", "7"}, kTrue, ""},
        {{"-0", "-eq", "0"}, kTrue, ""},
        {{"-000", "-eq", "+0"}, kTrue, ""},
        {{"-0", "-lt", "0"}, kFalse, ""},
        {{" 12 ", "-gt", "11"}, kTrue, ""},
        {{"\t12\t", "-gt", " 11"}, kTrue, ""},
        {{"+5", "-eq", "5"}, kTrue, ""},
        {{"-1", "-lt", "0"}, kTrue, ""},
        {{"-2", "-gt", "-10"}, kTrue, ""},
        {{"10", "-ge", "9"}, kTrue, ""},
        {{"9", "-le", "10"}, kTrue, ""},
        {{"9", "-le", "9"}, kTrue, ""},
        {{"9", "-lt", "9"}, kFalse, ""},
        {{"5", "-ne", "5"}, kFalse, ""},
        {{"5", "-ne", "6"}, kTrue, ""},
        {{"2147483648", "-gt", "2147483647"}, kTrue, ""},
        {{"18446744073709551616", "-gt", "18446744073709551615"}, kTrue, ""},
        {{"-9223372036854775809", "-lt", "-9223372036854775808"}, kTrue, ""},
        {{k30Digits, "-gt", k30DigitsLess}, kTrue, ""},
        {{k30Digits, "-lt", k30DigitsLess}, kFalse, ""},
        {{"-" + k30Digits, "-lt", "-" + k30DigitsLess}, kTrue, ""},
        {{"000" + k30Digits, "-eq", k30Digits}, kTrue, ""},
        {{"1x", "-eq", "1"}, kError, "invalid integer '1x'"},
        {{"1", "-eq", "1 2"}, kError, "invalid integer '1 2'"},
        {{"+-5", "-eq", "-5"}, kError, "invalid integer '+-5'"},
        {{"-", "-eq", "0"}, kError, "invalid integer '-'"},
        {{"", "-eq", "0"}, kError, "invalid integer ''"},
        {{"0x10", "-eq", "16"}, kError, "invalid integer '0x10'"},
    });
}

TEST(TestProgram, LengthOperands)
{
    // "-l STRING" stands for the length of the string on either side of an integer comparison: "-l
    // ab -lt -l abc" compares 2 with 3. Without -l in front, abc is read as a number and refused.
    // The file comparisons reject -l on both sides.
    expect_cases({
        {{"-l", "abc", "-eq", "3"}, kTrue, ""},
        {{"-l", "", "-eq", "0"}, kTrue, ""},
        {{"3", "-eq", "-l", "xyz"}, kTrue, ""},
        {{"abc", "-eq", "-l", "xyz"}, kError, "invalid integer 'abc'"},
        {{"-l", "ab", "-lt", "-l", "abc"}, kTrue, ""},
        {{"-l", "file", "-nt", "x"}, kError, "-nt does not accept -l"},
        {{"x", "-ot", "-l", "y"}, kError, "-ot does not accept -l"},
        {{"x", "-ef", "-l", "y"}, kError, "-ef does not accept -l"},
    });
}

TEST(TestProgram, AndOrGrammar)
{
    // -a binds tighter than -o. "a -o '' -a ''" is true because it reads as a or (empty and
    // empty); grouping from the left would make it false. Parentheses override this, as the row
    // with "( a -o '' ) -a ''" shows, and "!" applies to the next term only.
    expect_cases({
        {{"a", "-a", "b", "-o", ""}, kTrue, ""},
        {{"", "-a", "b", "-o", ""}, kFalse, ""},
        {{"", "-a", "", "-o", "a"}, kTrue, ""},
        {{"a", "-o", "", "-a", ""}, kTrue, ""},
        {{"a", "-a", "", "-o", ""}, kFalse, ""},
        {{"1", "-eq", "1", "-a", "2", "-lt", "1"}, kFalse, ""},
        {{"a", "=", "a", "-o", "b", "=", "c"}, kTrue, ""},
        {{"!", "a", "-o", "!", ""}, kTrue, ""},
        {{"(", "a", "-o", "", ")", "-a", ""}, kFalse, ""},
        {{"a", "-a"}, kError, "missing argument after '-a'"},
        {{"a", "-a", "b", "-a"}, kError, "missing argument after '-a'"},
        {{"a", "-o", "b", "-o"}, kError, "missing argument after '-o'"},
        {{"a", "-a", "!"}, kError, "missing argument after '!'"},
        {{"a", "-a", "b", "-o", "("}, kError, "missing argument after '('"},
        // Every term is parsed even when the value is known.
        {{"", "-a", "1x", "-eq", "1"}, kError, "invalid integer '1x'"},
    });
}

// Nesting is bounded: deeper lists are refused instead of exhausting the stack.
TEST(TestProgram, DeepParentheses)
{
    // Builds depth opening parentheses around "a = a", with the closing ones only on request.
    // nested(2, true) gives ( ( a = a ) ).
    auto nested = [](size_t depth, bool closed)
    {
        std::vector<std::string> operands(depth, "(");
        operands.insert(operands.end(), {"a", "=", "a"});
        if (closed)
            operands.insert(operands.end(), depth, ")");
        return operands;
    };
    // 1000 levels are the most accepted. One more is refused with the message for a missing
    // parenthesis although the list is balanced. The two long lists must end with that same error,
    // not with a crash.
    expect_cases({
        {nested(1000, true), kTrue, ""},
        {nested(1001, true), kError, "')' expected"},
        {nested(100000, false), kError, "')' expected"},
        {std::vector<std::string>(100000, "("), kError, "')' expected"},
    });
}

TEST(TestProgram, MessagesUseTheLocaleQuotationMarks)
{
    RunResult r = run_test({"a", "<", "b"}, "", "C.UTF-8");
    EXPECT_EQ(r.status, kError);
    // Each hexadecimal escape runs on as long as hexadecimal digits follow, and here it stops at
    // "<" and ":". An operator starting with a digit or a letter from a to f would be swallowed
    // and needs a split literal.
    EXPECT_EQ(r.err, "test: \xe2\x80\x98<\xe2\x80\x99: binary operator expected\n");
}

TEST(TestProgram, ReportsItselfByItsInvocationName)
{
    // The directory part is dropped only when it ends in "/.libs/", and an "lt-" prefix only
    // together with it. So a plain "lt-test" and a path elsewhere are reported as given.
    struct
    {
        std::string argv0;
        std::string name;
    } cases[] = {
        {"/usr/local/bin/test", "/usr/local/bin/test"},
        {"/tmp/x/.libs/lt-test", "test"},
        {"/tmp/x/.libs/test", "test"},
        {"lt-test", "lt-test"},
    };
    for (const auto& c : cases)
    {
        RunSpec request;
        request.program = TEST_PROGRAM;
        request.argv0 = c.argv0;
        // Two operands that form no expression always give an error, which makes the utility print
        // its name.
        request.operands = {"x", "y"};
        RunResult r = run_program(request);
        EXPECT_EQ(r.status, kError) << c.argv0;
        EXPECT_EQ(r.err, c.name + ": missing argument after 'y'\n") << c.argv0;
    }
}

TEST(TestProgram, TerminalTest)
{
    RunSpec request;
    request.program = TEST_PROGRAM;
    request.argv0 = "test";
    // The terminal is asked for at descriptor 9, well away from the standard streams, so that only
    // the rows naming 9 can be true.
    request.terminal_fd = 9;
    struct
    {
        std::vector<std::string> operands;
        int status;
    } cases[] = {
        {{"-t", "9"}, kTrue},   {{"-t", " 9 "}, kTrue},          {{"-t", "+9"}, kTrue},
        {{"-t", "0"}, kFalse}, // standard input is /dev/null
        {{"-t", "-1"}, kFalse}, {{"-t", "12345678901"}, kFalse}, {{"-t", k30Digits}, kFalse},
    };
    for (const auto& c : cases)
    {
        request.operands = c.operands;
        RunResult r = run_program(request);
        EXPECT_EQ(r.status, c.status) << describe(c.operands);
        EXPECT_EQ(r.err, "") << describe(c.operands);
    }
    // Text that is not an integer is an error, unlike a number that is out of range.
    expect_cases({{{"-t", "abc"}, kError, "invalid integer 'abc'"}});
}

// Files of every kind in a directory that an unprivileged user can read.
class TestProgramFiles : public ::testing::Test
{
  protected:
    // Runs once for the suite, and all its tests share the files, so a test must not change them.
    // An ASSERT inside a helper leaves only that helper; setup itself goes on with the next line,
    // and the failure is reported.
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/fileutils-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // mkdtemp makes the directory accessible to its owner alone; without this the unprivileged
        // runs could not reach anything in it.
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);

        write_file("file", "data\n", 0644);
        write_file("empty", "", 0644);
        write_file("exec", "#!/bin/sh\n", 0755);
        // No permission bits at all: an unprivileged user is refused, while root can still read
        // and write it.
        write_file("noperm", "secret\n", 0000);
        write_file("setuid", "", 04755);
        write_file("setgid", "", 02755);
        write_file("old", "", 0644);
        write_file("old-twin", "", 0644);
        write_file("new", "", 0644);
        write_file("modified", "", 0644);
        // Times are set after the files are written, since writing would move them. The twins get
        // equal times so that neither is newer or older than the other.
        set_times("old", 1000000000, 1000000000);
        set_times("old-twin", 1000000000, 1000000000);
        set_times("new", 2000000000, 2000000000);
        // Modified 500 seconds after the last access, which is what -N asks for. "old" has equal
        // times and so answers false.
        set_times("modified", 1000000000, 1000000500);
        make_dir("dir", 0755);
        make_dir("sticky", 01777);
        ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
        // The targets are relative and resolved from the directory of the link. "dangling" points
        // to a name that is never made.
        ASSERT_EQ(symlink("file", path("link").c_str()), 0);
        ASSERT_EQ(symlink("missing", path("dangling").c_str()), 0);
        ASSERT_EQ(link(path("file").c_str(), path("hardlink").c_str()), 0);
        make_socket("socket");
        // Making a device node needs privilege, so failure is recorded instead of failing the
        // suite, and FileTypes leaves out the row that needs it.
        has_block_device_ = mknod(path("block").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0;

        // A copy of the program that an unprivileged user can run.
        fs::copy_file(TEST_PROGRAM, path("prog"));
        ASSERT_EQ(chmod(path("prog").c_str(), 0755), 0);
    }

    static void TearDownTestSuite() { fs::remove_all(dir_); }

    static std::string path(const std::string& name) { return dir_ + "/" + name; }

    static void write_file(const std::string& name, const std::string& content, mode_t mode)
    {
        // The temporary stream is closed at the end of this statement, so the content is on file
        // before the mode changes. The order matters for the setuid and setgid files too, because
        // writing to a file can clear those bits.
        std::ofstream(path(name)) << content;
        ASSERT_EQ(chmod(path(name).c_str(), mode), 0);
    }

    static void make_dir(const std::string& name, mode_t mode)
    {
        ASSERT_EQ(mkdir(path(name).c_str(), 0700), 0);
        // chmod is not subject to the umask, as the mode given to mkdir is, so 01777 arrives
        // complete.
        ASSERT_EQ(chmod(path(name).c_str(), mode), 0);
    }

    static void set_times(const std::string& name, time_t atime, time_t mtime)
    {
        // Access time comes first, then modification time, both in whole seconds.
        struct timespec times[2] = {{atime, 0}, {mtime, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
    }

    static void make_socket(const std::string& name)
    {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        // Zeroed because the copy below adds no terminating null. The size check leaves at least
        // one of these zero bytes after the path.
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::string p = path(name);
        ASSERT_LT(p.size(), sizeof address.sun_path);
        p.copy(address.sun_path, p.size());
        // Binding is what creates the socket's name in the directory.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Closing the descriptor doesn't remove that name, so -S still finds a socket there.
        close(fd);
    }

    // Runs the copy of the program as nobody.
    static RunResult run_unprivileged(const std::vector<std::string>& operands)
    {
        RunSpec request;
        request.program = path("prog");
        request.operands = operands;
        request.directory = dir_;
        request.unprivileged = true;
        return run_program(request);
    }

    static std::string dir_;
    static bool has_block_device_;
};

std::string TestProgramFiles::dir_;
bool TestProgramFiles::has_block_device_ = false;

TEST_F(TestProgramFiles, FileTypes)
{
    // The tests of type and existence follow links, while -h and -L look at the link itself. That
    // is why "dangling" is false for -e and true for -h, and "link" is true for both -f and -h.
    expect_cases(
        {
            {{"-e", "file"}, kTrue, ""},      {{"-e", "dir"}, kTrue, ""},        {{"-e", "missing"}, kFalse, ""},
            {{"-e", "dangling"}, kFalse, ""}, {{"-f", "file"}, kTrue, ""},       {{"-f", "empty"}, kTrue, ""},
            {{"-f", "link"}, kTrue, ""},      {{"-f", "dir"}, kFalse, ""},       {{"-f", "fifo"}, kFalse, ""},
            {{"-f", "missing"}, kFalse, ""},  {{"-d", "dir"}, kTrue, ""},        {{"-d", "sticky"}, kTrue, ""},
            {{"-d", "file"}, kFalse, ""},     {{"-p", "fifo"}, kTrue, ""},       {{"-p", "file"}, kFalse, ""},
            {{"-S", "socket"}, kTrue, ""},    {{"-S", "fifo"}, kFalse, ""},      {{"-c", "/dev/null"}, kTrue, ""},
            {{"-c", "file"}, kFalse, ""},     {{"-b", "/dev/null"}, kFalse, ""}, {{"-b", "dir"}, kFalse, ""},
            {{"-h", "link"}, kTrue, ""},      {{"-L", "link"}, kTrue, ""},       {{"-h", "dangling"}, kTrue, ""},
            {{"-h", "file"}, kFalse, ""},     {{"-L", "missing"}, kFalse, ""},
        },
        dir_);
    if (has_block_device_)
        expect_cases({{{"-b", "block"}, kTrue, ""}}, dir_);
}

TEST_F(TestProgramFiles, SizesModeBitsAndTimes)
{
    // A missing file gives false, not an error, in each of these tests.
    expect_cases(
        {
            {{"-s", "file"}, kTrue, ""},
            {{"-s", "link"}, kTrue, ""},
            {{"-s", "empty"}, kFalse, ""},
            {{"-s", "missing"}, kFalse, ""},
            {{"-u", "setuid"}, kTrue, ""},
            {{"-u", "setgid"}, kFalse, ""},
            {{"-g", "setgid"}, kTrue, ""},
            {{"-g", "setuid"}, kFalse, ""},
            {{"-k", "sticky"}, kTrue, ""},
            {{"-k", "dir"}, kFalse, ""},
            {{"-u", "missing"}, kFalse, ""},
            {{"-N", "modified"}, kTrue, ""},
            {{"-N", "old"}, kFalse, ""},
            {{"-N", "missing"}, kFalse, ""},
        },
        dir_);
}

TEST_F(TestProgramFiles, FileComparisons)
{
    // A missing file counts as older than an existing one: "old -nt missing" and "missing -ot old"
    // are true, the reverse forms false. Two missing files are neither newer, older nor the same.
    // -ef asks whether both names lead to one file, so the hard link and the symbolic link match,
    // but a different file does not. The last row shows a comparison being recognized inside a
    // longer expression.
    expect_cases(
        {
            {{"new", "-nt", "old"}, kTrue, ""},
            {{"old", "-nt", "new"}, kFalse, ""},
            {{"old", "-nt", "old-twin"}, kFalse, ""},
            {{"old", "-ot", "new"}, kTrue, ""},
            {{"new", "-ot", "old"}, kFalse, ""},
            {{"old", "-ot", "old-twin"}, kFalse, ""},
            {{"old", "-nt", "missing"}, kTrue, ""},
            {{"missing", "-nt", "old"}, kFalse, ""},
            {{"missing", "-nt", "missing"}, kFalse, ""},
            {{"missing", "-ot", "old"}, kTrue, ""},
            {{"old", "-ot", "missing"}, kFalse, ""},
            {{"missing", "-ot", "missing"}, kFalse, ""},
            {{"file", "-ef", "hardlink"}, kTrue, ""},
            {{"file", "-ef", "link"}, kTrue, ""},
            {{"file", "-ef", "file"}, kTrue, ""},
            {{"file", "-ef", "empty"}, kFalse, ""},
            {{"file", "-ef", "missing"}, kFalse, ""},
            {{"missing", "-ef", "missing"}, kFalse, ""},
            {{"-d", "dir", "-a", "new", "-nt", "old"}, kTrue, ""},
        },
        dir_);
}

TEST_F(TestProgramFiles, AccessAsRoot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    // Permission bits don't stop root from reading or writing, but executing a regular file takes
    // at least one execute bit. So noperm is true for -r and -w and false for -x, as is "file"
    // with 0644. The files belong to root because this process made them, hence -O and -G.
    expect_cases(
        {
            {{"-r", "noperm"}, kTrue, ""},
            {{"-w", "noperm"}, kTrue, ""},
            {{"-x", "noperm"}, kFalse, ""},
            {{"-x", "file"}, kFalse, ""},
            {{"-x", "exec"}, kTrue, ""},
            {{"-x", "dir"}, kTrue, ""},
            {{"-r", "missing"}, kFalse, ""},
            {{"-O", "file"}, kTrue, ""},
            {{"-G", "file"}, kTrue, ""},
            {{"-O", "missing"}, kFalse, ""},
        },
        dir_);
}

TEST_F(TestProgramFiles, AccessAsUnprivilegedUser)
{
    // Only root can switch the child to another user; anyone else skips the whole test.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to become nobody";
    struct
    {
        std::vector<std::string> operands;
        int status;
    } cases[] = {
        {{"-r", "file"}, kTrue},      {{"-w", "file"}, kFalse},
        {{"-x", "file"}, kFalse},     {{"-x", "exec"}, kTrue},
        {{"-r", "exec"}, kTrue},      {{"-r", "noperm"}, kFalse},
        {{"-w", "noperm"}, kFalse},   {{"-e", "noperm"}, kTrue},
        {{"-w", "sticky"}, kTrue},    {{"-w", "dir"}, kFalse},
        {{"-x", "dir"}, kTrue},       {{"-O", "file"}, kFalse},
        {{"-G", "file"}, kFalse},     {{"-r", "missing"}, kFalse},
        {{"!", "-w", "file"}, kTrue}, {{"-r", "file", "-a", "-w", "file"}, kFalse},
    };
    for (const auto& c : cases)
    {
        RunResult r = run_unprivileged(c.operands);
        EXPECT_EQ(r.status, c.status) << describe(c.operands);
        // A refused access is an ordinary false answer, so nothing may be printed about it.
        EXPECT_EQ(r.err, "") << describe(c.operands);
    }
}

} // namespace
