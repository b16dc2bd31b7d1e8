#ifndef UTILS_OPTIONAL_H
#define UTILS_OPTIONAL_H

#include <utility>

#include "utils/assertion.h"

namespace lamira
{

/// A value that may be absent, always held in its own heap copy.
/// Dereferencing an empty optional is a broken invariant and aborts.
template <typename T> class optional
{
  public:
    optional() : instance(nullptr) {}

    optional(const T& value) : instance(new T(value)) {}

    optional(T&& value) : instance(new T(std::move(value))) {}

    optional(const optional& other) : instance(other.instance ? new T(*other.instance) : nullptr) {}

    optional(optional&& other) noexcept : instance(other.instance) { other.instance = nullptr; }

    virtual ~optional() { delete instance; }

    optional& operator=(const optional& other)
    {
        if (this != &other)
        {
            T* copy = other.instance ? new T(*other.instance) : nullptr;
            delete instance;
            instance = copy;
        }
        return *this;
    }

    optional& operator=(optional&& other) noexcept
    {
        if (this != &other)
        {
            delete instance;
            instance = other.instance;
            other.instance = nullptr;
        }
        return *this;
    }

    optional& operator=(const T& value)
    {
        emplace(value);
        return *this;
    }

    optional& operator=(T&& value)
    {
        emplace(std::move(value));
        return *this;
    }

    /// Replaces any held value by one built from args.
    template <typename... Args> T& emplace(Args&&... args)
    {
        T* fresh = new T(std::forward<Args>(args)...);
        delete instance;
        instance = fresh;
        return *instance;
    }

    /// Drops the held value, if any.
    void reset()
    {
        delete instance;
        instance = nullptr;
    }

    explicit operator bool() const { return instance != nullptr; }

    T& operator*() const
    {
        LAMIRA_ASSERT(instance && "Instance should be instantiated!");
        return *instance;
    }

    T* operator->() const
    {
        LAMIRA_ASSERT(instance && "Instance should be instantiated!");
        return instance;
    }

  private:
    T* instance;
};

} // namespace lamira

#endif // UTILS_OPTIONAL_H
