#ifndef LAMIRA_BINDINGS_METHOD_LISTS_H
#define LAMIRA_BINDINGS_METHOD_LISTS_H

// The method-table entries of each family of _module's functions, in table
// order; module.cpp joins them into the module's method table.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>

struct MethodList
{
    const PyMethodDef* entries;
    size_t count;
};

MethodList iteratorMethods();
MethodList mapMethods();
MethodList vectorPackagePointerMethods();
MethodList vectorPackagePointerTableMethods();
MethodList vectorProfileMethods();
MethodList vectorDependenciesMethods();
MethodList vectorStringMethods();
MethodList vectorMapMethods();
MethodList packageMethods();
MethodList containerMethods();
MethodList profileMethods();
MethodList dependenciesMethods();

// The comparing iterator functions raise owned copies of
// std::invalid_argument, for which no delete function exists: releasing one
// deletes the copy.
void registerIteratorExceptionDestroy();

// The pair that resolveActiveModulePackages hands to Python has no class and
// no delete function: releasing its object deletes it.
void registerContainerResultDestroy();

// Popping an element of VectorVectorVectorModulePackagePtr hands Python an
// owned inner table, a type without class or delete function: releasing its
// object deletes it.
void registerVectorElementDestroy();

#endif
