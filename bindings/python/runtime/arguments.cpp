#include "arguments.h"

#include <climits>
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

// A slice member as a 32-bit value; false with the exception set.
static bool sliceMember(PyObject* member, int32_t* value)
{
    if (!PyLong_Check(member))
    {
        PyErr_SetString(PyExc_TypeError, "slice indices must be integers or None");
        return false;
    }
    int overflow = 0;
    long long wide = PyLong_AsLongLongAndOverflow(member, &overflow);
    if (overflow || wide < INT32_MIN || wide > INT32_MAX)
    {
        PyErr_SetString(PyExc_OverflowError, "Python int too large to convert to C ssize_t");
        return false;
    }
    *value = static_cast<int32_t>(wide);
    return true;
}

// A start or stop: the default when missing, counted from the end when negative.
static bool sliceBound(PyObject* member, int32_t missing, int32_t size, int32_t* value)
{
    if (member == Py_None)
    {
        *value = missing;
        return true;
    }
    if (!sliceMember(member, value))
        return false;
    if (*value < 0)
        *value += size;
    return true;
}

bool SWIG_SliceIndices(PyObject* slice, size_t size, int32_t* start, int32_t* stop, int32_t* step)
{
    auto* members = reinterpret_cast<PySliceObject*>(slice);
    const int32_t n = static_cast<int32_t>(size);
    *step = 1;
    if (members->step != Py_None && !sliceMember(members->step, step))
        return false;
    return sliceBound(members->start, *step < 0 ? n - 1 : 0, n, start) &&
           sliceBound(members->stop, *step < 0 ? -1 : n, n, stop);
}
