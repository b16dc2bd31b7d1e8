/*
 * Checks the start-up and exit helpers of command line programs: closing the standard streams,
 * program names, error messages, version text, yes/no answers and locale queries. Much of what is
 * tested is process-wide state, such as the standard streams, the locale, the program name and
 * exit_failure. Cases that end the process or spoil its streams therefore run as death tests,
 * where a child process is judged by its exit status and its standard error. The helpers for these
 * finish with _exit and a value of their own, which appears only if the tested call returned.
 */
#include "program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "alloc.h"
#include "locale_info.h"
#include "stream_close.h"

namespace
{

// Standard output on a full device, closed the way the programs do at exit.
void write_to_full_device_and_close(int status, const char* file_name)
{
    // Message texts are compared literally below, so they must not be translated.
    setlocale(LC_ALL, "C");
    set_program_name("prog");
    exit_failure = status;
    if (file_name)
        close_stdout_set_file_name(file_name);
    // Opening /dev/full works, but writing to it fails with ENOSPC. The short text stays in the
    // stdio buffer, so the failure first shows when close_stdout flushes it.
    if (!freopen("/dev/full", "w", stdout))
        abort();
    fputs("output\n", stdout);
    close_stdout();
    _exit(0);
}

TEST(StreamCloseDeathTest, WriteErrorAtExitChangesTheStatus)
{
    // Two different values of exit_failure show that the status is taken from that variable and is
    // not fixed.
    EXPECT_EXIT(write_to_full_device_and_close(2, nullptr), ::testing::ExitedWithCode(2),
                "^prog: write error: No space left on device\n$");
    EXPECT_EXIT(write_to_full_device_and_close(1, nullptr), ::testing::ExitedWithCode(1),
                "^prog: write error: No space left on device\n$");
    EXPECT_EXIT(write_to_full_device_and_close(1, "out:put"), ::testing::ExitedWithCode(1),
                "^prog: out:put: write error: No space left on device\n$");
}

// Standard output into a pipe whose reader is gone.
void write_to_closed_pipe_and_close(bool ignore_epipe)
{
    setlocale(LC_ALL, "C");
    set_program_name("prog");
    exit_failure = 2;
    // With the default action the signal would kill the process; ignored, the write fails with
    // EPIPE, which is the error under test.
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe(fds) != 0)
        abort();
    // The last read end has to be gone before the flush, or the write would succeed.
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close_stdout_set_ignore_EPIPE(ignore_epipe);
    fputs("output\n", stdout);
    close_stdout();
    _exit(0);
}

TEST(StreamCloseDeathTest, BrokenPipe)
{
    EXPECT_EXIT(write_to_closed_pipe_and_close(false), ::testing::ExitedWithCode(2),
                "^prog: write error: Broken pipe\n$");
    // The same failure passes silently once EPIPE is to be ignored: _exit(0) is reached and
    // nothing is printed.
    EXPECT_EXIT(write_to_closed_pipe_and_close(true), ::testing::ExitedWithCode(0), "^$");
}

TEST(StreamCloseDeathTest, SuccessfulCloseKeepsTheStatus)
{
    EXPECT_EXIT(
        {
            if (!freopen("/dev/null", "w", stdout))
                abort();
            fputs("output\n", stdout);
            close_stdout();
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

// Reads one line of a seekable standard input, closes it and ends with the
// file offset that is left behind.
void read_line_and_close_stdin(const char* file)
{
    if (!freopen(file, "r", stdin))
        abort();
    // The duplicate shares its file offset with descriptor 0, so the offset can still be asked for
    // after close_stdin has closed the original.
    int shared_offset = dup(STDIN_FILENO);
    char line[16];
    // stdio reads ahead: all 10 bytes of the test file are fetched although the line "abc\n" uses
    // only 4. close_stdin has to move the offset back from 10 to 4, and the exit status carries
    // that number.
    if (!fgets(line, sizeof line, stdin))
        abort();
    close_stdin();
    _exit(static_cast<int>(lseek(shared_offset, 0, SEEK_CUR)));
}

TEST(StreamCloseDeathTest, ClosingInputLeavesTheOffsetAtWhatWasConsumed)
{
    // mkstemp writes the final name into this array, so it cannot be a string constant.
    char name[] = "/tmp/fileutils-stdin-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc\ndefgh\n", 10), 10);
    close(fd);
    EXPECT_EXIT(read_line_and_close_stdin(name), ::testing::ExitedWithCode(4), "^$");
    unlink(name);
}

void fail_reading_stdin_and_close(const char* file_name)
{
    setlocale(LC_ALL, "C");
    set_program_name("prog");
    exit_failure = 1;
    if (file_name)
        close_stdin_set_file_name(file_name);
    // Opened for writing only, so the read below must fail.
    if (!freopen("/dev/null", "w", stdin))
        abort();
    fgetc(stdin); // sets the error indicator
    close_stdin();
    _exit(0);
}

TEST(StreamCloseDeathTest, InputErrorAtExit)
{
    EXPECT_EXIT(fail_reading_stdin_and_close(nullptr), ::testing::ExitedWithCode(1), "^prog: error closing file\n$");
    EXPECT_EXIT(fail_reading_stdin_and_close("in"), ::testing::ExitedWithCode(1), "^prog: in: error closing file\n$");
}

TEST(StreamClose, EarlierErrorIndicatorFailsWithoutSystemError)
{
    FILE* read_only = fopen("/dev/null", "r");
    ASSERT_NE(read_only, nullptr);
    fputc('x', read_only); // sets the error indicator
    ASSERT_TRUE(ferror(read_only));
    // A stale value that close_stream has to replace by 0: the stream failed earlier, and the
    // cause of that is no longer known at closing time.
    errno = EIO;
    EXPECT_EQ(close_stream(read_only), EOF);
    EXPECT_EQ(errno, 0);

    FILE* good = fopen("/dev/null", "w");
    ASSERT_NE(good, nullptr);
    fputs("x", good);
    EXPECT_EQ(close_stream(good), 0);
}

TEST(ProgramName, LibtoolWrappersAreReduced)
{
    // The name is shortened only if "/.libs/" with both slashes stands right before the last
    // component. Then the directory goes, and a leading "lt-" with it; ".libs/lt-install" has no
    // slash in front and stays whole.
    struct
    {
        const char* argv0;
        const char* name;
    } cases[] = {
        {"/tmp/x/.libs/lt-install", "install"},
        {"/tmp/x/.libs/install", "install"},
        {"/usr/bin/install", "/usr/bin/install"},
        {".libs/lt-install", ".libs/lt-install"},
        {"lt-install", "lt-install"},
        {"test", "test"},
    };
    for (const auto& c : cases)
    {
        set_program_name(c.argv0);
        EXPECT_STREQ(program_name, c.name) << c.argv0;
        EXPECT_STREQ(program_invocation_name, c.name) << c.argv0;
    }
    set_program_name("/tmp/x/.libs/lt-install");
    EXPECT_STREQ(program_invocation_short_name, "install");
}

TEST(ProgramNameDeathTest, NullArgv0Aborts)
{
    EXPECT_DEATH(set_program_name(nullptr), "^A NULL argv\\[0\\] was passed through an exec system call\\.\n$");
}

// Turns a variable argument list into the va_list that verror takes.
void report(int status, int errnum, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    verror(status, errnum, format, args);
    va_end(args);
}

TEST(DiagnosticsDeathTest, VerrorFormatsAndEnds)
{
    // A status other than 0 ends the process, and ENOENT adds its system text after the formatted
    // message.
    EXPECT_EXIT(
        {
            setlocale(LC_ALL, "C");
            set_program_name("prog");
            report(3, ENOENT, "bad %s %d", "x", 5);
        },
        ::testing::ExitedWithCode(3), "^prog: bad x 5: No such file or directory\n$");
    // With status 0 the call returns, so exit(9) decides the status; errnum 0 adds no system text.
    EXPECT_EXIT(
        {
            set_program_name("prog");
            report(0, 0, "%s%s", "a", "b");
            exit(9);
        },
        ::testing::ExitedWithCode(9), "^prog: ab\n$");
}

// The memory stream sets text and size when it is flushed or closed, so the buffer is read only
// after fclose. It comes from malloc and is freed here.
std::string version_text(const char* command, const char* const* authors)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    version_etc_ar(stream, command, version_etc_package, version_etc_version, authors);
    fclose(stream);
    std::string result = text;
    free(text);
    return result;
}

bool ends_with(const std::string& text, const std::string& tail)
{
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(VersionText, AuthorLines)
{
    setlocale(LC_ALL, "C");
    // Eleven names allow one case beyond the longest list printed in full. Nine authors are all
    // named; from ten on the text names nine and ends in "and others".
    const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", nullptr};
    struct
    {
        size_t authors;
        std::string tail;
    } cases[] = {
        {1, "Written by A.\n"},
        {2, "Written by A and B.\n"},
        {3, "Written by A, B, and C.\n"},
        {4, "Written by A, B, C,\nand D.\n"},
        {5, "Written by A, B, C,\nD, and E.\n"},
        {8, "Written by A, B, C,\nD, E, F, G,\nand H.\n"},
        {9, "Written by A, B, C,\nD, E, F, G,\nH, and I.\n"},
        {10, "Written by A, B, C,\nD, E, F, G,\nH, I, and others.\n"},
        {11, "Written by A, B, C,\nD, E, F, G,\nH, I, and others.\n"},
    };
    for (const auto& c : cases)
    {
        // Copies the first c.authors names and adds the null that ends the list, so 3 gives A, B,
        // C, null.
        std::vector<const char*> authors(names, names + c.authors);
        authors.push_back(nullptr);
        std::string text = version_text("install", authors.data());
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(text.rfind("install (Ostrel) 8.31\n", 0), 0u) << text;
        EXPECT_TRUE(ends_with(text, c.tail)) << text;
    }

    // Without a command name the package name opens the text, and an empty list leaves out the
    // author line altogether.
    const char* none[] = {nullptr};
    std::string text = version_text(nullptr, none);
    EXPECT_EQ(text.rfind("Ostrel 8.31\n", 0), 0u) << text;
    EXPECT_EQ(text.find("Written by"), std::string::npos) << text;

    char* buf = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buf, &size);
    // The variadic form takes the authors as arguments, again ended by a null.
    version_etc(stream, "test", "Ostrel", "8.31", "X", "Y", nullptr);
    fclose(stream);
    EXPECT_TRUE(ends_with(buf, "\nWritten by X and Y.\n")) << buf;
    free(buf);
}

TEST(BugReportingAddress, ThreeLines)
{
    setlocale(LC_ALL, "C");
    testing::internal::CaptureStdout();
    emit_bug_reporting_address();
    // Text still buffered in stdout would be missing from the capture.
    fflush(stdout);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_NE(text.find("Ostrel home page: <"), std::string::npos) << text;
}

// Feeds line to yesno through a memory stream put in place of stdin, and restores the real stdin
// afterwards. The length excludes the terminating null, so input ends right after the last
// character.
bool answer(const char* line)
{
    FILE* saved = stdin;
    stdin = fmemopen(const_cast<char*>(line), strlen(line), "r");
    bool yes = yesno();
    fclose(stdin);
    stdin = saved;
    return yes;
}

TEST(Answers, AffirmativeLines)
{
    setlocale(LC_ALL, "C");
    EXPECT_TRUE(answer("y\n"));
    EXPECT_TRUE(answer("yes\n"));
    // A last line without a newline counts as an answer too.
    EXPECT_TRUE(answer("Y"));
    EXPECT_FALSE(answer("n\n"));
    EXPECT_FALSE(answer("no\n"));
    EXPECT_FALSE(answer("maybe\n"));
    EXPECT_FALSE(answer("\n"));
    EXPECT_FALSE(answer(" "));
}

TEST(LocaleInfo, HardLocaleAndCharset)
{
    ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
    EXPECT_FALSE(hard_locale(LC_CTYPE));
    EXPECT_STRNE(locale_charset(), "");
    ASSERT_NE(setlocale(LC_ALL, "POSIX"), nullptr);
    EXPECT_FALSE(hard_locale(LC_MESSAGES));
    // C.UTF-8 counts as a hard locale although its name begins with C; only C and POSIX are
    // expected to be plain here.
    ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
    EXPECT_TRUE(hard_locale(LC_CTYPE));
    EXPECT_STREQ(locale_charset(), "UTF-8");
    setlocale(LC_ALL, "C");
    EXPECT_EQ(c_strcasecmp("utf-8", "UTF-8"), 0);
    EXPECT_NE(c_strcasecmp("utf-9", "UTF-8"), 0);
}

TEST(Privileges, CanWriteAnyFileForRootOnly)
{
    // The expected value follows the user who runs the tests, so the check holds both as root and
    // otherwise.
    EXPECT_EQ(can_write_any_file(), geteuid() == 0);
}

} // namespace
