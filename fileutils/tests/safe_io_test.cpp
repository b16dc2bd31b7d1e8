// Descriptors kept above the standard ones, interrupted and partial reads
// and writes, renaming without replacing, and directory listings.
#include "safe_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "renameatu.h"
#include "safer_open.h"
#include "savedir.h"
#include "temp_dir.h"

namespace
{

// Closes standard input for the time of one test and reopens it after.
class StandardInputClosed
{
  public:
    StandardInputClosed() : saved_(dup(STDIN_FILENO)) { close(STDIN_FILENO); }
    // Restoring in the destructor also covers a test that an ASSERT leaves early.
    ~StandardInputClosed()
    {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }

  private:
    int saved_;
};

TEST(SaferOpen, NeverHandsOutStandardDescriptors)
{
    TempDir dir;
    write_file(dir / "file", "data");
    // Declared after dir and therefore destroyed before it, so standard input is back when the
    // directory object goes away.
    StandardInputClosed closed;

    int plain = open((dir / "file").c_str(), O_RDONLY);
    ASSERT_EQ(plain, STDIN_FILENO); // what the safe forms must avoid
    EXPECT_GE(fd_safer(plain), 3);
    // Descriptor 0 has to be free for the checks below to mean anything.
    close(STDIN_FILENO);

    int fd = open_safer((dir / "file").c_str(), O_RDONLY);
    EXPECT_GE(fd, 3);
    close(fd);
    // The mode is an optional argument that must be passed on to the system call; the check on the
    // new file's permissions shows that it arrives.
    fd = openat_safer(AT_FDCWD, (dir / "new").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
    EXPECT_GE(fd, 3);
    close(fd);
    EXPECT_EQ(mode_of(dir / "new") & 07777, 0640u);

    FILE* stream = fopen_safer((dir / "file").c_str(), "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_GE(fileno(stream), 3);
    char text[5] = {};
    EXPECT_EQ(fread(text, 1, 4, stream), 4u);
    EXPECT_STREQ(text, "data");
    fclose(stream);

    DIR* d = opendir_safer(dir.path().c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_GE(dirfd(d), 3);
    EXPECT_TRUE(fcntl(dirfd(d), F_GETFD) & FD_CLOEXEC);
    closedir(d);

    int dfd = -1;
    // The descriptor reported through dfd belongs to the directory stream, so closedir closes it
    // and no separate close follows.
    d = opendirat(AT_FDCWD, dir.path().c_str(), 0, &dfd);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dfd, dirfd(d));
    EXPECT_GE(dfd, 3);
    closedir(d);

    // Standard input is still free: nothing was left on it.
    EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFD), -1);
}

TEST(SaferOpen, Failures)
{
    TempDir dir;
    write_file(dir / "file", "");
    errno = 0;
    EXPECT_EQ(fd_safer(-1), -1);
    EXPECT_EQ(open_safer((dir / "missing").c_str(), O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(fopen_safer((dir / "missing").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(opendir_safer((dir / "file").c_str()), nullptr);
    EXPECT_EQ(errno, ENOTDIR);
    // An unlikely value that shows the output is left alone when the call fails.
    int dfd = -7;
    EXPECT_EQ(opendirat(AT_FDCWD, (dir / "file").c_str(), 0, &dfd), nullptr);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(dfd, -7);
}

// A signal handler gets no argument of its own, so the pipe and the counter have to be globals.
int alarm_pipe_write = -1;
volatile sig_atomic_t alarms = 0;

void on_alarm(int)
{
    alarms = alarms + 1;
    (void)!write(alarm_pipe_write, "x", 1);
}

TEST(SafeIo, InterruptedReadIsRetried)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    alarm_pipe_write = p[1];
    // No SA_RESTART: the blocked read fails with EINTR; the handler then
    // writes the byte the retried read gets.
    struct sigaction action = {};
    action.sa_handler = on_alarm;
    struct sigaction old;
    ASSERT_EQ(sigaction(SIGALRM, &action, &old), 0);
    // A zero interval makes the timer fire once, 20000 microseconds (20 ms) after it starts, when
    // the read below is expected to be waiting on the empty pipe.
    struct itimerval timer = {{0, 0}, {0, 20000}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);

    char c = 0;
    EXPECT_EQ(safe_read(p[0], &c, 1), 1);
    EXPECT_EQ(c, 'x');
    // Confirms that the signal did arrive, and only once.
    EXPECT_EQ(alarms, 1);
    sigaction(SIGALRM, &old, nullptr);
    close(p[0]);
    close(p[1]);
}

TEST(SafeIo, FullReadGathersPiecesAndStopsAtEndOfFile)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // The thread takes over the write end; its close is what later gives the reader end of file.
    std::thread writer(
        [fd = p[1]]
        {
            for (const char* piece : {"0123456789", "abcdefghij", "ABCDEFGHIJ"})
            {
                (void)!write(fd, piece, 10);
                // The pause lets the reader empty the pipe between pieces, so a single read tends
                // to return 10 bytes and full_read has to continue until it has 30.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            close(fd);
        });
    char buffer[100] = {};
    errno = EBADF;
    EXPECT_EQ(full_read(p[0], buffer, 30), 30u);
    EXPECT_STREQ(buffer, "0123456789abcdefghijABCDEFGHIJ");
    // Set to an error on purpose: a short count with errno 0 means end of file, so full_read has
    // to clear the old value.
    errno = EBADF;
    EXPECT_EQ(full_read(p[0], buffer, 10), 0u); // end of file
    EXPECT_EQ(errno, 0);
    writer.join();
    close(p[0]);

    TempDir dir;
    write_file(dir / "forty", std::string(40, 'q'));
    int fd = open((dir / "forty").c_str(), O_RDONLY);
    errno = EBADF;
    // The file ends after 40 of the 100 bytes asked for, which again is a short count without an
    // error.
    EXPECT_EQ(full_read(fd, buffer, 100), 40u);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(full_read(fd, buffer, 0), 0u);
    close(fd);
}

TEST(SafeIo, FullWriteReportsWhatWasTransferred)
{
    int p[2];
    // Nobody reads from this pipe, so in blocking mode the write would wait forever once it is
    // full.
    ASSERT_EQ(pipe2(p, O_NONBLOCK), 0);
    int capacity = fcntl(p[1], F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    // Four times what the pipe holds. With a capacity of 65536, 262144 bytes are offered, 65536
    // are taken, and the next attempt fails with EAGAIN.
    std::vector<char> data(capacity * 4, 'w');
    errno = 0;
    EXPECT_EQ(full_write(p[1], data.data(), data.size()), static_cast<size_t>(capacity));
    EXPECT_EQ(errno, EAGAIN);
    close(p[0]);
    close(p[1]);

    int full = open("/dev/full", O_WRONLY);
    // The device may not exist on the system, in which case this part is left out.
    if (full >= 0)
    {
        EXPECT_EQ(full_write(full, "abc", 3), 0u);
        EXPECT_EQ(errno, ENOSPC);
        close(full);
    }
    EXPECT_EQ(safe_write(-1, "abc", 3), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(SafeIo, BufferSizes)
{
    // The result is the least common multiple of a and b, such as 12288 for 4096 and 6144, if it
    // fits the limit. Otherwise a is used: 3000 and 7000 give 21000, which exceeds 20000, so 3000
    // remains. A zero means no preference, two zeros give 8192, and the limit caps the result, as
    // when 4096 is cut to 1024.
    struct
    {
        size_t a, b, limit, expected;
    } cases[] = {
        {4096, 6144, 1048576, 12288},
        {0, 0, 1048576, 8192},
        {4096, 0, 1024, 1024},
        {0, 512, 1048576, 512},
        {0, 0, 100, 100},
        {4096, 4096, 65536, 4096},
        {131072, 4096, 1048576, 131072},
        {3000, 7000, 1048576, 21000},
        {3000, 7000, 20000, 3000},
        {1048576, 3, 2097152, 1048576},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buffer_lcm(c.a, c.b, c.limit), c.expected) << c.a << " " << c.b << " " << c.limit;
}

TEST(Renameatu, NoReplaceLeavesBothFiles)
{
    TempDir dir;
    write_file(dir / "a", "A");
    write_file(dir / "b", "B");
    errno = 0;
    EXPECT_EQ(renameatu(AT_FDCWD, (dir / "a").c_str(), AT_FDCWD, (dir / "b").c_str(), kRenameNoReplace), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(dir / "a"), "A");
    EXPECT_EQ(read_file(dir / "b"), "B");

    EXPECT_EQ(renameatu(AT_FDCWD, (dir / "a").c_str(), AT_FDCWD, (dir / "c").c_str(), kRenameNoReplace), 0);
    EXPECT_FALSE(exists(dir / "a"));
    EXPECT_EQ(read_file(dir / "c"), "A");
    // Without the flag an existing target is replaced, so b now holds what began in a.
    EXPECT_EQ(renameatu(AT_FDCWD, (dir / "c").c_str(), AT_FDCWD, (dir / "b").c_str(), 0), 0);
    EXPECT_EQ(read_file(dir / "b"), "A");
}

// Takes apart a list in which each name ends with a null byte and an empty name ends the whole:
// "a\0b\0\0" gives a and b. An empty list starts with the final null and gives no names.
std::vector<std::string> split(const char* names)
{
    std::vector<std::string> result;
    for (const char* p = names; *p; p += strlen(p) + 1)
        result.emplace_back(p);
    return result;
}

TEST(Savedir, OrdersAndEmptyDirectory)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "empty").c_str(), 0755), 0);
    char* names = savedir((dir / "empty").c_str(), SAVEDIR_SORT_NONE);
    ASSERT_NE(names, nullptr);
    // An empty directory yields an empty list and not a null pointer, which is kept for failures.
    EXPECT_EQ(names[0], '\0');
    free(names);

    std::vector<std::string> made;
    for (int i = 0; i < 40; i++)
    {
        // Since 101 is prime, the 40 names are distinct, and they are created out of order: n0,
        // n41, n82, n22 and so on. Creation order can then not pass for sorted order.
        std::string name = "n" + std::to_string((i * 7919) % 101);
        write_file(dir / ("empty/" + name), "");
        made.push_back(name);
    }
    // A map iterates by ascending key, so walking it later gives the names in inode order.
    std::map<ino_t, std::string> by_inode;
    for (const auto& name : made)
    {
        struct stat st;
        ASSERT_EQ(lstat((dir / ("empty/" + name)).c_str(), &st), 0);
        by_inode[st.st_ino] = name;
    }

    std::vector<std::string> sorted = made;
    // Names compare byte by byte, so "n10" comes before "n2".
    std::sort(sorted.begin(), sorted.end());
    char* plain = savedir((dir / "empty").c_str(), SAVEDIR_SORT_NONE);
    std::vector<std::string> unsorted = split(plain);
    free(plain);
    // The file system decides the order of an unsorted listing, so only the set of names can be
    // compared.
    std::sort(unsorted.begin(), unsorted.end());
    EXPECT_EQ(unsorted, sorted);

    char* by_name = savedir((dir / "empty").c_str(), SAVEDIR_SORT_NAME);
    EXPECT_EQ(split(by_name), sorted);
    free(by_name);

    std::vector<std::string> inode_order;
    for (const auto& entry : by_inode)
        inode_order.push_back(entry.second);
    char* by_ino = savedir((dir / "empty").c_str(), SAVEDIR_SORT_INODE);
    EXPECT_EQ(split(by_ino), inode_order);
    free(by_ino);

    errno = 0;
    EXPECT_EQ(savedir((dir / "missing").c_str(), SAVEDIR_SORT_NAME), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
