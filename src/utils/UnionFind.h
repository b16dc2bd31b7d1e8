#ifndef UTILS_UNIONFIND_H
#define UTILS_UNIONFIND_H

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

namespace lamira
{

/*
 * Disjoint sets over elements of type E, numbered in insertion order. The hash map only finds an
 * element's number; nothing iterates it, so the order of results never depends on the hash.
 */
template <typename E, typename Hash = std::hash<E>> class UnionFind
{
  public:
    static constexpr size_t absent = static_cast<size_t>(-1);

    UnionFind() : element_index(10) {}

    /// Appends the element as a set of its own; returns its number.
    size_t add(const E& element)
    {
        const size_t index = elements.size();
        elements.push_back(element);
        element_index.emplace(element, index);
        parents.push_back(index);
        ranks.push_back(1);
        return index;
    }

    /// The root of the set holding element number index; every number on the way gets the root as parent.
    size_t find(size_t index)
    {
        size_t root = index;
        while (parents[root] != root)
        {
            root = parents[root];
        }
        while (parents[index] != root)
        {
            const size_t parent = parents[index];
            parents[index] = root;
            index = parent;
        }
        return root;
    }

    /// The root of the set holding the element, or absent when it was never added.
    size_t find(const E& element)
    {
        const auto found = element_index.find(element);
        if (found == element_index.end())
        {
            return absent;
        }
        return find(found->second);
    }

    /// Joins the sets of the roots a and b: the root of smaller rank goes below the other; on equal ranks
    /// b becomes the parent. Ranks add up, so they count set sizes. Returns the new root.
    size_t unite(size_t a, size_t b)
    {
        if (a == b)
        {
            return a;
        }
        if (ranks[b] < ranks[a])
        {
            parents[b] = a;
            ranks[a] += ranks[b];
            return a;
        }
        parents[a] = b;
        ranks[b] += ranks[a];
        return b;
    }

    size_t size() const { return elements.size(); }

    /// Element number index.
    const E& operator[](size_t index) const { return elements[index]; }

  private:
    std::vector<E> elements;
    std::unordered_map<E, size_t, Hash> element_index;
    std::vector<size_t> parents;
    std::vector<size_t> ranks;
};

} // namespace lamira

#endif // UTILS_UNIONFIND_H
