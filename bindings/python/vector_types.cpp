// The six vector types of _module: their element kinds, largest element
// counts on the target and message texts, each instantiating the 34
// functions of vector_wrappers.h.

#include "method_lists.h"
#include "registration.h"
#include "vector_elements.h"
#include "vector_wrappers.h"

namespace
{

// The target's std::vector<T>::max_size(): the largest signed 32-bit size in
// bytes divided by the element width there.
constexpr size_t target_max_size(size_t target_element_width)
{
    // The division rounds down: 2147483647 / 24 gives 89478485, with 7 bytes left over. The result
    // depends only on the width passed in, not on the platform this is compiled for.
    return 0x7fffffffu / target_element_width;
}

// Element widths on the 32-bit target.
constexpr size_t pointer_width = 4;
// These widths are written out and not taken from sizeof, because the compiling platform may lay
// out its own types differently and the limits would then change with it.
constexpr size_t string_width = 24;
constexpr size_t map_width = 24;
// Three 4-byte pointers.
constexpr size_t vector_width = 12;

// Adjacent string literals are joined at compile time, so these pieces build the long type names
// used in the message texts below. The spaces inside the angle brackets are part of the resulting
// text and must be kept.
#define LAMIRA_PACKAGES "libsorn::ModulePackage *"
#define LAMIRA_PACKAGES_FULL "std::vector< " LAMIRA_PACKAGES ",std::allocator< " LAMIRA_PACKAGES " > >"
// Nests the previous text once more, giving a vector of vectors with the allocators spelled out at
// both levels.
#define LAMIRA_PACKAGES2_FULL "std::vector< " LAMIRA_PACKAGES_FULL ",std::allocator< " LAMIRA_PACKAGES_FULL " > >"
#define LAMIRA_STRINGS_FULL "std::vector< std::string,std::allocator< std::string > >"
// The pair's key type is split over two literals; the space that ends the first one keeps
// "std::string const" apart.
#define LAMIRA_MAP_FULL                                                                                                \
    "std::map< std::string," LAMIRA_STRINGS_FULL ",std::less< std::string >,std::allocator< std::pair< std::string "   \
    "const," LAMIRA_STRINGS_FULL " > > >"

// A compile-time description of one vector type, passed to VectorWrappers as its template
// argument; the five structs after it have the same members. The element kind decides how values
// are converted and handed back. Here the vector stores bare pointers, so removing an element
// never deletes a package.
struct PackagePointers
{
    using element = PackageElement;
    static constexpr const char* family = "VectorModulePackagePtr";
    static constexpr ModuleTypeIndex type = SWIGTYPE_p_VectorModulePackagePtr;
    static constexpr ModuleTypeIndex allocator = SWIGTYPE_p_allocator_VectorModulePackagePtr;
    static constexpr size_t max_size = target_max_size(pointer_width);
    static constexpr const char* class_text = "std::vector< " LAMIRA_PACKAGES " >";
    // The texts are separate members because some types spell the same vector differently from one
    // message to another; where they agree, one is defined through the other.
    static constexpr const char* element_text = class_text;
    static constexpr const char* whole_text = class_text;
    static constexpr const char* sequence_text = LAMIRA_PACKAGES_FULL;
    // True for this type alone, the only one of the six whose elements are themselves pointers.
    static constexpr bool value_by_pointer = true;
    static constexpr PyCFunction swigregister = VectorModulePackagePtr_swigregister;
};

// Each element is itself a vector of vectors of package pointers. Reading one in place gives
// Python a reference into this vector, while removing one gives it an owned object.
struct PackagePointerTables
{
    using element = WrappedElement<PackageVectorVector, SWIGTYPE_p_VectorVectorModulePackagePtr>;
    static constexpr const char* family = "VectorVectorVectorModulePackagePtr";
    static constexpr ModuleTypeIndex type = SWIGTYPE_p_VectorVectorVectorModulePackagePtr;
    static constexpr ModuleTypeIndex allocator = SWIGTYPE_p_allocator_VectorVectorVectorModulePackagePtr;
    // The element is a vector, so its own 12 bytes count and not what it holds: 2147483647 / 12
    // gives 178956970.
    static constexpr size_t max_size = target_max_size(vector_width);
    static constexpr const char* class_text = "std::vector< std::vector< std::vector< " LAMIRA_PACKAGES " > > >";
    static constexpr const char* element_text = class_text;
    // Here the element type is spelled with its allocators but the outer vector without one; the
    // sequence text spells them at every level.
    static constexpr const char* whole_text = "std::vector< " LAMIRA_PACKAGES2_FULL " >";
    static constexpr const char* sequence_text =
        "std::vector< " LAMIRA_PACKAGES2_FULL ",std::allocator< " LAMIRA_PACKAGES2_FULL " > >";
    static constexpr bool value_by_pointer = false;
    static constexpr PyCFunction swigregister = VectorVectorVectorModulePackagePtr_swigregister;
};

struct Profiles
{
    using element = WrappedElement<libsorn::ModuleProfile, SWIGTYPE_p_libsorn__ModuleProfile>;
    static constexpr const char* family = "VectorModuleProfile";
    static constexpr ModuleTypeIndex type = SWIGTYPE_p_VectorModuleProfile;
    static constexpr ModuleTypeIndex allocator = SWIGTYPE_p_allocator_VectorModuleProfile;
    // A profile counts as one pointer wide on the target, which gives the same limit as for
    // package pointers, 536870911.
    static constexpr size_t max_size = target_max_size(pointer_width);
    static constexpr const char* class_text = "std::vector< libsorn::ModuleProfile >";
    static constexpr const char* element_text = class_text;
    static constexpr const char* whole_text = class_text;
    static constexpr const char* sequence_text =
        "std::vector< libsorn::ModuleProfile,std::allocator< libsorn::ModuleProfile > >";
    static constexpr bool value_by_pointer = false;
    static constexpr PyCFunction swigregister = VectorModuleProfile_swigregister;
};

struct Dependencies
{
    using element = WrappedElement<libsorn::ModuleDependencies, SWIGTYPE_p_libsorn__ModuleDependencies>;
    static constexpr const char* family = "VectorModuleDependencies";
    static constexpr ModuleTypeIndex type = SWIGTYPE_p_VectorModuleDependencies;
    static constexpr ModuleTypeIndex allocator = SWIGTYPE_p_allocator_VectorModuleDependencies;
    static constexpr size_t max_size = target_max_size(pointer_width);
    // The class text leaves out the namespace and the element text has it. This is the only type
    // where the two differ, so neither can be defined through the other.
    static constexpr const char* class_text = "std::vector< ModuleDependencies >";
    static constexpr const char* element_text = "std::vector< libsorn::ModuleDependencies >";
    static constexpr const char* whole_text = class_text;
    static constexpr const char* sequence_text =
        "std::vector< libsorn::ModuleDependencies,std::allocator< libsorn::ModuleDependencies > >";
    static constexpr bool value_by_pointer = false;
    static constexpr PyCFunction swigregister = VectorModuleDependencies_swigregister;
};

// Elements reach Python as str objects, so nothing Python holds refers into the vector.
struct Strings
{
    using element = StringElement;
    static constexpr const char* family = "VectorString";
    static constexpr ModuleTypeIndex type = SWIGTYPE_p_VectorString;
    static constexpr ModuleTypeIndex allocator = SWIGTYPE_p_allocator_VectorString;
    static constexpr size_t max_size = target_max_size(string_width);
    static constexpr const char* class_text = "std::vector< std::string >";
    static constexpr const char* element_text = class_text;
    static constexpr const char* whole_text = class_text;
    static constexpr const char* sequence_text = LAMIRA_STRINGS_FULL;
    static constexpr bool value_by_pointer = false;
    static constexpr PyCFunction swigregister = VectorString_swigregister;
};

// Elements are handed out as copies, so changing a map that was read from the vector leaves the
// vector as it was.
struct Maps
{
    using element = MapElement;
    static constexpr const char* family = "VectorMapStringVectorString";
    static constexpr ModuleTypeIndex type = SWIGTYPE_p_VectorMapStringVectorString;
    static constexpr ModuleTypeIndex allocator = SWIGTYPE_p_allocator_VectorMapStringVectorString;
    static constexpr size_t max_size = target_max_size(map_width);
    static constexpr const char* class_text = "std::vector< std::map< std::string,std::vector< std::string > > >";
    static constexpr const char* element_text = class_text;
    static constexpr const char* whole_text = "std::vector< " LAMIRA_MAP_FULL " >";
    static constexpr const char* sequence_text =
        "std::vector< " LAMIRA_MAP_FULL ",std::allocator< " LAMIRA_MAP_FULL " > >";
    static constexpr bool value_by_pointer = false;
    static constexpr PyCFunction swigregister = VectorMapStringVectorString_swigregister;
};

#undef LAMIRA_PACKAGES
#undef LAMIRA_PACKAGES_FULL
#undef LAMIRA_PACKAGES2_FULL
#undef LAMIRA_STRINGS_FULL
#undef LAMIRA_MAP_FULL

// The three checks cover each distinct width in use, 4, 12 and 24 bytes, and stop the build if a
// width or the formula changes a limit.
static_assert(PackagePointers::max_size == 536870911, "4-byte elements on the target");
static_assert(PackagePointerTables::max_size == 178956970, "12-byte elements on the target");
static_assert(Strings::max_size == 89478485, "24-byte elements on the target");

} // namespace

// The description structs are local to this file, so these functions are how other files obtain
// the method lists. Each one instantiates the wrappers for its own type.
MethodList vectorPackagePointerMethods()
{
    return VectorWrappers<PackagePointers>::methods();
}

MethodList vectorPackagePointerTableMethods()
{
    return VectorWrappers<PackagePointerTables>::methods();
}

MethodList vectorProfileMethods()
{
    return VectorWrappers<Profiles>::methods();
}

MethodList vectorDependenciesMethods()
{
    return VectorWrappers<Dependencies>::methods();
}

MethodList vectorStringMethods()
{
    return VectorWrappers<Strings>::methods();
}

MethodList vectorMapMethods()
{
    return VectorWrappers<Maps>::methods();
}

// Gives the element type of the package pointer tables a way to be destroyed. Elements removed
// from such a table are allocated with new and owned by Python, and none of the six types
// described above is this element type itself.
void registerVectorElementDestroy()
{
    SWIG_Python_SetNativeDestroy(moduleType(SWIGTYPE_p_VectorVectorModulePackagePtr),
                                 [](void* address)
                                 {
                                     // The notification comes before the delete, while the address
                                     // still belongs to this container and cannot have been reused
                                     // for another object.
                                     swig::container_deleted(address);
                                     // The cast must name the exact type that was allocated, since
                                     // the address arrives untyped. The inner vectors are freed
                                     // with it, but not the packages their pointers refer to.
                                     delete static_cast<PackageVectorVector*>(address);
                                 });
}
