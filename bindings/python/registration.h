#ifndef LAMIRA_BINDINGS_REGISTRATION_H
#define LAMIRA_BINDINGS_REGISTRATION_H

// The <Class>_swigregister functions: each stores the proxy class of one
// wrapped type in that type's descriptor.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

PyObject* SwigPyIterator_swigregister(PyObject* self, PyObject* args);
PyObject* VectorModulePackagePtr_swigregister(PyObject* self, PyObject* args);
PyObject* VectorVectorVectorModulePackagePtr_swigregister(PyObject* self, PyObject* args);
PyObject* VectorModuleProfile_swigregister(PyObject* self, PyObject* args);
PyObject* VectorModuleDependencies_swigregister(PyObject* self, PyObject* args);
PyObject* VectorString_swigregister(PyObject* self, PyObject* args);
PyObject* MapStringVectorString_swigregister(PyObject* self, PyObject* args);
PyObject* VectorMapStringVectorString_swigregister(PyObject* self, PyObject* args);
PyObject* ModulePackage_swigregister(PyObject* self, PyObject* args);
PyObject* ModulePackageContainer_swigregister(PyObject* self, PyObject* args);
PyObject* ModuleProfile_swigregister(PyObject* self, PyObject* args);
PyObject* ModuleDependencies_swigregister(PyObject* self, PyObject* args);

#endif
