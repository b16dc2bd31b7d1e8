#include "file_identity.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <fcntl.h>

#include "alloc.h"
#include "file_names.h"
#include "hash_table.h"

namespace
{

// Status of the directory part of name; ends the program when it fails.
struct stat directory_status(int dfd, const char* name)
{
    struct stat st;
    char* dir = dir_name(name);
    if (fstatat(dfd, dir, &st, AT_SYMLINK_NOFOLLOW) != 0)
        error(EXIT_FAILURE, errno, "%s", dir);
    free(dir);
    return st;
}

const file_triple* as_triple(const void* record)
{
    return static_cast<const file_triple*>(record);
}

} // namespace

bool same_nameat(int source_dfd, const char* source, int dest_dfd, const char* dest)
{
    const char* source_base = last_component(source);
    const char* dest_base = last_component(dest);
    size_t source_baselen = base_len(source_base);
    size_t dest_baselen = base_len(dest_base);
    if (source_baselen != dest_baselen || memcmp(source_base, dest_base, dest_baselen) != 0)
        return false;

    struct stat source_dir = directory_status(source_dfd, source);
    struct stat dest_dir = directory_status(dest_dfd, dest);
    return source_dir.st_ino == dest_dir.st_ino && source_dir.st_dev == dest_dir.st_dev;
}

bool same_name(const char* source, const char* dest)
{
    return same_nameat(AT_FDCWD, source, AT_FDCWD, dest);
}

size_t triple_hash(const void* record, size_t n_buckets)
{
    const file_triple* p = as_triple(record);
    uint64_t value = hash_pjw(p->name, n_buckets);
    return static_cast<size_t>((value ^ p->st_ino) % n_buckets);
}

size_t triple_hash_no_name(const void* record, size_t n_buckets)
{
    return static_cast<size_t>(as_triple(record)->st_ino % n_buckets);
}

bool triple_compare(const void* a, const void* b)
{
    const file_triple* x = as_triple(a);
    const file_triple* y = as_triple(b);
    return x->st_ino == y->st_ino && x->st_dev == y->st_dev && same_name(x->name, y->name);
}

bool triple_compare_ino_str(const void* a, const void* b)
{
    const file_triple* x = as_triple(a);
    const file_triple* y = as_triple(b);
    return x->st_ino == y->st_ino && x->st_dev == y->st_dev && strcmp(x->name, y->name) == 0;
}

void triple_free(void* record)
{
    file_triple* p = static_cast<file_triple*>(record);
    free(p->name);
    free(p);
}

void record_file(hash_table* set, const char* name, const struct stat* st)
{
    if (!set)
        return;
    file_triple* entry = static_cast<file_triple*>(xmalloc(sizeof *entry));
    entry->name = xstrdup(name);
    entry->st_ino = st->st_ino;
    entry->st_dev = st->st_dev;
    void* stored = hash_insert(set, entry);
    if (!stored)
        xalloc_die();
    if (stored != entry)
        triple_free(entry);
}

bool seen_file(const hash_table* set, const char* name, const struct stat* st)
{
    if (!set)
        return false;
    file_triple key = {const_cast<char*>(name), static_cast<uint64_t>(st->st_ino), static_cast<uint64_t>(st->st_dev)};
    return hash_lookup(set, &key) != nullptr;
}
