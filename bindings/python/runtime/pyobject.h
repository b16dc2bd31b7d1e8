#ifndef LAMIRA_PYRUNTIME_PYOBJECT_H
#define LAMIRA_PYRUNTIME_PYOBJECT_H

// The Python object that carries a native pointer, and the conversions
// between native pointers and Python objects.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "swig_types.h"

// Flags of SWIG_Python_NewPointerObj.
constexpr int SWIG_POINTER_OWN = 1;      // the result owns the native object
constexpr int SWIG_POINTER_NOSHADOW = 2; // return the bare object, never a proxy
// Flags of SWIG_Python_ConvertPtrAndOwn: the Python object stops owning; the
// Python object forgets the native pointer (a delete function), so that later
// calls find a null pointer instead of freed memory.
constexpr int SWIG_POINTER_DISOWN = 1;
constexpr int SWIG_POINTER_CLEAR = 8;

struct SwigPyObject
{
    // clang-format off
    PyObject_HEAD
        // clang-format on
        void* ptr;
    swig_type_info* ty;
    int own;        // 1: releasing this object deletes the native object
    PyObject* next; // a further SwigPyObject chained by append (owned)
};

// The proxy class registered for a type.
struct SwigPyClientData
{
    PyObject* klass;
    PyObject* newraw;  // the class's "__new__" when the class is no type
    PyObject* newargs; // (klass,) with newraw, else the class itself
    PyObject* destroy; // the class's "__swig_destroy__", or null
    int delargs;       // 1: destroy is called with a temporary SwigPyObject
};

// The type "SwigPyObject", made on first use; null with an exception set
// when it cannot be made.
PyTypeObject* SwigPyObject_type();

// True for objects of this module's type and of any other type of that name
// (the same type made by another binding module).
bool SwigPyObject_Check(PyObject* object);

PyObject* SwigPyObject_New(void* address, swig_type_info* ty, int own);
PyObject* SwigPyObject_repr(PyObject* object);
PyObject* SwigPyObject_richcompare(PyObject* a, PyObject* b, int operation);

// None for a null address; a proxy instance when a class is registered and
// NOSHADOW is not asked for, else the bare SwigPyObject.
PyObject* SWIG_Python_NewPointerObj(void* address, swig_type_info* ty, int flags);

// The SwigPyObject behind an object, following "this"; borrowed or null.
SwigPyObject* SWIG_Python_GetSwigThis(PyObject* object);

// Status 0 or -1. None converts to a null address. Without an address output
// the call only probes. An element reference whose element is gone converts
// to nothing: the status is SWIG_ValueError with that ValueError raised.
int SWIG_Python_ConvertPtrAndOwn(PyObject* object, void** address, swig_type_info* ty, int flags);

SwigPyClientData* SwigPyClientData_New(PyObject* klass);

// Drops the references a registration holds (the record itself stays).
void SwigPyClientData_Release(SwigPyClientData* data);

// Deletes a native object of a type for which no module function exists that
// Python could register as "__swig_destroy__" (results that Python owns but
// cannot hand back). Releasing an owned object of such a type without a
// registered destroy function calls it instead of reporting a leak.
typedef void (*swig_native_destroy)(void* address);
void SWIG_Python_SetNativeDestroy(swig_type_info* ty, swig_native_destroy destroy);

// Drops the interned attribute name "this"; it is made again on next use.
void SWIG_Python_ReleaseThisName();

#endif
