#include "iterators.h"

namespace swig
{

SwigPyIterator::SwigPyIterator(PyObject* sequence) : sequence(sequence)
{
    Py_XINCREF(sequence);
}

SwigPyIterator::SwigPyIterator(const SwigPyIterator& other) : sequence(other.sequence)
{
    Py_XINCREF(sequence);
}

SwigPyIterator::~SwigPyIterator()
{
    Py_XDECREF(sequence);
}

SwigPyIterator* SwigPyIterator::decr(size_t)
{
    throw stop_iteration();
}

ptrdiff_t SwigPyIterator::distance(const SwigPyIterator&) const
{
    throw std::invalid_argument("operation not supported");
}

bool SwigPyIterator::equal(const SwigPyIterator&) const
{
    throw std::invalid_argument("operation not supported");
}

PyObject* SwigPyIterator::next()
{
    PyObject* object = value();
    try
    {
        incr();
    }
    catch (...)
    {
        Py_DECREF(object);
        throw;
    }
    return object;
}

PyObject* SwigPyIterator::previous()
{
    decr();
    return value();
}

SwigPyIterator* SwigPyIterator::advance(ptrdiff_t n)
{
    return n > 0 ? incr(static_cast<size_t>(n)) : decr(static_cast<size_t>(-n));
}

swig_type_info* SwigPyIterator::descriptor()
{
    static swig_type_info* const info = SWIG_TypeQuery("swig::SwigPyIterator *");
    return info;
}

} // namespace swig
