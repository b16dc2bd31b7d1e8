#include "argmatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>

#include "alloc.h"
#include "i18n.h"
#include "quoting.h"

void (*argmatch_usage)(int status) = nullptr;

namespace
{

const void* value_at(const void* values, size_t value_size, size_t i)
{
    return static_cast<const char*>(values) + value_size * i;
}

bool same_value(const void* values, size_t value_size, size_t a, size_t b)
{
    return memcmp(value_at(values, value_size, a), value_at(values, value_size, b), value_size) == 0;
}

} // namespace

ptrdiff_t argmatch(const char* arg, const char* const* words, const void* values, size_t value_size)
{
    size_t length = strlen(arg);
    ptrdiff_t match = -1;
    bool ambiguous = false;
    for (size_t i = 0; words[i]; i++)
    {
        if (strncmp(words[i], arg, length) != 0)
            continue;
        if (strlen(words[i]) == length)
            return i;
        if (match == -1)
            match = i;
        else if (!values || !same_value(values, value_size, match, i))
            ambiguous = true;
    }
    return ambiguous ? -2 : match;
}

void argmatch_invalid(const char* context, const char* value, ptrdiff_t problem)
{
    const char* format = problem == -1 ? _("invalid argument %s for %s") : _("ambiguous argument %s for %s");
    error(0, 0, format, quotearg_n_style(0, locale_quoting_style, value), quote_n(1, context));
}

void argmatch_valid(const char* const* words, const void* values, size_t value_size)
{
    fputs(_("Valid arguments are:"), stderr);
    for (size_t i = 0; words[i]; i++)
    {
        if (i == 0 || !values || !same_value(values, value_size, i - 1, i))
            fprintf(stderr, "\n  - %s", quote(words[i]));
        else
            fprintf(stderr, ", %s", quote(words[i]));
    }
    putc('\n', stderr);
}

void __argmatch_die()
{
    if (argmatch_usage)
        argmatch_usage(EXIT_FAILURE);
    exit(exit_failure);
}

ptrdiff_t __xargmatch_internal(const char* context, const char* arg, const char* const* words, const void* values,
                               size_t value_size, argmatch_exit_fn exit_fn)
{
    ptrdiff_t match = argmatch(arg, words, values, value_size);
    if (match >= 0)
        return match;
    argmatch_invalid(context, arg, match);
    argmatch_valid(words, values, value_size);
    exit_fn();
    return -1;
}

const char* argmatch_to_argument(const void* value, const char* const* words, const void* values, size_t value_size)
{
    for (size_t i = 0; words[i]; i++)
    {
        if (memcmp(value, value_at(values, value_size, i), value_size) == 0)
            return words[i];
    }
    return nullptr;
}
