/*
 * Writes the failed check to stderr and flushes it before abort, which need not flush streams
 * itself.
 */
#include "utils/assertion.h"

#include <cstdio>
#include <cstdlib>

namespace lamira
{

void assertionFailed(const char* expression, const char* file, unsigned line, const char* function)
{
    std::fprintf(stderr, "%s:%u: %s: Assertion `%s' failed.\n", file, line, function, expression);
    std::fflush(stderr);
    std::abort();
}

} // namespace lamira
