#include "errors.h"

#include <string>

PyObject* SWIG_Python_ErrorType(int status)
{
    switch (status)
    {
    case SWIG_MemoryError:
        return PyExc_MemoryError;
    case SWIG_IOError:
        return PyExc_IOError;
    case SWIG_RuntimeError:
        return PyExc_RuntimeError;
    case SWIG_IndexError:
        return PyExc_IndexError;
    case SWIG_ERROR:
    case SWIG_TypeError:
        return PyExc_TypeError;
    case SWIG_DivisionByZero:
        return PyExc_ZeroDivisionError;
    case SWIG_OverflowError:
        return PyExc_OverflowError;
    case SWIG_SyntaxError:
        return PyExc_SyntaxError;
    case SWIG_ValueError:
        return PyExc_ValueError;
    case SWIG_SystemError:
        return PyExc_SystemError;
    case SWIG_AttributeError:
        return PyExc_AttributeError;
    default:
        return PyExc_RuntimeError;
    }
}

void SWIG_Python_ArgumentError(int status, const swig_argument& argument)
{
    // The conversion raised its own ValueError (an element reference whose element is gone).
    if (status == SWIG_ValueError && PyErr_Occurred())
        return;
    PyErr_Format(SWIG_Python_ErrorType(SWIG_ArgError(status)), "in method '%s', argument %d of type '%s'",
                 argument.function, argument.number, argument.type_text);
}

void SWIG_Python_NullReferenceError(const swig_argument& argument)
{
    PyErr_Format(PyExc_ValueError, "invalid null reference in method '%s', argument %d of type '%s'", argument.function,
                 argument.number, argument.type_text);
}

void SWIG_Python_AddErrorMsg(const char* text)
{
    if (!PyErr_Occurred())
    {
        PyErr_SetString(PyExc_RuntimeError, text);
        return;
    }
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyObject* old_text = value ? PyObject_Str(value) : nullptr;
    const char* old_chars = old_text ? PyUnicode_AsUTF8(old_text) : nullptr;
    PyErr_Clear();
    PyErr_Format(type, "%s %s", old_chars ? old_chars : "", text);
    Py_XDECREF(old_text);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
}

void SWIG_Python_SetErrorObj(PyObject* type, PyObject* value)
{
    PyErr_SetObject(type, value);
    Py_XDECREF(value);
}

static PyObject* overloadError(const char* function, const char* const* prototypes, size_t prototype_count)
{
    std::string message = "Wrong number or type of arguments for overloaded function '";
    message += function;
    message += "'.\n  Possible C/C++ prototypes are:\n";
    for (size_t i = 0; i < prototype_count; ++i)
    {
        message += "    ";
        message += prototypes[i];
        message += "\n";
    }
    PyErr_SetString(PyExc_NotImplementedError, message.c_str());
    return nullptr;
}

PyObject* SWIG_Python_Dispatch(PyObject* self, PyObject* args, const char* function, const swig_overload_form* forms,
                               size_t form_count, const char* const* prototypes, size_t prototype_count)
{
    if (!PyTuple_Check(args))
        return overloadError(function, prototypes, prototype_count);
    Py_ssize_t argc = PyObject_Size(args);
    if (argc < 0)
        return overloadError(function, prototypes, prototype_count);
    PyObject* const* argv = &PyTuple_GET_ITEM(args, 0);
    for (size_t i = 0; i < form_count; ++i)
    {
        if (forms[i].arity != argc || !forms[i].matches(argv))
            continue;
        PyErr_Clear();
        return forms[i].wrapper(self, args);
    }
    return overloadError(function, prototypes, prototype_count);
}
