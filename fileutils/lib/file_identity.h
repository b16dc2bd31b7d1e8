// File identities (name, inode, device) and sets of seen files.
#ifndef FILEUTILS_FILE_IDENTITY_H
#define FILEUTILS_FILE_IDENTITY_H

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

struct hash_table;

struct file_triple
{
    char* name; // owned by records made by record_file
    uint64_t st_ino;
    uint64_t st_dev;
};

// True when both names have the same last component and their directory
// parts are the same directory (device and inode, final link not
// followed).  A directory part that cannot be queried ends the program.
bool same_nameat(int source_dfd, const char* source, int dest_dfd, const char* dest);
bool same_name(const char* source, const char* dest);

size_t triple_hash(const void* record, size_t n_buckets);
size_t triple_hash_no_name(const void* record, size_t n_buckets);
bool triple_compare(const void* a, const void* b);
bool triple_compare_ino_str(const void* a, const void* b);
void triple_free(void* record);

// A null set tracks nothing.
void record_file(hash_table* set, const char* name, const struct stat* st);
bool seen_file(const hash_table* set, const char* name, const struct stat* st);

#endif
