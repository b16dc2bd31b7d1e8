#include "registration.h"

#include "module_types.h"
#include "shared_table.h"

PyObject* SwigPyIterator_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, moduleType(SWIGTYPE_p_swig__SwigPyIterator));
}

PyObject* VectorModulePackagePtr_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, moduleType(SWIGTYPE_p_VectorModulePackagePtr));
}

PyObject* VectorVectorVectorModulePackagePtr_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, moduleType(SWIGTYPE_p_VectorVectorVectorModulePackagePtr));
}

PyObject* VectorModuleProfile_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, moduleType(SWIGTYPE_p_VectorModuleProfile));
}

PyObject* VectorModuleDependencies_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, moduleType(SWIGTYPE_p_VectorModuleDependencies));
}

PyObject* VectorString_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, moduleType(SWIGTYPE_p_VectorString));
}

PyObject* MapStringVectorString_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, moduleType(SWIGTYPE_p_MapStringVectorString));
}

PyObject* VectorMapStringVectorString_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, moduleType(SWIGTYPE_p_VectorMapStringVectorString));
}

PyObject* ModulePackage_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, moduleType(SWIGTYPE_p_libsorn__ModulePackage));
}

PyObject* ModulePackageContainer_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, moduleType(SWIGTYPE_p_libsorn__ModulePackageContainer));
}

PyObject* ModuleProfile_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, moduleType(SWIGTYPE_p_libsorn__ModuleProfile));
}

PyObject* ModuleDependencies_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, moduleType(SWIGTYPE_p_libsorn__ModuleDependencies));
}
