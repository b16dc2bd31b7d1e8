// test: evaluate a condition on strings, integers and files and report it
// through the exit status: 0 true, 1 false, 2 error.

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "alloc.h"
#include "i18n.h"
#include "number_parse.h"
#include "program.h"
#include "quoting.h"
#include "stream_close.h"

namespace
{

enum
{
    TEST_TRUE = 0,
    TEST_FALSE = 1,
    TEST_FAILURE = 2
};

// The operand list: argv[pos] is the next operand, argv[argc] is null.
int pos;
int argc;
char** argv;

// Parentheses open around the operand at pos.  Each level takes a few frames
// of the evaluator's stack, so the depth is bounded well below its size.
int paren_depth;
constexpr int kMaxParenDepth = 1000;

bool posixtest(int nargs);
bool expr();

[[noreturn]] void test_syntax_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

void test_syntax_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    verror(0, 0, format, args);
    va_end(args);
    exit(TEST_FAILURE);
}

bool streq(const char* a, const char* b)
{
    return strcmp(a, b) == 0;
}

// An operator lacks its operand: name the last operand of the command line.
[[noreturn]] void beyond()
{
    test_syntax_error(_("missing argument after %s"), quote(argv[argc - 1]));
}

// Moves to the next operand; with need_operand there must be one.
void advance(bool need_operand)
{
    ++pos;
    if (need_operand && pos >= argc)
        beyond();
}

// Moves past a unary operator and its operand.
void unary_advance()
{
    advance(true);
    ++pos;
}

bool is_blank(char c)
{
    return isblank(static_cast<unsigned char>(c)) != 0;
}
bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The decimal text of an integer operand: blanks, an optional sign, digits,
// blanks.  The result starts at a "-" sign or at the first digit.
const char* find_int(const char* string)
{
    const char* p = string;
    while (is_blank(*p))
        p++;
    const char* number_start;
    if (*p == '+')
    {
        p++;
        number_start = p;
    }
    else
    {
        number_start = p;
        p += *p == '-';
    }
    if (is_digit(*p))
    {
        while (is_digit(*p))
            p++;
        while (is_blank(*p))
            p++;
        if (*p == '\0')
            return number_start;
    }
    test_syntax_error(_("invalid integer %s"), quote(string));
}

// Compares two decimal texts from find_int by value, without converting
// them: negative, zero or positive as a is below, equal to or above b.
int strintcmp(const char* a, const char* b)
{
    bool a_negative = *a == '-';
    bool b_negative = *b == '-';
    a += a_negative;
    b += b_negative;
    while (*a == '0')
        a++;
    while (*b == '0')
        b++;
    size_t a_digits = 0;
    while (is_digit(a[a_digits]))
        a_digits++;
    size_t b_digits = 0;
    while (is_digit(b[b_digits]))
        b_digits++;
    // "-0" is zero.
    a_negative = a_negative && a_digits != 0;
    b_negative = b_negative && b_digits != 0;

    if (a_negative != b_negative)
        return a_negative ? -1 : 1;
    int magnitude = 0;
    if (a_digits != b_digits)
    {
        magnitude = a_digits < b_digits ? -1 : 1;
    }
    else
    {
        for (size_t i = 0; i < a_digits && magnitude == 0; i++)
            if (a[i] != b[i])
                magnitude = a[i] < b[i] ? -1 : 1;
    }
    return a_negative ? -magnitude : magnitude;
}

int timespec_cmp(const struct timespec& a, const struct timespec& b)
{
    if (a.tv_sec != b.tv_sec)
        return a.tv_sec < b.tv_sec ? -1 : 1;
    if (a.tv_nsec != b.tv_nsec)
        return a.tv_nsec < b.tv_nsec ? -1 : 1;
    return 0;
}

bool get_mtime(const char* name, struct timespec* mtime)
{
    struct stat st;
    if (stat(name, &st) != 0)
        return false;
    *mtime = st.st_mtim;
    return true;
}

enum class BinaryOp
{
    kNone,
    kStringEq,
    kStringNe,
    kInt,
    kNewer,
    kOlder,
    kSameFile
};

BinaryOp binary_op(const char* s)
{
    static const struct
    {
        const char* word;
        BinaryOp op;
    } kOperators[] = {
        {"=", BinaryOp::kStringEq}, {"==", BinaryOp::kStringEq}, {"!=", BinaryOp::kStringNe},
        {"-nt", BinaryOp::kNewer},  {"-ot", BinaryOp::kOlder},   {"-ef", BinaryOp::kSameFile},
        {"-eq", BinaryOp::kInt},    {"-ne", BinaryOp::kInt},     {"-lt", BinaryOp::kInt},
        {"-le", BinaryOp::kInt},    {"-gt", BinaryOp::kInt},     {"-ge", BinaryOp::kInt},
    };
    for (const auto& entry : kOperators)
        if (streq(s, entry.word))
            return entry.op;
    return BinaryOp::kNone;
}

bool binop(const char* s)
{
    return binary_op(s) != BinaryOp::kNone;
}

// The operand of an integer comparison: the text itself or, after "-l",
// the length of the string as decimal text.
const char* integer_operand(const char* operand, bool is_length, char* buf)
{
    return is_length ? umaxtostr(strlen(operand), buf) : find_int(operand);
}

bool compare_integers(const char* op, const char* left, const char* right)
{
    int cmp = strintcmp(left, right);
    if (streq(op, "-eq"))
        return cmp == 0;
    if (streq(op, "-ne"))
        return cmp != 0;
    if (streq(op, "-lt"))
        return cmp < 0;
    if (streq(op, "-le"))
        return cmp <= 0;
    if (streq(op, "-gt"))
        return cmp > 0;
    return cmp >= 0;
}

// The binary test at pos; l_is_l when the left operand is "-l STRING".
bool binary_operator(bool l_is_l)
{
    if (l_is_l)
        advance(false);
    int op = pos + 1;
    BinaryOp kind = binary_op(argv[op]);

    if (kind == BinaryOp::kStringEq || kind == BinaryOp::kStringNe)
    {
        bool equal = streq(argv[op - 1], argv[op + 1]);
        pos += 3;
        return kind == BinaryOp::kStringEq ? equal : !equal;
    }

    // The right operand is "-l STRING" when two operands follow the operator.
    bool r_is_l = op < argc - 2 && streq(argv[op + 1], "-l");
    if (r_is_l)
        advance(false);
    const char* right = argv[op + 1 + r_is_l];

    if (kind == BinaryOp::kInt)
    {
        char lbuf[kUintmaxTextSize];
        char rbuf[kUintmaxTextSize];
        const char* l = integer_operand(argv[op - 1], l_is_l, lbuf);
        const char* r = integer_operand(right, r_is_l, rbuf);
        pos += 3;
        return compare_integers(argv[op], l, r);
    }

    if (l_is_l || r_is_l)
    {
        if (kind == BinaryOp::kNewer)
            test_syntax_error(_("-nt does not accept -l"));
        if (kind == BinaryOp::kOlder)
            test_syntax_error(_("-ot does not accept -l"));
        test_syntax_error(_("-ef does not accept -l"));
    }
    pos += 3;

    if (kind == BinaryOp::kSameFile)
    {
        struct stat left_st;
        struct stat right_st;
        return stat(argv[op - 1], &left_st) == 0 && stat(argv[op + 1], &right_st) == 0 &&
               left_st.st_dev == right_st.st_dev && left_st.st_ino == right_st.st_ino;
    }
    struct timespec lt;
    struct timespec rt;
    bool le = get_mtime(argv[op - 1], &lt);
    bool re = get_mtime(argv[op + 1], &rt);
    if (kind == BinaryOp::kNewer)
        return le && (!re || timespec_cmp(lt, rt) > 0);
    return re && (!le || timespec_cmp(lt, rt) < 0);
}

// File status through links; a failed query makes every file test false.
bool file_status(const char* name, struct stat* st)
{
    return stat(name, st) == 0;
}

bool file_test(char letter, const char* name)
{
    struct stat st;
    if (letter == 'h' || letter == 'L')
        return lstat(name, &st) == 0 && S_ISLNK(st.st_mode);
    if (!file_status(name, &st))
        return false;
    switch (letter)
    {
    case 'e':
        return true;
    case 'f':
        return S_ISREG(st.st_mode);
    case 'd':
        return S_ISDIR(st.st_mode);
    case 'b':
        return S_ISBLK(st.st_mode);
    case 'c':
        return S_ISCHR(st.st_mode);
    case 'p':
        return S_ISFIFO(st.st_mode);
    case 'S':
        return S_ISSOCK(st.st_mode);
    case 's':
        return st.st_size > 0;
    case 'u':
        return (st.st_mode & S_ISUID) != 0;
    case 'g':
        return (st.st_mode & S_ISGID) != 0;
    case 'k':
        return (st.st_mode & S_ISVTX) != 0;
    case 'r':
        return euidaccess(name, R_OK) == 0;
    case 'w':
        return euidaccess(name, W_OK) == 0;
    case 'x':
        return euidaccess(name, X_OK) == 0;
    case 'N':
        return timespec_cmp(st.st_mtim, st.st_atim) > 0;
    case 'O':
    {
        errno = 0;
        uid_t euid = geteuid();
        return !(euid == static_cast<uid_t>(-1) && errno) && st.st_uid == euid;
    }
    case 'G':
    {
        errno = 0;
        gid_t egid = getegid();
        return !(egid == static_cast<gid_t>(-1) && errno) && st.st_gid == egid;
    }
    default:
        abort();
    }
}

// "-t FD": FD is an int-range integer naming a terminal.
bool is_terminal(const char* operand)
{
    const char* number = find_int(operand);
    errno = 0;
    long long fd = strtoll(number, nullptr, 10);
    return errno != ERANGE && 0 <= fd && fd <= INT_MAX && isatty(static_cast<int>(fd));
}

// The unary test "-X OPERAND" at pos.
bool unary_operator()
{
    char letter = argv[pos][1];
    if (!strchr("efdbcpShLsugkrwxOGNtnz", letter) || letter == '\0')
        test_syntax_error(_("%s: unary operator expected"), quote(argv[pos]));
    unary_advance();
    const char* operand = argv[pos - 1];
    switch (letter)
    {
    case 't':
        return is_terminal(operand);
    case 'n':
        return operand[0] != '\0';
    case 'z':
        return operand[0] == '\0';
    default:
        return file_test(letter, operand);
    }
}

bool is_unary_form(const char* s)
{
    return s[0] == '-' && s[1] != '\0' && s[2] == '\0';
}

bool one_argument()
{
    return argv[pos++][0] != '\0';
}

bool two_arguments()
{
    if (streq(argv[pos], "!"))
    {
        advance(false);
        return !one_argument();
    }
    if (is_unary_form(argv[pos]))
        return unary_operator();
    beyond();
}

bool three_arguments()
{
    if (binop(argv[pos + 1]))
        return binary_operator(false);
    if (streq(argv[pos], "!"))
    {
        advance(true);
        return !two_arguments();
    }
    if (streq(argv[pos], "(") && streq(argv[pos + 2], ")"))
    {
        advance(false);
        bool value = one_argument();
        advance(false);
        return value;
    }
    if (streq(argv[pos + 1], "-a") || streq(argv[pos + 1], "-o"))
        return expr();
    test_syntax_error(_("%s: binary operator expected"), quote(argv[pos + 1]));
}

// A parenthesised expression, pos just after "(".
bool parenthesised()
{
    // Inner operands: up to the first ")" among the four after the first
    // one, else everything that remains.
    int nargs = 1;
    while (pos + nargs < argc && !streq(argv[pos + nargs], ")"))
    {
        if (nargs == 4)
        {
            nargs = argc - pos;
            break;
        }
        nargs++;
    }
    bool value = posixtest(nargs);
    if (!argv[pos])
        test_syntax_error(_("%s expected"), quote(")"));
    if (!streq(argv[pos], ")"))
        test_syntax_error(_("%s expected, found %s"), quote_n(0, ")"), quote_n(1, argv[pos]));
    advance(false);
    return value;
}

bool term()
{
    bool negated = false;
    while (pos < argc && streq(argv[pos], "!"))
    {
        advance(true);
        negated = !negated;
    }
    // An "-a" or "-o" that ends the list leaves its operand missing.
    if (pos >= argc)
        beyond();

    bool value;
    if (streq(argv[pos], "("))
    {
        advance(true);
        // Nesting beyond the bound is a condition the evaluator cannot close.
        if (paren_depth == kMaxParenDepth)
            test_syntax_error(_("%s expected"), quote(")"));
        ++paren_depth;
        value = parenthesised();
        --paren_depth;
    }
    else if (4 <= argc - pos && streq(argv[pos], "-l") && binop(argv[pos + 2]))
    {
        value = binary_operator(true);
    }
    else if (3 <= argc - pos && binop(argv[pos + 1]))
    {
        value = binary_operator(false);
    }
    else if (is_unary_form(argv[pos]))
    {
        value = unary_operator();
    }
    else
    {
        value = argv[pos][0] != '\0';
        advance(false);
    }
    return negated != value;
}

// and-group: terms separated by "-a", every one evaluated.
bool and_group()
{
    bool value = true;
    for (;;)
    {
        bool term_value = term();
        value = value && term_value;
        if (!(pos < argc && streq(argv[pos], "-a")))
            return value;
        advance(false);
    }
}

// or: and-groups separated by "-o", every one evaluated.
bool or_groups()
{
    bool value = false;
    for (;;)
    {
        bool group_value = and_group();
        value = value || group_value;
        if (!(pos < argc && streq(argv[pos], "-o")))
            return value;
        advance(false);
    }
}

bool expr()
{
    if (pos >= argc)
        beyond();
    return or_groups();
}

// Evaluates the next nargs operands by the rule for their count.
bool posixtest(int nargs)
{
    switch (nargs)
    {
    case 1:
        return one_argument();
    case 2:
        return two_arguments();
    case 3:
        return three_arguments();
    case 4:
        if (streq(argv[pos], "!"))
        {
            advance(true);
            return !three_arguments();
        }
        if (streq(argv[pos], "(") && streq(argv[pos + 3], ")"))
        {
            advance(false);
            bool value = two_arguments();
            advance(false);
            return value;
        }
        return expr();
    default:
        if (nargs <= 0)
            abort();
        return expr();
    }
}

} // namespace

int main(int margc, char** margv)
{
    initialize_program(margv[0]);
    atexit(close_stdout);
    exit_failure = TEST_FAILURE;

    argc = margc;
    argv = margv;
    pos = 1;
    if (argc < 2)
        return TEST_FALSE;

    bool value = posixtest(argc - 1);
    if (pos != argc)
        test_syntax_error(_("extra argument %s"), quote(argv[pos]));
    return value ? TEST_TRUE : TEST_FALSE;
}
