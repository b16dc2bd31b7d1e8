#ifndef LAMIRA_PYRUNTIME_SCALARS_H
#define LAMIRA_PYRUNTIME_SCALARS_H

// Conversions of strings, character buffers, integers and booleans. The
// native int and long are 32 bits wide, as on the target.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "swig_types.h"

// The descriptor of "_p_char", looked up once per process.
swig_type_info* SWIG_pchar_descriptor();

// A str becomes a new UTF-8 copy (alloc SWIG_NEWOBJ, freed with delete[]),
// a wrapped char pointer or None the pointer itself; each output optional.
int SWIG_AsCharPtrAndSize(PyObject* object, char** buffer, size_t* size, int* alloc);
// 512 with a new string, 0 with a borrowed one or null (None), or a failure.
int SWIG_AsPtr_std_string(PyObject* object, std::string** value);
// For elements of sequences and maps: never null, no new-object bit.
int SWIG_AsVal_std_string(PyObject* object, std::string* value);

// int objects in 32-bit range; -5 for other objects, -7 beyond the range.
int SWIG_AsVal_long(PyObject* object, int32_t* value);
int SWIG_AsVal_unsigned_SS_long(PyObject* object, uint32_t* value);
// Exactly bool; -1 for anything else.
int SWIG_AsVal_bool(PyObject* object, bool* value);

// Probes of overload dispatch.
bool SWIG_CheckStdString(PyObject* object);
bool SWIG_CheckCharPtr(PyObject* object);
bool SWIG_CheckLong(PyObject* object);
bool SWIG_CheckUnsignedLong(PyObject* object);
bool SWIG_CheckBool(PyObject* object);
bool SWIG_CheckPointer(PyObject* object, swig_type_info* ty);

// None for null data; bytes that are no UTF-8 decode as lone surrogates.
PyObject* SWIG_FromCharPtrAndSize(const char* data, size_t size);
PyObject* SWIG_FromCharPtr(const char* text);
PyObject* SWIG_From_std_string(const std::string& text);
PyObject* SWIG_From_long(int32_t value);
PyObject* SWIG_From_unsigned_SS_long(uint32_t value);
PyObject* SWIG_From_long_SS_long(int64_t value);
PyObject* SWIG_From_bool(bool value);

#endif
