/*
 * Checks backup naming against small tables: matching abbreviated words, choosing a backup type or
 * suffix from an argument or an environment variable, and building names from the files present in
 * scratch directories. The word tests compare whole messages, so their fixture fixes the locale
 * and the program name first. The suffix lives in the process-wide simple_backup_suffix, which the
 * naming fixture therefore resets before its tests. Names returned as C strings go through owned
 * before they are compared.
 */
#include "backup_names.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

#include "argmatch.h"
#include "program.h"
#include "temp_dir.h"

namespace
{

class Argmatch : public ::testing::Test
{
  protected:
    // The quote marks in messages follow the locale and the program name starts each message, so
    // both must be fixed before any text is compared.
    void SetUp() override
    {
        setlocale(LC_ALL, "C");
        set_program_name("prog");
    }
    // The listing test ends with C.UTF-8 set. The locale belongs to the process, so it is put back
    // for later tests.
    void TearDown() override { setlocale(LC_ALL, "C"); }
};

TEST_F(Argmatch, WordsAndAbbreviations)
{
    const backup_type* values = backup_types;
    struct
    {
        const char* arg;
        // A position in backup_args, -1 for no match or -2 for an ambiguous one. "n" fits none,
        // never, nil and numbered, whose values differ, while "ne" fits only never. "nonex" is
        // longer than the word it resembles and fits nothing.
        ptrdiff_t index;
    } cases[] = {
        {"none", 0}, {"off", 1}, {"o", 1},        {"nu", 6}, {"ne", 3}, {"ni", 5},
        {"t", 7},    {"s", 2},   {"existing", 4}, {"n", -2}, {"x", -1}, {"nonex", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(argmatch(c.arg, backup_args, values, sizeof *values), c.index) << c.arg;

    // Abbreviations of several words with one value count as one match.
    const char* const words[] = {"simple", "simpler", "single", nullptr};
    // "simp" fits the first two words, both of value 1, so the first index, 0, is returned. "si"
    // also fits "single" with value 2 and becomes ambiguous.
    const int same[] = {1, 1, 2};
    EXPECT_EQ(argmatch("simp", words, same, sizeof same[0]), 0);
    EXPECT_EQ(argmatch("si", words, same, sizeof same[0]), -2);
    // Without a value table nothing shows that two words mean the same, so the "simp" accepted
    // above is now ambiguous.
    EXPECT_EQ(argmatch("simp", words, nullptr, 0), -2);
    EXPECT_EQ(argmatch("simple", words, nullptr, 0), 0); // an exact match wins

    // The lookup in the other direction: "numbered" and "t" share this value, and the earlier word
    // is the one returned.
    backup_type numbered = numbered_backups;
    EXPECT_STREQ(argmatch_to_argument(&numbered, backup_args, backup_types, sizeof *backup_types), "numbered");
    // A value absent from the table {1, 1, 2} gives null, not some nearest word.
    int missing = 9;
    EXPECT_EQ(argmatch_to_argument(&missing, words, same, sizeof same[0]), nullptr);
}

TEST_F(Argmatch, ReportsAndListing)
{
    for (const char* locale : {"C", "C.UTF-8"})
    {
        ASSERT_NE(setlocale(LC_ALL, locale), nullptr);
        bool utf8 = std::string(locale) == "C.UTF-8";
        std::string l = utf8 ? "\u2018" : "'";
        std::string r = utf8 ? "\u2019" : "'";
        testing::internal::CaptureStderr();
        // The last argument is argmatch's failure result and selects the wording: -2 for
        // ambiguous, -1 for invalid.
        argmatch_invalid("backup type", "n", -2);
        argmatch_invalid("backup type", "zz", -1);
        // Words whose value equals that of the word before share a line, so the eight words give
        // four lines, such as 'none', 'off'.
        argmatch_valid(backup_args, backup_types, sizeof *backup_types);
        std::string expected = "prog: ambiguous argument " + l + "n" + r + " for " + l + "backup type" + r + "\n" +
                               "prog: invalid argument " + l + "zz" + r + " for " + l + "backup type" + r + "\n" +
                               "Valid arguments are:\n" +                              //
                               "  - " + l + "none" + r + ", " + l + "off" + r + "\n" + //
                               "  - " + l + "simple" + r + ", " + l + "never" + r + "\n" + "  - " + l + "existing" + r +
                               ", " + l + "nil" + r + "\n" + "  - " + l + "numbered" + r + ", " + l + "t" + r + "\n";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected) << locale;
    }
}

TEST_F(Argmatch, BackupKinds)
{
    // An empty word and a null one both fall back to numbered_existing_backups; neither is
    // reported as ambiguous or invalid.
    struct
    {
        const char* word;
        backup_type type;
    } cases[] = {{"nu", numbered_backups},
                 {"ne", simple_backups},
                 {"ni", numbered_existing_backups},
                 {"", numbered_existing_backups},
                 {nullptr, numbered_existing_backups},
                 {"off", no_backups},
                 {"t", numbered_backups}};
    for (const auto& c : cases)
        EXPECT_EQ(get_version("backup type", c.word), c.type) << (c.word ? c.word : "(null)");

    // A value inherited from the caller's environment would otherwise decide the next result.
    unsetenv("VERSION_CONTROL");
    EXPECT_EQ(xget_version("backup type", nullptr), numbered_existing_backups);
    // The variable counts only when the word is null or empty. "never" then yields simple_backups.
    setenv("VERSION_CONTROL", "never", 1);
    EXPECT_EQ(xget_version("backup type", ""), simple_backups);
    EXPECT_EQ(xget_version("backup type", "t"), numbered_backups); // the word wins
    unsetenv("VERSION_CONTROL");
}

TEST_F(Argmatch, UnknownWordEndsTheProgramThroughTheUsageHook)
{
    // The statement runs in a child process, so its exit does not end the test program. The
    // pattern is matched against the child's stderr.
    EXPECT_EXIT(get_version("backup type", "n"), ::testing::ExitedWithCode(1),
                "^prog: ambiguous argument 'n' for 'backup type'\nValid arguments are:\n");
    EXPECT_EXIT(
        {
            argmatch_usage = [](int status)
            {
                fputs("usage hint\n", stderr);
                // The hook is handed status 1 and exits with 1 + 6 = 7. Seeing 7 proves both that
                // the hook ran and which status it received.
                exit(status + 6);
            };
            setenv("VERSION_CONTROL", "bogus", 1);
            xget_version("backup type", nullptr);
        },
        ::testing::ExitedWithCode(7), "invalid argument 'bogus' for '\\$VERSION_CONTROL'\n(.|\n)*usage hint\n$");
}

TEST(BackupSuffix, Choice)
{
    // The argument comes first, then the environment, then "~". An empty argument or a suffix with
    // a slash is not used: with nothing else set, "a/b" gives "~", and so does "x/y" from the
    // environment.
    struct
    {
        const char* argument;
        const char* environment; // null: unset
        const char* suffix;
    } cases[] = {
        {".orig", nullptr, ".orig"}, {nullptr, ".bak", ".bak"}, {nullptr, nullptr, "~"}, {"a/b", nullptr, "~"},
        {"", nullptr, "~"},          {nullptr, "x/y", "~"},     {".o", ".bak", ".o"},
    };
    for (const auto& c : cases)
    {
        if (c.environment)
            setenv("SIMPLE_BACKUP_SUFFIX", c.environment, 1);
        else
            unsetenv("SIMPLE_BACKUP_SUFFIX");
        // The variable must be set or unset before this call, which takes its fallback from the
        // environment.
        set_simple_backup_suffix(c.argument);
        EXPECT_STREQ(simple_backup_suffix, c.suffix) << (c.argument ? c.argument : "(null)");
    }
    unsetenv("SIMPLE_BACKUP_SUFFIX");
}

class BackupNames : public ::testing::Test
{
  protected:
    // Other tests leave their own suffix behind, ".orig" for instance, and the simple names
    // expected here end in "~".
    void SetUp() override { set_simple_backup_suffix("~"); }

    void make_files(const std::vector<std::string>& names)
    {
        // Each file holds its own name, so after a rename the content tells which file ended up
        // where.
        for (const auto& name : names)
            write_file(dir_ / name, name);
    }

    std::string name_of(const std::string& file, backup_type type)
    {
        return owned(find_backup_file_name(AT_FDCWD, (dir_ / file).c_str(), type));
    }

    TempDir dir_;
};

TEST_F(BackupNames, NextNumberedName)
{
    // The highest number counts by value, not by text order: with 1, 9 and 10 present the next is
    // 11, and 99 beside 100 gives 101. A number with a leading zero is no backup number, so
    // "f.~09~" alone leads to "f.~1~", or to "f~" when numbering depends on existing numbered
    // backups.
    struct
    {
        std::vector<std::string> present;
        backup_type type;
        std::string expected;
    } cases[] = {
        {{"f.~1~", "f.~9~", "f.~10~"}, numbered_backups, "f.~11~"},
        {{"f.~9~"}, numbered_backups, "f.~10~"},
        {{"f.~9~"}, numbered_existing_backups, "f.~10~"},
        {{"f.~99~", "f.~100~", "f.~7~"}, numbered_backups, "f.~101~"},
        {{"f.~199~"}, numbered_backups, "f.~200~"},
        {{"f.~09~"}, numbered_backups, "f.~1~"},
        {{"f.~09~"}, numbered_existing_backups, "f~"},
        {{}, numbered_backups, "f.~1~"},
        {{}, numbered_existing_backups, "f~"},
        {{"f.~3~"}, simple_backups, "f~"},
        // Not numbered backups of "f".
        {{"fx.~5~", "f.~x~", "f.~2x~", "f.~4~.old", "f.~5", "g.~8~", ".~6~"}, numbered_existing_backups, "f~"},
        {{"f.~2~", "fx.~5~", "f.~3~.old"}, numbered_backups, "f.~3~"},
    };
    for (const auto& c : cases)
    {
        // A new directory for each case keeps one row's files from raising the number expected by
        // the next.
        TempDir scratch;
        for (const auto& name : c.present)
            write_file(scratch / name, "");
        std::string file = scratch / "f";
        write_file(file, "data");
        EXPECT_EQ(owned(find_backup_file_name(AT_FDCWD, file.c_str(), c.type)), scratch / c.expected) << c.expected;
    }
}

TEST_F(BackupNames, SuffixAndDirectoryRelativeNames)
{
    make_files({"f", "f.~4~"});
    set_simple_backup_suffix(".orig");
    EXPECT_EQ(name_of("f", simple_backups), dir_ / "f.orig");
    // The changed suffix affects simple names only; numbered ones keep the form ".~N~".
    EXPECT_EQ(name_of("f", numbered_existing_backups), dir_ / "f.~5~");

    // The directory part is scanned relative to the given descriptor.
    int dfd = open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dfd, 0);
    // The answer is relative because the name was; the descriptor only says where to look.
    EXPECT_EQ(owned(find_backup_file_name(dfd, "f", numbered_backups)), "f.~5~");
    close(dfd);
}

TEST_F(BackupNames, NamesBeyondTheDirectoryLimitAreShortened)
{
    // 253 bytes and ".~1~" exceed the 255 bytes of a name: one "~" replaces
    // the extension.
    std::string base(253, 'a');
    make_files({base});
    // The numbered name would take 253 + 4 = 257 bytes, while 253 + 1 = 254 still fits.
    EXPECT_EQ(name_of(base, numbered_backups), dir_ / (base + "~"));
    // Short names are never shortened.
    make_files({"short"});
    EXPECT_EQ(name_of("short", numbered_backups), dir_ / "short.~1~");
}

TEST_F(BackupNames, RenameMovesTheFile)
{
    make_files({"f", "f~", "g", "g.~1~"});
    EXPECT_EQ(owned(backup_file_rename(AT_FDCWD, (dir_ / "f").c_str(), simple_backups)), dir_ / "f~");
    EXPECT_FALSE(exists(dir_ / "f"));
    EXPECT_EQ(read_file(dir_ / "f~"), "f"); // the old simple backup is replaced

    // "g.~1~" exists, so this type numbers the backup instead of using "g~", and the older backup
    // keeps its content.
    EXPECT_EQ(owned(backup_file_rename(AT_FDCWD, (dir_ / "g").c_str(), numbered_existing_backups)), dir_ / "g.~2~");
    EXPECT_EQ(read_file(dir_ / "g.~2~"), "g");
    EXPECT_EQ(read_file(dir_ / "g.~1~"), "g.~1~");

    // Cleared first, so that ENOENT can only come from the failed call.
    errno = 0;
    EXPECT_EQ(backup_file_rename(AT_FDCWD, (dir_ / "missing").c_str(), numbered_backups), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
