/*
 * Names the slots of the type table and declares the ways to reach it. Wrappers turn an enumerator
 * into a descriptor, start-up fetches the whole table to join it with other SWIG modules, and the
 * module's own rows can be read apart from that.
 */
#ifndef LAMIRA_BINDINGS_MODULE_TYPES_H
#define LAMIRA_BINDINGS_MODULE_TYPES_H

// The type descriptors of _module. The order is that of the sorted mangled
// names; wrappers reach a descriptor through its slot.

#include <cstddef>

#include "swig_types.h"

// Each value is the row number in own_types, and the compiler does not check that they match. A
// type inserted at slot 19 moves the present 19 to 52 up by one and makes the count 54.
enum ModuleTypeIndex : size_t
{
    SWIGTYPE_p_SornSack = 0,
    SWIGTYPE_p_VelmarDependencies = 1,
    SWIGTYPE_p_allocator_type = 2,
    SWIGTYPE_p_char = 3,
    SWIGTYPE_p_const_iterator = 4,
    SWIGTYPE_p_const_reference = 5,
    SWIGTYPE_p_const_reverse_iterator = 6,
    SWIGTYPE_p_container_type = 7,
    SWIGTYPE_p_difference_type = 8,
    SWIGTYPE_p_first_type = 9,
    SWIGTYPE_p_int = 10,
    SWIGTYPE_p_iterator = 11,
    SWIGTYPE_p_key_equal = 12,
    SWIGTYPE_p_key_type = 13,
    SWIGTYPE_p_libsorn__ModuleDependencies = 14,
    SWIGTYPE_p_libsorn__ModulePackage = 15,
    SWIGTYPE_p_libsorn__ModulePackageContainer = 16,
    SWIGTYPE_p_libsorn__ModuleProfile = 17,
    SWIGTYPE_p_libsorn__Nsvcap = 18,
    SWIGTYPE_p_libsorn__PackageSet = 19,
    SWIGTYPE_p_long_long = 20,
    SWIGTYPE_p_mapped_type = 21,
    SWIGTYPE_p_p_PyObject = 22,
    SWIGTYPE_p_reference = 23,
    SWIGTYPE_p_reverse_iterator = 24,
    SWIGTYPE_p_second_type = 25,
    SWIGTYPE_p_short = 26,
    SWIGTYPE_p_signed_char = 27,
    SWIGTYPE_p_size_type = 28,
    // Some long mangled names have short aliases from here on. Slot 32 is the allocator of a
    // vector of maps, slot 33 that of the map itself, whose elements are pairs.
    SWIGTYPE_p_allocator_VectorModuleDependencies = 29,
    SWIGTYPE_p_allocator_VectorModulePackagePtr = 30,
    SWIGTYPE_p_allocator_VectorModuleProfile = 31,
    SWIGTYPE_p_allocator_VectorMapStringVectorString = 32,
    SWIGTYPE_p_allocator_MapStringVectorString = 33,
    SWIGTYPE_p_allocator_VectorString = 34,
    SWIGTYPE_p_allocator_VectorVectorVectorModulePackagePtr = 35,
    SWIGTYPE_p_std__invalid_argument = 36,
    SWIGTYPE_p_std__lessT_std__string_t = 37,
    SWIGTYPE_p_MapStringVectorString = 38,
    SWIGTYPE_p_pair_ResolvedModules = 39,
    SWIGTYPE_p_VectorModuleDependencies = 40,
    SWIGTYPE_p_VectorModulePackagePtr = 41,
    SWIGTYPE_p_VectorModuleProfile = 42,
    SWIGTYPE_p_VectorMapStringVectorString = 43,
    SWIGTYPE_p_VectorString = 44,
    SWIGTYPE_p_VectorVectorModulePackagePtr = 45,
    SWIGTYPE_p_VectorVectorVectorModulePackagePtr = 46,
    SWIGTYPE_p_swig__SwigPyIterator = 47,
    SWIGTYPE_p_unsigned_char = 48,
    SWIGTYPE_p_unsigned_int = 49,
    SWIGTYPE_p_unsigned_long_long = 50,
    SWIGTYPE_p_unsigned_short = 51,
    SWIGTYPE_p_value_type = 52,
};

// One more than the last slot, 52; it sizes both the row array and the storage object.
constexpr size_t MODULE_TYPE_COUNT = 53;

// The descriptor the wrappers use for a slot (shared once the module joined).
swig_type_info* moduleType(ModuleTypeIndex index);

// The table to pass to SWIG_InitializeModule, once the library's globals have been initialised.
swig_module_table* moduleTypeTable();

// The module's own descriptors, before any merge.
const swig_type_info* moduleOwnTypes();

#endif
