#include "backup_names.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "alloc.h"
#include "argmatch.h"
#include "file_names.h"
#include "renameatu.h"
#include "safer_open.h"

const char* const backup_args[] = {"none", "off", "simple", "never", "existing", "nil", "numbered", "t", nullptr};
const backup_type backup_types[] = {no_backups,
                                    no_backups,
                                    simple_backups,
                                    simple_backups,
                                    numbered_existing_backups,
                                    numbered_existing_backups,
                                    numbered_backups,
                                    numbered_backups};

const char* simple_backup_suffix = nullptr;

namespace
{

constexpr char kDefaultSuffix[] = "~";

// Room the name buffer reserves for a numbered extension such as ".~12345~".
constexpr size_t kNumberedExtensionGuess = sizeof ".~12345~";

// Base names up to this length are valid on every system.
constexpr size_t kPortableNameMax = 14;

// Outcome of scanning for numbered backups.
enum numbered_outcome
{
    BACKUP_IS_SAME_LENGTH, // the next number has as many digits as the highest found
    BACKUP_IS_LONGER,      // the next number has one digit more
    BACKUP_IS_NEW,         // no numbered backup was found
    BACKUP_NOMEM
};

// Length of the digits of a numbered backup entry "BASE.~N~" of base, or 0.
size_t backup_number_length(const char* entry, const char* base, size_t base_length)
{
    if (strlen(entry) < base_length + 4 || memcmp(entry, base, base_length) != 0)
        return 0;
    const char* p = entry + base_length;
    if (p[0] != '.' || p[1] != '~' || p[2] < '1' || p[2] > '9')
        return 0;
    p += 2;
    size_t length = 1;
    while ('0' <= p[length] && p[length] <= '9')
        length++;
    return p[length] == '~' && p[length + 1] == '\0' ? length : 0;
}

// The file's directory scan and the name being built.
struct BackupName
{
    char* buffer;
    size_t size;
    size_t file_length;
    size_t base_offset;
    DIR* dir = nullptr;
    int dir_fd = -1; // descriptor of dir, -1 when it was not opened

    ~BackupName()
    {
        int saved = errno;
        if (dir)
            closedir(dir);
        free(buffer);
        errno = saved;
    }

    // False with errno ENOMEM when the buffer cannot grow.
    bool reserve(size_t needed)
    {
        if (needed <= size)
            return true;
        char* grown = static_cast<char*>(realloc(buffer, needed));
        if (!grown)
        {
            errno = ENOMEM;
            return false;
        }
        buffer = grown;
        size = needed;
        return true;
    }

    bool open_directory(int at_fd)
    {
        char* base = buffer + base_offset;
        char saved[sizeof "."];
        memcpy(saved, base, sizeof saved);
        strcpy(base, ".");
        dir = opendirat(at_fd, buffer, 0, &dir_fd);
        int open_errno = errno;
        memcpy(base, saved, sizeof saved);
        if (!dir)
            dir_fd = -1;
        errno = open_errno;
        return dir != nullptr;
    }

    // Writes FILE.~N~ with N one above the highest numbered backup found.
    numbered_outcome scan_numbered(int at_fd)
    {
        strcpy(buffer + file_length, ".~1~");
        if (!dir)
        {
            if (!open_directory(at_fd))
                return errno == ENOMEM ? BACKUP_NOMEM : BACKUP_IS_NEW;
        }
        else
        {
            rewinddir(dir);
        }

        // The highest number found so far is kept as the text after ".~"
        // in the buffer, already raised by one.
        size_t base_length = file_length - base_offset;
        numbered_outcome outcome = BACKUP_IS_NEW;
        size_t highest_length = 0;
        struct dirent* entry;
        while ((entry = readdir(dir)))
        {
            if (entry->d_ino == 0)
                continue;
            size_t length = backup_number_length(entry->d_name, buffer + base_offset, base_length);
            if (length == 0 || length < highest_length)
                continue;
            const char* digits = entry->d_name + base_length + 2;
            if (length == highest_length && !number_at_least(digits, length))
                continue;
            if (!write_next_number(digits, length))
                return BACKUP_NOMEM;
            highest_length = length;
            outcome = strlen(buffer + file_length) - 3 > length ? BACKUP_IS_LONGER : BACKUP_IS_SAME_LENGTH;
        }
        return outcome;
    }

    // True when digits (as long as the highest number found) are not below
    // that number, which the buffer holds raised by one.
    bool number_at_least(const char* digits, size_t length) const
    {
        const char* next = buffer + file_length + 2;
        if (strlen(next) - 1 > length)
            return false; // the raised number gained a digit: all were 9s
        return memcmp(digits, next, length) >= 0;
    }

    // Writes ".~N~" after the file name, N being digits plus one (one digit
    // more when all digits are 9).
    bool write_next_number(const char* digits, size_t length)
    {
        bool all_nines = true;
        for (size_t i = 0; i < length; i++)
            all_nines &= digits[i] == '9';
        if (!reserve(file_length + 2 + length + all_nines + 2))
            return false;
        char* q = buffer + file_length;
        *q++ = '.';
        *q++ = '~';
        if (all_nines)
            *q++ = '0';
        memmove(q, digits, length);
        q[length] = '~';
        q[length + 1] = '\0';
        char* d = q + length - 1;
        while (*d == '9')
            *d-- = '0';
        ++*d;
        return true;
    }

    // Directory name-length limit as the system reports it, queried once.
    size_t name_limit(size_t* cached)
    {
        if (*cached != 0)
            return *cached;
        long limit;
        if (dir_fd < 0)
        {
            char* base = last_component(buffer);
            char saved[sizeof "."];
            memcpy(saved, base, sizeof saved);
            strcpy(base, ".");
            errno = 0;
            limit = pathconf(buffer, _PC_NAME_MAX);
            limit -= errno == 0;
            memcpy(base, saved, sizeof saved);
        }
        else
        {
            errno = 0;
            limit = fpathconf(dir_fd, _PC_NAME_MAX);
            limit -= errno == 0;
        }
        *cached = limit >= 0 ? static_cast<size_t>(limit) : limit < -1 ? kPortableNameMax : SIZE_MAX;
        return *cached;
    }

    // Shortens a backup name whose base exceeds the directory's limit: the
    // extension becomes one "~" after the file's own name, or replaces the
    // byte at the limit when that name already reaches it.
    void check_extension(size_t* cached_limit)
    {
        char* base = last_component(buffer);
        size_t length = base_len(base);
        if (length <= kPortableNameMax)
            return;
        size_t limit = name_limit(cached_limit);
        if (length <= limit)
            return;
        size_t keep = buffer + file_length - base;
        if (limit <= keep)
            keep = limit - 1;
        base[keep] = '~';
        base[keep + 1] = '\0';
    }
};

} // namespace

void set_simple_backup_suffix(const char* suffix)
{
    if (!suffix)
        suffix = getenv("SIMPLE_BACKUP_SUFFIX");
    simple_backup_suffix = suffix && *suffix && !strchr(suffix, '/') ? suffix : kDefaultSuffix;
}

backup_type get_version(const char* context, const char* version)
{
    if (!version || !*version)
        return numbered_existing_backups;
    ptrdiff_t i =
        __xargmatch_internal(context, version, backup_args, backup_types, sizeof backup_types[0], __argmatch_die);
    return backup_types[i];
}

backup_type xget_version(const char* context, const char* version)
{
    if (version && *version)
        return get_version(context, version);
    return get_version("$VERSION_CONTROL", getenv("VERSION_CONTROL"));
}

char* backupfile_internal(int dir_fd, const char* file, backup_type type, bool rename)
{
    if (!simple_backup_suffix)
        set_simple_backup_suffix(nullptr);
    size_t file_length = strlen(file);
    size_t suffix_size = strlen(simple_backup_suffix) + 1;
    size_t extension = suffix_size > kNumberedExtensionGuess ? suffix_size : kNumberedExtensionGuess;

    BackupName name;
    name.size = file_length + extension + 1;
    name.buffer = static_cast<char*>(malloc(name.size));
    if (!name.buffer)
    {
        errno = ENOMEM;
        return nullptr;
    }
    name.file_length = file_length;
    name.base_offset = last_component(file) - file;
    size_t cached_limit = 0;

    while (true)
    {
        memcpy(name.buffer, file, file_length + 1);
        bool simple = type == simple_backups;
        if (!simple)
        {
            switch (name.scan_numbered(dir_fd))
            {
            case BACKUP_IS_SAME_LENGTH:
                break;
            case BACKUP_IS_NEW:
                if (type == numbered_existing_backups)
                {
                    type = simple_backups;
                    simple = true;
                    break;
                }
                name.check_extension(&cached_limit);
                break;
            case BACKUP_IS_LONGER:
                name.check_extension(&cached_limit);
                break;
            case BACKUP_NOMEM:
                errno = ENOMEM;
                return nullptr;
            }
        }
        if (simple)
        {
            if (!name.reserve(file_length + suffix_size))
                return nullptr;
            memcpy(name.buffer + file_length, simple_backup_suffix, suffix_size);
            name.check_extension(&cached_limit);
        }
        if (!rename)
            break;

        int target_fd = name.dir_fd < 0 ? AT_FDCWD : name.dir_fd;
        const char* target = name.buffer + (name.dir_fd < 0 ? 0 : name.base_offset);
        unsigned int flags = simple ? 0 : kRenameNoReplace;
        if (renameatu(AT_FDCWD, file, target_fd, target, flags) == 0)
            break;
        if (errno != EEXIST || simple)
            return nullptr;
    }
    char* result = name.buffer;
    name.buffer = nullptr;
    return result;
}

char* find_backup_file_name(int dir_fd, const char* file, backup_type type)
{
    char* name = backupfile_internal(dir_fd, file, type, false);
    if (!name)
        xalloc_die();
    return name;
}

char* backup_file_rename(int dir_fd, const char* file, backup_type type)
{
    return backupfile_internal(dir_fd, file, type, true);
}
