// The extension module _module: its method table, constants and start-up.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "module_types.h"
#include "registration.h"
#include "shared_table.h"

static PyMethodDef SwigMethods[] = {
    {"SWIG_PyInstanceMethod_New", SWIG_PyInstanceMethod_New, METH_O, nullptr},
    {"SwigPyIterator_swigregister", SwigPyIterator_swigregister, METH_VARARGS, nullptr},
    {"VectorModulePackagePtr_swigregister", VectorModulePackagePtr_swigregister, METH_VARARGS, nullptr},
    {"VectorVectorVectorModulePackagePtr_swigregister", VectorVectorVectorModulePackagePtr_swigregister, METH_VARARGS,
     nullptr},
    {"VectorModuleProfile_swigregister", VectorModuleProfile_swigregister, METH_VARARGS, nullptr},
    {"VectorModuleDependencies_swigregister", VectorModuleDependencies_swigregister, METH_VARARGS, nullptr},
    {"VectorString_swigregister", VectorString_swigregister, METH_VARARGS, nullptr},
    {"MapStringVectorString_swigregister", MapStringVectorString_swigregister, METH_VARARGS, nullptr},
    {"VectorMapStringVectorString_swigregister", VectorMapStringVectorString_swigregister, METH_VARARGS, nullptr},
    {"ModulePackage_swigregister", ModulePackage_swigregister, METH_VARARGS, nullptr},
    {"ModulePackageContainer_swigregister", ModulePackageContainer_swigregister, METH_VARARGS, nullptr},
    {"ModuleProfile_swigregister", ModuleProfile_swigregister, METH_VARARGS, nullptr},
    {"ModuleDependencies_swigregister", ModuleDependencies_swigregister, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

static PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, "_module", nullptr, -1, SwigMethods, nullptr, nullptr, nullptr, nullptr,
};

struct ModuleConstant
{
    const char* name;
    long value;
};

// The two enumerations of libsorn::ModulePackageContainer.
static const ModuleConstant module_constants[] = {
    {"ModulePackageContainer_ModuleState_UNKNOWN", 0},
    {"ModulePackageContainer_ModuleState_ENABLED", 1},
    {"ModulePackageContainer_ModuleState_DISABLED", 2},
    {"ModulePackageContainer_ModuleState_DEFAULT", 3},
    {"ModulePackageContainer_ModuleState_INSTALLED", 4},
    {"ModulePackageContainer_ModuleErrorType_NO_ERROR", 0},
    {"ModulePackageContainer_ModuleErrorType_ERROR_IN_DEFAULTS", 1},
    {"ModulePackageContainer_ModuleErrorType_ERROR", 2},
    {"ModulePackageContainer_ModuleErrorType_CANNOT_RESOLVE_MODULES", 3},
};

PyMODINIT_FUNC PyInit__module(void)
{
    PyObject* module = PyModule_Create2(&module_definition, 1013);
    if (!module)
        return nullptr;
    PyObject* dictionary = PyModule_GetDict(module);
    SWIG_InitializeModule(moduleTypeTable());
    for (const ModuleConstant& constant : module_constants)
        SWIG_Python_SetConstant(dictionary, constant.name, PyLong_FromLong(constant.value));
    return module;
}
