#ifndef ORDER_H
#define ORDER_H

#include <algorithm>
#include <numeric>
#include <vector>

namespace lamira
{

/// The indices 0 .. n-1 of values sorted by ascending value; equal values keep ascending index.
template <typename T> std::vector<unsigned int> order(const std::vector<T>& values)
{
    std::vector<unsigned int> indices(values.size());
    std::iota(indices.begin(), indices.end(), 0u);
    std::stable_sort(indices.begin(), indices.end(),
                     [&values](unsigned int a, unsigned int b) { return values[a] < values[b]; });
    return indices;
}

} // namespace lamira

#endif // ORDER_H
