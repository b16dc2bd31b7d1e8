/*
 * Wraps read and write in one shared retry loop, and builds the full transfers on top by repeating
 * until the count is reached. The full versions return a byte count rather than -1, so callers
 * compare it with the count asked for and consult errno when it is short.
 */
#include "safe_io.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// Buffer size when neither block size is known.
constexpr size_t kDefaultBufferSize = 8192;

template <typename Buffer, typename Call> ssize_t retried(int fd, Buffer buffer, size_t count, Call call)
{
    while (true)
    {
        ssize_t result = call(fd, buffer, count);
        if (result >= 0)
            return result;
        if (errno == EINTR)
            continue;
        // The count is cut at most once; an EINVAL at the reduced size is returned to the caller.
        if (errno == EINVAL && count > kSysBufsizeMax)
        {
            count = kSysBufsizeMax;
            continue;
        }
        return result;
    }
}

} // namespace

ssize_t safe_read(int fd, void* buffer, size_t count)
{
    return retried(fd, buffer, count, read);
}

ssize_t safe_write(int fd, const void* buffer, size_t count)
{
    return retried(fd, buffer, count, write);
}

size_t full_read(int fd, void* buffer, size_t count)
{
    size_t total = 0;
    char* p = static_cast<char*>(buffer);
    while (count > 0)
    {
        ssize_t n = safe_read(fd, p, count);
        // Bytes moved before the error stay in the total, and errno holds the reason for the stop.
        if (n < 0)
            break;
        if (n == 0)
        {
            errno = 0;
            break;
        }
        total += n;
        p += n;
        count -= n;
    }
    return total;
}

size_t full_write(int fd, const void* buffer, size_t count)
{
    size_t total = 0;
    const char* p = static_cast<const char*>(buffer);
    while (count > 0)
    {
        ssize_t n = safe_write(fd, p, count);
        if (n < 0)
            break;
        // Without this stop, a descriptor that accepts nothing would keep the loop running
        // forever.
        if (n == 0)
        {
            errno = ENOSPC;
            break;
        }
        total += n;
        p += n;
        count -= n;
    }
    return total;
}

void fdadvise(int fd, off_t offset, off_t length, int advice)
{
    (void)posix_fadvise(fd, offset, length, advice);
}

void fadvise(FILE* stream, int advice)
{
    if (stream)
        fdadvise(fileno(stream), 0, 0, advice);
}

size_t buffer_lcm(size_t a, size_t b, size_t limit)
{
    size_t size;
    if (a == 0)
    {
        size = b != 0 ? b : kDefaultBufferSize;
    }
    else
    {
        if (b != 0)
        {
            size_t m = a;
            size_t n = b;
            // Euclid's algorithm leaves the greatest common divisor in n: 4096 and 6144 give 2048,
            // so quotient is 2 and lcm 12288.
            for (size_t r; (r = m % n) != 0; m = n, n = r)
                continue;
            size_t quotient = a / n;
            size_t lcm = quotient * b;
            // The division detects a product that wrapped around. If the multiple is unusable, a
            // alone is used, cut to the limit.
            if (lcm <= limit && lcm / b == quotient)
                return lcm;
        }
        size = a;
    }
    return size <= limit ? size : limit;
}
