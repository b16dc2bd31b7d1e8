/*
 * Closes the standard streams and turns lost output into a failing exit status. close_stdin ends
 * by running close_stdout, and both rely on close_stream to judge whether data was lost. The file
 * names and the EPIPE choice sit in static variables, so they must be set before the closing
 * functions run.
 */
#include "stream_close.h"

#include <cerrno>
#include <error.h>
#include <stdio_ext.h>
#include <unistd.h>

#include "alloc.h"
#include "i18n.h"
#include "quoting.h"

namespace
{

const char* stdout_file_name = nullptr;
bool ignore_EPIPE = false;
const char* stdin_file_name = nullptr;

// Reports message (with the colon-quoted file name first when given) and
// the system error.
void report_with_file(const char* file, const char* message)
{
    if (file)
        error(0, errno, "%s: %s", quotearg_colon(file), message);
    else
        error(0, errno, "%s", message);
}

// Bytes read into the stream's buffer and not yet consumed (glibc layout).
bool has_unread_input(FILE* stream)
{
    return __freading(stream) && stream->_IO_read_ptr < stream->_IO_read_end;
}

bool input_is_seekable(FILE* stream)
{
    return lseek(fileno(stream), 0, SEEK_CUR) != -1;
}

} // namespace

int close_stream(FILE* stream)
{
    // Both facts must be read now, because the stream may not be used after fclose.
    const bool some_pending = __fpending(stream) != 0;
    const bool prev_fail = ferror(stream) != 0;
    const bool fclose_fail = fclose(stream) != 0;
    // EBADF with nothing pending loses no data, as when the program was started with the
    // descriptor closed.
    if (prev_fail || (fclose_fail && (some_pending || errno != EBADF)))
    {
        if (!fclose_fail)
            errno = 0;
        return EOF;
    }
    return 0;
}

void close_stdout_set_file_name(const char* file)
{
    stdout_file_name = file;
}

void close_stdout_set_ignore_EPIPE(bool ignore)
{
    ignore_EPIPE = ignore;
}

void close_stdout()
{
    if (close_stream(stdout) != 0 && !(ignore_EPIPE && errno == EPIPE))
    {
        report_with_file(stdout_file_name, _("write error"));
        // _exit, because calling exit again from an atexit handler is undefined.
        _exit(exit_failure);
    }
    if (close_stream(stderr) != 0)
        _exit(exit_failure);
}

void close_stdin_set_file_name(const char* file)
{
    stdin_file_name = file;
}

void close_stdin()
{
    bool fail = false;
    // Flushing seekable input moves the file offset back to the first unconsumed byte, where
    // another process sharing the descriptor can continue.
    if (has_unread_input(stdin) && input_is_seekable(stdin) && fflush(stdin) != 0)
        fail = true;
    if (close_stream(stdin) != 0)
        fail = true;
    // Reported before close_stdout, which closes the error stream.
    if (fail)
        report_with_file(stdin_file_name, _("error closing file"));

    close_stdout();

    if (fail)
        _exit(exit_failure);
}
