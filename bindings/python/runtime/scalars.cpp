/*
 * Converts strings, char pointers, integers and booleans between Python objects and native values.
 * Conversions from Python report a status and fill optional outputs, so the SWIG_Check probes run
 * the same code with null outputs. String input is tried as text or a char pointer first, then as
 * a wrapped std::string. The descriptors for both pointer types are looked up once and kept.
 */
#include "scalars.h"

#include <climits>
#include <cstring>

#include "errors.h"
#include "pyobject.h"

swig_type_info* SWIG_pchar_descriptor()
{
    // A separate flag records the lookup because null is a possible result: a type missing at the
    // first call stays missing.
    static bool looked_up = false;
    static swig_type_info* descriptor;
    if (!looked_up)
    {
        descriptor = SWIG_TypeQuery("_p_char");
        looked_up = true;
    }
    return descriptor;
}

// The descriptor of "std::string *", which only another module may define.
static swig_type_info* stringDescriptor()
{
    static bool looked_up = false;
    static swig_type_info* descriptor;
    if (!looked_up)
    {
        descriptor = SWIG_TypeQuery("std::string *");
        looked_up = true;
    }
    return descriptor;
}

static int unicodeAsCharPtr(PyObject* object, char** buffer, size_t* size, int* alloc)
{
    // Without alloc the caller could not learn that the buffer is its own to free.
    if (buffer && !alloc)
        return SWIG_RuntimeError;
    // Strict encoding fails for a str with lone surrogates; the exception is dropped because the
    // status alone reports it.
    PyObject* bytes = PyUnicode_AsUTF8String(object);
    if (!bytes)
    {
        PyErr_Clear();
        return SWIG_TypeError;
    }
    size_t length = static_cast<size_t>(PyBytes_GET_SIZE(bytes));
    if (alloc)
        *alloc = SWIG_NEWOBJ;
    if (buffer)
    {
        *buffer = new char[length + 1];
        // The extra byte is the terminating NUL that a bytes object keeps, and size counts it too:
        // "abc" gives 4.
        std::memcpy(*buffer, PyBytes_AS_STRING(bytes), length + 1);
    }
    if (size)
        *size = length + 1;
    Py_DECREF(bytes);
    return SWIG_OK;
}

int SWIG_AsCharPtrAndSize(PyObject* object, char** buffer, size_t* size, int* alloc)
{
    if (PyUnicode_Check(object))
        return unicodeAsCharPtr(object, buffer, size, alloc);
    swig_type_info* pchar = SWIG_pchar_descriptor();
    void* address = nullptr;
    if (!pchar || !SWIG_IsOK(SWIG_Python_ConvertPtrAndOwn(object, &address, pchar, 0)))
        return SWIG_TypeError;
    const char* text = static_cast<const char*>(address);
    if (buffer)
        *buffer = const_cast<char*>(text);
    if (size)
        *size = text ? std::strlen(text) + 1 : 0;
    if (alloc)
        *alloc = SWIG_OK;
    return SWIG_OK;
}

int SWIG_AsPtr_std_string(PyObject* object, std::string** value)
{
    char* buffer = nullptr;
    size_t size = 0;
    int alloc = SWIG_OK;
    if (SWIG_IsOK(SWIG_AsCharPtrAndSize(object, &buffer, &size, &alloc)))
    {
        if (!buffer)
        {
            if (value)
                *value = nullptr;
            return SWIG_OK;
        }
        // Dropping the counted NUL leaves the text length. For a str, size comes from the encoded
        // bytes, so NULs inside the text survive.
        if (value)
            *value = new std::string(buffer, size - 1);
        if (alloc == SWIG_NEWOBJ)
            delete[] buffer;
        // A probe with a null value gets this status too, though no string was made.
        return SWIG_NEWOBJ;
    }
    swig_type_info* descriptor = stringDescriptor();
    if (!descriptor)
        return SWIG_ERROR;
    void* address = nullptr;
    int status = SWIG_Python_ConvertPtrAndOwn(object, &address, descriptor, 0);
    if (SWIG_IsOK(status) && value)
        *value = static_cast<std::string*>(address);
    return status;
}

int SWIG_AsVal_std_string(PyObject* object, std::string* value)
{
    std::string* converted = nullptr;
    int status = SWIG_AsPtr_std_string(object, &converted);
    if (!SWIG_IsOK(status))
        return status;
    // None arrives as a null pointer, which has no value to copy.
    if (!converted)
        return SWIG_ERROR;
    if (value)
        *value = *converted;
    if (SWIG_IsNewObj(status))
        delete converted;
    return status & ~SWIG_NEWOBJ;
}

int SWIG_AsVal_long(PyObject* object, int32_t* value)
{
    // bool is a subclass of int, so True passes here and gives 1.
    if (!PyLong_Check(object))
        return SWIG_TypeError;
    long long wide = PyLong_AsLongLong(object);
    // A result of -1 can be a real value or an error; only the pending exception tells them apart.
    if (PyErr_Occurred())
    {
        PyErr_Clear();
        return SWIG_OverflowError;
    }
    if (wide < INT32_MIN || wide > INT32_MAX)
        return SWIG_OverflowError;
    if (value)
        *value = static_cast<int32_t>(wide);
    return SWIG_OK;
}

int SWIG_AsVal_unsigned_SS_long(PyObject* object, uint32_t* value)
{
    if (!PyLong_Check(object))
        return SWIG_TypeError;
    // Negative ints raise OverflowError here, so -1 ends as SWIG_OverflowError, not as 4294967295.
    unsigned long long wide = PyLong_AsUnsignedLongLong(object);
    if (PyErr_Occurred())
    {
        PyErr_Clear();
        return SWIG_OverflowError;
    }
    if (wide > UINT32_MAX)
        return SWIG_OverflowError;
    if (value)
        *value = static_cast<uint32_t>(wide);
    return SWIG_OK;
}

int SWIG_AsVal_bool(PyObject* object, bool* value)
{
    if (!PyBool_Check(object))
        return SWIG_ERROR;
    int truth = PyObject_IsTrue(object);
    if (truth < 0)
    {
        PyErr_Clear();
        return SWIG_ERROR;
    }
    if (value)
        *value = truth != 0;
    return SWIG_OK;
}

bool SWIG_CheckStdString(PyObject* object)
{
    return SWIG_IsOK(SWIG_AsPtr_std_string(object, nullptr));
}

bool SWIG_CheckCharPtr(PyObject* object)
{
    // Even without outputs a str is encoded, so one that has no UTF-8 form fails the probe.
    return SWIG_IsOK(SWIG_AsCharPtrAndSize(object, nullptr, nullptr, nullptr));
}

bool SWIG_CheckLong(PyObject* object)
{
    return SWIG_IsOK(SWIG_AsVal_long(object, nullptr));
}

bool SWIG_CheckUnsignedLong(PyObject* object)
{
    return SWIG_IsOK(SWIG_AsVal_unsigned_SS_long(object, nullptr));
}

bool SWIG_CheckBool(PyObject* object)
{
    return SWIG_IsOK(SWIG_AsVal_bool(object, nullptr));
}

bool SWIG_CheckPointer(PyObject* object, swig_type_info* ty)
{
    return SWIG_IsOK(SWIG_Python_ConvertPtrAndOwn(object, nullptr, ty, 0));
}

PyObject* SWIG_FromCharPtrAndSize(const char* data, size_t size)
{
    if (!data)
        Py_RETURN_NONE;
    // Data too long for a 32-bit Python size is lent as a char pointer that Python does not own.
    if (size > static_cast<size_t>(INT32_MAX))
    {
        swig_type_info* pchar = SWIG_pchar_descriptor();
        if (pchar)
            return SWIG_Python_NewPointerObj(const_cast<char*>(data), pchar, 0);
        Py_RETURN_NONE;
    }
    return PyUnicode_DecodeUTF8(data, static_cast<Py_ssize_t>(size), "surrogateescape");
}

PyObject* SWIG_FromCharPtr(const char* text)
{
    return SWIG_FromCharPtrAndSize(text, text ? std::strlen(text) : 0);
}

PyObject* SWIG_From_std_string(const std::string& text)
{
    // data() is never null, so an empty string gives an empty str, not None; the explicit size
    // keeps embedded NULs.
    return SWIG_FromCharPtrAndSize(text.data(), text.size());
}

PyObject* SWIG_From_long(int32_t value)
{
    return PyLong_FromLong(value);
}

PyObject* SWIG_From_unsigned_SS_long(uint32_t value)
{
    // With a 32-bit long, 3000000000 would turn negative, so the upper half takes the unsigned
    // call.
    if (value > static_cast<uint32_t>(INT32_MAX))
        return PyLong_FromUnsignedLong(value);
    return PyLong_FromLong(static_cast<long>(value));
}

PyObject* SWIG_From_long_SS_long(int64_t value)
{
    // Only values that fit 32 bits may be narrowed to long; 2147483648 goes through long long.
    if (value < INT32_MIN || value > INT32_MAX)
        return PyLong_FromLongLong(value);
    return PyLong_FromLong(static_cast<long>(value));
}

PyObject* SWIG_From_bool(bool value)
{
    return PyBool_FromLong(value);
}
