#ifndef LAMIRA_PYRUNTIME_ITERATORS_H
#define LAMIRA_PYRUNTIME_ITERATORS_H

// Positions in native containers handed to Python as iterator objects.
//
// Open iterators know only their position; closed iterators know the range
// they walk and keep the container's Python object alive. Every iterator also
// remembers the native container it was made from, so that reads and steps
// that would leave the container, and distances that can never be walked, are
// refused instead of touching memory outside it.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <type_traits>

#include "sequences.h"

namespace swig
{

// Thrown when an iterator would read at or step beyond the end of its range.
struct stop_iteration
{
};

class SwigPyIterator
{
  public:
    SwigPyIterator& operator=(const SwigPyIterator&) = delete;
    virtual ~SwigPyIterator();

    // A new Python object for the element at the position.
    virtual PyObject* value() const = 0;
    virtual SwigPyIterator* incr(size_t n = 1) = 0;
    virtual SwigPyIterator* decr(size_t n = 1);
    // Places from this position to other's; std::invalid_argument when the
    // two are no positions of one kind.
    virtual ptrdiff_t distance(const SwigPyIterator& other) const;
    virtual bool equal(const SwigPyIterator& other) const;
    virtual SwigPyIterator* copy() const = 0;

    // The element, then one step forward.
    PyObject* next();
    // One step back, then the element.
    PyObject* previous();
    // n > 0 steps forward, otherwise -n steps back.
    SwigPyIterator* advance(ptrdiff_t n);

    // The descriptor of "swig::SwigPyIterator *", looked up once.
    static swig_type_info* descriptor();

  protected:
    // sequence: the Python object kept alive for the iterator's life (or null).
    explicit SwigPyIterator(PyObject* sequence);
    SwigPyIterator(const SwigPyIterator& other);

  private:
    PyObject* sequence;
};

// The first and last positions of a container in the direction of Iterator.
template <class Iterator, class Sequence> struct positions
{
    static constexpr bool reverse = std::is_same<Iterator, typename Sequence::reverse_iterator>::value;
    static constexpr bool random_access =
        std::is_base_of<std::random_access_iterator_tag,
                        typename std::iterator_traits<Iterator>::iterator_category>::value;

    static Iterator first(Sequence& sequence)
    {
        if constexpr (reverse)
            return sequence.rbegin();
        else
            return sequence.begin();
    }

    static Iterator last(Sequence& sequence)
    {
        if constexpr (reverse)
            return sequence.rend();
        else
            return sequence.end();
    }
};

// Iterators over one position type; all of them compare with each other.
template <class OutIterator, class Sequence> class SwigPyIterator_T : public SwigPyIterator
{
  public:
    using out_iterator = OutIterator;
    using sequence_type = Sequence;
    using self_type = SwigPyIterator_T<OutIterator, Sequence>;

    const out_iterator& get_current() const { return current; }
    Sequence* get_container() const { return container; }

    bool equal(const SwigPyIterator& iterator) const override { return current == same(iterator).current; }

    ptrdiff_t distance(const SwigPyIterator& iterator) const override { return steps(current, same(iterator).current); }

  protected:
    using range = positions<OutIterator, Sequence>;

    SwigPyIterator_T(out_iterator current, Sequence* container, PyObject* sequence)
        : SwigPyIterator(sequence), current(current), container(container)
    {
    }

    // Whether the position lies at an element of the container now.
    bool readable() const
    {
        if constexpr (range::random_access)
        {
            auto index = current - range::first(*container);
            return index >= 0 && index < range::last(*container) - range::first(*container);
        }
        else
        {
            return current != range::last(*container);
        }
    }

    out_iterator current;
    Sequence* container;

  private:
    static const self_type& same(const SwigPyIterator& iterator)
    {
        const auto* other = dynamic_cast<const self_type*>(&iterator);
        if (!other)
            throw std::invalid_argument("bad iterator type");
        return *other;
    }

    // Element difference for vectors; for maps the single steps from one
    // position to the other, never beyond the container's last position.
    ptrdiff_t steps(out_iterator from, const out_iterator& to) const
    {
        if constexpr (range::random_access)
        {
            return to - from;
        }
        else
        {
            const out_iterator last = range::last(*container);
            const size_t limit = container->size();
            ptrdiff_t count = 0;
            for (; from != to; ++from, ++count)
            {
                if (from == last || static_cast<size_t>(count) == limit)
                    throw std::invalid_argument("iterator cannot reach the other position");
            }
            return count;
        }
    }
};

template <class ValueType> struct from_oper
{
    PyObject* operator()(const ValueType& value) const { return swig::from(value); }
};

template <class ValueType> struct from_key_oper
{
    PyObject* operator()(const ValueType& value) const { return swig::from(value.first); }
};

template <class ValueType> struct from_value_oper
{
    PyObject* operator()(const ValueType& value) const { return swig::from(value.second); }
};

// A position without bounds. Reads outside the container are refused; maps
// also refuse steps beyond their first and last positions, which the tree
// cannot take.
template <class OutIterator, class ValueType, class FromOper, class Sequence>
class SwigPyIteratorOpen_T : public SwigPyIterator_T<OutIterator, Sequence>
{
    using base = SwigPyIterator_T<OutIterator, Sequence>;

  public:
    SwigPyIteratorOpen_T(OutIterator current, Sequence* container, PyObject* sequence)
        : base(current, container, sequence)
    {
    }

    PyObject* value() const override
    {
        if (!this->readable())
            throw stop_iteration();
        return FromOper()(static_cast<const ValueType&>(*this->current));
    }

    SwigPyIterator* incr(size_t n = 1) override
    {
        if constexpr (base::range::random_access)
        {
            std::advance(this->current, static_cast<ptrdiff_t>(n));
        }
        else
        {
            for (; n > 0; --n)
            {
                if (this->current == base::range::last(*this->container))
                    throw stop_iteration();
                ++this->current;
            }
        }
        return this;
    }

    SwigPyIterator* decr(size_t n = 1) override
    {
        if constexpr (base::range::random_access)
        {
            std::advance(this->current, -static_cast<ptrdiff_t>(n));
        }
        else
        {
            for (; n > 0; --n)
            {
                if (this->current == base::range::first(*this->container))
                    throw stop_iteration();
                --this->current;
            }
        }
        return this;
    }

    SwigPyIterator* copy() const override { return new SwigPyIteratorOpen_T(*this); }
};

// A position inside the range [range_begin, range_end) fixed when the
// iterator is made.
template <class OutIterator, class ValueType, class FromOper, class Sequence>
class SwigPyIteratorClosed_T : public SwigPyIterator_T<OutIterator, Sequence>
{
    using base = SwigPyIterator_T<OutIterator, Sequence>;

  public:
    SwigPyIteratorClosed_T(OutIterator current, OutIterator first, OutIterator last, Sequence* container,
                           PyObject* sequence)
        : base(current, container, sequence), range_begin(first), range_end(last)
    {
    }

    PyObject* value() const override
    {
        if (this->current == range_end)
            throw stop_iteration();
        return FromOper()(static_cast<const ValueType&>(*this->current));
    }

    SwigPyIterator* incr(size_t n = 1) override
    {
        for (; n > 0; --n)
        {
            if (this->current == range_end)
                throw stop_iteration();
            ++this->current;
        }
        return this;
    }

    SwigPyIterator* decr(size_t n = 1) override
    {
        for (; n > 0; --n)
        {
            if (this->current == range_begin)
                throw stop_iteration();
            --this->current;
        }
        return this;
    }

    SwigPyIterator* copy() const override { return new SwigPyIteratorClosed_T(*this); }

  private:
    OutIterator range_begin;
    OutIterator range_end;
};

template <class OutIterator, class FromOper, class ValueType, class Sequence>
class SwigPyMapIterator_T : public SwigPyIteratorClosed_T<OutIterator, ValueType, FromOper, Sequence>
{
  public:
    using SwigPyIteratorClosed_T<OutIterator, ValueType, FromOper, Sequence>::SwigPyIteratorClosed_T;
};

// Closed map iterators whose values are the keys, or the mapped values.
template <class OutIterator, class Sequence, class ValueType = typename std::iterator_traits<OutIterator>::value_type>
class SwigPyMapKeyIterator_T : public SwigPyMapIterator_T<OutIterator, from_key_oper<ValueType>, ValueType, Sequence>
{
  public:
    using SwigPyMapIterator_T<OutIterator, from_key_oper<ValueType>, ValueType, Sequence>::SwigPyMapIterator_T;
};

template <class OutIterator, class Sequence, class ValueType = typename std::iterator_traits<OutIterator>::value_type>
class SwigPyMapValueITerator_T
    : public SwigPyMapIterator_T<OutIterator, from_value_oper<ValueType>, ValueType, Sequence>
{
  public:
    using SwigPyMapIterator_T<OutIterator, from_value_oper<ValueType>, ValueType, Sequence>::SwigPyMapIterator_T;
};

template <class OutIterator> using value_of = typename std::iterator_traits<OutIterator>::value_type;

// An open iterator at current; it keeps no Python object alive.
template <class OutIterator, class Sequence>
SwigPyIterator* make_output_iterator(const OutIterator& current, Sequence* container)
{
    using value_type = value_of<OutIterator>;
    return new SwigPyIteratorOpen_T<OutIterator, value_type, from_oper<value_type>, Sequence>(current, container,
                                                                                              nullptr);
}

// A closed iterator over [first, last) that keeps sequence alive.
template <class OutIterator, class Sequence>
SwigPyIterator* make_output_iterator(const OutIterator& current, const OutIterator& first, const OutIterator& last,
                                     Sequence* container, PyObject* sequence)
{
    using value_type = value_of<OutIterator>;
    return new SwigPyIteratorClosed_T<OutIterator, value_type, from_oper<value_type>, Sequence>(current, first, last,
                                                                                                container, sequence);
}

template <class OutIterator, class Sequence>
SwigPyIterator* make_output_key_iterator(const OutIterator& current, const OutIterator& first, const OutIterator& last,
                                         Sequence* container, PyObject* sequence)
{
    return new SwigPyMapKeyIterator_T<OutIterator, Sequence>(current, first, last, container, sequence);
}

template <class OutIterator, class Sequence>
SwigPyIterator* make_output_value_iterator(const OutIterator& current, const OutIterator& first,
                                           const OutIterator& last, Sequence* container, PyObject* sequence)
{
    return new SwigPyMapValueITerator_T<OutIterator, Sequence>(current, first, last, container, sequence);
}

// The forward position behind an iterator argument of a container of type
// Sequence, or null when the iterator is of another kind.
template <class Sequence>
const SwigPyIterator_T<typename Sequence::iterator, Sequence>* forward_position(const SwigPyIterator* iterator)
{
    return dynamic_cast<const SwigPyIterator_T<typename Sequence::iterator, Sequence>*>(iterator);
}

} // namespace swig

#endif
