#ifndef UTILS_GROUPBYKEY_H
#define UTILS_GROUPBYKEY_H

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace lamira
{

/// Groups value(i) of items 0 to item_count - 1 by key(i) (below key_count), in item order within a
/// key: items holds the groups in key order, first per key where its group starts, one more at the end.
template<typename Key, typename Value>
void groupByKey(size_t item_count, size_t key_count, const Key& key, const Value& value,
                std::vector<uint32_t>& first, std::vector<uint32_t>& items)
{
    first.assign(key_count + 1, 0);
    for (size_t item = 0; item < item_count; item++)
    {
        first[key(item) + 1]++;
    }
    std::partial_sum(first.begin(), first.end(), first.begin());
    items.resize(item_count);
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (size_t item = 0; item < item_count; item++)
    {
        items[fill[key(item)]++] = value(item);
    }
}

} // namespace lamira

#endif // UTILS_GROUPBYKEY_H
