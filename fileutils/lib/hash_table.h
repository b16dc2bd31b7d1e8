// Generic chained hash table of untyped entry pointers with caller-supplied
// hashing, comparison and freeing, automatic growth and optional shrinking.
// The table never owns what an entry points to, except that it calls the
// entry freer when it is cleared or freed.
#ifndef FILEUTILS_HASH_TABLE_H
#define FILEUTILS_HASH_TABLE_H

#include <cstddef>
#include <cstdio>

typedef size_t (*Hash_hasher)(const void* entry, size_t n_buckets);
typedef bool (*Hash_comparator)(const void* a, const void* b);
typedef void (*Hash_data_freer)(void* entry);
typedef bool (*Hash_processor)(void* entry, void* data);

struct hash_tuning
{
    float shrink_threshold; // shrink when used buckets fall below this share
    float shrink_factor;    // ... to this share of the buckets
    float growth_threshold; // grow when used buckets exceed this share
    float growth_factor;    // ... by this factor
    bool is_n_buckets;      // requested sizes count buckets, not entries
};

struct hash_table;

// Null when the tuning is invalid, the size cannot be computed or memory is
// short.  Null hasher, comparator or freer select the defaults (pointer
// value rotated right by 3 bits, pointer equality, no freeing).
hash_table* hash_initialize(size_t candidate, const hash_tuning* tuning, Hash_hasher hasher, Hash_comparator comparator,
                            Hash_data_freer data_freer);
void hash_free(hash_table* table);
void hash_clear(hash_table* table);

// 1 inserted, 0 an equal entry exists (stored into *matched when given),
// -1 out of memory.  A null entry aborts.
int hash_insert_if_absent(hash_table* table, const void* entry, const void** matched);
// The entry, the stored equal entry, or null when out of memory.
void* hash_insert(hash_table* table, const void* entry);
void* hash_lookup(const hash_table* table, const void* entry);
void* hash_delete(hash_table* table, const void* entry);
bool hash_rehash(hash_table* table, size_t candidate);

void* hash_get_first(const hash_table* table);
void* hash_get_next(const hash_table* table, const void* entry);
size_t hash_get_entries(const hash_table* table, void** buffer, size_t buffer_size);
size_t hash_do_for_each(const hash_table* table, Hash_processor processor, void* processor_data);

size_t hash_get_n_buckets(const hash_table* table);
size_t hash_get_n_buckets_used(const hash_table* table);
size_t hash_get_n_entries(const hash_table* table);
size_t hash_get_max_bucket_length(const hash_table* table);
bool hash_table_ok(const hash_table* table);
void hash_print_statistics(const hash_table* table, FILE* stream);

void hash_reset_tuning(hash_tuning* tuning);

size_t hash_string(const char* string, size_t n_buckets);
size_t hash_pjw(const void* string, size_t n_buckets);

#endif
