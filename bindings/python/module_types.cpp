/*
 * Holds the static table that describes the C++ types known to the extension module, and gives
 * access to it by slot number. The literal rows feed one storage object, which supplies both the
 * table handed to the SWIG runtime at start-up and the descriptors that wrappers ask for later.
 * PyInit__module passes that table to SWIG_InitializeModule, and from then on a slot may lead to a
 * descriptor shared with another SWIG module. The untouched starting point stays reachable through
 * a separate accessor. Row order, enumerators and count depend on one another and have to change
 * together.
 */
#include "module_types.h"

// Each row gives the mangled name, the readable spellings separated by bars, and empty fields for
// dynamic cast, cast list, client data and ownership. The mangled name identifies a type across
// SWIG modules, so a changed spelling stops it from being shared. In _p_std__lessT_std__string_t,
// the leading _p_ marks a pointer, a double underscore stands for the scope operator, and T_ and
// _t enclose the template arguments. Rows must stay sorted by byte value, because SWIG finds
// mangled names by binary search; capitals sort first, which puts _p_SornSack and
// _p_VelmarDependencies before _p_allocator_type.
static swig_type_info own_types[MODULE_TYPE_COUNT] = {
    {"_p_SornSack", "SornSack *", nullptr, nullptr, nullptr, 0},
    {"_p_VelmarDependencies", "VelmarDependencies *", nullptr, nullptr, nullptr, 0},
    {"_p_allocator_type", "allocator_type *", nullptr, nullptr, nullptr, 0},
    {"_p_char", "char *", nullptr, nullptr, nullptr, 0},
    {"_p_const_iterator", "const_iterator *", nullptr, nullptr, nullptr, 0},
    {"_p_const_reference", "const_reference *", nullptr, nullptr, nullptr, 0},
    {"_p_const_reverse_iterator", "const_reverse_iterator *", nullptr, nullptr, nullptr, 0},
    {"_p_container_type", "container_type *", nullptr, nullptr, nullptr, 0},
    {"_p_difference_type", "difference_type *", nullptr, nullptr, nullptr, 0},
    {"_p_first_type", "first_type *", nullptr, nullptr, nullptr, 0},
    {"_p_int", "intptr_t *|int *|int_least32_t *|int_fast32_t *|int32_t *|Id *|int_fast16_t *", nullptr, nullptr,
     nullptr, 0},
    {"_p_iterator", "iterator *", nullptr, nullptr, nullptr, 0},
    {"_p_key_equal", "key_equal *", nullptr, nullptr, nullptr, 0},
    {"_p_key_type", "key_type *", nullptr, nullptr, nullptr, 0},
    {"_p_libsorn__ModuleDependencies",
     "libsorn::ModuleDependencies *|std::vector< libsorn::ModuleDependencies >::value_type *|ModuleDependencies *",
     nullptr, nullptr, nullptr, 0},
    {"_p_libsorn__ModulePackage", "std::vector< libsorn::ModulePackage * >::value_type|libsorn::ModulePackage *",
     nullptr, nullptr, nullptr, 0},
    {"_p_libsorn__ModulePackageContainer", "libsorn::ModulePackageContainer *", nullptr, nullptr, nullptr, 0},
    {"_p_libsorn__ModuleProfile",
     "std::vector< libsorn::ModuleProfile >::value_type *|libsorn::ModuleProfile *|ModuleProfile *", nullptr, nullptr,
     nullptr, 0},
    {"_p_libsorn__Nsvcap", "libsorn::Nsvcap *", nullptr, nullptr, nullptr, 0},
    {"_p_libsorn__PackageSet", "libsorn::PackageSet *", nullptr, nullptr, nullptr, 0},
    {"_p_long_long", "int_least64_t *|int_fast64_t *|int64_t *|long long *|intmax_t *", nullptr, nullptr, nullptr, 0},
    {"_p_mapped_type", "mapped_type *", nullptr, nullptr, nullptr, 0},
    {"_p_p_PyObject", "PyObject **", nullptr, nullptr, nullptr, 0},
    {"_p_reference", "reference *", nullptr, nullptr, nullptr, 0},
    {"_p_reverse_iterator", "reverse_iterator *", nullptr, nullptr, nullptr, 0},
    {"_p_second_type", "second_type *", nullptr, nullptr, nullptr, 0},
    {"_p_short", "short *|int_least16_t *|int16_t *", nullptr, nullptr, nullptr, 0},
    {"_p_signed_char", "signed char *|int_least8_t *|int_fast8_t *|int8_t *", nullptr, nullptr, nullptr, 0},
    {"_p_size_type", "size_type *", nullptr, nullptr, nullptr, 0},
    {"_p_std__allocatorT_libsorn__ModuleDependencies_t",
     "std::vector< libsorn::ModuleDependencies >::allocator_type *|std::allocator< libsorn::ModuleDependencies > *",
     nullptr, nullptr, nullptr, 0},
    {"_p_std__allocatorT_libsorn__ModulePackage_p_t",
     "std::vector< libsorn::ModulePackage * >::allocator_type *|std::allocator< libsorn::ModulePackage * > *", nullptr,
     nullptr, nullptr, 0},
    {"_p_std__allocatorT_libsorn__ModuleProfile_t",
     "std::vector< libsorn::ModuleProfile >::allocator_type *|std::allocator< libsorn::ModuleProfile > *", nullptr,
     nullptr, nullptr, 0},
    {"_p_std__allocatorT_std__mapT_std__string_std__vectorT_std__string_std__allocatorT_std__string_t_t_std__lessT_std_"
     "_string_t_std__allocatorT_std__pairT_std__string_const_std__vectorT_std__string_std__allocatorT_std__string_t_t_"
     "t_t_t_t",
     "std::allocator< std::map< std::string,std::vector< std::string,std::allocator< std::string > >,std::less< "
     "std::string >,std::allocator< std::pair< std::string const,std::vector< std::string,std::allocator< std::string "
     "> > > > > > *|std::vector< std::map< std::string,std::vector< std::string > > >::allocator_type *",
     nullptr, nullptr, nullptr, 0},
    {"_p_std__allocatorT_std__pairT_std__string_const_std__vectorT_std__string_std__allocatorT_std__string_t_t_t_t",
     "std::map< std::string,std::vector< std::string > >::allocator_type *|std::allocator< std::pair< std::string "
     "const,std::vector< std::string,std::allocator< std::string > > > > *",
     nullptr, nullptr, nullptr, 0},
    {"_p_std__allocatorT_std__string_t", "std::vector< std::string >::allocator_type *|std::allocator< std::string > *",
     nullptr, nullptr, nullptr, 0},
    {"_p_std__allocatorT_std__vectorT_std__vectorT_libsorn__ModulePackage_p_std__allocatorT_libsorn__ModulePackage_p_t_"
     "t_std__allocatorT_std__vectorT_libsorn__ModulePackage_p_std__allocatorT_libsorn__ModulePackage_p_t_t_t_t_t",
     "std::allocator< std::vector< std::vector< libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > "
     ">,std::allocator< std::vector< libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > > > > > "
     "*|std::vector< std::vector< std::vector< libsorn::ModulePackage * > > >::allocator_type *",
     nullptr, nullptr, nullptr, 0},
    {"_p_std__invalid_argument", "std::invalid_argument *", nullptr, nullptr, nullptr, 0},
    {"_p_std__lessT_std__string_t", "std::less< std::string > *", nullptr, nullptr, nullptr, 0},
    {"_p_std__mapT_std__string_std__vectorT_std__string_std__allocatorT_std__string_t_t_std__lessT_std__string_t_std__"
     "allocatorT_std__pairT_std__string_const_std__vectorT_std__string_std__allocatorT_std__string_t_t_t_t_t",
     "std::map< std::string,std::vector< std::string > > *|std::map< std::string,std::vector< "
     "std::string,std::allocator< std::string > > > *|std::map< std::string,std::vector< std::string,std::allocator< "
     "std::string > >,std::less< std::string >,std::allocator< std::pair< std::string const,std::vector< "
     "std::string,std::allocator< std::string > > > > > *",
     nullptr, nullptr, nullptr, 0},
    {"_p_std__pairT_std__vectorT_std__vectorT_std__string_std__allocatorT_std__string_t_t_std__allocatorT_std__vectorT_"
     "std__string_std__allocatorT_std__string_t_t_t_t_libsorn__ModulePackageContainer__ModuleErrorType_t",
     "std::pair< std::vector< std::vector< std::string,std::allocator< std::string > >,std::allocator< std::vector< "
     "std::string,std::allocator< std::string > > > >,enum libsorn::ModulePackageContainer::ModuleErrorType > "
     "*|std::pair< std::vector< std::vector< std::string,std::allocator< std::string > >,std::allocator< std::vector< "
     "std::string,std::allocator< std::string > > > >,libsorn::ModulePackageContainer::ModuleErrorType > *",
     nullptr, nullptr, nullptr, 0},
    {"_p_std__vectorT_libsorn__ModuleDependencies_std__allocatorT_libsorn__ModuleDependencies_t_t",
     "std::vector< libsorn::ModuleDependencies > *|std::vector< ModuleDependencies > *|std::vector< "
     "libsorn::ModuleDependencies,std::allocator< libsorn::ModuleDependencies > > *",
     nullptr, nullptr, nullptr, 0},
    {"_p_std__vectorT_libsorn__ModulePackage_p_std__allocatorT_libsorn__ModulePackage_p_t_t",
     "std::vector< libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > > *|std::vector< "
     "libsorn::ModulePackage * > *",
     nullptr, nullptr, nullptr, 0},
    {"_p_std__vectorT_libsorn__ModuleProfile_std__allocatorT_libsorn__ModuleProfile_t_t",
     "std::vector< libsorn::ModuleProfile,std::allocator< libsorn::ModuleProfile > > *|std::vector< "
     "libsorn::ModuleProfile > *",
     nullptr, nullptr, nullptr, 0},
    {"_p_std__vectorT_std__mapT_std__string_std__vectorT_std__string_std__allocatorT_std__string_t_t_std__lessT_std__"
     "string_t_std__allocatorT_std__pairT_std__string_const_std__vectorT_std__string_std__allocatorT_std__string_t_t_t_"
     "t_t_std__allocatorT_std__mapT_std__string_std__vectorT_std__string_std__allocatorT_std__string_t_t_std__lessT_"
     "std__string_t_std__allocatorT_std__pairT_std__string_const_std__vectorT_std__string_std__allocatorT_std__string_"
     "t_t_t_t_t_t_t",
     "std::vector< std::map< std::string,std::vector< std::string > > > *|std::vector< std::map< "
     "std::string,std::vector< std::string,std::allocator< std::string > >,std::less< std::string >,std::allocator< "
     "std::pair< std::string const,std::vector< std::string,std::allocator< std::string > > > > >,std::allocator< "
     "std::map< std::string,std::vector< std::string,std::allocator< std::string > >,std::less< std::string "
     ">,std::allocator< std::pair< std::string const,std::vector< std::string,std::allocator< std::string > > > > > > "
     "> *|std::vector< std::map< std::string,std::vector< std::string,std::allocator< std::string > >,std::less< "
     "std::string >,std::allocator< std::pair< std::string const,std::vector< std::string,std::allocator< std::string "
     "> > > > > > *",
     nullptr, nullptr, nullptr, 0},
    {"_p_std__vectorT_std__string_std__allocatorT_std__string_t_t",
     "std::vector< std::string,std::allocator< std::string > > *|std::vector< std::string > *", nullptr, nullptr,
     nullptr, 0},
    {"_p_std__vectorT_std__vectorT_libsorn__ModulePackage_p_std__allocatorT_libsorn__ModulePackage_p_t_t_std__"
     "allocatorT_std__vectorT_libsorn__ModulePackage_p_std__allocatorT_libsorn__ModulePackage_p_t_t_t_t",
     "std::vector< std::vector< libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > >,std::allocator< "
     "std::vector< libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > > > > *|std::vector< "
     "std::vector< std::vector< libsorn::ModulePackage * > > >::value_type *",
     nullptr, nullptr, nullptr, 0},
    {"_p_std__vectorT_std__vectorT_std__vectorT_libsorn__ModulePackage_p_std__allocatorT_libsorn__ModulePackage_p_t_t_"
     "std__allocatorT_std__vectorT_libsorn__ModulePackage_p_std__allocatorT_libsorn__ModulePackage_p_t_t_t_t_std__"
     "allocatorT_std__vectorT_std__vectorT_libsorn__ModulePackage_p_std__allocatorT_libsorn__ModulePackage_p_t_t_std__"
     "allocatorT_std__vectorT_libsorn__ModulePackage_p_std__allocatorT_libsorn__ModulePackage_p_t_t_t_t_t_t",
     "std::vector< std::vector< std::vector< libsorn::ModulePackage * > > > *|std::vector< std::vector< std::vector< "
     "libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > >,std::allocator< std::vector< "
     "libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > > > >,std::allocator< std::vector< "
     "std::vector< libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > >,std::allocator< std::vector< "
     "libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > > > > > > *|std::vector< std::vector< "
     "std::vector< libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > >,std::allocator< std::vector< "
     "libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > > > > > *",
     nullptr, nullptr, nullptr, 0},
    {"_p_swig__SwigPyIterator", "swig::SwigPyIterator *", nullptr, nullptr, nullptr, 0},
    {"_p_unsigned_char", "unsigned char *|uint_least8_t *|uint_fast8_t *|uint8_t *", nullptr, nullptr, nullptr, 0},
    {"_p_unsigned_int", "uintptr_t *|uint_least32_t *|uint_fast32_t *|uint32_t *|unsigned int *|uint_fast16_t *",
     nullptr, nullptr, nullptr, 0},
    {"_p_unsigned_long_long", "uint_least64_t *|uint_fast64_t *|uint64_t *|unsigned long long *|uintmax_t *", nullptr,
     nullptr, nullptr, 0},
    {"_p_unsigned_short", "unsigned short *|uint_least16_t *|uint16_t *", nullptr, nullptr, nullptr, 0},
    {"_p_value_type", "value_type *", nullptr, nullptr, nullptr, 0},
};

// The only storage object of the module; both moduleType and moduleTypeTable answer from it, so
// what start-up does to the table is what the wrappers see. The rows above consist of literals and
// null pointers and are defined earlier in the file, so they are filled in before this constructor
// receives them. Other files' static initialisers have no such guarantee: their order relative to
// this object is unspecified, so they must not call the two functions. The template argument must
// equal the array's length; too many rows fail to compile, but a missing row leaves a last entry
// with a null name.
static swig_module_storage<MODULE_TYPE_COUNT> storage(own_types);

// The index must be one of the enumerators, which run from 0 to 52; no range check is made here. A
// plain integer does not convert to the enumeration without a cast, which keeps stray numbers out
// of calls. The descriptor is not the caller's to free. A pointer fetched before
// SWIG_InitializeModule may differ from the one returned afterwards, so fetch it again after
// start-up instead of keeping an early one.
swig_type_info* moduleType(ModuleTypeIndex index)
{
    // For example, SWIGTYPE_p_VectorString is 44 and selects the slot whose own row is the vector
    // of std::string. If another loaded SWIG module already describes that type under the same
    // mangled name, the slot can lead to that module's descriptor instead.
    return storage.type(index);
}

// Start-up passes this table to SWIG_InitializeModule, which links it with the tables of other
// SWIG modules in the process. It has to stay valid for as long as those modules can search it,
// which the static lifetime of the storage object provides.
swig_module_table* moduleTypeTable()
{
    // Returns the storage object's own table, not a fresh one, so joining it also affects later
    // moduleType calls.
    return storage.moduleTable();
}

// Bypasses the storage object, so row i here and moduleType for slot i can be different addresses
// once another module shares the type. Compare the two by mangled name and not by pointer. The
// result carries no length: valid rows are 0 up to MODULE_TYPE_COUNT - 1, and no null entry marks
// the end.
const swig_type_info* moduleOwnTypes()
{
    // The array decays to a pointer to row 0, the _p_SornSack entry; adding an enumerator's value
    // gives the matching row.
    return own_types;
}
