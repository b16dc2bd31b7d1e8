#include "arguments.h"

#include <string>

bool SWIG_ParseArgs(PyObject* args, const char* function, size_t count, PyObject** objects)
{
    std::string format(count, 'O');
    format += ':';
    format += function;
    const char* f = format.c_str();
    PyObject** o = objects;
    switch (count)
    {
    case 0:
        return PyArg_ParseTuple(args, f);
    case 1:
        return PyArg_ParseTuple(args, f, &o[0]);
    case 2:
        return PyArg_ParseTuple(args, f, &o[0], &o[1]);
    case 3:
        return PyArg_ParseTuple(args, f, &o[0], &o[1], &o[2]);
    case 4:
        return PyArg_ParseTuple(args, f, &o[0], &o[1], &o[2], &o[3]);
    case 5:
        return PyArg_ParseTuple(args, f, &o[0], &o[1], &o[2], &o[3], &o[4]);
    case 6:
        return PyArg_ParseTuple(args, f, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5]);
    default:
        PyErr_Format(PyExc_SystemError, "%s: too many arguments to unpack", function);
        return false;
    }
}

bool SwigCharPtrArg::convert(PyObject* object, const swig_argument& argument)
{
    int status = SWIG_AsCharPtrAndSize(object, &buffer, nullptr, &alloc);
    if (SWIG_IsOK(status))
        return true;
    buffer = nullptr;
    alloc = SWIG_OK;
    SWIG_Python_ArgumentError(status, argument);
    return false;
}

bool SWIG_ConvertLongArg(PyObject* object, int32_t* out, const swig_argument& argument)
{
    int status = SWIG_AsVal_long(object, out);
    if (!SWIG_IsOK(status))
        SWIG_Python_ArgumentError(status, argument);
    return SWIG_IsOK(status);
}

bool SWIG_ConvertUnsignedLongArg(PyObject* object, uint32_t* out, const swig_argument& argument)
{
    int status = SWIG_AsVal_unsigned_SS_long(object, out);
    if (!SWIG_IsOK(status))
        SWIG_Python_ArgumentError(status, argument);
    return SWIG_IsOK(status);
}

bool SWIG_ConvertBoolArg(PyObject* object, bool* out, const swig_argument& argument)
{
    int status = SWIG_AsVal_bool(object, out);
    if (!SWIG_IsOK(status))
        SWIG_Python_ArgumentError(status, argument);
    return SWIG_IsOK(status);
}
