#include "alloc.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <unistd.h>

#include "i18n.h"

int exit_failure = EXIT_FAILURE;

namespace
{

// Counts above this, times the element size, end x2nrealloc before growing
// (two thirds of the signed 32-bit maximum).
constexpr uint32_t kGrowthLimit = 1431655764u;

// Bytes' worth of the first array x2nrealloc allocates.
constexpr size_t kFirstArrayBytes = 64;

// Number of "%s" directives when the format holds nothing else, else 0.
size_t count_string_directives(const char* format)
{
    size_t count = 0;
    for (const char* f = format; *f; f += 2)
    {
        if (f[0] != '%' || f[1] != 's')
            return 0;
        count++;
    }
    return count;
}

} // namespace

bool xalloc_oversized(size_t n, size_t s)
{
    return s != 0 && n > kMaxAllocation / s;
}

void xalloc_die()
{
    error(exit_failure, 0, "%s", _("memory exhausted"));
    // error returns only when exit_failure is 0.
    abort();
}

void* xmalloc(size_t n)
{
    if (n > kMaxAllocation)
        xalloc_die();
    void* p = malloc(n);
    if (!p && n != 0)
        xalloc_die();
    return p;
}

void* xnmalloc(size_t n, size_t s)
{
    if (xalloc_oversized(n, s))
        xalloc_die();
    return xmalloc(n * s);
}

char* xcharalloc(size_t n)
{
    return static_cast<char*>(xmalloc(n));
}

void* xzalloc(size_t n)
{
    return xcalloc(n, 1);
}

void* xcalloc(size_t n, size_t s)
{
    if (xalloc_oversized(n, s))
        xalloc_die();
    void* p = calloc(n, s);
    if (!p && n != 0 && s != 0)
        xalloc_die();
    return p;
}

void* xrealloc(void* p, size_t n)
{
    if (n == 0 && p)
    {
        free(p);
        return nullptr;
    }
    if (n > kMaxAllocation)
        xalloc_die();
    void* r = realloc(p, n);
    if (!r && n != 0)
        xalloc_die();
    return r;
}

void* xnrealloc(void* p, size_t n, size_t s)
{
    if (xalloc_oversized(n, s))
        xalloc_die();
    return xrealloc(p, n * s);
}

void* x2nrealloc(void* p, size_t* pn, size_t s)
{
    size_t n = *pn;
    if (!p)
    {
        if (n == 0)
        {
            n = kFirstArrayBytes / s;
            n += !n;
        }
    }
    else
    {
        if (n >= kGrowthLimit / s)
            xalloc_die();
        n += n / 2 + 1;
    }
    *pn = n;
    return xnrealloc(p, n, s);
}

void* x2realloc(void* p, size_t* pn)
{
    return x2nrealloc(p, pn, 1);
}

void* xmemdup(const void* p, size_t n)
{
    void* copy = xmalloc(n);
    if (n != 0)
        memcpy(copy, p, n);
    return copy;
}

char* xstrdup(const char* string)
{
    return static_cast<char*>(xmemdup(string, strlen(string) + 1));
}

char* xgetcwd()
{
    char* cwd = getcwd(nullptr, 0);
    if (!cwd && errno == ENOMEM)
        xalloc_die();
    return cwd;
}

char* xstrcat(size_t count, const char* const* strings)
{
    size_t total = 0;
    for (size_t i = 0; i < count; i++)
    {
        total += strlen(strings[i]);
        if (total > kMaxAllocation)
        {
            errno = EOVERFLOW;
            return nullptr;
        }
    }
    char* result = xcharalloc(total + 1);
    char* end = result;
    for (size_t i = 0; i < count; i++)
    {
        size_t length = strlen(strings[i]);
        memcpy(end, strings[i], length);
        end += length;
    }
    *end = '\0';
    return result;
}

char* xvasprintf(const char* format, va_list args)
{
    size_t directives = count_string_directives(format);
    if (directives != 0)
    {
        const char** strings = static_cast<const char**>(xnmalloc(directives, sizeof *strings));
        va_list copy;
        va_copy(copy, args);
        for (size_t i = 0; i < directives; i++)
            strings[i] = va_arg(copy, const char*);
        va_end(copy);
        char* result = xstrcat(directives, strings);
        free(strings);
        return result;
    }

    char* result;
    if (vasprintf(&result, format, args) < 0)
    {
        if (errno == ENOMEM)
            xalloc_die();
        return nullptr;
    }
    return result;
}

char* xasprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* result = xvasprintf(format, args);
    va_end(args);
    return result;
}
