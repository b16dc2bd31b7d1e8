// Quoting of names and arguments for messages, in eleven styles.
#ifndef FILEUTILS_QUOTING_H
#define FILEUTILS_QUOTING_H

#include <cstddef>
#include <cstdint>

enum quoting_style
{
    literal_quoting_style,             // "literal"
    shell_quoting_style,               // "shell"
    shell_always_quoting_style,        // "shell-always"
    shell_escape_quoting_style,        // "shell-escape"
    shell_escape_always_quoting_style, // "shell-escape-always"
    c_quoting_style,                   // "c"
    c_maybe_quoting_style,             // "c-maybe"
    escape_quoting_style,              // "escape"
    locale_quoting_style,              // "locale"
    clocale_quoting_style,             // "clocale"
    custom_quoting_style               // caller's quote texts, no word
};

enum quoting_flags
{
    QA_ELIDE_NULL_BYTES = 0x01,
    QA_ELIDE_OUTER_QUOTES = 0x02,
    QA_SPLIT_TRIGRAPHS = 0x04
};

// The argument words of the styles in value order, ending with null.
extern const char* const quoting_style_args[];

// A length argument of this value means the argument ends at its zero byte.
constexpr size_t kWholeString = SIZE_MAX;

struct quoting_options
{
    enum quoting_style style;
    int flags;
    // Extra characters to quote: bit c % 32 of word c / 32.
    uint32_t quote_these_too[256 / 32];
    const char* left_quote;  // style custom only
    const char* right_quote; // style custom only
};

// Record operations; a null record means the process-wide default record.
quoting_options* clone_quoting_options(quoting_options* o);
enum quoting_style get_quoting_style(const quoting_options* o);
void set_quoting_style(quoting_options* o, enum quoting_style style);
int set_quoting_flags(quoting_options* o, int flags);
int set_char_quoting(quoting_options* o, char c, int on);
void set_custom_quoting(quoting_options* o, const char* left, const char* right);

// Quotes arg into buffer of size bytes; returns the full quoted length, also
// when it did not fit.  A terminating zero is written only when it fits.
size_t quotearg_buffer(char* buffer, size_t size, const char* arg, size_t argsize, const quoting_options* o);
char* quotearg_alloc(const char* arg, size_t argsize, const quoting_options* o);
char* quotearg_alloc_mem(const char* arg, size_t argsize, size_t* size, const quoting_options* o);

// Slot family: the result stays valid until the next use of the same slot.
char* quotearg_n(int n, const char* arg);
char* quotearg_n_mem(int n, const char* arg, size_t argsize);
char* quotearg(const char* arg);
char* quotearg_mem(const char* arg, size_t argsize);
char* quotearg_n_style(int n, enum quoting_style s, const char* arg);
char* quotearg_n_style_mem(int n, enum quoting_style s, const char* arg, size_t argsize);
char* quotearg_style(enum quoting_style s, const char* arg);
char* quotearg_style_mem(enum quoting_style s, const char* arg, size_t argsize);
char* quotearg_char(const char* arg, char c);
char* quotearg_char_mem(const char* arg, size_t argsize, char c);
char* quotearg_colon(const char* arg);
char* quotearg_colon_mem(const char* arg, size_t argsize);
char* quotearg_n_style_colon(int n, enum quoting_style s, const char* arg);
char* quotearg_n_custom(int n, const char* left, const char* right, const char* arg);
char* quotearg_n_custom_mem(int n, const char* left, const char* right, const char* arg, size_t argsize);
char* quotearg_custom(const char* left, const char* right, const char* arg);
char* quotearg_custom_mem(const char* left, const char* right, const char* arg, size_t argsize);
void quotearg_free();

// Message quoting ("locale" style).
const char* quote_n(int n, const char* arg);
const char* quote_n_mem(int n, const char* arg, size_t argsize);
const char* quote(const char* arg);
const char* quote_mem(const char* arg, size_t argsize);

#endif
