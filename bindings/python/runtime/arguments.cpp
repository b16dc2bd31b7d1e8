#include "arguments.h"

bool SwigStringArg::convert(PyObject* object, const swig_argument& argument)
{
    status = SWIG_AsPtr_std_string(object, &text);
    if (SWIG_IsOK(status))
        return true;
    text = nullptr;
    SWIG_Python_ArgumentError(status, argument);
    return false;
}

bool SwigStringArg::convertReference(PyObject* object, const swig_argument& argument)
{
    if (!convert(object, argument))
        return false;
    if (text)
        return true;
    SWIG_Python_NullReferenceError(argument);
    return false;
}

bool SwigStringArg::convertValue(PyObject* object, const swig_argument& argument)
{
    if (!convert(object, argument))
        return false;
    if (text)
        return true;
    SWIG_Python_ArgumentError(SWIG_TypeError, argument);
    return false;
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
