#ifndef UTILS_LAZYINITIALIZATION_H
#define UTILS_LAZYINITIALIZATION_H

#include <functional>
#include <utility>

#include "utils/optional.h"

namespace lamira
{

/*
 * A value built on first use: the construction function (with its bound arguments) runs when the
 * value is first read, and later reads return the kept value. Not thread-safe: one owner at a time.
 */
template <typename T, typename... Args> class LazyInitialization : public optional<T>
{
  public:
    /// A value that construct(args...) builds on first read.
    LazyInitialization(std::function<T(Args...)> construct, Args... args)
        : construction(std::bind(std::move(construct), std::move(args)...))
    {
    }

    LazyInitialization(const LazyInitialization&) = delete;
    LazyInitialization& operator=(const LazyInitialization&) = delete;

    /// The value, built now when this is the first read.
    T& get()
    {
        if (!*this)
        {
            this->emplace(construction());
        }
        return optional<T>::operator*();
    }

    T& operator*() { return get(); }

    T* operator->() { return &get(); }

  private:
    std::function<T()> construction;
};

} // namespace lamira

#endif // UTILS_LAZYINITIALIZATION_H
