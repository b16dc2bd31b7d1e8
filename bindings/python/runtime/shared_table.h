#ifndef LAMIRA_PYRUNTIME_SHARED_TABLE_H
#define LAMIRA_PYRUNTIME_SHARED_TABLE_H

// Joining a module's descriptors to the type table that all binding modules
// of the process share through a capsule, and class registration.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "swig_types.h"

constexpr const char* SWIG_CAPSULE_NAME = "swig_runtime_data4.type_pointer_capsule";

// Joins table to the shared list; the first initialisation in the process
// also merges its descriptors with those of the other modules.
void SWIG_InitializeModule(swig_module_table* table);

// This module's table once SWIG_InitializeModule ran, else null.
swig_module_table* SWIG_Python_OwnModuleTable();

// The capsule's destructor.
void SWIG_Python_DestroyModule(PyObject* capsule);

// Stores value under name and drops the caller's reference to it.
void SWIG_Python_SetConstant(PyObject* dictionary, const char* name, PyObject* value);

// Body of the <Class>_swigregister functions: one class argument.
PyObject* SWIG_Python_RegisterClass(PyObject* args, swig_type_info* ty);

// Python function SWIG_PyInstanceMethod_New (one object).
PyObject* SWIG_PyInstanceMethod_New(PyObject* self, PyObject* function);

#endif
