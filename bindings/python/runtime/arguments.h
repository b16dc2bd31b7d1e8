#ifndef LAMIRA_PYRUNTIME_ARGUMENTS_H
#define LAMIRA_PYRUNTIME_ARGUMENTS_H

// Argument conversion for wrappers: each helper converts one argument and,
// on failure, raises the wrapper's argument error and returns false.
// Temporaries made for an argument are released by its holder on every path.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <string>

#include "errors.h"
#include "pyobject.h"
#include "scalars.h"
#include "sequences.h"

// Unpacks exactly count objects (at most 6) with PyArg_ParseTuple and the
// format "O...:function", so that a wrong count raises the interpreter's own
// TypeError naming the function.
bool SWIG_ParseArgs(PyObject* args, const char* function, size_t count, PyObject** objects);

// A pointer argument; None passes as a null pointer.
template <class T>
bool SWIG_ConvertPointerArg(PyObject* object, T** out, swig_type_info* ty, const swig_argument& argument, int flags = 0)
{
    void* address = nullptr;
    int status = SWIG_Python_ConvertPtrAndOwn(object, &address, ty, flags);
    if (!SWIG_IsOK(status))
    {
        SWIG_Python_ArgumentError(status, argument);
        return false;
    }
    *out = static_cast<T*>(address);
    return true;
}

// A reference argument, or the object a method works on: null is refused,
// so that no null pointer reaches the library.
template <class T>
bool SWIG_ConvertNonNullArg(PyObject* object, T** out, swig_type_info* ty, const swig_argument& argument, int flags = 0)
{
    if (!SWIG_ConvertPointerArg(object, out, ty, argument, flags))
        return false;
    if (*out)
        return true;
    SWIG_Python_NullReferenceError(argument);
    return false;
}

// An argument converted by swig::traits_asptr<T>: a string, or a container
// (a wrapped one or a Python sequence or dict), held for the time of the
// call; a value made for the call is deleted with the holder.
template <class T> class SwigValueArg
{
  public:
    SwigValueArg() = default;
    SwigValueArg(const SwigValueArg&) = delete;
    SwigValueArg& operator=(const SwigValueArg&) = delete;
    ~SwigValueArg()
    {
        if (SWIG_IsNewObj(status))
            delete value;
    }

    // A reference argument ("T const &"): None raises the null-reference
    // ValueError.
    bool convertReference(PyObject* object, const swig_argument& argument)
    {
        return convert(object, argument) && (value || fail(SWIG_Python_NullReferenceError, argument));
    }

    // A by-value argument ("T"): None raises the argument TypeError.
    bool convertValue(PyObject* object, const swig_argument& argument)
    {
        return convert(object, argument) && (value || fail(typeError, argument));
    }

    T& get() const { return *value; }

  private:
    static void typeError(const swig_argument& argument) { SWIG_Python_ArgumentError(SWIG_TypeError, argument); }

    static bool fail(void (*raise)(const swig_argument&), const swig_argument& argument)
    {
        raise(argument);
        return false;
    }

    bool convert(PyObject* object, const swig_argument& argument)
    {
        status = swig::traits_asptr<T>::asptr(object, &value);
        if (SWIG_IsOK(status))
            return true;
        value = nullptr;
        SWIG_Python_ArgumentError(status, argument);
        return false;
    }

    T* value = nullptr;
    int status = SWIG_ERROR;
};

// A std::string argument.
using SwigStringArg = SwigValueArg<std::string>;

// A character-pointer argument; None passes as a null pointer.
class SwigCharPtrArg
{
  public:
    SwigCharPtrArg() = default;
    SwigCharPtrArg(const SwigCharPtrArg&) = delete;
    SwigCharPtrArg& operator=(const SwigCharPtrArg&) = delete;
    ~SwigCharPtrArg()
    {
        if (alloc == SWIG_NEWOBJ)
            delete[] buffer;
    }

    bool convert(PyObject* object, const swig_argument& argument);
    const char* get() const { return buffer; }

  private:
    char* buffer = nullptr;
    int alloc = SWIG_OK;
};

// int and long arguments (32 bits).
bool SWIG_ConvertLongArg(PyObject* object, int32_t* out, const swig_argument& argument);
// Size and unsigned arguments (32 bits).
bool SWIG_ConvertUnsignedLongArg(PyObject* object, uint32_t* out, const swig_argument& argument);
bool SWIG_ConvertBoolArg(PyObject* object, bool* out, const swig_argument& argument);

// Start, stop and step of a slice object against a sequence of size
// elements, as 32-bit values: a missing step is 1, a missing start 0 (size - 1
// for a negative step), a missing stop size (-1 for a negative step), and a
// given negative start or stop has size added once. A member that is no int
// raises TypeError and one beyond 32 bits OverflowError, so that no unset or
// cut value reaches the slice operations.
bool SWIG_SliceIndices(PyObject* slice, size_t size, int32_t* start, int32_t* stop, int32_t* step);

#endif
