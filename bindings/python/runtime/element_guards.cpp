#include "element_guards.h"

#include <new>
#include <unordered_map>

namespace swig
{

namespace
{

// The places of the live element references, by their wrapped objects.
std::unordered_map<const SwigPyObject*, element_place>& places()
{
    static std::unordered_map<const SwigPyObject*, element_place> by_object;
    return by_object;
}

} // namespace

PyObject* guard_element(PyObject* reference, const element_place& place)
{
    const SwigPyObject* object = SWIG_Python_GetSwigThis(reference);
    if (!object)
        return reference;
    try
    {
        places()[object] = place;
    }
    catch (const std::bad_alloc&)
    {
        Py_DECREF(reference);
        return PyErr_NoMemory();
    }
    return reference;
}

const char* element_problem(const SwigPyObject* object)
{
    if (places().empty())
        return nullptr;
    auto found = places().find(object);
    return found == places().end() ? nullptr : found->second.problem(found->second);
}

void forget_element(const SwigPyObject* object)
{
    if (!places().empty())
        places().erase(object);
}

} // namespace swig
