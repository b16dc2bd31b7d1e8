#ifndef UTILS_LOGOUTPUT_H
#define UTILS_LOGOUTPUT_H

namespace lamira
{

/*
 * Log functions. Each call writes one whole line (its prefix and the printf-style message, nothing
 * appended) to standard error inside the process-wide unnamed OpenMP critical section and flushes.
 * That critical section is not re-entrant: code holding it must not log.
 */

/// Raises the verbose level by one (each "-v").
void increaseVerboseLevel();

/// Turns on progress lines (the "-p" option).
void enableProgressLogging();

/// The current verbose level (0 at start).
int getVerboseLevel();

/// Always written, prefixed "[ERROR] ".
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// Always written, prefixed "[WARNING] ".
void logWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// Always written, no prefix.
void logAlways(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// Written from verbose level 1, no prefix.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// Written from verbose level 2, prefixed "[DEBUG] ".
void logDebug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// Writes the "[ERROR] " line and ends the process with status, once: a thread that comes second
/// waits for the first to end it. Inside a parallel region the process ends without running the
/// exit handlers, which the other threads of the team may still be using.
[[noreturn]] void exitWithError(int status, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

/// As exitWithError, for code that runs while the process is ending already (the destructor of a
/// static object), where ending it once more with the exit handlers is not allowed: the process
/// ends without them, after the abrupt-exit cleanup.
[[noreturn]] void exitWithErrorWhileExiting(int status, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

/// As exitWithError for a whole line (with its newline) when memory has run out: nothing is allocated,
/// and the process ends without the exit handlers, after the abrupt-exit cleanup.
[[noreturn]] void exitWithErrorWithoutAllocating(int status, const char* line);

/// The function exitWithError calls before it ends the process without the exit handlers, to remove
/// what must not outlive the process (the temporary G-code file); null for none.
void setAbruptExitCleanup(void (*cleanup)());

/// Written when progress logging is on: "Progress:<stage>:<done>:<total> \t<overall>%".
/// overall is a fraction between 0 and 1 although a percent sign follows it.
void logProgress(const char* stage_name, int done, int total, float overall);

} // namespace lamira

#endif // UTILS_LOGOUTPUT_H
