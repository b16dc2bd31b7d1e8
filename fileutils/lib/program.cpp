#include "program.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <unistd.h>

#include "alloc.h"
#include "i18n.h"

#ifndef FILEUTILS_LOCALEDIR
#define FILEUTILS_LOCALEDIR "/usr/share/locale"
#endif

const char* program_name = nullptr;

const char version_etc_package[] = "Ostrel";
const char version_etc_version[] = "8.31";

namespace
{

constexpr char kLibsDirectory[] = "/.libs/";
constexpr size_t kLibsDirectoryLength = sizeof kLibsDirectory - 1;
constexpr char kLibtoolPrefix[] = "lt-";
constexpr int kCopyrightYear = 2026;
constexpr int kMaxAuthorsShown = 10;

constexpr char kBugReportAddress[] = "bugs@ostrel.invalid";
constexpr char kHomePage[] = "https://ostrel.invalid/";
constexpr char kGeneralHelpPage[] = "https://ostrel.invalid/help/";

void report(int status, int errnum, const char* file, unsigned int line, const char* format, va_list args)
{
    char* message = xvasprintf(format, args);
    if (!message)
    {
        error(0, errno, "%s", _("unable to display error message"));
        abort();
    }
    if (file)
        error_at_line(status, errnum, file, line, "%s", message);
    else
        error(status, errnum, "%s", message);
    free(message);
}

} // namespace

void set_program_name(const char* argv0)
{
    if (!argv0)
    {
        fputs("A NULL argv[0] was passed through an exec system call.\n", stderr);
        abort();
    }
    const char* slash = strrchr(argv0, '/');
    const char* base = slash ? slash + 1 : argv0;
    if (static_cast<size_t>(base - argv0) >= kLibsDirectoryLength &&
        strncmp(base - kLibsDirectoryLength, kLibsDirectory, kLibsDirectoryLength) == 0)
    {
        argv0 = base;
        if (strncmp(base, kLibtoolPrefix, sizeof kLibtoolPrefix - 1) == 0)
        {
            argv0 = base + sizeof kLibtoolPrefix - 1;
            program_invocation_short_name = const_cast<char*>(argv0);
        }
    }
    program_name = argv0;
    program_invocation_name = const_cast<char*>(argv0);
}

void initialize_program(const char* argv0)
{
    set_program_name(argv0);
    setlocale(LC_ALL, "");
    bindtextdomain(FILEUTILS_TEXT_DOMAIN, FILEUTILS_LOCALEDIR);
    textdomain(FILEUTILS_TEXT_DOMAIN);
}

void verror(int status, int errnum, const char* format, va_list args)
{
    report(status, errnum, nullptr, 0, format, args);
}

void verror_at_line(int status, int errnum, const char* file, unsigned int line_number, const char* format,
                    va_list args)
{
    report(status, errnum, file, line_number, format, args);
}

void version_etc_ar(FILE* stream, const char* command_name, const char* package, const char* version,
                    const char* const* authors)
{
    if (command_name)
        fprintf(stream, "%s (%s) %s\n", command_name, package, version);
    else
        fprintf(stream, "%s %s\n", package, version);

    fprintf(stream, _("Copyright (C) %d the %s authors.\n"), kCopyrightYear, package);
    fputs(_("This program is distributed in the hope that it is useful, but "
            "comes with\nno warranty, to the extent permitted by law.\n"),
          stream);
    fputc('\n', stream);

    size_t n = 0;
    while (n < kMaxAuthorsShown && authors[n])
        n++;
    const char* const* a = authors;
    switch (n)
    {
    case 0:
        break;
    case 1:
        fprintf(stream, _("Written by %s.\n"), a[0]);
        break;
    case 2:
        fprintf(stream, _("Written by %s and %s.\n"), a[0], a[1]);
        break;
    case 3:
        fprintf(stream, _("Written by %s, %s, and %s.\n"), a[0], a[1], a[2]);
        break;
    case 4:
        fprintf(stream, _("Written by %s, %s, %s,\nand %s.\n"), a[0], a[1], a[2], a[3]);
        break;
    case 5:
        fprintf(stream, _("Written by %s, %s, %s,\n%s, and %s.\n"), a[0], a[1], a[2], a[3], a[4]);
        break;
    case 6:
        fprintf(stream, _("Written by %s, %s, %s,\n%s, %s, and %s.\n"), a[0], a[1], a[2], a[3], a[4], a[5]);
        break;
    case 7:
        fprintf(stream, _("Written by %s, %s, %s,\n%s, %s, %s, and %s.\n"), a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        break;
    case 8:
        fprintf(stream, _("Written by %s, %s, %s,\n%s, %s, %s, %s,\nand %s.\n"), a[0], a[1], a[2], a[3], a[4], a[5],
                a[6], a[7]);
        break;
    case 9:
        fprintf(stream, _("Written by %s, %s, %s,\n%s, %s, %s, %s,\n%s, and %s.\n"), a[0], a[1], a[2], a[3], a[4], a[5],
                a[6], a[7], a[8]);
        break;
    default:
        fprintf(stream,
                _("Written by %s, %s, %s,\n%s, %s, %s, %s,\n%s, %s, and "
                  "others.\n"),
                a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        break;
    }
}

void version_etc_va(FILE* stream, const char* command_name, const char* package, const char* version, va_list authors)
{
    const char* list[kMaxAuthorsShown + 1];
    size_t n = 0;
    while (n < kMaxAuthorsShown && (list[n] = va_arg(authors, const char*)) != nullptr)
        n++;
    list[n] = nullptr;
    version_etc_ar(stream, command_name, package, version, list);
}

void version_etc(FILE* stream, const char* command_name, const char* package, const char* version, ...)
{
    va_list authors;
    va_start(authors, version);
    version_etc_va(stream, command_name, package, version, authors);
    va_end(authors);
}

void emit_bug_reporting_address()
{
    printf(_("Report bugs to: %s\n"), kBugReportAddress);
    printf(_("%s home page: <%s>\n"), version_etc_package, kHomePage);
    printf(_("General help using %s software: <%s>\n"), version_etc_package, kGeneralHelpPage);
}

bool yesno()
{
    char* line = nullptr;
    size_t size = 0;
    ssize_t length = getline(&line, &size, stdin);
    bool yes = false;
    if (length > 0)
    {
        if (line[length - 1] == '\n')
            line[length - 1] = '\0';
        yes = rpmatch(line) > 0;
    }
    free(line);
    return yes;
}

bool can_write_any_file()
{
    static const bool root = geteuid() == 0;
    return root;
}
