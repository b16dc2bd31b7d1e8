/*
 * Checks how file names and message arguments are quoted in each style, mostly by tables that pair
 * an input with the exact text expected. Results depend on the current locale, so a test selects
 * one before quoting, and the fixture puts the C locale back. Further tests cover the option
 * record, output into a caller's buffer, and the numbered slots whose texts stay valid between
 * calls. Returned memory has two owners: the allocating calls give it to the caller, who frees it,
 * while slot texts belong to the library until quotearg_free.
 */
#include "quoting.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>

namespace
{

// Each test picks its locale; the C locale is restored afterwards.
class Quoting : public ::testing::Test
{
  protected:
    // Runs after a failed assertion as well, so a locale, which is process-wide, does not leak
    // into the next test.
    void TearDown() override { setlocale(LC_ALL, "C"); }
    static void use_locale(const char* name) { ASSERT_NE(setlocale(LC_ALL, name), nullptr) << name; }
};

// Quotes arg with its explicit length, so null bytes inside it reach the quoting code. The copy
// into result stops at the first null, hence expected texts contain none.
std::string quoted(quoting_style style, const std::string& arg, int flags = 0)
{
    quoting_options o = {};
    o.style = style;
    o.flags = flags;
    char* text = quotearg_alloc(arg.data(), arg.size(), &o);
    std::string result = text;
    free(text);
    return result;
}

// The argument is a std::string because some cases contain a null byte, which a plain C string
// would end at.
struct Case
{
    quoting_style style;
    std::string arg;
    std::string expected;
};

void expect_cases(const std::vector<Case>& cases)
{
    // The style value doubles as an index into quoting_style_args, so the two must keep the same
    // order.
    for (const Case& c : cases)
        EXPECT_EQ(quoted(c.style, c.arg), c.expected) << quoting_style_args[c.style] << " of [" << c.arg << "]";
}

TEST_F(Quoting, StyleWords)
{
    const char* words[] = {"literal", "shell",   "shell-always", "shell-escape", "shell-escape-always",
                           "c",       "c-maybe", "escape",       "locale",       "clocale"};
    for (int i = 0; i < 10; i++)
        EXPECT_STREQ(quoting_style_args[i], words[i]);
    // The list of words ends with a null pointer, which lets a search through it stop.
    EXPECT_EQ(quoting_style_args[10], nullptr);
}

TEST_F(Quoting, ShellStylesInTheCLocale)
{
    use_locale("C");
    // A lone apostrophe switches to double quotes, but if the text also has a character such as a
    // newline, the apostrophe becomes '\'' inside single quotes. "~" and "#" matter only at the
    // start, and "{" only when it is the whole word. The escape styles close the quotes, write
    // $'...' and reopen: a, newline, b gives 'a'$'\n''b'. Neighbouring escapes share one $'...',
    // as in $'\n\001'. In the C locale the two bytes of a UTF-8 letter are not printable and turn
    // into octal.
    expect_cases({
        {literal_quoting_style, "a b\n'\"", "a b\n'\""},
        {shell_quoting_style, "plain.txt", "plain.txt"},
        {shell_quoting_style, "a b", "'a b'"},
        {shell_quoting_style, "", "''"},
        {shell_quoting_style, "it's", "\"it's\""},
        {shell_quoting_style, "a\nb", "'a\nb'"},
        {shell_quoting_style, "a\\b", "'a\\b'"},
        {shell_quoting_style, "$x", "'$x'"},
        {shell_quoting_style, "a|b", "'a|b'"},
        {shell_quoting_style, "~x", "'~x'"},
        {shell_quoting_style, "x~", "x~"},
        {shell_quoting_style, "#x", "'#x'"},
        {shell_quoting_style, "x#", "x#"},
        {shell_quoting_style, "{", "'{'"},
        {shell_quoting_style, "{x}", "{x}"},
        {shell_quoting_style, "a?", "'a?'"},
        {shell_always_quoting_style, "plain", "'plain'"},
        {shell_always_quoting_style, "", "''"},
        {shell_always_quoting_style, "it's", "\"it's\""},
        {shell_always_quoting_style, "a'b\n", "'a'\\''b\n'"},
        {shell_always_quoting_style, "a\\b", "'a\\b'"},
        {shell_escape_quoting_style, "plain.txt", "plain.txt"},
        {shell_escape_quoting_style, "a b", "'a b'"},
        {shell_escape_quoting_style, "", "''"},
        {shell_escape_quoting_style, "a:b", "a:b"},
        {shell_escape_quoting_style, "a\nb", "'a'$'\\n''b'"},
        {shell_escape_quoting_style, "\xc3\xa9", "''$'\\303\\251'"},
        {shell_escape_always_quoting_style, "a b", "'a b'"},
        {shell_escape_always_quoting_style, "a\nb", "'a'$'\\n''b'"},
        {shell_escape_always_quoting_style, "it's", "\"it's\""},
        {shell_escape_always_quoting_style, "\x01", "''$'\\001'"},
        {shell_escape_always_quoting_style, "a\tb\x7f", "'a'$'\\t''b'$'\\177'"},
        {shell_escape_always_quoting_style, "a\n\x01z", "'a'$'\\n\\001''z'"},
        {shell_escape_always_quoting_style, "a'\nb", "'a'\\'''$'\\n''b'"},
    });
}

TEST_F(Quoting, CAndEscapeStylesInTheCLocale)
{
    use_locale("C");
    // A null byte is written as \0, but as \000 when a digit follows: before "1" the short form
    // would read as \01, another character. The literals are split so that the compiler does not
    // make the same mistake. The c-maybe style adds quotes only when something needs an escape, so
    // "a b" stays bare. The locale style uses apostrophes here and escapes those in the text,
    // while clocale does the same with double quotes.
    expect_cases({
        {c_quoting_style, "plain", "\"plain\""},
        {c_quoting_style, "a\"b", "\"a\\\"b\""},
        {c_quoting_style,
         std::string("\0"
                     "1",
                     2),
         "\"\\0001\""},
        {c_quoting_style,
         std::string("\0"
                     "x",
                     2),
         "\"\\0x\""},
        {c_quoting_style, "a\\b", "\"a\\\\b\""},
        {c_quoting_style, "\a\b\f\v\r\t\n", "\"\\a\\b\\f\\v\\r\\t\\n\""},
        {c_quoting_style, "\xff", "\"\\377\""},
        {c_quoting_style, "it's", "\"it's\""},
        {c_quoting_style, "?\?=", "\"?\?=\""},
        {c_maybe_quoting_style, "plain", "plain"},
        {c_maybe_quoting_style, "a b", "a b"},
        {c_maybe_quoting_style, "a\"b", "\"a\\\"b\""},
        {c_maybe_quoting_style, "a\nb", "\"a\\nb\""},
        {escape_quoting_style, "\x01", "\\001"},
        {escape_quoting_style, "a b", "a b"},
        {escape_quoting_style, "a\\b", "a\\\\b"},
        {escape_quoting_style, "a\"b'", "a\"b'"},
        {escape_quoting_style, "x\n", "x\\n"},
        {locale_quoting_style, "x", "'x'"},
        {locale_quoting_style, "it's", "'it\\'s'"},
        {locale_quoting_style, "a\nb", "'a\\nb'"},
        {clocale_quoting_style, "x", "\"x\""},
        {clocale_quoting_style, "a\"b", "\"a\\\"b\""},
    });
}

TEST_F(Quoting, SplitTrigraphs)
{
    use_locale("C");
    EXPECT_EQ(quoted(c_quoting_style, "?\?=", QA_SPLIT_TRIGRAPHS), "\"?\"\"?=\"");
    EXPECT_EQ(quoted(c_quoting_style, "??x", QA_SPLIT_TRIGRAPHS), "\"??x\"");
}

TEST_F(Quoting, UnicodeLocale)
{
    use_locale("C.UTF-8");
    // UTF-8 forms of the left and right single quotation marks, which both locale styles use in
    // this locale.
    const std::string left = "\xe2\x80\x98";
    const std::string right = "\xe2\x80\x99";
    // Only the closing mark needs a backslash inside the text, so the plain apostrophe in "it's"
    // is left alone. Complete printable characters pass unchanged, whereas an invalid byte or a
    // cut-off sequence is written in octal: e2 80 without its third byte gives \342\200. A valid
    // but unprintable character such as escape is octal as well.
    expect_cases({
        {locale_quoting_style, "x", left + "x" + right},
        {clocale_quoting_style, "x", left + "x" + right},
        {locale_quoting_style, "it's", left + "it's" + right},
        {locale_quoting_style, "a" + right + "b", left + "a\\" + right + "b" + right},
        {locale_quoting_style,
         "a\xff"
         "b",
         left + "a\\377b" + right},
        {c_quoting_style, "\xc3\xa9", "\"\xc3\xa9\""},
        {c_quoting_style, "\xe2\x80", "\"\\342\\200\""},
        {c_quoting_style, "\x1b[m", "\"\\033[m\""},
        {shell_escape_quoting_style, "\xc3\xa9", "\xc3\xa9"},
        {shell_escape_quoting_style, "a\xff", "'a'$'\\377'"},
        {shell_escape_always_quoting_style, "\xc3\xa9 x", "'\xc3\xa9 x'"},
        {escape_quoting_style, "\xc3\xa9\x01", "\xc3\xa9\\001"},
    });
}

TEST_F(Quoting, MessageQuoting)
{
    use_locale("C");
    EXPECT_STREQ(quote("x"), "'x'");
    EXPECT_STREQ(quote_n(1, "a b"), "'a b'");
    // The explicit length makes the null byte part of the argument, and it appears as \0.
    EXPECT_STREQ(quote_mem("a\0b", 3), "'a\\0b'");
    use_locale("C.UTF-8");
    // The marks are chosen at the time of the call, so the same text is quoted differently after
    // the locale changes.
    EXPECT_STREQ(quote("x"), "\xe2\x80\x98x\xe2\x80\x99");
}

TEST_F(Quoting, ColonMarking)
{
    use_locale("C");
    // The shell-escape style leaves "a:b" bare by default; marking the colon as special is what
    // forces the quotes.
    EXPECT_STREQ(quotearg_n_style_colon(0, shell_escape_quoting_style, "a:b"), "'a:b'");
    EXPECT_STREQ(quotearg_n_style_colon(0, shell_escape_quoting_style, "ab"), "ab");
    EXPECT_STREQ(quotearg_n_style_colon(0, shell_escape_always_quoting_style, "a:b"), "'a:b'");
    EXPECT_STREQ(quotearg_n_style_colon(0, c_quoting_style, "a:b"), "\"a\\:b\"");
    // The default literal style has no means of quoting, so a marked character changes nothing.
    EXPECT_STREQ(quotearg_colon("a:b"), "a:b");
    EXPECT_STREQ(quotearg_char("a=b", '='), "a=b");
}

TEST_F(Quoting, ExtraCharacterSet)
{
    use_locale("C");
    quoting_options o = {};
    o.style = escape_quoting_style;
    // set_char_quoting returns the previous setting, so the three calls give 0, 1 and 1.
    EXPECT_EQ(set_char_quoting(&o, 'b', 1), 0);
    EXPECT_EQ(set_char_quoting(&o, 'b', 1), 1);
    char buf[32];
    quotearg_buffer(buf, sizeof buf, "abc", kWholeString, &o);
    EXPECT_STREQ(buf, "a\\bc");
    EXPECT_EQ(set_char_quoting(&o, 'b', 0), 1);
    quotearg_buffer(buf, sizeof buf, "abc", kWholeString, &o);
    EXPECT_STREQ(buf, "abc");
}

TEST_F(Quoting, CustomQuotes)
{
    use_locale("C");
    // The closing mark inside the text gets a backslash, or the quoted text would seem to end
    // there.
    EXPECT_STREQ(quotearg_custom("<<", ">>", "a>>b"), "<<a\\>>b>>");
    EXPECT_STREQ(quotearg_n_custom(2, "[", "]", "x\ny"), "[x\\ny]");
    quoting_options o = {};
    set_custom_quoting(&o, "{", "}");
    EXPECT_EQ(get_quoting_style(&o), custom_quoting_style);
}

TEST_F(Quoting, BufferReportsTheFullLength)
{
    use_locale("C");
    char buf[8];
    memset(buf, '#', sizeof buf);
    // Only four bytes fit, so "abcd" is stored without a terminating null, yet the result is the
    // full length of 6. A caller can thus see that the text was cut and how much room it takes;
    // the byte after the limit stays untouched.
    EXPECT_EQ(quotearg_buffer(buf, 4, "abcdef", kWholeString, nullptr), 6u);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(buf[4], '#');
    // Seven bytes are just enough for six characters and the null.
    EXPECT_EQ(quotearg_buffer(buf, 7, "abcdef", kWholeString, nullptr), 6u);
    EXPECT_STREQ(buf, "abcdef");
}

TEST_F(Quoting, NulBytesAreDroppedOnlyWithoutASizeOutput)
{
    use_locale("C");
    size_t size = 0;
    // With a size output the caller can tell where the text ends, so the null byte is kept and
    // counted: 3 bytes. Without one it is dropped, as the result would otherwise seem to end after
    // "a".
    char* kept = quotearg_alloc_mem("a\0b", 3, &size, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::string(kept, size), std::string("a\0b", 3));
    free(kept);
    char* dropped = quotearg_alloc("a\0b", 3, nullptr);
    EXPECT_STREQ(dropped, "ab");
    free(dropped);
    EXPECT_STREQ(quotearg_mem("a\0b", 3), "ab");
}

TEST_F(Quoting, SlotsKeepTheirTexts)
{
    use_locale("C");
    const std::string long_name(300, 'n');
    const char* zero = quotearg_n(0, long_name.c_str());
    EXPECT_EQ(std::string(zero), long_name);
    // Slots 1 and 5 are filled, then slot 0 is overwritten. Both earlier pointers must still show
    // their texts, even though a higher slot was added after the first was handed out.
    const char* one = quotearg_n_style(1, shell_always_quoting_style, "one");
    const char* five = quotearg_n_style(5, c_quoting_style, "five");
    quotearg_n(0, "other");
    EXPECT_STREQ(one, "'one'");
    EXPECT_STREQ(five, "\"five\"");
    EXPECT_STREQ(quotearg_n(0, long_name.c_str()), long_name.c_str());
    // Ends the life of every slot text, so one and five must not be read after this. The calls
    // that follow show that slots can be used again.
    quotearg_free();
    EXPECT_STREQ(quotearg("again"), "again");
    EXPECT_STREQ(quotearg_n(3, "three"), "three");
    quotearg_free();
}

TEST_F(Quoting, KeepsErrno)
{
    use_locale("C");
    // quote is often called while an error message is being built, so it must not disturb the
    // error number the message is about to report.
    errno = 42;
    quote("x");
    quotearg_n(7, "x");
    char* p = quotearg_alloc("x", 1, nullptr);
    free(p);
    EXPECT_EQ(errno, 42);
    quotearg_free();
}

TEST_F(Quoting, RecordOperations)
{
    // Cloning null yields a record with the default options, owned by the caller.
    quoting_options* o = clone_quoting_options(nullptr);
    EXPECT_EQ(get_quoting_style(o), literal_quoting_style);
    set_quoting_style(o, c_quoting_style);
    // Returns the flags set before, so the second call reports what the first one stored. The
    // style set earlier is unaffected by either.
    EXPECT_EQ(set_quoting_flags(o, QA_ELIDE_OUTER_QUOTES), 0);
    EXPECT_EQ(set_quoting_flags(o, 0), QA_ELIDE_OUTER_QUOTES);
    EXPECT_EQ(get_quoting_style(o), c_quoting_style);
    free(o);
}

TEST_F(Quoting, ElideOuterQuotesFlag)
{
    use_locale("C");
    // The outer quotes go only if the text can stand without them: "x" is bare, but a newline
    // needs an escape and brings the quotes back. In the C style a lone backslash stays single
    // once the quotes are gone.
    EXPECT_EQ(quoted(locale_quoting_style, "x", QA_ELIDE_OUTER_QUOTES), "x");
    EXPECT_EQ(quoted(locale_quoting_style, "a\nb", QA_ELIDE_OUTER_QUOTES), "'a\\nb'");
    EXPECT_EQ(quoted(c_quoting_style, "a\\b", QA_ELIDE_OUTER_QUOTES), "a\\b");
}

// The three misuses are a custom style without its quote strings, a negative slot number and a
// null opening quote. The empty pattern accepts whatever is printed, so only the death itself is
// checked.
TEST(QuotingDeathTest, ProgrammingErrorsAbort)
{
    EXPECT_DEATH(quotearg_n_style(0, custom_quoting_style, "x"), "");
    EXPECT_DEATH(quote_n(-1, "x"), "");
    EXPECT_DEATH(
        {
            quoting_options o = {};
            set_custom_quoting(&o, nullptr, ">");
        },
        "");
}

} // namespace
