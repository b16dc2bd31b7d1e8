#ifndef LAMIRA_PYRUNTIME_SLICES_H
#define LAMIRA_PYRUNTIME_SLICES_H

// Index and slice arithmetic of the vector types, with Python's rules for
// negative indices and steps. Sizes, indices, bounds and steps are the
// target's 32-bit values; every failure is a standard exception thrown before
// the vector changes.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace swig
{

// The target's difference_type.
using difference_type = int32_t;

// The position of index i (counted from the end when negative).
inline size_t check_index(difference_type i, size_t size)
{
    const int64_t n = static_cast<difference_type>(size);
    if (i < 0 && i >= -n)
        return static_cast<size_t>(i + n);
    if (i >= 0 && i < n)
        return static_cast<size_t>(i);
    throw std::out_of_range("index out of range");
}

// Clamps (i, j) against size: for a positive step 0 <= ii <= jj <= size, for a
// negative one -1 <= jj <= ii <= size - 1 (-1 being the place before the
// first element).
inline void slice_adjust(difference_type i, difference_type j, difference_type step, size_t size, difference_type& ii,
                         difference_type& jj)
{
    const difference_type n = static_cast<difference_type>(size);
    if (step == 0)
        throw std::invalid_argument("slice step cannot be zero");
    if (step > 0)
    {
        ii = i < 0 ? 0 : (i < n ? i : n);
        jj = j < 0 ? 0 : (j < n ? j : n);
        if (jj < ii)
            jj = ii;
        return;
    }
    ii = i < -1 ? -1 : (i < n ? i : n - 1);
    jj = j < -1 ? -1 : (j < n ? j : n - 1);
    if (ii < jj)
        ii = jj;
}

// The number of positions of a normalised slice.
inline size_t slice_length(difference_type ii, difference_type jj, difference_type step)
{
    const int64_t distance = step > 0 ? int64_t{jj} - ii : int64_t{ii} - jj;
    const int64_t stride = step > 0 ? int64_t{step} : -int64_t{step};
    return static_cast<size_t>((distance + stride - 1) / stride);
}

// A new vector holding copies of the slice; the caller owns it.
template <class Sequence>
Sequence* getslice(const Sequence* self, difference_type i, difference_type j, difference_type step)
{
    difference_type ii = 0, jj = 0;
    slice_adjust(i, j, step, self->size(), ii, jj);
    if (step == 1)
        return new Sequence(self->begin() + ii, self->begin() + jj);
    auto result = std::make_unique<Sequence>();
    result->reserve(slice_length(ii, jj, step));
    for (int64_t position = ii; step > 0 ? position < jj : position > jj; position += step)
        result->push_back((*self)[static_cast<size_t>(position)]);
    return result.release();
}

// Replaces the slice by copies of the elements of is. A step of 1 may change
// the size; any other step needs as many elements as the slice has.
template <class Sequence>
void setslice(Sequence* self, difference_type i, difference_type j, difference_type step, const Sequence& is)
{
    if (&is == self)
    {
        // The right-hand side must stay as it is while the vector changes.
        const Sequence copy(is);
        setslice(self, i, j, step, copy);
        return;
    }
    difference_type ii = 0, jj = 0;
    slice_adjust(i, j, step, self->size(), ii, jj);
    if (step == 1)
    {
        const size_t replaced = static_cast<size_t>(jj - ii);
        if (is.size() < replaced)
        {
            self->erase(self->begin() + ii, self->begin() + jj);
            self->insert(self->begin() + ii, is.begin(), is.end());
            return;
        }
        self->reserve(self->size() - replaced + is.size());
        std::copy(is.begin(), is.begin() + replaced, self->begin() + ii);
        self->insert(self->begin() + jj, is.begin() + replaced, is.end());
        return;
    }
    const size_t count = slice_length(ii, jj, step);
    if (is.size() != count)
    {
        char message[1024];
        std::snprintf(message, sizeof message, "attempt to assign sequence of size %lu to extended slice of size %lu",
                      static_cast<unsigned long>(is.size()), static_cast<unsigned long>(count));
        throw std::invalid_argument(message);
    }
    int64_t position = ii;
    for (const auto& element : is)
    {
        (*self)[static_cast<size_t>(position)] = element;
        position += step;
    }
}

// Erases the elements of the slice.
template <class Sequence> void delslice(Sequence* self, difference_type i, difference_type j, difference_type step)
{
    difference_type ii = 0, jj = 0;
    slice_adjust(i, j, step, self->size(), ii, jj);
    if (step == 1)
    {
        self->erase(self->begin() + ii, self->begin() + jj);
        return;
    }
    // After each erase the positions above move down by one: a positive step
    // then skips step - 1 places, a negative one step places towards the front.
    const int64_t advance = step > 0 ? int64_t{step} - 1 : int64_t{step};
    int64_t position = ii;
    for (size_t count = slice_length(ii, jj, step); count > 0; --count, position += advance)
        self->erase(self->begin() + position);
}

// The last element, removed from the vector.
template <class Sequence> typename Sequence::value_type pop(Sequence* self)
{
    if (self->empty())
        throw std::out_of_range("pop from empty container");
    typename Sequence::value_type last = std::move(self->back());
    self->pop_back();
    return last;
}

} // namespace swig

#endif
