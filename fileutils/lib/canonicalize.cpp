#include "canonicalize.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "alloc.h"
#include "file_identity.h"
#include "hash_table.h"

namespace
{

// Growth step of the result buffer and smallest link buffer.
constexpr size_t kBufferStep = 4096;
// Initial size of the loop detector.
constexpr size_t kLoopTableEntries = 7;

// Link buffers of areadlink_with_size: hints above this start at one byte
// more; sizes double up to kDoublingLimit, then take the allocation limit.
constexpr size_t kLargestHintBuffer = 1024;
constexpr size_t kDoublingLimit = 1073741823;

bool is_dot(const char* start, size_t length)
{
    return length == 1 && start[0] == '.';
}

bool is_dot_dot(const char* start, size_t length)
{
    return length == 2 && start[0] == '.' && start[1] == '.';
}

bool only_slashes(const char* text)
{
    while (*text == '/')
        text++;
    return *text == '\0';
}

// One resolution: the result so far, the text still to resolve (the name or
// the link buffer) and the loop detector.
class Canonicalizer
{
  public:
    Canonicalizer(int existence, bool logical) : existence_(existence), logical_(logical) {}

    ~Canonicalizer()
    {
        free(result_);
        free(link_buffer_);
        if (seen_links_)
            hash_free(seen_links_);
    }

    // The canonical name, or null with errno set.
    char* run(const char* name)
    {
        if (!start_result(name))
            return nullptr;
        text_ = name;
        const char* start = name;
        while (true)
        {
            while (*start == '/')
                start++;
            const char* end = start;
            while (*end && *end != '/')
                end++;
            size_t length = end - start;
            if (length == 0)
                break;
            const char* next = end;
            if (!is_dot(start, length) && !process_component(start, length, end, &next))
                return nullptr;
            start = next;
        }
        if (dest_ > result_ + 1 && dest_[-1] == '/')
            dest_--;
        *dest_ = '\0';
        char* result = static_cast<char*>(xrealloc(result_, dest_ - result_ + 1));
        result_ = nullptr;
        return result;
    }

  private:
    bool start_result(const char* name)
    {
        if (name[0] == '/')
        {
            result_ = xcharalloc(kBufferStep);
            size_ = kBufferStep;
            result_[0] = '/';
            dest_ = result_ + 1;
            return true;
        }
        result_ = xgetcwd();
        if (!result_)
            return false;
        size_t length = strlen(result_);
        size_ = length + 1 < kBufferStep ? kBufferStep : length + 1;
        result_ = static_cast<char*>(xrealloc(result_, size_));
        dest_ = result_ + length;
        return true;
    }

    // Drops the last component of the result, keeping the root.
    void remove_last_component()
    {
        if (dest_ <= result_ + 1)
            return;
        dest_--;
        while (dest_[-1] != '/')
            dest_--;
    }

    void append_component(const char* start, size_t length)
    {
        size_t used = dest_ - result_;
        if (used + 1 + length >= size_)
        {
            size_ += length + 1 > kBufferStep ? length + 1 : kBufferStep;
            result_ = static_cast<char*>(xrealloc(result_, size_));
            dest_ = result_ + used;
        }
        if (dest_[-1] != '/')
            *dest_++ = '/';
        memcpy(dest_, start, length);
        dest_ += length;
        *dest_ = '\0';
    }

    // Handles one component other than "."; *next receives where the scan
    // goes on.  False with errno set when the whole call fails.
    bool process_component(const char* start, size_t length, const char* end, const char** next)
    {
        if (is_dot_dot(start, length))
        {
            remove_last_component();
            return true;
        }
        append_component(start, length);
        if (logical_ && existence_ == CAN_MISSING)
            return true;

        struct stat st;
        int queried = logical_ ? stat(result_, &st) : lstat(result_, &st);
        if (queried != 0)
        {
            if (existence_ == CAN_EXISTING)
                return false;
            if (existence_ == CAN_ALL_BUT_LAST)
                return errno == ENOENT && only_slashes(end);
            // Missing components are allowed: a plain name, no link, no directory.
            return true;
        }
        if (S_ISLNK(st.st_mode))
            return follow_link(st, end, next);
        if (!S_ISDIR(st.st_mode) && *end != '\0' && existence_ != CAN_MISSING)
        {
            errno = ENOTDIR;
            return false;
        }
        return true;
    }

    bool follow_link(const struct stat& st, const char* rest, const char** next)
    {
        if (!seen_links_)
        {
            seen_links_ = hash_initialize(kLoopTableEntries, nullptr, triple_hash, triple_compare_ino_str, triple_free);
            if (!seen_links_)
                xalloc_die();
        }
        if (seen_file(seen_links_, text_, &st))
        {
            if (existence_ == CAN_MISSING)
                return true;
            errno = ELOOP;
            return false;
        }
        record_file(seen_links_, text_, &st);

        char* target = areadlink_with_size(result_, st.st_size);
        if (!target)
            return existence_ == CAN_MISSING && errno != ENOMEM;
        set_remaining_text(target, rest);
        free(target);

        if (link_buffer_[0] == '/')
            dest_ = result_ + 1;
        else
            remove_last_component();
        *next = link_buffer_;
        return true;
    }

    // The link buffer becomes target followed by rest (which may lie in the
    // link buffer itself).
    void set_remaining_text(const char* target, const char* rest)
    {
        size_t target_length = strlen(target);
        size_t rest_length = strlen(rest);
        size_t needed = target_length + rest_length + 1;
        if (needed > link_size_)
        {
            size_t size = needed < kBufferStep ? kBufferStep : needed;
            char* buffer = xcharalloc(size);
            memcpy(buffer + target_length, rest, rest_length + 1);
            free(link_buffer_);
            link_buffer_ = buffer;
            link_size_ = size;
        }
        else
        {
            memmove(link_buffer_ + target_length, rest, rest_length + 1);
        }
        memcpy(link_buffer_, target, target_length);
        text_ = link_buffer_;
    }

    const int existence_;
    const bool logical_;
    char* result_ = nullptr;
    size_t size_ = 0;
    char* dest_ = nullptr; // end of the result text
    char* link_buffer_ = nullptr;
    size_t link_size_ = 0;
    const char* text_ = nullptr; // the text being resolved
    hash_table* seen_links_ = nullptr;
};

} // namespace

char* canonicalize_filename_mode(const char* name, int mode)
{
    int existence = mode & kCanModeMask;
    if (!name || existence == kCanModeMask)
    {
        errno = EINVAL;
        return nullptr;
    }
    if (!*name)
    {
        errno = ENOENT;
        return nullptr;
    }
    Canonicalizer canonicalizer(existence, (mode & CAN_NOLINKS) != 0);
    return canonicalizer.run(name);
}

char* areadlink_with_size(const char* file, size_t size_hint)
{
    size_t size = size_hint < kLargestHintBuffer ? size_hint + 1 : kLargestHintBuffer + 1;
    while (true)
    {
        char* buffer = static_cast<char*>(malloc(size));
        if (!buffer)
        {
            errno = ENOMEM;
            return nullptr;
        }
        ssize_t length = readlink(file, buffer, size);
        if (length < 0 && errno != ERANGE)
        {
            int saved = errno;
            free(buffer);
            errno = saved;
            return nullptr;
        }
        if (length >= 0 && static_cast<size_t>(length) < size)
        {
            buffer[length] = '\0';
            return buffer;
        }
        free(buffer);
        if (size <= kDoublingLimit)
        {
            size *= 2;
        }
        else if (size < kMaxAllocation)
        {
            size = kMaxAllocation;
        }
        else
        {
            errno = ENOMEM;
            return nullptr;
        }
    }
}
