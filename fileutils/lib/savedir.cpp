/*
 * Collects a directory's entry names into one allocated buffer, each name ending in a zero byte
 * and the list in one more. Unsorted names are appended as they are read, while sorting first
 * needs an array of copies with inode numbers. Both ways take entries from next_entry and rely on
 * errno being untouched between its last call and their check. The caller frees the buffer;
 * savedir also opens and closes the directory.
 */
#include "savedir.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "file_names.h"
#include "safer_open.h"

namespace
{

// First number of remembered entries when sorting.
constexpr size_t kFirstEntryCount = 5;

struct direntry
{
    char* name;
    ino_t ino;
};

int direntry_cmp_name(const void* a, const void* b)
{
    return strcmp(static_cast<const direntry*>(a)->name, static_cast<const direntry*>(b)->name);
}

int direntry_cmp_inode(const void* a, const void* b)
{
    ino_t x = static_cast<const direntry*>(a)->ino;
    ino_t y = static_cast<const direntry*>(b)->ino;
    // Compared rather than subtracted, because a difference of inode numbers may not fit an int.
    return x < y ? -1 : x > y;
}

// Reads the next entry other than "." and ".."; null at the end or on a
// read error (errno then non-zero).
struct dirent* next_entry(DIR* dir)
{
    while (true)
    {
        // readdir returns null both at the end and on error, and only errno tells them apart, so
        // it is cleared before each call.
        errno = 0;
        struct dirent* entry = readdir(dir);
        if (!entry || !is_dot_or_dot_dot(entry->d_name))
            return entry;
    }
}

// Names in the directory's order, appended to one growing buffer.
char* read_unsorted(DIR* dir)
{
    char* buffer = nullptr;
    size_t allocated = 0;
    size_t used = 0;
    struct dirent* entry;
    while ((entry = next_entry(dir)))
    {
        size_t entry_size = strlen(entry->d_name) + 1;
        // The test keeps one byte spare for the final zero. For a and then bc, the buffer is first
        // 3 bytes; bc needs 6 and gets 10.
        if (allocated - used <= entry_size)
        {
            size_t needed = used + entry_size + 1;
            allocated = buffer ? needed + needed / 2 + 1 : needed;
            buffer = static_cast<char*>(xrealloc(buffer, allocated));
        }
        memcpy(buffer + used, entry->d_name, entry_size);
        used += entry_size;
    }
    // This errno comes from the last readdir; free could change it, so it is saved.
    if (errno != 0)
    {
        int saved = errno;
        free(buffer);
        errno = saved;
        return nullptr;
    }
    // An empty directory gives a buffer holding just the final zero, which differs from the null
    // of a failure.
    if (!buffer)
        buffer = xcharalloc(1);
    buffer[used] = '\0';
    return buffer;
}

void free_entries(direntry* entries, size_t count)
{
    for (size_t i = 0; i < count; i++)
        free(entries[i].name);
    free(entries);
}

// Names remembered with their inode numbers, sorted, then joined.
char* read_sorted(DIR* dir, savedir_option option)
{
    direntry* entries = nullptr;
    size_t allocated = 0;
    size_t count = 0;
    size_t total = 0;
    struct dirent* entry;
    while ((entry = next_entry(dir)))
    {
        if (count == allocated)
        {
            // Room grows by about half each time: 5, 8, 13 entries.
            allocated = entries ? allocated + allocated / 2 + 1 : kFirstEntryCount;
            entries = static_cast<direntry*>(xnrealloc(entries, allocated, sizeof *entries));
        }
        // The name is copied because the next readdir may overwrite the entry.
        entries[count].name = xstrdup(entry->d_name);
        entries[count].ino = entry->d_ino;
        total += strlen(entry->d_name) + 1;
        count++;
    }
    if (errno != 0)
    {
        int saved = errno;
        free_entries(entries, count);
        errno = saved;
        return nullptr;
    }
    // With no entries the array is still null, so qsort is skipped.
    if (count > 0)
        qsort(entries, count, sizeof *entries, option == SAVEDIR_SORT_NAME ? direntry_cmp_name : direntry_cmp_inode);

    // total already counts each name's zero byte: b and aa make 5, and the end mark makes 6.
    char* buffer = xcharalloc(total + 1);
    char* end = buffer;
    for (size_t i = 0; i < count; i++)
    {
        size_t size = strlen(entries[i].name) + 1;
        memcpy(end, entries[i].name, size);
        end += size;
    }
    *end = '\0';
    free_entries(entries, count);
    return buffer;
}

} // namespace

char* streamsavedir(DIR* dir, savedir_option option)
{
    if (!dir)
        return nullptr;
    return option == SAVEDIR_SORT_NONE ? read_unsorted(dir) : read_sorted(dir, option);
}

char* savedir(const char* name, savedir_option option)
{
    DIR* dir = opendir_safer(name);
    if (!dir)
        return nullptr;
    char* names = streamsavedir(dir, option);
    // Saved before closedir, so that a reading error is still reported when closing succeeds.
    int saved = errno;
    if (closedir(dir) != 0)
    {
        // A failed close discards even a complete list, and its error replaces an earlier one.
        saved = errno;
        free(names);
        errno = saved;
        return nullptr;
    }
    errno = saved;
    return names;
}
