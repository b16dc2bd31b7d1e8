#include "hash_table.h"

#include <cstdint>
#include <cstdlib>

namespace
{

struct hash_entry
{
    void* data;
    hash_entry* next;
};

} // namespace

struct hash_table
{
    hash_entry* bucket;
    const hash_entry* bucket_limit;
    size_t n_buckets;
    size_t n_buckets_used;
    size_t n_entries;
    const hash_tuning* tuning;
    Hash_hasher hasher;
    Hash_comparator comparator;
    Hash_data_freer data_freer;
    hash_entry* free_entry_list; // overflow cells kept for reuse
};

namespace
{

const hash_tuning default_tuning = {0.0f, 1.0f, 0.8f, 1.414f, false};

// Candidates at or above this fail (the 32-bit range).
constexpr float kCandidateLimit = 4294967296.0f;
// Bucket counts at or above this fail.
constexpr uint64_t kMaxBuckets = 536870912u; // 2^29
constexpr uint64_t kLargest32 = UINT32_MAX;
constexpr float kTuningEpsilon = 0.1f;

bool is_prime(uint64_t candidate)
{
    uint64_t divisor = 3;
    while (divisor * divisor < candidate && candidate % divisor != 0)
        divisor += 2;
    return candidate % divisor != 0;
}

// Smallest prime at or above candidate (at least 11), or 0.
uint64_t next_prime(uint64_t candidate)
{
    if (candidate < 10)
        candidate = 10;
    candidate |= 1;
    while (candidate < kLargest32 && !is_prime(candidate))
        candidate += 2;
    return candidate >= kLargest32 ? 0 : candidate;
}

size_t raw_hasher(const void* data, size_t n)
{
    size_t value = reinterpret_cast<uintptr_t>(data);
    constexpr unsigned kBits = sizeof value * 8;
    value = (value >> 3) | (value << (kBits - 3));
    return value % n;
}

bool raw_comparator(const void* a, const void* b)
{
    return a == b;
}

// Checks the table's tuning; an invalid one is replaced by the defaults.
bool check_tuning(hash_table* table)
{
    const hash_tuning* t = table->tuning;
    if (t == &default_tuning)
        return true;
    if (kTuningEpsilon < t->growth_threshold && t->growth_threshold < 1 - kTuningEpsilon &&
        1 + kTuningEpsilon < t->growth_factor && 0 <= t->shrink_threshold &&
        t->shrink_threshold + kTuningEpsilon < t->shrink_factor && t->shrink_factor <= 1 &&
        t->shrink_threshold + kTuningEpsilon < t->growth_threshold)
        return true;
    table->tuning = &default_tuning;
    return false;
}

// Bucket count for candidate under tuning, or 0 when it cannot be had.
size_t compute_bucket_size(size_t candidate, const hash_tuning* tuning)
{
    if (!tuning->is_n_buckets)
    {
        float quotient = candidate / tuning->growth_threshold;
        if (kCandidateLimit <= quotient)
            return 0;
        candidate = static_cast<size_t>(quotient);
    }
    uint64_t prime = next_prime(candidate);
    if (prime == 0 || prime >= kMaxBuckets)
        return 0;
    return static_cast<size_t>(prime);
}

hash_entry* safe_hasher(const hash_table* table, const void* key)
{
    size_t n = table->hasher(key, table->n_buckets);
    if (n >= table->n_buckets)
        abort();
    return table->bucket + n;
}

hash_entry* allocate_entry(hash_table* table)
{
    hash_entry* entry = table->free_entry_list;
    if (entry)
    {
        table->free_entry_list = entry->next;
        return entry;
    }
    return static_cast<hash_entry*>(malloc(sizeof *entry));
}

void free_entry(hash_table* table, hash_entry* entry)
{
    entry->data = nullptr;
    entry->next = table->free_entry_list;
    table->free_entry_list = entry;
}

// The stored entry equal to entry, or null; *bucket_head receives its
// bucket.  With remove the entry is taken out of the table's cells.
void* find_entry(hash_table* table, const void* entry, hash_entry** bucket_head, bool remove)
{
    hash_entry* bucket = safe_hasher(table, entry);
    *bucket_head = bucket;
    if (!bucket->data)
        return nullptr;

    if (entry == bucket->data || table->comparator(entry, bucket->data))
    {
        void* data = bucket->data;
        if (remove)
        {
            hash_entry* next = bucket->next;
            if (next)
            {
                *bucket = *next;
                free_entry(table, next);
            }
            else
            {
                bucket->data = nullptr;
            }
        }
        return data;
    }

    for (hash_entry* cursor = bucket; cursor->next; cursor = cursor->next)
    {
        hash_entry* next = cursor->next;
        if (entry == next->data || table->comparator(entry, next->data))
        {
            void* data = next->data;
            if (remove)
            {
                cursor->next = next->next;
                free_entry(table, next);
            }
            return data;
        }
    }
    return nullptr;
}

// Moves the entries of src into dst, each bucket's chained entries first.
// With safe only the chained entries move (no allocation is needed).
// False when a cell cannot be allocated; no entry is lost then.
bool transfer_entries(hash_table* dst, hash_table* src, bool safe)
{
    for (hash_entry* bucket = src->bucket; bucket < src->bucket_limit; bucket++)
    {
        if (!bucket->data)
            continue;

        hash_entry* next;
        for (hash_entry* cursor = bucket->next; cursor; cursor = next)
        {
            void* data = cursor->data;
            hash_entry* new_bucket = safe_hasher(dst, data);
            next = cursor->next;
            if (new_bucket->data)
            {
                cursor->next = new_bucket->next;
                new_bucket->next = cursor;
            }
            else
            {
                new_bucket->data = data;
                dst->n_buckets_used++;
                free_entry(dst, cursor);
            }
        }

        void* data = bucket->data;
        bucket->next = nullptr;
        if (safe)
            continue;
        hash_entry* new_bucket = safe_hasher(dst, data);
        if (new_bucket->data)
        {
            hash_entry* cell = allocate_entry(dst);
            if (!cell)
                return false;
            cell->data = data;
            cell->next = new_bucket->next;
            new_bucket->next = cell;
        }
        else
        {
            new_bucket->data = data;
            dst->n_buckets_used++;
        }
        bucket->data = nullptr;
        src->n_buckets_used--;
    }
    return true;
}

// Rehashes to candidate × factor (× growth_threshold unless the tuning
// counts buckets); false when the candidate is out of range or rehashing
// failed.
bool rehash_by(hash_table* table, float factor)
{
    const hash_tuning* t = table->tuning;
    float candidate = t->is_n_buckets ? table->n_buckets * factor : table->n_buckets * factor * t->growth_threshold;
    if (kCandidateLimit <= candidate)
        return false;
    return hash_rehash(table, static_cast<size_t>(candidate));
}

bool needs_growth(const hash_table* table)
{
    return table->n_buckets_used > table->tuning->growth_threshold * table->n_buckets;
}

bool needs_shrink(const hash_table* table)
{
    return table->n_buckets_used < table->tuning->shrink_threshold * table->n_buckets;
}

void free_cells(hash_entry* list)
{
    while (list)
    {
        hash_entry* next = list->next;
        free(list);
        list = next;
    }
}

} // namespace

size_t hash_get_n_buckets(const hash_table* table)
{
    return table->n_buckets;
}

size_t hash_get_n_buckets_used(const hash_table* table)
{
    return table->n_buckets_used;
}

size_t hash_get_n_entries(const hash_table* table)
{
    return table->n_entries;
}

size_t hash_get_max_bucket_length(const hash_table* table)
{
    size_t max_length = 0;
    for (const hash_entry* bucket = table->bucket; bucket < table->bucket_limit; bucket++)
    {
        if (!bucket->data)
            continue;
        size_t length = 1;
        for (const hash_entry* cursor = bucket->next; cursor; cursor = cursor->next)
            length++;
        if (length > max_length)
            max_length = length;
    }
    return max_length;
}

bool hash_table_ok(const hash_table* table)
{
    size_t n_buckets_used = 0;
    size_t n_entries = 0;
    for (const hash_entry* bucket = table->bucket; bucket < table->bucket_limit; bucket++)
    {
        if (!bucket->data)
            continue;
        n_buckets_used++;
        for (const hash_entry* cursor = bucket; cursor; cursor = cursor->next)
            n_entries++;
    }
    return n_buckets_used == table->n_buckets_used && n_entries == table->n_entries;
}

void hash_print_statistics(const hash_table* table, FILE* stream)
{
    size_t n_entries = hash_get_n_entries(table);
    size_t n_buckets = hash_get_n_buckets(table);
    size_t n_buckets_used = hash_get_n_buckets_used(table);
    size_t max_bucket_length = hash_get_max_bucket_length(table);
    fprintf(stream, "# entries:         %lu\n", static_cast<unsigned long>(n_entries));
    fprintf(stream, "# buckets:         %lu\n", static_cast<unsigned long>(n_buckets));
    fprintf(stream, "# buckets used:    %lu (%.2f%%)\n", static_cast<unsigned long>(n_buckets_used),
            100.0 * n_buckets_used / n_buckets);
    fprintf(stream, "max bucket length: %lu\n", static_cast<unsigned long>(max_bucket_length));
}

void* hash_lookup(const hash_table* table, const void* entry)
{
    const hash_entry* bucket = safe_hasher(table, entry);
    if (!bucket->data)
        return nullptr;
    for (const hash_entry* cursor = bucket; cursor; cursor = cursor->next)
        if (entry == cursor->data || table->comparator(entry, cursor->data))
            return cursor->data;
    return nullptr;
}

void* hash_get_first(const hash_table* table)
{
    if (table->n_entries == 0)
        return nullptr;
    for (const hash_entry* bucket = table->bucket; bucket < table->bucket_limit; bucket++)
        if (bucket->data)
            return bucket->data;
    abort();
}

void* hash_get_next(const hash_table* table, const void* entry)
{
    const hash_entry* bucket = safe_hasher(table, entry);
    for (const hash_entry* cursor = bucket; cursor; cursor = cursor->next)
        if (cursor->data == entry && cursor->next)
            return cursor->next->data;
    while (++bucket < table->bucket_limit)
        if (bucket->data)
            return bucket->data;
    return nullptr;
}

size_t hash_get_entries(const hash_table* table, void** buffer, size_t buffer_size)
{
    size_t counter = 0;
    for (const hash_entry* bucket = table->bucket; bucket < table->bucket_limit; bucket++)
    {
        if (!bucket->data)
            continue;
        for (const hash_entry* cursor = bucket; cursor; cursor = cursor->next)
        {
            if (counter >= buffer_size)
                return counter;
            buffer[counter++] = cursor->data;
        }
    }
    return counter;
}

size_t hash_do_for_each(const hash_table* table, Hash_processor processor, void* processor_data)
{
    size_t counter = 0;
    for (const hash_entry* bucket = table->bucket; bucket < table->bucket_limit; bucket++)
    {
        if (!bucket->data)
            continue;
        for (const hash_entry* cursor = bucket; cursor; cursor = cursor->next)
        {
            if (!processor(cursor->data, processor_data))
                return counter;
            counter++;
        }
    }
    return counter;
}

size_t hash_string(const char* string, size_t n_buckets)
{
    uint64_t value = 0;
    for (; *string; string++)
        value = (value * 31 + static_cast<unsigned char>(*string)) % n_buckets;
    return static_cast<size_t>(value);
}

size_t hash_pjw(const void* string, size_t n_buckets)
{
    uint32_t h = 0;
    for (const signed char* s = static_cast<const signed char*>(string); *s; s++)
        h = ((h << 9) | (h >> (32 - 9))) + static_cast<uint32_t>(*s);
    return h % n_buckets;
}

void hash_reset_tuning(hash_tuning* tuning)
{
    *tuning = default_tuning;
}

hash_table* hash_initialize(size_t candidate, const hash_tuning* tuning, Hash_hasher hasher, Hash_comparator comparator,
                            Hash_data_freer data_freer)
{
    hash_table* table = static_cast<hash_table*>(malloc(sizeof *table));
    if (!table)
        return nullptr;

    table->tuning = tuning ? tuning : &default_tuning;
    if (!check_tuning(table))
        goto fail;
    table->n_buckets = compute_bucket_size(candidate, table->tuning);
    if (table->n_buckets == 0)
        goto fail;
    table->bucket = static_cast<hash_entry*>(calloc(table->n_buckets, sizeof *table->bucket));
    if (!table->bucket)
        goto fail;

    table->bucket_limit = table->bucket + table->n_buckets;
    table->n_buckets_used = 0;
    table->n_entries = 0;
    table->hasher = hasher ? hasher : raw_hasher;
    table->comparator = comparator ? comparator : raw_comparator;
    table->data_freer = data_freer;
    table->free_entry_list = nullptr;
    return table;

fail:
    free(table);
    return nullptr;
}

void hash_clear(hash_table* table)
{
    for (hash_entry* bucket = table->bucket; bucket < table->bucket_limit; bucket++)
    {
        if (!bucket->data)
            continue;
        hash_entry* next;
        for (hash_entry* cursor = bucket->next; cursor; cursor = next)
        {
            if (table->data_freer)
                table->data_freer(cursor->data);
            next = cursor->next;
            free_entry(table, cursor);
        }
        if (table->data_freer)
            table->data_freer(bucket->data);
        bucket->data = nullptr;
        bucket->next = nullptr;
    }
    table->n_buckets_used = 0;
    table->n_entries = 0;
}

void hash_free(hash_table* table)
{
    if (table->data_freer && table->n_entries)
    {
        for (hash_entry* bucket = table->bucket; bucket < table->bucket_limit; bucket++)
            for (hash_entry* cursor = bucket; cursor && cursor->data; cursor = cursor->next)
                table->data_freer(cursor->data);
    }
    for (hash_entry* bucket = table->bucket; bucket < table->bucket_limit; bucket++)
        free_cells(bucket->next);
    free_cells(table->free_entry_list);
    free(table->bucket);
    free(table);
}

bool hash_rehash(hash_table* table, size_t candidate)
{
    size_t new_size = compute_bucket_size(candidate, table->tuning);
    if (new_size == 0)
        return false;
    if (new_size == table->n_buckets)
        return true;

    hash_table storage = *table;
    hash_table* new_table = &storage;
    new_table->bucket = static_cast<hash_entry*>(calloc(new_size, sizeof *new_table->bucket));
    if (!new_table->bucket)
        return false;
    new_table->n_buckets = new_size;
    new_table->bucket_limit = new_table->bucket + new_size;
    new_table->n_buckets_used = 0;

    if (transfer_entries(new_table, table, false))
    {
        free(table->bucket);
        table->bucket = new_table->bucket;
        table->bucket_limit = new_table->bucket_limit;
        table->n_buckets = new_table->n_buckets;
        table->n_buckets_used = new_table->n_buckets_used;
        table->free_entry_list = new_table->free_entry_list;
        return true;
    }

    // Move everything back: chained entries first, so that their cells can
    // carry the array-cell entries that follow.
    table->free_entry_list = new_table->free_entry_list;
    if (!(transfer_entries(table, new_table, true) && transfer_entries(table, new_table, false)))
        abort();
    free(new_table->bucket);
    return false;
}

int hash_insert_if_absent(hash_table* table, const void* entry, const void** matched)
{
    if (!entry)
        abort();

    hash_entry* bucket;
    void* data = find_entry(table, entry, &bucket, false);
    if (data)
    {
        if (matched)
            *matched = data;
        return 0;
    }

    if (needs_growth(table))
    {
        check_tuning(table);
        if (needs_growth(table))
        {
            if (!rehash_by(table, table->tuning->growth_factor))
                return -1;
            if (find_entry(table, entry, &bucket, false))
                abort();
        }
    }

    if (bucket->data)
    {
        hash_entry* cell = allocate_entry(table);
        if (!cell)
            return -1;
        cell->data = const_cast<void*>(entry);
        cell->next = bucket->next;
        bucket->next = cell;
        table->n_entries++;
        return 1;
    }

    bucket->data = const_cast<void*>(entry);
    table->n_entries++;
    table->n_buckets_used++;
    return 1;
}

void* hash_insert(hash_table* table, const void* entry)
{
    const void* matched = entry;
    int result = hash_insert_if_absent(table, entry, &matched);
    if (result == -1)
        return nullptr;
    return const_cast<void*>(result == 0 ? matched : entry);
}

void* hash_delete(hash_table* table, const void* entry)
{
    hash_entry* bucket;
    void* data = find_entry(table, entry, &bucket, true);
    if (!data)
        return nullptr;

    table->n_entries--;
    if (!bucket->data)
    {
        table->n_buckets_used--;
        if (needs_shrink(table))
        {
            check_tuning(table);
            if (needs_shrink(table) && !rehash_by(table, table->tuning->shrink_factor))
            {
                free_cells(table->free_entry_list);
                table->free_entry_list = nullptr;
            }
        }
    }
    return data;
}
