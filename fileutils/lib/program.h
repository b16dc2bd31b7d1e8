// Program identity, diagnostics, version text and answers.
#ifndef FILEUTILS_PROGRAM_H
#define FILEUTILS_PROGRAM_H

#include <cstdarg>
#include <cstdio>

// The program name that messages start with.
extern const char* program_name;

// Records the program name from argv[0]; a null argv[0] aborts.  A name
// under "/.libs/" is reduced to its last component without "lt-".
void set_program_name(const char* argv0);

// The start both programs share: the program name, the locale from the
// environment and the text domain "ostrel" bound to the install locale
// directory.
void initialize_program(const char* argv0);

// Formats the message in new memory and reports it like error(3).
void verror(int status, int errnum, const char* format, va_list args);
void verror_at_line(int status, int errnum, const char* file, unsigned int line_number, const char* format,
                    va_list args);

extern const char version_etc_package[]; // "Ostrel"
extern const char version_etc_version[]; // "8.31"

// "--version" text: name, package and version, the notice and the authors.
void version_etc(FILE* stream, const char* command_name, const char* package, const char* version,
                 /* const char *author, */...);
void version_etc_va(FILE* stream, const char* command_name, const char* package, const char* version, va_list authors);
void version_etc_ar(FILE* stream, const char* command_name, const char* package, const char* version,
                    const char* const* authors);

// Three lines naming the problem-report address and the help pages.
void emit_bug_reporting_address();

// Reads one line from standard input; true when it is an affirmative answer.
bool yesno();

// True when the effective user is root (computed once).
bool can_write_any_file();

#endif
