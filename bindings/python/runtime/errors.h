#ifndef LAMIRA_PYRUNTIME_ERRORS_H
#define LAMIRA_PYRUNTIME_ERRORS_H

// Status codes of conversions, the Python exceptions they stand for, argument
// and overload errors, and the translation of native exceptions.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <exception>
#include <stdexcept>

enum : int
{
    SWIG_OK = 0,
    SWIG_ERROR = -1,
    SWIG_IOError = -2,
    SWIG_RuntimeError = -3,
    SWIG_IndexError = -4,
    SWIG_TypeError = -5,
    SWIG_DivisionByZero = -6,
    SWIG_OverflowError = -7,
    SWIG_SyntaxError = -8,
    SWIG_ValueError = -9,
    SWIG_SystemError = -10,
    SWIG_AttributeError = -11,
    SWIG_MemoryError = -12,
};

// A successful status with this bit says the conversion made a new object
// that the wrapper deletes after the call.
constexpr int SWIG_NEWOBJ = 512;

inline bool SWIG_IsOK(int status)
{
    return status >= 0;
}
inline bool SWIG_IsNewObj(int status)
{
    return status >= 0 && (status & SWIG_NEWOBJ) != 0;
}
// Wrappers report a generic failure as a type mismatch.
inline int SWIG_ArgError(int status)
{
    return status == SWIG_ERROR ? SWIG_TypeError : status;
}

// The exception type of a status code (borrowed).
PyObject* SWIG_Python_ErrorType(int status);

// Where an argument of a wrapper stands, for its messages.
struct swig_argument
{
    const char* function;  // the Python name
    int number;            // 1 for the object a method works on
    const char* type_text; // the declared native type
};

// "in method 'f', argument n of type 't'" with the exception of the status;
// a ValueError the conversion raised itself stays as it is.
void SWIG_Python_ArgumentError(int status, const swig_argument& argument);
// ValueError "invalid null reference in method 'f', argument n of type 't'".
void SWIG_Python_NullReferenceError(const swig_argument& argument);

// Raises the pending exception again with " text" appended to its message,
// or RuntimeError with the text when none is pending.
void SWIG_Python_AddErrorMsg(const char* text);
// Raises type with value and drops the caller's reference to value.
void SWIG_Python_SetErrorObj(PyObject* type, PyObject* value);

// Runs call and turns a native exception into RuntimeError with its text.
template <class Call> PyObject* SWIG_Guarded(Call&& call)
{
    try
    {
        return call();
    }
    catch (const std::exception& error)
    {
        PyErr_SetString(PyExc_RuntimeError, error.what());
    }
    catch (...)
    {
        PyErr_SetString(PyExc_RuntimeError, "unknown exception");
    }
    return nullptr;
}

// The same for container operations that declare the index handler, which
// comes first: std::out_of_range becomes IndexError.
template <class Call> PyObject* SWIG_GuardedIndex(Call&& call)
{
    return SWIG_Guarded(
        [&]() -> PyObject*
        {
            try
            {
                return call();
            }
            catch (const std::out_of_range& error)
            {
                PyErr_SetString(PyExc_IndexError, error.what());
            }
            return nullptr;
        });
}

// Container operations with both handlers: std::out_of_range becomes
// IndexError and std::invalid_argument ValueError.
template <class Call> PyObject* SWIG_GuardedContainer(Call&& call)
{
    return SWIG_GuardedIndex(
        [&]() -> PyObject*
        {
            try
            {
                return call();
            }
            catch (const std::invalid_argument& error)
            {
                PyErr_SetString(PyExc_ValueError, error.what());
            }
            return nullptr;
        });
}

// One native signature of an overloaded Python function.
struct swig_overload_form
{
    Py_ssize_t arity;
    bool (*matches)(PyObject* const* argv); // probes of its arguments, left to right
    PyCFunction wrapper;                    // called with the whole argument tuple
};

// Calls the first form, in probing order, whose arity and probes fit the
// arguments; otherwise raises NotImplementedError listing the prototypes in
// declaration order. What a failed probe left pending is dropped before the
// chosen form runs.
PyObject* SWIG_Python_Dispatch(PyObject* self, PyObject* args, const char* function, const swig_overload_form* forms,
                               size_t form_count, const char* const* prototypes, size_t prototype_count);

#endif
