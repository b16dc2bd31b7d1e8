// The extension module _module: its method table, constants and start-up.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <vector>

#include "method_lists.h"
#include "module_types.h"
#include "shared_table.h"

// The method table in its fixed order, ended by an empty entry.
static std::vector<PyMethodDef> methodTable()
{
    std::vector<PyMethodDef> table;
    // The count must leave out any closing null entry: Python stops reading at the first null name
    // and would miss every family appended after it.
    auto append = [&table](MethodList list) { table.insert(table.end(), list.entries, list.entries + list.count); };
    table.push_back({"SWIG_PyInstanceMethod_New", SWIG_PyInstanceMethod_New, METH_O, nullptr});
    append(iteratorMethods());
    append(vectorPackagePointerMethods());
    append(vectorPackagePointerTableMethods());
    append(vectorProfileMethods());
    append(vectorDependenciesMethods());
    append(vectorStringMethods());
    append(mapMethods());
    append(vectorMapMethods());
    append(packageMethods());
    append(containerMethods());
    append(profileMethods());
    append(dependenciesMethods());
    table.push_back({nullptr, nullptr, 0, nullptr});
    return table;
}

// Filled while the library's globals are initialised, before PyInit__module runs, so the list
// functions must not rely on dynamically initialised globals of other files. Python keeps pointers
// to these entries, so the vector must not change afterwards.
static std::vector<PyMethodDef> SwigMethods = methodTable();

// Must follow SwigMethods, since data() is read once, during initialisation. The size of -1 tells
// Python that the module keeps its state in globals.
static PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, "_module", nullptr, -1, SwigMethods.data(), nullptr, nullptr, nullptr, nullptr,
};

// The values reach Python as plain integers, so UNKNOWN and NO_ERROR, both 0, compare equal there.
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
    // Borrowed from the module, so it is not released here.
    PyObject* dictionary = PyModule_GetDict(module);
    // Joining comes before the registrations because it can replace a slot's descriptor with one
    // shared with other SWIG modules.
    SWIG_InitializeModule(moduleTypeTable());
    registerIteratorExceptionDestroy();
    registerContainerResultDestroy();
    registerVectorElementDestroy();
    for (const ModuleConstant& constant : module_constants)
        SWIG_Python_SetConstant(dictionary, constant.name, PyLong_FromLong(constant.value));
    return module;
}
