#include "quoting.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "alloc.h"
#include "i18n.h"
#include "locale_info.h"

const char* const quoting_style_args[] = {"literal", "shell",   "shell-always", "shell-escape", "shell-escape-always",
                                          "c",       "c-maybe", "escape",       "locale",       "clocale",
                                          nullptr};

namespace
{

quoting_options default_quoting_options;
const quoting_options quote_quoting_options = {locale_quoting_style, 0, {0}, nullptr, nullptr};

// The locale's quotation mark for msgid ("`" left, "'" right).
const char* gettext_quote(const char* msgid, quoting_style style)
{
    const char* translation = _(msgid);
    if (translation != msgid)
        return translation;
    const char* charset = locale_charset();
    bool left = msgid[0] == '`';
    if (c_strcasecmp(charset, "UTF-8") == 0)
        return left ? "\xe2\x80\x98" : "\xe2\x80\x99";
    if (c_strcasecmp(charset, "GB18030") == 0)
        return left ? "\xa1\xae" : "\xa1\xaf";
    return style == clocale_quoting_style ? "\"" : "'";
}

bool is_shell_special_anywhere(unsigned char c)
{
    return c != '\0' && strchr("!\"$&()*;<=>[^`|", c) != nullptr;
}

bool is_always_copied(unsigned char c)
{
    return c != '\0' && strchr("%+,-./0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ]_"
                               "abcdefghijklmnopqrstuvwxyz",
                               c) != nullptr;
}

// One quoting pass over an argument.  The shell styles run as
// shell_always_quoting_style with the two properties backslash_escapes and
// elide_outer_quotes; "c-maybe" runs as "c" with elide_outer_quotes.
class QuotingPass
{
  public:
    enum class Outcome
    {
        kDone,
        kForceOuterQuotes,
        kRequoteAsC
    };

    QuotingPass(char* buffer, size_t buffersize, const char* arg, size_t argsize, quoting_style style, int flags,
                const uint32_t* quote_these_too, const char* left_quote, const char* right_quote)
        : buffer_(buffer), buffersize_(buffersize), arg_(arg),
          argsize_(argsize == kWholeString ? strlen(arg) : argsize), style_(style), flags_(flags),
          quote_these_too_(quote_these_too), left_quote_(left_quote), right_quote_(right_quote),
          unibyte_locale_(MB_CUR_MAX == 1), elide_outer_quotes_((flags & QA_ELIDE_OUTER_QUOTES) != 0)
    {
    }

    Outcome run();
    size_t length() const { return len_; }
    // Style the pass ran in, after the folding of the shell family.
    quoting_style style() const { return style_; }
    bool backslash_escapes() const { return backslash_escapes_; }

  private:
    enum class Step
    {
        kNext,
        kForce
    };

    void store(char c)
    {
        if (len_ < buffersize_)
            buffer_[len_] = c;
        len_++;
    }
    void store_text(const char* text)
    {
        for (; *text; text++)
            store(*text);
    }
    bool start_quoting();
    bool start_escape();
    void end_escape();
    bool in_extra_set(unsigned char c) const
    {
        return quote_these_too_ && ((quote_these_too_[c / 32] >> (c % 32)) & 1) != 0;
    }
    Step quote_byte(size_t* i);

    char* buffer_;
    size_t buffersize_;
    size_t len_ = 0;
    const char* arg_;
    size_t argsize_;
    quoting_style style_;
    int flags_;
    const uint32_t* quote_these_too_;
    const char* left_quote_;
    const char* right_quote_;
    const char* quote_string_ = nullptr;
    size_t quote_string_len_ = 0;
    bool unibyte_locale_;
    bool elide_outer_quotes_;
    bool backslash_escapes_ = false;
    bool pending_shell_escape_end_ = false;
    bool encountered_single_quote_ = false;
    bool all_c_and_shell_quote_compat_ = true;
    bool escaping_ = false;
};

// Writes the opening quote and fixes the closing text; false for an unknown
// style.
bool QuotingPass::start_quoting()
{
    switch (style_)
    {
    case c_maybe_quoting_style:
        style_ = c_quoting_style;
        elide_outer_quotes_ = true;
        [[fallthrough]];
    case c_quoting_style:
        if (!elide_outer_quotes_)
            store('"');
        backslash_escapes_ = true;
        quote_string_ = "\"";
        break;
    case escape_quoting_style:
        backslash_escapes_ = true;
        elide_outer_quotes_ = false;
        break;
    case locale_quoting_style:
    case clocale_quoting_style:
    case custom_quoting_style:
        if (style_ != custom_quoting_style)
        {
            left_quote_ = gettext_quote(N_("`"), style_);
            right_quote_ = gettext_quote(N_("'"), style_);
        }
        if (!elide_outer_quotes_)
            store_text(left_quote_);
        backslash_escapes_ = true;
        quote_string_ = right_quote_;
        break;
    case shell_escape_quoting_style:
        backslash_escapes_ = true;
        [[fallthrough]];
    case shell_quoting_style:
        elide_outer_quotes_ = true;
        [[fallthrough]];
    case shell_always_quoting_style:
        if (!elide_outer_quotes_)
            store('\'');
        quote_string_ = "'";
        style_ = shell_always_quoting_style;
        break;
    case shell_escape_always_quoting_style:
        if (!elide_outer_quotes_)
            store('\'');
        quote_string_ = "'";
        backslash_escapes_ = true;
        style_ = shell_always_quoting_style;
        break;
    case literal_quoting_style:
        elide_outer_quotes_ = false;
        break;
    default:
        return false;
    }
    quote_string_len_ = quote_string_ ? strlen(quote_string_) : 0;
    return true;
}

// Writes the backslash of an escape (inside a $'...' segment in the shell
// styles); false when the outer quotes must be forced instead.
bool QuotingPass::start_escape()
{
    if (elide_outer_quotes_)
        return false;
    escaping_ = true;
    if (style_ == shell_always_quoting_style && !pending_shell_escape_end_)
    {
        store_text("'$'");
        pending_shell_escape_end_ = true;
    }
    store('\\');
    return true;
}

// Closes an open $'...' segment before a byte copied without escape.
void QuotingPass::end_escape()
{
    if (pending_shell_escape_end_ && !escaping_)
    {
        store_text("''");
        pending_shell_escape_end_ = false;
    }
}

QuotingPass::Step QuotingPass::quote_byte(size_t* index)
{
    size_t& i = *index;
    const bool shell = style_ == shell_always_quoting_style;
    const bool force_in_shell = shell && elide_outer_quotes_;
    bool is_right_quote = false;
    bool c_and_shell_quote_compat = false;
    char esc = 0;
    size_t m = 0;
    bool printable = false;
    escaping_ = false;

    if (backslash_escapes_ && !shell && quote_string_len_ && i + quote_string_len_ <= argsize_ &&
        memcmp(arg_ + i, quote_string_, quote_string_len_) == 0)
    {
        if (elide_outer_quotes_)
            return Step::kForce;
        is_right_quote = true;
    }

    unsigned char c = static_cast<unsigned char>(arg_[i]);
    switch (c)
    {
    case '\0':
        if (backslash_escapes_)
        {
            if (!start_escape())
                return Step::kForce;
            if (!shell && i + 1 < argsize_ && '0' <= arg_[i + 1] && arg_[i + 1] <= '9')
            {
                store('0');
                store('0');
            }
            c = '0';
        }
        else if (flags_ & QA_ELIDE_NULL_BYTES)
        {
            return Step::kNext;
        }
        break;

    case '?':
        if (shell)
        {
            if (elide_outer_quotes_)
                return Step::kForce;
        }
        else if (style_ == c_quoting_style && (flags_ & QA_SPLIT_TRIGRAPHS) && i + 2 < argsize_ && arg_[i + 1] == '?' &&
                 arg_[i + 2] != '\0' && strchr("!'()-/<=>", arg_[i + 2]))
        {
            if (elide_outer_quotes_)
                return Step::kForce;
            c = static_cast<unsigned char>(arg_[i + 2]);
            i += 2;
            store_text("?\"\"?");
        }
        break;

    case '\a':
        esc = 'a';
        break;
    case '\b':
        esc = 'b';
        break;
    case '\f':
        esc = 'f';
        break;
    case '\v':
        esc = 'v';
        break;
    case '\n':
        esc = 'n';
        break;
    case '\r':
        esc = 'r';
        break;
    case '\t':
        esc = 't';
        break;

    case '\\':
        esc = '\\';
        if (shell)
        {
            if (elide_outer_quotes_)
                return Step::kForce;
            goto store_c;
        }
        if (backslash_escapes_ && elide_outer_quotes_ && quote_string_len_)
            goto store_c;
        break;

    case '{':
    case '}':
        if (argsize_ != 1)
            break;
        [[fallthrough]];
    case '#':
    case '~':
        if (i != 0)
            break;
        [[fallthrough]];
    case ' ':
        c_and_shell_quote_compat = true;
        if (force_in_shell)
            return Step::kForce;
        break;

    case '\'':
        encountered_single_quote_ = true;
        c_and_shell_quote_compat = true;
        if (shell)
        {
            if (elide_outer_quotes_)
                return Step::kForce;
            store_text("'\\'");
            pending_shell_escape_end_ = false;
        }
        break;

    default:
        if (is_shell_special_anywhere(c))
        {
            if (force_in_shell)
                return Step::kForce;
            break;
        }
        if (is_always_copied(c))
        {
            c_and_shell_quote_compat = true;
            break;
        }
        if (unibyte_locale_)
        {
            m = 1;
            printable = isprint(c) != 0;
        }
        else
        {
            mbstate_t mbstate;
            memset(&mbstate, 0, sizeof mbstate);
            printable = true;
            do
            {
                wchar_t w;
                size_t bytes = mbrtowc(&w, arg_ + i + m, argsize_ - (i + m), &mbstate);
                if (bytes == 0)
                    break;
                if (bytes == static_cast<size_t>(-1))
                {
                    printable = false;
                    break;
                }
                if (bytes == static_cast<size_t>(-2))
                {
                    printable = false;
                    while (i + m < argsize_ && arg_[i + m])
                        m++;
                    break;
                }
                if (force_in_shell)
                {
                    for (size_t j = 1; j < bytes; j++)
                        if (strchr("[\\^`|", arg_[i + m + j]))
                            return Step::kForce;
                }
                if (!iswprint(w))
                    printable = false;
                m += bytes;
            } while (!mbsinit(&mbstate));
        }
        c_and_shell_quote_compat = printable;

        if (1 < m || (backslash_escapes_ && !printable))
        {
            // Write the character byte by byte.
            size_t ilim = i + m;
            for (;;)
            {
                if (backslash_escapes_ && !printable)
                {
                    if (!start_escape())
                        return Step::kForce;
                    store(static_cast<char>('0' + (c >> 6)));
                    store(static_cast<char>('0' + ((c >> 3) & 7)));
                    c = static_cast<unsigned char>('0' + (c & 7));
                }
                else if (is_right_quote)
                {
                    store('\\');
                    is_right_quote = false;
                }
                if (ilim <= i + 1)
                    break;
                end_escape();
                store(static_cast<char>(c));
                c = static_cast<unsigned char>(arg_[++i]);
            }
            goto store_c;
        }
        break;
    }

    if (esc)
    {
        // Letter escapes; newline, return and tab force quotes in the shell
        // styles that leave them out.
        if (force_in_shell && (esc == 'n' || esc == 'r' || esc == 't'))
            return Step::kForce;
        if (backslash_escapes_)
        {
            c = static_cast<unsigned char>(esc);
            goto store_escape;
        }
    }

    if (!(((backslash_escapes_ && !shell) || elide_outer_quotes_) && in_extra_set(c)) && !is_right_quote)
        goto store_c;

store_escape:
    if (!start_escape())
        return Step::kForce;

store_c:
    end_escape();
    store(static_cast<char>(c));
    if (!c_and_shell_quote_compat)
        all_c_and_shell_quote_compat_ = false;
    return Step::kNext;
}

QuotingPass::Outcome QuotingPass::run()
{
    if (!start_quoting())
        abort();

    for (size_t i = 0; i < argsize_; i++)
        if (quote_byte(&i) == Step::kForce)
            return Outcome::kForceOuterQuotes;

    const bool shell = style_ == shell_always_quoting_style;
    if (len_ == 0 && shell && elide_outer_quotes_)
        return Outcome::kForceOuterQuotes;
    if (shell && !elide_outer_quotes_ && encountered_single_quote_ && all_c_and_shell_quote_compat_)
        return Outcome::kRequoteAsC;

    if (quote_string_ && !elide_outer_quotes_)
        store_text(quote_string_);
    if (len_ < buffersize_)
        buffer_[len_] = '\0';
    return Outcome::kDone;
}

size_t quotearg_buffer_restyled(char* buffer, size_t buffersize, const char* arg, size_t argsize, quoting_style style,
                                int flags, const uint32_t* quote_these_too, const char* left_quote,
                                const char* right_quote)
{
    QuotingPass pass(buffer, buffersize, arg, argsize, style, flags, quote_these_too, left_quote, right_quote);
    switch (pass.run())
    {
    case QuotingPass::Outcome::kDone:
        return pass.length();
    case QuotingPass::Outcome::kRequoteAsC:
        return quotearg_buffer_restyled(buffer, buffersize, arg, argsize, c_quoting_style, flags, quote_these_too,
                                        left_quote, right_quote);
    case QuotingPass::Outcome::kForceOuterQuotes:
        break;
    }
    quoting_style forced = pass.style();
    if (forced == shell_always_quoting_style && pass.backslash_escapes())
        forced = shell_escape_always_quoting_style;
    return quotearg_buffer_restyled(buffer, buffersize, arg, argsize, forced, flags & ~QA_ELIDE_OUTER_QUOTES, nullptr,
                                    left_quote, right_quote);
}

size_t quote_with(char* buffer, size_t size, const char* arg, size_t argsize, const quoting_options* o, int flags)
{
    return quotearg_buffer_restyled(buffer, size, arg, argsize, o->style, flags, o->quote_these_too, o->left_quote,
                                    o->right_quote);
}

// Slots: slot 0 starts with a static buffer.
struct slotvec
{
    size_t size;
    char* val;
};

// Slot numbers above this cannot be addressed (the signed 32-bit maximum
// divided by a 32-bit slot's size, minus one).
constexpr int kMaxSlot = 268435454;

char slot0[256];
int nslots = 1;
slotvec slotvec0 = {sizeof slot0, slot0};
slotvec* slots = &slotvec0;

char* quotearg_n_options(int n, const char* arg, size_t argsize, const quoting_options* options)
{
    int saved_errno = errno;
    if (n < 0)
        abort();
    if (nslots <= n)
    {
        if (n > kMaxSlot)
            xalloc_die();
        bool preallocated = slots == &slotvec0;
        slots = static_cast<slotvec*>(xnrealloc(preallocated ? nullptr : slots, n + 1, sizeof *slots));
        if (preallocated)
            *slots = slotvec0;
        memset(slots + nslots, 0, (n + 1 - nslots) * sizeof *slots);
        nslots = n + 1;
    }

    size_t size = slots[n].size;
    char* val = slots[n].val;
    int flags = options->flags | QA_ELIDE_NULL_BYTES;
    size_t qsize = quote_with(val, size, arg, argsize, options, flags);
    if (size <= qsize)
    {
        slots[n].size = size = qsize + 1;
        if (val != slot0)
            free(val);
        slots[n].val = val = xcharalloc(size);
        quote_with(val, size, arg, argsize, options, flags);
    }
    errno = saved_errno;
    return val;
}

quoting_options quoting_options_from_style(quoting_style style)
{
    if (style == custom_quoting_style)
        abort();
    quoting_options o = {};
    o.style = style;
    return o;
}

quoting_options custom_options(const char* left, const char* right)
{
    quoting_options o = default_quoting_options;
    set_custom_quoting(&o, left, right);
    return o;
}

} // namespace

quoting_options* clone_quoting_options(quoting_options* o)
{
    int saved_errno = errno;
    quoting_options* copy = static_cast<quoting_options*>(xmemdup(o ? o : &default_quoting_options, sizeof *o));
    errno = saved_errno;
    return copy;
}

enum quoting_style get_quoting_style(const quoting_options* o)
{
    return (o ? o : &default_quoting_options)->style;
}

void set_quoting_style(quoting_options* o, enum quoting_style style)
{
    (o ? o : &default_quoting_options)->style = style;
}

int set_quoting_flags(quoting_options* o, int flags)
{
    quoting_options* p = o ? o : &default_quoting_options;
    int old = p->flags;
    p->flags = flags;
    return old;
}

int set_char_quoting(quoting_options* o, char c, int on)
{
    quoting_options* p = o ? o : &default_quoting_options;
    unsigned char uc = static_cast<unsigned char>(c);
    uint32_t* word = &p->quote_these_too[uc / 32];
    int shift = uc % 32;
    int old = (*word >> shift) & 1;
    *word ^= static_cast<uint32_t>((on & 1) ^ old) << shift;
    return old;
}

void set_custom_quoting(quoting_options* o, const char* left, const char* right)
{
    if (!left || !right)
        abort();
    quoting_options* p = o ? o : &default_quoting_options;
    p->style = custom_quoting_style;
    p->left_quote = left;
    p->right_quote = right;
}

size_t quotearg_buffer(char* buffer, size_t size, const char* arg, size_t argsize, const quoting_options* o)
{
    const quoting_options* p = o ? o : &default_quoting_options;
    int saved_errno = errno;
    size_t length = quote_with(buffer, size, arg, argsize, p, p->flags);
    errno = saved_errno;
    return length;
}

char* quotearg_alloc(const char* arg, size_t argsize, const quoting_options* o)
{
    return quotearg_alloc_mem(arg, argsize, nullptr, o);
}

char* quotearg_alloc_mem(const char* arg, size_t argsize, size_t* size, const quoting_options* o)
{
    const quoting_options* p = o ? o : &default_quoting_options;
    int saved_errno = errno;
    int flags = p->flags | (size ? 0 : QA_ELIDE_NULL_BYTES);
    size_t bufsize = quote_with(nullptr, 0, arg, argsize, p, flags) + 1;
    char* buf = xcharalloc(bufsize);
    quote_with(buf, bufsize, arg, argsize, p, flags);
    errno = saved_errno;
    if (size)
        *size = bufsize - 1;
    return buf;
}

void quotearg_free()
{
    for (int i = 1; i < nslots; i++)
        free(slots[i].val);
    if (slots[0].val != slot0)
    {
        free(slots[0].val);
        slotvec0.size = sizeof slot0;
        slotvec0.val = slot0;
    }
    if (slots != &slotvec0)
    {
        free(slots);
        slots = &slotvec0;
    }
    nslots = 1;
}

char* quotearg_n(int n, const char* arg)
{
    return quotearg_n_options(n, arg, kWholeString, &default_quoting_options);
}

char* quotearg_n_mem(int n, const char* arg, size_t argsize)
{
    return quotearg_n_options(n, arg, argsize, &default_quoting_options);
}

char* quotearg(const char* arg)
{
    return quotearg_n(0, arg);
}

char* quotearg_mem(const char* arg, size_t argsize)
{
    return quotearg_n_mem(0, arg, argsize);
}

char* quotearg_n_style(int n, enum quoting_style s, const char* arg)
{
    return quotearg_n_style_mem(n, s, arg, kWholeString);
}

char* quotearg_n_style_mem(int n, enum quoting_style s, const char* arg, size_t argsize)
{
    const quoting_options o = quoting_options_from_style(s);
    return quotearg_n_options(n, arg, argsize, &o);
}

char* quotearg_style(enum quoting_style s, const char* arg)
{
    return quotearg_n_style(0, s, arg);
}

char* quotearg_style_mem(enum quoting_style s, const char* arg, size_t argsize)
{
    return quotearg_n_style_mem(0, s, arg, argsize);
}

char* quotearg_char_mem(const char* arg, size_t argsize, char c)
{
    quoting_options options = default_quoting_options;
    set_char_quoting(&options, c, 1);
    return quotearg_n_options(0, arg, argsize, &options);
}

char* quotearg_char(const char* arg, char c)
{
    return quotearg_char_mem(arg, kWholeString, c);
}

char* quotearg_colon(const char* arg)
{
    return quotearg_char(arg, ':');
}

char* quotearg_colon_mem(const char* arg, size_t argsize)
{
    return quotearg_char_mem(arg, argsize, ':');
}

char* quotearg_n_style_colon(int n, enum quoting_style s, const char* arg)
{
    quoting_options options = quoting_options_from_style(s);
    set_char_quoting(&options, ':', 1);
    return quotearg_n_options(n, arg, kWholeString, &options);
}

char* quotearg_n_custom(int n, const char* left, const char* right, const char* arg)
{
    return quotearg_n_custom_mem(n, left, right, arg, kWholeString);
}

char* quotearg_n_custom_mem(int n, const char* left, const char* right, const char* arg, size_t argsize)
{
    const quoting_options o = custom_options(left, right);
    return quotearg_n_options(n, arg, argsize, &o);
}

char* quotearg_custom(const char* left, const char* right, const char* arg)
{
    return quotearg_n_custom(0, left, right, arg);
}

char* quotearg_custom_mem(const char* left, const char* right, const char* arg, size_t argsize)
{
    return quotearg_n_custom_mem(0, left, right, arg, argsize);
}

const char* quote_n_mem(int n, const char* arg, size_t argsize)
{
    return quotearg_n_options(n, arg, argsize, &quote_quoting_options);
}

const char* quote_mem(const char* arg, size_t argsize)
{
    return quote_n_mem(0, arg, argsize);
}

const char* quote_n(int n, const char* arg)
{
    return quote_n_mem(n, arg, kWholeString);
}

const char* quote(const char* arg)
{
    return quote_n(0, arg);
}
