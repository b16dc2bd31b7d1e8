#ifndef UTILS_ASSERTION_H
#define UTILS_ASSERTION_H

namespace lamira
{

/// Reports a broken invariant on stderr as "file:line: function: Assertion `expression' failed." and aborts.
[[noreturn]] void assertionFailed(const char* expression, const char* file, unsigned line, const char* function);

} // namespace lamira

/// An invariant check that stays active in every build type (unlike assert(), which NDEBUG removes).
/// The failure message quotes the expression exactly as written.
#define LAMIRA_ASSERT(expression)                                                                                      \
    (__builtin_expect(static_cast<bool>(expression), 1)                                                                \
         ? static_cast<void>(0)                                                                                        \
         : ::lamira::assertionFailed(#expression, __FILE__, __LINE__, __func__))

#endif // UTILS_ASSERTION_H
