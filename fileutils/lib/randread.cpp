/*
 * Serves random bytes along one of two paths, chosen by whether the record holds a stream. With a
 * stream, bytes come through stdio, and shortfalls go to a replaceable handler. Without one, an
 * ISAAC state is seeded once at creation, and its output blocks are handed out piece by piece,
 * with unread bytes kept for the next call. The record owns its stream and file buffer, and
 * randread_free releases both.
 */
#include "randread.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <sys/time.h>
#include <unistd.h>

#include "alloc.h"
#include "i18n.h"
#include "quoting.h"
#include "rand_isaac.h"
#include "safer_open.h"

namespace
{

constexpr size_t kFileBufferSize = 2048;
const char kSeedDevice[] = "/dev/urandom";

struct isaac_source
{
    size_t buffered; // unread bytes at the end of data
    isaac_state state;
    union
    {
        uint32_t words[kIsaacWords];
        unsigned char bytes[kIsaacBytes];
    } data;
};

void randread_error(const void* file_name)
{
    // The argument is the name given to randread_new unless it was replaced; without a name there
    // is nothing to report.
    if (!file_name)
        abort();
    error(exit_failure, errno, errno == 0 ? _("%s: end of file") : _("%s: read error"),
          quote(static_cast<const char*>(file_name)));
}

// Appends up to size bytes of value to the seed area, cut to the room left.
void append_seed(unsigned char** cursor, const unsigned char* end, const void* value, size_t size)
{
    // Once the area is full the room is 0 and further values are dropped without notice.
    size_t room = end - *cursor;
    size_t n = size < room ? size : room;
    memcpy(*cursor, value, n);
    *cursor += n;
}

void seed_generator(isaac_source* isaac, size_t bytes_bound)
{
    // The whole area is cleared first: the steps below need not fill it.
    memset(isaac->state.m, 0, sizeof isaac->state.m);
    auto* start = reinterpret_cast<unsigned char*>(isaac->state.m);
    const unsigned char* end = start + sizeof isaac->state.m;
    unsigned char* cursor = start;
    // With a bound of 1024 or more, a full read from the device fills the area, and the time and
    // ids below add nothing. With a bound of 16, they follow at byte 16.
    size_t wanted = bytes_bound < sizeof isaac->state.m ? bytes_bound : sizeof isaac->state.m;
    if (FILE* device = fopen_safer(kSeedDevice, "rb"))
    {
        // Unbuffered, so that stdio does not take more from the device than the bytes wanted; this
        // has to come before the first read.
        setvbuf(device, nullptr, _IONBF, 0);
        // The cursor moves only by what was really read, so after a short read the time and ids
        // follow directly.
        cursor += fread(cursor, 1, wanted, device);
        fclose(device);
    }
    struct timeval now;
    gettimeofday(&now, nullptr);
    int64_t seconds = now.tv_sec;
    int32_t microseconds = static_cast<int32_t>(now.tv_usec);
    unsigned char time_bytes[8];
    memcpy(time_bytes, &seconds, 4);
    memcpy(time_bytes + 4, &microseconds, 4);
    append_seed(&cursor, end, time_bytes, sizeof time_bytes);
    const uint32_t ids[] = {static_cast<uint32_t>(getpid()), static_cast<uint32_t>(getppid()),
                            static_cast<uint32_t>(getuid()), static_cast<uint32_t>(getgid())};
    for (uint32_t id : ids)
        append_seed(&cursor, end, &id, sizeof id);
    isaac_seed(&isaac->state);
    // Nothing has been generated yet, so the first read starts with a refill.
    isaac->buffered = 0;
}

} // namespace

struct randread_source
{
    FILE* source;
    void (*handler)(const void*);
    const void* handler_arg;
    unsigned char* file_buffer;
    isaac_source isaac;
};

randread_source* randread_new(const char* name, size_t bytes_bound)
{
    // The zeroed record has neither stream nor file buffer, which randread_free accepts.
    if (bytes_bound == 0)
        return static_cast<randread_source*>(xzalloc(sizeof(randread_source)));
    FILE* source = nullptr;
    if (name)
    {
        // Opened before the record is allocated, so a failure leaves nothing to release.
        source = fopen_safer(name, "rb");
        if (!source)
            return nullptr;
    }
    auto* s = static_cast<randread_source*>(xzalloc(sizeof(randread_source)));
    s->source = source;
    s->handler = randread_error;
    // Only the pointer is kept: the name must stay valid for as long as the handler may use it.
    s->handler_arg = name;
    if (source)
    {
        size_t size = bytes_bound < kFileBufferSize ? bytes_bound : kFileBufferSize;
        s->file_buffer = static_cast<unsigned char*>(xmalloc(size));
        setvbuf(source, reinterpret_cast<char*>(s->file_buffer), _IOFBF, size);
    }
    else
    {
        seed_generator(&s->isaac, bytes_bound);
    }
    return s;
}

void randread_set_handler(randread_source* s, void (*handler)(const void*))
{
    s->handler = handler;
}

void randread_set_handler_arg(randread_source* s, const void* handler_arg)
{
    s->handler_arg = handler_arg;
}

namespace
{

void read_file(randread_source* s, unsigned char* p, size_t size)
{
    while (size > 0)
    {
        size_t n = fread(p, 1, size, s->source);
        p += n;
        size -= n;
        if (size == 0)
            break;
        // A short read without a stream error is end of file; errno 0 is how the handler tells the
        // two apart.
        if (!ferror(s->source))
            errno = 0;
        s->handler(s->handler_arg);
        // Reached only when the handler returns. The stream's error and end marks are cleared so
        // that the next fread tries again, and the loop ends only once the buffer is full.
        clearerr(s->source);
    }
}

void read_generator(randread_source* s, unsigned char* p, size_t size)
{
    isaac_source& g = s->isaac;
    while (true)
    {
        size_t n = size < g.buffered ? size : g.buffered;
        // Unread bytes sit at the end of the block: with 24 left, copying starts at byte 1000.
        memcpy(p, g.data.bytes + kIsaacBytes - g.buffered, n);
        p += n;
        size -= n;
        g.buffered -= n;
        if (size == 0)
            return;
        // Whole blocks go straight into a word-aligned caller's buffer.
        while (size >= static_cast<size_t>(kIsaacBytes) && reinterpret_cast<uintptr_t>(p) % alignof(uint32_t) == 0)
        {
            // The kept block is used up at this point, so writing past it loses no output.
            isaac_refill(&g.state, reinterpret_cast<uint32_t*>(p));
            p += kIsaacBytes;
            size -= kIsaacBytes;
        }
        if (size == 0)
            return;
        // A request of 1500 bytes with 100 buffered and an unaligned buffer takes 100, then 1024,
        // then 376 bytes, leaving 648 buffered.
        isaac_refill(&g.state, g.data.words);
        g.buffered = kIsaacBytes;
    }
}

} // namespace

void randread(randread_source* s, void* buffer, size_t size)
{
    if (size == 0)
        return;
    auto* p = static_cast<unsigned char*>(buffer);
    if (s->source)
        read_file(s, p, size);
    else
        read_generator(s, p, size);
}

int randread_free(randread_source* s)
{
    // The stream is closed before the buffer it uses is freed.
    int result = s->source ? fclose(s->source) : 0;
    int saved_errno = errno;
    free(s->file_buffer);
    // The generator state and its unread output are wiped before the memory goes back;
    // explicit_bzero is not optimised away as a plain memset could be.
    explicit_bzero(s, sizeof *s);
    free(s);
    errno = saved_errno;
    return result;
}
