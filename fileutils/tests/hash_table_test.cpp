/*
 * Exercises the chained hash table through its functions, often with hash callbacks that make the
 * bucket of an entry known beforehand. Entries are mostly integers cast to pointers, which lets a
 * test count used buckets and predict the insertion or deletion that resizes the table. After
 * structural changes several tests call hash_table_ok and look the entries up again, so a lost or
 * misplaced entry shows. Most tables are held by Table, which frees them at the end of the scope.
 */
#include "hash_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

// Entries are small integers stored as pointers; the value picks the bucket.
const void* entry(uintptr_t value)
{
    // Zero would become a null pointer, which hash_insert aborts on and hash_lookup returns for a
    // miss, so the tests start at 1 or above.
    return reinterpret_cast<const void*>(value);
}
uintptr_t value_of(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}
// A run of up to n consecutive values falls into distinct buckets, so used buckets then equal
// entries.
size_t by_value(const void* p, size_t n)
{
    return value_of(p) % n;
}
// Forces the entries into one chain, whatever the table size.
size_t all_in_one_bucket(const void*, size_t)
{
    return 0;
}
// One past the last valid bucket index; the death test expects the table to abort on it.
size_t out_of_range(const void*, size_t n)
{
    return n;
}

bool same_text(const void* a, const void* b)
{
    return strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}
size_t text_hash(const void* p, size_t n)
{
    return hash_string(static_cast<const char*>(p), n);
}

// Global because the freer receives nothing but the entry; a test sets it to zero just before the
// call it measures.
int freed_count;
void count_free(void*)
{
    freed_count++;
}

struct TableDeleter
{
    void operator()(hash_table* t) const { hash_free(t); }
};
using Table = std::unique_ptr<hash_table, TableDeleter>;

TEST(HashTable, InitialBucketCounts)
{
    hash_tuning by_buckets;
    hash_reset_tuning(&by_buckets);
    // With this set the candidate is a bucket count, and 100 gives the next prime, 101. Without it
    // the candidate is an entry count, divided by the growth threshold first: 103 / 0.8 = 128.75,
    // next prime 131.
    by_buckets.is_n_buckets = true;
    struct
    {
        size_t candidate;
        const hash_tuning* tuning;
        size_t buckets;
    } cases[] = {
        {103, nullptr, 131},     {0, nullptr, 11},      {1, nullptr, 11},     {8, nullptr, 11},
        {100, &by_buckets, 101}, {10, &by_buckets, 11}, {0, &by_buckets, 11},
    };
    for (const auto& c : cases)
    {
        Table t(hash_initialize(c.candidate, c.tuning, nullptr, nullptr, nullptr));
        ASSERT_NE(t, nullptr) << c.candidate;
        EXPECT_EQ(hash_get_n_buckets(t.get()), c.buckets) << c.candidate;
    }
}

TEST(HashTable, RefusedSizesAndTunings)
{
    EXPECT_EQ(hash_initialize(size_t{1} << 31, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(hash_initialize(4000000000u, nullptr, nullptr, nullptr, nullptr), nullptr);
    // The fields are shrink threshold, shrink factor, growth threshold, growth factor and
    // is_n_buckets. Every row breaks the rule named beside it and must yield null, not a table
    // with adjusted values.
    const hash_tuning invalid[] = {
        {0.0f, 1.0f, 0.95f, 1.414f, false}, // growth threshold too high
        {0.0f, 1.0f, 0.05f, 1.414f, false}, // growth threshold too low
        {0.0f, 1.0f, 0.8f, 1.05f, false},   // growth factor too small
        {0.5f, 0.55f, 0.8f, 1.414f, false}, // shrink factor too close
        {0.0f, 1.5f, 0.8f, 1.414f, false},  // shrink factor above 1
        {0.75f, 1.0f, 0.8f, 1.414f, false}, // shrink too close to growth
    };
    for (const hash_tuning& t : invalid)
        EXPECT_EQ(hash_initialize(10, &t, nullptr, nullptr, nullptr), nullptr);
}

TEST(HashTable, GrowsToTheNextPrimeByTheGrowthFactor)
{
    Table t(hash_initialize(0, nullptr, by_value, nullptr, nullptr));
    std::vector<size_t> sizes = {hash_get_n_buckets(t.get())};
    // Sixty is just enough for the last growth: 59 used buckets exceed 0.8 x 73 = 58.4, so entry
    // 60 moves the table to 103.
    for (uintptr_t v = 1; v <= 60; v++)
    {
        ASSERT_EQ(hash_insert_if_absent(t.get(), entry(v), nullptr), 1);
        if (hash_get_n_buckets(t.get()) != sizes.back())
            sizes.push_back(hash_get_n_buckets(t.get()));
        if (v == 9)
        {
            // 9 of 11 buckets used is above the 0.8 threshold, but the table only
            // grows when the next new entry arrives.
            EXPECT_EQ(hash_get_n_buckets(t.get()), 11u);
            EXPECT_EQ(hash_get_n_buckets_used(t.get()), 9u);
        }
        if (v == 10)
        {
            EXPECT_EQ(hash_get_n_buckets(t.get()), 17u);
        }
    }
    // The size is cut to a whole number twice, which is why 17 leads to 23 and not 29: 17 x 1.414
    // x 0.8 = 19.2, cut to 19, and 19 / 0.8 = 23.75, cut to 23, already prime.
    EXPECT_EQ(sizes, (std::vector<size_t>{11, 17, 23, 37, 53, 73, 103}));
    EXPECT_EQ(hash_get_n_entries(t.get()), 60u);
    EXPECT_TRUE(hash_table_ok(t.get()));
    for (uintptr_t v = 1; v <= 60; v++)
        EXPECT_EQ(hash_lookup(t.get(), entry(v)), entry(v)) << v;
    EXPECT_EQ(hash_lookup(t.get(), entry(61)), nullptr);
}

TEST(HashTable, GrowsOnlyOnceTheUsedBucketsExceedTheThreshold)
{
    // 9/11 as a float times 11 buckets is exactly 9: nine used buckets are at the threshold, not
    // above it, so the tenth entry still goes into the 11 buckets and only the eleventh grows them.
    hash_tuning tuning;
    hash_reset_tuning(&tuning);
    tuning.growth_threshold = 9.0f / 11.0f;
    // The growth factor then applies to the buckets directly, without the growth threshold in the
    // product.
    tuning.is_n_buckets = true;
    // Guards the premise in float arithmetic: were the product rounded away from 9, the loop below
    // would test something else.
    ASSERT_EQ(tuning.growth_threshold * 11.0f, 9.0f);
    Table t(hash_initialize(11, &tuning, by_value, nullptr, nullptr));
    ASSERT_NE(t, nullptr);
    for (uintptr_t v = 1; v <= 10; v++)
    {
        ASSERT_EQ(hash_insert_if_absent(t.get(), entry(v), nullptr), 1);
        EXPECT_EQ(hash_get_n_buckets(t.get()), 11u) << "after entry " << v;
    }
    EXPECT_EQ(hash_get_n_buckets_used(t.get()), 10u);
    ASSERT_EQ(hash_insert_if_absent(t.get(), entry(11), nullptr), 1);
    EXPECT_EQ(hash_get_n_buckets(t.get()), 17u); // 11 x 1.414 = 15.55, next prime 17
    EXPECT_EQ(hash_get_n_entries(t.get()), 11u);
    EXPECT_TRUE(hash_table_ok(t.get()));
}

TEST(HashTable, GrowthKeepsChainedEntries)
{
    // Values that share buckets before and after growth.
    Table t(hash_initialize(0, nullptr, by_value, nullptr, nullptr));
    std::vector<uintptr_t> values;
    for (uintptr_t v = 1; v <= 200; v += 7)
        values.push_back(v * 11);
    for (uintptr_t v : values)
        ASSERT_EQ(hash_insert_if_absent(t.get(), entry(v), nullptr), 1);
    EXPECT_TRUE(hash_table_ok(t.get()));
    EXPECT_EQ(hash_get_n_entries(t.get()), values.size());
    for (uintptr_t v : values)
        EXPECT_EQ(hash_lookup(t.get(), entry(v)), entry(v));
}

TEST(HashTable, EqualEntryIsReportedNotInserted)
{
    Table t(hash_initialize(10, nullptr, text_hash, same_text, nullptr));
    // Two arrays with equal text but different addresses, so the pointer results below tell which
    // one the table holds.
    char first[] = "name";
    char second[] = "name";
    EXPECT_EQ(hash_insert(t.get(), first), first);
    size_t used = hash_get_n_buckets_used(t.get());
    EXPECT_EQ(hash_insert(t.get(), second), first);
    const void* matched = nullptr;
    EXPECT_EQ(hash_insert_if_absent(t.get(), second, &matched), 0);
    EXPECT_EQ(matched, first);
    EXPECT_EQ(hash_get_n_entries(t.get()), 1u);
    EXPECT_EQ(hash_get_n_buckets_used(t.get()), used);
    EXPECT_EQ(hash_lookup(t.get(), "name"), first);
}

TEST(HashTable, DeletionFromAChain)
{
    Table t(hash_initialize(10, nullptr, all_in_one_bucket, nullptr, nullptr));
    ASSERT_EQ(hash_insert(t.get(), entry(1)), entry(1));
    ASSERT_EQ(hash_insert(t.get(), entry(2)), entry(2));
    ASSERT_EQ(hash_insert(t.get(), entry(3)), entry(3));
    EXPECT_EQ(hash_get_max_bucket_length(t.get()), 3u);

    // The head of the bucket.
    EXPECT_EQ(hash_delete(t.get(), entry(1)), entry(1));
    EXPECT_EQ(hash_lookup(t.get(), entry(2)), entry(2));
    EXPECT_EQ(hash_lookup(t.get(), entry(3)), entry(3));
    // The bucket still counts as used because the chained entries remain after its head is gone.
    EXPECT_EQ(hash_get_n_buckets_used(t.get()), 1u);
    EXPECT_EQ(hash_get_n_entries(t.get()), 2u);

    // A chained entry, then the last one.
    EXPECT_EQ(hash_delete(t.get(), entry(3)), entry(3));
    EXPECT_EQ(hash_delete(t.get(), entry(3)), nullptr);
    EXPECT_EQ(hash_lookup(t.get(), entry(2)), entry(2));
    EXPECT_EQ(hash_delete(t.get(), entry(2)), entry(2));
    EXPECT_EQ(hash_get_n_buckets_used(t.get()), 0u);
    EXPECT_EQ(hash_get_n_entries(t.get()), 0u);
    EXPECT_TRUE(hash_table_ok(t.get()));

    // Cells freed above are reused.
    for (uintptr_t v = 10; v < 20; v++)
        ASSERT_EQ(hash_insert(t.get(), entry(v)), entry(v));
    EXPECT_EQ(hash_get_n_entries(t.get()), 10u);
    EXPECT_TRUE(hash_table_ok(t.get()));
}

TEST(HashTable, ShrinksWithAShrinkingTuning)
{
    const hash_tuning shrinking = {0.3f, 0.5f, 0.8f, 1.414f, false};
    Table t(hash_initialize(100, &shrinking, by_value, nullptr, nullptr));
    ASSERT_EQ(hash_get_n_buckets(t.get()), 127u);
    for (uintptr_t v = 1; v <= 40; v++)
        ASSERT_EQ(hash_insert_if_absent(t.get(), entry(v), nullptr), 1);
    // 38 used buckets are fewer than 0.3 x 127: 127 x 0.5 x 0.8 = 50 entries
    // need 62 buckets, so 67.
    EXPECT_EQ(hash_delete(t.get(), entry(40)), entry(40));
    EXPECT_EQ(hash_get_n_buckets(t.get()), 127u);
    EXPECT_EQ(hash_delete(t.get(), entry(39)), entry(39));
    EXPECT_EQ(hash_get_n_buckets(t.get()), 67u);
    EXPECT_TRUE(hash_table_ok(t.get()));
    for (uintptr_t v = 1; v <= 38; v++)
        EXPECT_EQ(hash_lookup(t.get(), entry(v)), entry(v));
}

TEST(HashTable, ExplicitRehash)
{
    Table t(hash_initialize(0, nullptr, by_value, nullptr, nullptr));
    for (uintptr_t v = 1; v <= 8; v++)
        hash_insert(t.get(), entry(v));
    EXPECT_TRUE(hash_rehash(t.get(), 1000)); // 1250 -> 1259
    EXPECT_EQ(hash_get_n_buckets(t.get()), 1259u);
    EXPECT_TRUE(hash_rehash(t.get(), 1000)); // unchanged
    // A refused size returns false and leaves the buckets and entries as they were.
    EXPECT_FALSE(hash_rehash(t.get(), size_t{1} << 31));
    EXPECT_EQ(hash_get_n_buckets(t.get()), 1259u);
    for (uintptr_t v = 1; v <= 8; v++)
        EXPECT_EQ(hash_lookup(t.get(), entry(v)), entry(v));
    EXPECT_TRUE(hash_table_ok(t.get()));
}

TEST(HashTable, IterationVisitsEveryEntryOnce)
{
    Table t(hash_initialize(0, nullptr, by_value, nullptr, nullptr));
    EXPECT_EQ(hash_get_first(t.get()), nullptr);
    std::set<uintptr_t> inserted;
    for (uintptr_t v = 3; v <= 90; v += 3)
    { // chains in 11 and 17 buckets
        hash_insert(t.get(), entry(v));
        inserted.insert(v);
    }
    // A multiset keeps repeated visits, which the comparison as sets would hide; the size check
    // catches them.
    std::multiset<uintptr_t> seen;
    for (void* p = hash_get_first(t.get()); p; p = hash_get_next(t.get(), p))
        seen.insert(value_of(p));
    EXPECT_EQ(std::set<uintptr_t>(seen.begin(), seen.end()), inserted);
    EXPECT_EQ(seen.size(), inserted.size());

    void* buffer[5];
    // The buffer bounds the copying: with room for 5 the call stops there, and with room to spare
    // it returns the entry count.
    EXPECT_EQ(hash_get_entries(t.get(), buffer, 5), 5u);
    std::vector<void*> all(inserted.size() + 5);
    EXPECT_EQ(hash_get_entries(t.get(), all.data(), all.size()), inserted.size());

    size_t calls = 0;
    // Returns false on its fourth call. hash_do_for_each stops there and does not count that
    // entry, hence 3 processed against 4 calls.
    auto stop_at_fourth = [](void*, void* data) { return ++*static_cast<size_t*>(data) < 4; };
    EXPECT_EQ(hash_do_for_each(t.get(), stop_at_fourth, &calls), 3u);
    EXPECT_EQ(calls, 4u);
}

TEST(HashTable, FreerRunsOnClearAndFree)
{
    // A raw pointer, because the test calls hash_free itself; a Table would free it a second time.
    hash_table* t = hash_initialize(0, nullptr, by_value, nullptr, count_free);
    for (uintptr_t v = 1; v <= 30; v++)
        hash_insert(t, entry(v));
    freed_count = 0;
    size_t buckets = hash_get_n_buckets(t);
    hash_clear(t);
    EXPECT_EQ(freed_count, 30);
    EXPECT_EQ(hash_get_n_entries(t), 0u);
    EXPECT_EQ(hash_get_n_buckets_used(t), 0u);
    // Clearing empties the buckets but does not shrink the table.
    EXPECT_EQ(hash_get_n_buckets(t), buckets);
    EXPECT_EQ(hash_lookup(t, entry(5)), nullptr);
    for (uintptr_t v = 1; v <= 12; v++)
        hash_insert(t, entry(v * 23)); // chains
    // Reset again so that the count covers hash_free alone, which must run the freer for the 12
    // entries still held.
    freed_count = 0;
    hash_free(t);
    EXPECT_EQ(freed_count, 12);
}

TEST(HashTable, Statistics)
{
    Table t(hash_initialize(0, nullptr, nullptr, nullptr, nullptr));
    char* text = nullptr;
    size_t size = 0;
    // text and size are valid only once the stream is flushed or closed, so fclose comes before
    // the comparison; the buffer is then the caller's to free.
    FILE* stream = open_memstream(&text, &size);
    hash_print_statistics(t.get(), stream);
    fclose(stream);
    EXPECT_STREQ(text, "# entries:         0\n"
                       "# buckets:         11\n"
                       "# buckets used:    0 (0.00%)\n"
                       "max bucket length: 0\n");
    free(text);

    // Both entries share a bucket: 1 of 11 used is 9.09%, with a longest chain of 2.
    Table u(hash_initialize(0, nullptr, all_in_one_bucket, nullptr, nullptr));
    hash_insert(u.get(), entry(1));
    hash_insert(u.get(), entry(2));
    stream = open_memstream(&text, &size);
    hash_print_statistics(u.get(), stream);
    fclose(stream);
    EXPECT_STREQ(text, "# entries:         2\n"
                       "# buckets:         11\n"
                       "# buckets used:    1 (9.09%)\n"
                       "max bucket length: 2\n");
    free(text);
}

TEST(HashTable, StringHashes)
{
    // ((97 x 31 + 98) x 31 + 99) mod 1000
    EXPECT_EQ(hash_string("abc", 1000), 354u);
    EXPECT_EQ(hash_string("", 7), 0u);
    // 97 rotated left by 9 bits, plus 98.
    EXPECT_EQ(hash_pjw("ab", 1000000), 49762u);
    EXPECT_EQ(hash_pjw("", 13), 0u);
    // The byte 0xff counts as -1: 2^32 - 1 mod 1000.
    EXPECT_EQ(hash_pjw("\xff", 1000), 295u);
}

TEST(HashTableDeathTest, ProgrammingErrorsAbort)
{
    // The block runs in a child process, so the abort does not end the test run.
    EXPECT_DEATH(
        {
            hash_table* t = hash_initialize(0, nullptr, nullptr, nullptr, nullptr);
            hash_insert(t, nullptr);
        },
        "");
    EXPECT_DEATH(
        {
            hash_table* t = hash_initialize(0, nullptr, out_of_range, nullptr, nullptr);
            hash_insert(t, entry(1));
        },
        "");
}

} // namespace
