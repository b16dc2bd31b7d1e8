#ifndef LAMIRA_BINDINGS_CLASS_WRAPPERS_H
#define LAMIRA_BINDINGS_CLASS_WRAPPERS_H

// Shared steps of the wrappers of the library's classes: the object a
// function works on (argument 1, never null), the call under exception
// translation, and the delete functions.

#include "arguments.h"
#include "module_types.h"

// Argument 1 of a class function: a wrapped object of the type, not None.
template <class T>
bool SWIG_ConvertSelf(PyObject* object, const char* function, ModuleTypeIndex type, const char* type_text, T** self)
{
    return SWIG_ConvertNonNullArg(object, self, moduleType(type), {function, 1, type_text});
}

// A function whose only argument is the object; call(self) runs with a
// native exception turned into RuntimeError.
template <class T, class Call>
PyObject* SWIG_SelfCall(PyObject* args, const char* function, ModuleTypeIndex type, const char* type_text, Call call)
{
    PyObject* object;
    T* self;
    if (!SWIG_ParseArgs(args, function, 1, &object) || !SWIG_ConvertSelf(object, function, type, type_text, &self))
        return nullptr;
    return SWIG_Guarded([&] { return call(*self); });
}

// delete_<Class>: argument 1 is disowned and deleted; None deletes nothing.
template <class T>
PyObject* SWIG_DeleteObject(PyObject* args, const char* function, ModuleTypeIndex type, const char* type_text)
{
    PyObject* object;
    T* self;
    if (!SWIG_ParseArgs(args, function, 1, &object) ||
        !SWIG_ConvertPointerArg(object, &self, moduleType(type), {function, 1, type_text}, SWIG_POINTER_DISOWN))
        return nullptr;
    delete self;
    Py_RETURN_NONE;
}

// A new object handed to its proxy class, which adopts it.
inline PyObject* SWIG_NewOwnedObject(void* address, ModuleTypeIndex type)
{
    return SWIG_Python_NewPointerObj(address, moduleType(type), SWIG_POINTER_OWN | SWIG_POINTER_NOSHADOW);
}

inline PyObject* SWIG_None()
{
    Py_RETURN_NONE;
}

#endif
