#ifndef LAMIRA_PYRUNTIME_ELEMENT_GUARDS_H
#define LAMIRA_PYRUNTIME_ELEMENT_GUARDS_H

// Element references: wrapped objects that point into a vector's storage (the
// element reads of vectors of objects). They do not keep their vector alive;
// instead each remembers where it points, so that a use after the vector was
// deleted, replaced its storage or shrank below the element is refused
// (ValueError) before the element is read. Called with the interpreter's lock
// held, like everything of the module.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>

#include "container_states.h"
#include "pyobject.h"

namespace swig
{

// Where an element reference points.
struct element_place
{
    const void* container;
    container_state made; // the vector's state when the reference was made
    const void* storage;  // the vector's storage then
    size_t index;
    // Why the element can no longer be used, or null when it can.
    const char* (*problem)(const element_place& place);
};

// Remembers the place of the wrapped object behind reference (a proxy or a
// SwigPyObject); returns reference, or null (with the reference dropped) when
// no memory is left to remember it.
PyObject* guard_element(PyObject* reference, const element_place& place);

// Why the wrapped object's element can no longer be used; null when it can
// or when the object is no element reference.
const char* element_problem(const SwigPyObject* object);

// The object is going away: its place is forgotten.
void forget_element(const SwigPyObject* object);

template <class Vector> const char* vector_element_problem(const element_place& place)
{
    if (container_state_of(place.container).life != place.made.life)
        return "the element's vector was deleted";
    const auto* vector = static_cast<const Vector*>(place.container);
    if (static_cast<const void*>(vector->data()) != place.storage)
        return "the vector's storage moved since the element was read";
    if (place.index >= vector->size())
        return "the element was removed from its vector";
    return nullptr;
}

// A reference to element index of vector, guarded.
template <class Vector> PyObject* guarded_element(PyObject* reference, const Vector& vector, size_t index)
{
    if (!reference)
        return nullptr;
    return guard_element(reference, element_place{&vector, container_state_of(&vector), vector.data(), index,
                                                  vector_element_problem<Vector>});
}

} // namespace swig

#endif
