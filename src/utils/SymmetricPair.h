#ifndef UTILS_SYMMETRIC_PAIR_H
#define UTILS_SYMMETRIC_PAIR_H

#include <functional>
#include <utility>

namespace lamira
{

/// A pair of two values of one type whose equality and hash ignore their order: {a, b} equals {b, a}.
template <typename A> class SymmetricPair : public std::pair<A, A>
{
  public:
    SymmetricPair(const A& first, const A& second) : std::pair<A, A>(first, second) {}

    bool operator==(const SymmetricPair& other) const
    {
        return (this->first == other.first && this->second == other.second) ||
               (this->first == other.second && this->second == other.first);
    }
};

} // namespace lamira

namespace std
{

/// The sum of the two values' hashes.
template <typename A> struct hash<lamira::SymmetricPair<A>>
{
    size_t operator()(const lamira::SymmetricPair<A>& pair) const
    {
        return std::hash<A>()(pair.first) + std::hash<A>()(pair.second);
    }
};

} // namespace std

#endif // UTILS_SYMMETRIC_PAIR_H
