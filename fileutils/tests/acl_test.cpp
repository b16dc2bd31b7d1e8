// Modes set through access lists on this machine's file system; extended
// lists are written with setfacl as a user would.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/acl.h>
#include <sys/stat.h>

#include "acl.h"
#include "program.h"
#include "temp_dir.h"

namespace
{

// Gives -1 when the list cannot be read, so that a directory without a default list, which counts
// 0, stays distinct from a failed read.
int entries(const std::string& name, acl_type_t type)
{
    acl_t acl = acl_get_file(name.c_str(), type);
    if (!acl)
        return -1;
    int count = acl_entries(acl);
    acl_free(acl);
    return count;
}

// An unreadable list also gives false, so a true result shows both that the list was read and that
// it holds more than plain mode bits.
bool nontrivial(const std::string& name)
{
    acl_t acl = acl_get_file(name.c_str(), ACL_TYPE_ACCESS);
    if (!acl)
        return false;
    bool result = acl_access_nontrivial(acl) == 1;
    acl_free(acl);
    return result;
}

class Acl : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // ReportedFailures compares whole messages: the locale fixes their wording and quotes, the
        // program name their prefix.
        setlocale(LC_ALL, "C");
        set_program_name("prog");
        write_file(file_, "x");
        // A skip leaves SetUp at once and keeps the test body from running; a missing setfacl
        // command ends here too.
        if (!setfacl("-m u:nobody:rwx", file_))
            GTEST_SKIP() << "the file system of " << dir_.path() << " refuses extended access lists";
        ASSERT_TRUE(nontrivial(file_));
    }

    static bool setfacl(const std::string& arguments, const std::string& name)
    {
        // The shell splits arguments into separate options, while name is one quoted word and so
        // must not contain a single quote.
        std::string command = "setfacl " + arguments + " '" + name + "' 2>/dev/null";
        return system(command.c_str()) == 0;
    }

    // Must stay declared before file_, whose initializer uses it.
    TempDir dir_;
    std::string file_ = dir_ / "f";
};

TEST_F(Acl, ModeReplacesAnExtendedList)
{
    EXPECT_EQ(qset_acl(file_.c_str(), -1, 0644), 0);
    // Owner, group and other remain; the entry for nobody and the mask that came with it are gone.
    EXPECT_EQ(entries(file_, ACL_TYPE_ACCESS), 3);
    EXPECT_EQ(mode_of(file_) & 07777, 0644u);

    // Through a descriptor, with bits that no list can hold.
    ASSERT_TRUE(setfacl("-m u:nobody:rwx", file_));
    int fd = open(file_.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(qset_acl(file_.c_str(), fd, 04750), 0);
    close(fd);
    EXPECT_EQ(entries(file_, ACL_TYPE_ACCESS), 3);
    EXPECT_EQ(mode_of(file_) & 07777, 04750u);
}

TEST_F(Acl, DirectoryLosesItsDefaultList)
{
    std::string dir = dir_ / "d";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    ASSERT_TRUE(setfacl("-d -m u:nobody:rx", dir));
    // Makes the zero expected below evidence of a removal, not of a list that was never there.
    ASSERT_GT(entries(dir, ACL_TYPE_DEFAULT), 0);
    EXPECT_EQ(qset_acl(dir.c_str(), -1, S_IFDIR | 0750), 0);
    EXPECT_EQ(entries(dir, ACL_TYPE_DEFAULT), 0);
    EXPECT_EQ(mode_of(dir) & 07777, 0750u);
}

TEST_F(Acl, CopyCarriesTheListsAcross)
{
    std::string plain = dir_ / "plain";
    write_file(plain, "");
    EXPECT_EQ(qcopy_acl(file_.c_str(), -1, plain.c_str(), -1, 0640), 0);
    EXPECT_TRUE(nontrivial(plain));

    // Directories: the default list too.
    std::string from = dir_ / "from";
    std::string to = dir_ / "to";
    ASSERT_EQ(mkdir(from.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(to.c_str(), 0755), 0);
    ASSERT_TRUE(setfacl("-d -m u:nobody:rx", from));
    EXPECT_EQ(qcopy_acl(from.c_str(), -1, to.c_str(), -1, S_IFDIR | 0755), 0);
    // setfacl completes the default list with owner, group, other and a mask beside nobody, so
    // five entries should arrive.
    EXPECT_EQ(entries(to, ACL_TYPE_DEFAULT), entries(from, ACL_TYPE_DEFAULT));
}

// A source that cannot be read gives -2, a destination that cannot be set -1. The expected text
// holds one message for each call, in call order, so reordering the calls means reordering the
// text.
TEST_F(Acl, ReportedFailures)
{
    std::string missing = dir_ / "missing";
    testing::internal::CaptureStderr();
    EXPECT_EQ(copy_acl(missing.c_str(), -1, file_.c_str(), -1, 0644), -2);
    EXPECT_EQ(copy_acl(file_.c_str(), -1, missing.c_str(), -1, 0644), -1);
    EXPECT_EQ(set_acl(missing.c_str(), -1, 0644), -1);
    std::string quoted = "'" + missing + "'";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "prog: " + quoted + ": No such file or directory\n" + "prog: preserving permissions for " + quoted +
                  ": No such file or directory\n" + "prog: setting permissions for " + quoted +
                  ": No such file or directory\n");
    EXPECT_TRUE(nontrivial(file_)); // a failed source read touches nothing
}

// Needs no fixture, so it runs even where the file system makes the Acl tests skip.
TEST(AclErrors, UnsupportedListsAreNoFailure)
{
    for (int error : {EBUSY, EINVAL, ENOSYS, EOPNOTSUPP})
        EXPECT_FALSE(acl_errno_valid(error)) << error;
    for (int error : {EPERM, EACCES, ENOENT, EIO})
        EXPECT_TRUE(acl_errno_valid(error)) << error;
}

} // namespace
