/*
 * Fills the X run of a template with random characters and hands each candidate to a try function
 * until one is accepted. The gen_ functions choose that function by kind, and try_tempname_len
 * holds the loop. A try function signals a taken name with EEXIST, which alone leads to another
 * round.
 */
#include "tempname.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "randint.h"

namespace
{

const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// The array has 63 bytes with its closing zero, so this is 61, the index of the last character.
constexpr randint kLastLetter = sizeof kLetters - 2;
constexpr unsigned kAttempts = 62 * 62 * 62;
constexpr size_t kDefaultXCount = 6;

int try_file(char* tmpl, void* flags)
{
    // The caller's access mode is dropped in favour of O_RDWR. O_EXCL makes a taken name fail with
    // EEXIST.
    int extra = *static_cast<int*>(flags) & ~O_ACCMODE;
    return open(tmpl, extra | O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
}

int try_dir(char* tmpl, void*)
{
    return mkdir(tmpl, S_IRWXU);
}

// Reverses the lstat answer: a found entry becomes EEXIST, and ENOENT is success. EOVERFLOW also
// means that the entry exists.
int try_nocreate(char* tmpl, void*)
{
    struct stat st;
    if (lstat(tmpl, &st) == 0 || errno == EOVERFLOW)
        errno = EEXIST;
    return errno == ENOENT ? 0 : -1;
}

} // namespace

int try_tempname_len(char* tmpl, int suffix_length, void* args, int (*try_function)(char*, void*), size_t x_count)
{
    int saved_errno = errno;
    size_t length = strlen(tmpl);
    size_t suffix = static_cast<size_t>(suffix_length);
    // The length test comes before strspn so that its pointer stays inside the template. For
    // fooXXXXXX.c with a suffix of 2 and 6 X, the run starts at 11 - 6 - 2 = 3.
    if (suffix_length < 0 || length < x_count + suffix || strspn(tmpl + length - x_count - suffix, "X") < x_count)
    {
        errno = EINVAL;
        return -1;
    }
    char* x_start = tmpl + length - x_count - suffix;
    randint_source* source = randint_all_new(nullptr, x_count);
    if (!source)
        return -1;
    for (unsigned count = 0; count < kAttempts; count++)
    {
        for (size_t i = 0; i < x_count; i++)
            x_start[i] = kLetters[randint_genmax(source, kLastLetter)];
        int result = try_function(tmpl, args);
        if (result >= 0)
        {
            randint_all_free(source);
            errno = saved_errno;
            return result;
        }
        if (errno != EEXIST)
        {
            int error = errno;
            randint_all_free(source);
            errno = error;
            return -1;
        }
    }
    randint_all_free(source);
    errno = EEXIST;
    return -1;
}

int try_tempname(char* tmpl, int suffix_length, void* args, int (*try_function)(char*, void*))
{
    return try_tempname_len(tmpl, suffix_length, args, try_function, kDefaultXCount);
}

int gen_tempname_len(char* tmpl, int suffix_length, int flags, int kind, size_t x_count)
{
    // Indexed by kind, so the order must follow GT_FILE, GT_DIR, GT_NOCREATE.
    int (*const functions[])(char*, void*) = {try_file, try_dir, try_nocreate};
    // Another kind is a caller's error.
    if (kind < GT_FILE || kind > GT_NOCREATE)
        abort();
    return try_tempname_len(tmpl, suffix_length, &flags, functions[kind], x_count);
}

int gen_tempname(char* tmpl, int suffix_length, int flags, int kind)
{
    return gen_tempname_len(tmpl, suffix_length, flags, kind, kDefaultXCount);
}
