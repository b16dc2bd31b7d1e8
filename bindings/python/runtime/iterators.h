#ifndef LAMIRA_PYRUNTIME_ITERATORS_H
#define LAMIRA_PYRUNTIME_ITERATORS_H

// Positions in native containers handed to Python as iterator objects.
//
// Open iterators know only their position; closed iterators know the range
// they walk and keep the container's Python object alive. Every iterator also
// remembers the native container it was made from, so that reads and steps
// that would leave the container, and distances that can never be walked, are
// refused instead of touching memory outside it; and the container's state, so
// that positions in a deleted container, in storage a vector no longer has, or
// at map entries erased since, are refused (ValueError) before they are read.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <type_traits>

#include "container_states.h"
#include "sequences.h"

namespace swig
{

// Thrown when an iterator would read at or step beyond the end of its range.
struct stop_iteration
{
};

// Thrown when an iterator's position is no longer valid (ValueError).
struct invalid_position : std::logic_error
{
    using std::logic_error::logic_error;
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

    ptrdiff_t distance(const SwigPyIterator& iterator) const override
    {
        const self_type& other = same(iterator);
        if (other.container != container)
            throw std::invalid_argument("iterators of different containers");
        check_position();
        other.check_position();
        return steps(current, other.current);
    }

    // Why the position can no longer be used (its container was deleted, the
    // vector's storage moved, the map entry was erased), or null when it can.
    const char* position_problem() const
    {
        const container_state now = container_state_of(container);
        if (now.life != made.life)
            return "the iterator's container was deleted";
        if constexpr (range::random_access)
        {
            if (container->data() != storage)
                return "the vector's storage moved since the iterator was made";
            // The vector shrank below an element the iterator stood at when it was last used.
            const ptrdiff_t element = element_index();
            if (element >= static_cast<ptrdiff_t>(container->size()) && element < static_cast<ptrdiff_t>(checked_size))
                return "the iterator's element was removed from the container";
            checked_size = container->size();
        }
        else if (now.erasures != made.erasures)
        {
            if (!in_container())
                return "the iterator's map entry was erased";
            made.erasures = now.erasures;
        }
        return nullptr;
    }

  protected:
    using range = positions<OutIterator, Sequence>;

    SwigPyIterator_T(out_iterator current, Sequence* container, PyObject* sequence)
        : SwigPyIterator(sequence), current(current), container(container), made(container_state_of(container)),
          storage(storage_of(container)), checked_size(container->size())
    {
    }

    void check_position() const
    {
        if (const char* problem = position_problem())
            throw invalid_position(problem);
    }

    // Whether the position lies at an element of the container now.
    bool readable() const
    {
        if constexpr (range::random_access)
        {
            const ptrdiff_t element = element_index();
            return element >= 0 && element < static_cast<ptrdiff_t>(container->size());
        }
        else
        {
            return current != range::last(*container);
        }
    }

    out_iterator current;
    Sequence* container;

  private:
    mutable container_state made; //!< at the making, or the last check that found the position valid
    const void* storage;          //!< a vector's storage at the making
    mutable size_t checked_size;  //!< the container's size at the making or the last valid check

    // The index in storage order of the element a vector position stands at: a reverse position
    // reads the element before its base. Only for vectors whose storage is the one of the making.
    ptrdiff_t element_index() const
    {
        if constexpr (range::reverse)
            return (current.base() - container->begin()) - 1;
        else
            return current - container->begin();
    }

    static const void* storage_of(Sequence* container)
    {
        if constexpr (range::random_access)
            return container->data();
        else
            return nullptr;
    }

    // Whether a map position still stands at one of the map's nodes or its
    // end, found by comparing node positions only.
    bool in_container() const
    {
        typename Sequence::iterator node;
        if constexpr (range::reverse)
            node = current.base();
        else
            node = current;
        for (auto it = container->begin();; ++it)
        {
            if (it == node)
                return true;
            if (it == container->end())
                return false;
        }
    }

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
        this->check_position();
        if (!this->readable())
            throw stop_iteration();
        return FromOper()(static_cast<const ValueType&>(*this->current));
    }

    SwigPyIterator* incr(size_t n = 1) override
    {
        this->check_position();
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
        this->check_position();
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
        this->check_position();
        // The range was fixed when the iterator was made: the container may hold fewer elements now.
        if (!this->readable())
            throw invalid_position("the iterator's element was removed from the container");
        return FromOper()(static_cast<const ValueType&>(*this->current));
    }

    SwigPyIterator* incr(size_t n = 1) override
    {
        if (n > 0)
            this->check_position();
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
        if (n > 0)
            this->check_position();
        for (; n > 0; --n)
        {
            // A map's first entry of the making may be gone: never step before the first one now.
            if (this->current == range_begin || this->current == base::range::first(*this->container))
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
