// A second binding module of the same runtime family, for tests only: it
// shares the type table with _module and offers small wrappers that reach
// every conversion and error path of the runtime. Built twice (_peer_a with a
// wrapped std::string type, _peer_b without) so that a process can hold
// objects of two different SwigPyObject types.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstring>
#include <memory>

#include "arguments.h"
#include "container_traits.h"
#include "errors.h"
#include "libsorn/ModulePackage.hpp"
#include "libsorn/ModulePackageContainer.hpp"
#include "pyobject.h"
#include "scalars.h"
#include "shared_table.h"

// The extra level lets the argument expand first: with PEER_MODULE defined as _peer_a,
// PEER_STRINGIFY gives "_peer_a" and PEER_CONCAT gives PyInit__peer_a. Applying # or ## directly
// would use the word PEER_MODULE itself.
#define PEER_STRINGIFY2(name) #name
#define PEER_STRINGIFY(name) PEER_STRINGIFY2(name)
#define PEER_CONCAT2(a, b) a##b
#define PEER_CONCAT(a, b) PEER_CONCAT2(a, b)

// Indices into peer_types, so both must keep the same order. PEER_STRING comes last because its
// descriptor is conditional: leaving it out shifts no other index.
enum PeerType : size_t
{
    PEER_CHAR,
    PEER_PACKAGE,
    PEER_CONTAINER,
    PEER_INVALID_ARGUMENT,
    PEER_STRING
};

// Must stay sorted by mangled name in strcmp order, since lookups bisect it; a new entry goes to
// its sorted place, with its index in PeerType. The cast and client data fields start null and are
// filled in at run time.
static swig_type_info peer_types[] = {
    {"_p_char", "char *", nullptr, nullptr, nullptr, 0},
    {"_p_libsorn__ModulePackage", "libsorn::ModulePackage *", nullptr, nullptr, nullptr, 0},
    {"_p_libsorn__ModulePackageContainer", "libsorn::ModulePackageContainer *", nullptr, nullptr, nullptr, 0},
    {"_p_std__invalid_argument", "std::invalid_argument *", nullptr, nullptr, nullptr, 0},
#ifdef PEER_WITH_STRING_TYPE
    {"_p_std__string", "std::string *", nullptr, nullptr, nullptr, 0},
#endif
};

// Has static lifetime because the shared list keeps pointing at its table and descriptors after
// initialisation. The size is computed, so it follows the conditional entry: 5 with the string
// type, 4 without.
static swig_module_storage<sizeof(peer_types) / sizeof(peer_types[0])> storage(peer_types);

// Reads the slot rather than peer_types, because the slots hold the descriptors in use after
// joining; they are null before that. Without the string type the size is 4, so PEER_STRING, which
// is 4, fails the bound and gives null instead of reading the final slot.
static swig_type_info* peerType(PeerType index)
{
    return index < storage.moduleTable()->size ? storage.type(index) : nullptr;
}

// Type texts handed to the argument conversions along with the function name and the argument's
// position.
static const char* const package_text = "libsorn::ModulePackage const *";
static const char* const package_mutable_text = "libsorn::ModulePackage *";
static const char* const container_text = "libsorn::ModulePackageContainer *";

// Converts the single argument of a package method.
static libsorn::ModulePackage* packageSelf(PyObject* args, const char* format, const char* function)
{
    // The name after the colon in format is what PyArg_ParseTuple puts in its own errors, while
    // function serves the conversion's errors; the two should name the same wrapper.
    PyObject* object;
    if (!PyArg_ParseTuple(args, format, &object))
        return nullptr;
    // Starts null because the conversion's status is not looked at here: callers take a null
    // result as failure and return null themselves.
    libsorn::ModulePackage* package = nullptr;
    SWIG_ConvertNonNullArg(object, &package, peerType(PEER_PACKAGE), {function, 1, package_text});
    return package;
}

// Builds a package from the first stream of a document text; Python owns the result.
static PyObject* new_Package(PyObject*, PyObject* args)
{
    PyObject* object;
    SwigStringArg document;
    // The order matters: object is uninitialised until parsing has succeeded, and the short
    // circuit keeps the conversion from reading it before that.
    if (!PyArg_ParseTuple(args, "O:new_Package", &object) ||
        !document.convertReference(object, {"new_Package", 1, "std::string const &"}))
        return nullptr;
    // The library calls run inside the guard, since a C++ exception must not pass through the
    // interpreter's C frames.
    return SWIG_Guarded(
        [&]
        {
            auto streams = libsorn::ModuleMetadata::parse(document.get());
            // An empty result has no front element to build from, so it is refused before
            // streams.front().
            if (streams.empty())
                throw std::invalid_argument("document holds no module stream");
            auto* package = new libsorn::ModulePackage(streams.front(), "peer", 7);
            return SWIG_Python_NewPointerObj(package, peerType(PEER_PACKAGE), SWIG_POINTER_OWN);
        });
}

// Shared by both delete wrappers, which differ only in how they receive the object; function makes
// an error name the wrapper that was called.
static PyObject* deletePackage(PyObject* object, const char* function)
{
    // SWIG_POINTER_DISOWN takes ownership away from the Python object during the conversion, so
    // that its later destruction does not delete the package a second time. If the conversion
    // fails, nothing is deleted.
    libsorn::ModulePackage* package;
    if (!SWIG_ConvertPointerArg(object, &package, peerType(PEER_PACKAGE), {function, 1, package_mutable_text},
                                SWIG_POINTER_DISOWN))
        return nullptr;
    delete package;
    Py_RETURN_NONE;
}

static PyObject* delete_Package(PyObject*, PyObject* args)
{
    PyObject* object;
    if (!PyArg_ParseTuple(args, "O:delete_Package", &object))
        return nullptr;
    // The argument was unpacked from a tuple here, as METH_VARARGS passes it.
    return deletePackage(object, "delete_Package");
}

// The same destructor taking a single object.
static PyObject* delete_Package_single(PyObject*, PyObject* object)
{
    // Registered with METH_O, so the object arrives directly and no tuple is parsed.
    return deletePackage(object, "delete_Package_single");
}

static PyObject* Package_getName(PyObject*, PyObject* args)
{
    libsorn::ModulePackage* package = packageSelf(args, "O:Package_getName", "Package_getName");
    if (!package)
        return nullptr;
    // The name is turned into a Python object inside the guard as well, so the whole expression is
    // covered, not only the library call.
    return SWIG_Guarded([&] { return SWIG_From_std_string(package->getName()); });
}

static PyObject* Package_getNameCStr(PyObject*, PyObject* args)
{
    libsorn::ModulePackage* package = packageSelf(args, "O:Package_getNameCStr", "Package_getNameCStr");
    if (!package)
        return nullptr;
    // Goes through the char pointer conversion, where Package_getName goes through the std::string
    // one.
    return SWIG_Guarded([&] { return SWIG_FromCharPtr(package->getNameCStr()); });
}

// A container-style function: it declares the IndexError and ValueError handlers.
static PyObject* Package_getStreamChecked(PyObject*, PyObject* args)
{
    libsorn::ModulePackage* package = packageSelf(args, "O:Package_getStreamChecked", "Package_getStreamChecked");
    if (!package)
        return nullptr;
    // Uses the container guard in place of SWIG_Guarded; apart from that the path is the same as
    // in Package_getName.
    return SWIG_GuardedContainer([&] { return SWIG_From_std_string(package->getStream()); });
}

static PyObject* Package_getVersionNum(PyObject*, PyObject* args)
{
    libsorn::ModulePackage* package = packageSelf(args, "O:Package_getVersionNum", "Package_getVersionNum");
    if (!package)
        return nullptr;
    // Takes the 64-bit conversion, unlike Package_getId with its 32-bit one.
    return SWIG_Guarded([&] { return SWIG_From_long_SS_long(package->getVersionNum()); });
}

static PyObject* Package_getId(PyObject*, PyObject* args)
{
    libsorn::ModulePackage* package = packageSelf(args, "O:Package_getId", "Package_getId");
    if (!package)
        return nullptr;
    return SWIG_From_long(package->getId());
}

// Adds one package as a stream conflict of another and returns the number of conflicts afterwards,
// so a caller sees the effect without a second call.
static PyObject* Package_addStreamConflict(PyObject*, PyObject* args)
{
    PyObject *object0, *object1;
    if (!PyArg_ParseTuple(args, "OO:Package_addStreamConflict", &object0, &object1))
        return nullptr;
    // The first package is dereferenced below and so uses the non-null conversion; the second is
    // only passed on to the library.
    libsorn::ModulePackage *package, *other;
    if (!SWIG_ConvertNonNullArg(object0, &package, peerType(PEER_PACKAGE),
                                {"Package_addStreamConflict", 1, package_mutable_text}) ||
        !SWIG_ConvertPointerArg(object1, &other, peerType(PEER_PACKAGE),
                                {"Package_addStreamConflict", 2, package_text}))
        return nullptr;
    return SWIG_Guarded(
        [&]
        {
            package->addStreamConflict(other);
            // Read after the addition, so the new conflict is part of the count; the size is
            // narrowed to the target's 32 bits first.
            return SWIG_From_unsigned_SS_long(static_cast<uint32_t>(package->getStreamConflicts().size()));
        });
}

// Gives packages their proxy class. The container and string types have no such function here and
// are created with SWIG_POINTER_NOSHADOW.
static PyObject* Package_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, peerType(PEER_PACKAGE));
}

static PyObject* new_Container(PyObject*, PyObject* args)
{
    // An empty format before the colon accepts no arguments at all; any argument raises a
    // TypeError naming new_Container.
    if (!PyArg_ParseTuple(args, ":new_Container"))
        return nullptr;
    return SWIG_Guarded(
        [&]
        {
            auto* container = new libsorn::ModulePackageContainer(false, "/", "x86_64");
            // SWIG_POINTER_OWN leaves the deletion to the Python side, and SWIG_POINTER_NOSHADOW
            // asks for the bare pointer object instead of a proxy instance.
            return SWIG_Python_NewPointerObj(container, peerType(PEER_CONTAINER),
                                             SWIG_POINTER_OWN | SWIG_POINTER_NOSHADOW);
        });
}

static PyObject* delete_Container(PyObject*, PyObject* args)
{
    PyObject* object;
    libsorn::ModulePackageContainer* container;
    // Ownership is given up in the last conversion step, directly before the delete, so no failure
    // can come between the two and leave the container without an owner.
    if (!PyArg_ParseTuple(args, "O:delete_Container", &object) ||
        !SWIG_ConvertPointerArg(object, &container, peerType(PEER_CONTAINER), {"delete_Container", 1, container_text},
                                SWIG_POINTER_DISOWN))
        return nullptr;
    delete container;
    Py_RETURN_NONE;
}

// Adds the modules of a document text to the container under a repository name and returns None.
static PyObject* Container_add(PyObject*, PyObject* args)
{
    PyObject *object0, *object1, *object2;
    libsorn::ModulePackageContainer* container;
    // Declared outside the guarded lambda, which captures them by reference; they live until the
    // wrapper returns, so the texts stay valid during the library call.
    SwigStringArg document, repo;
    if (!PyArg_ParseTuple(args, "OOO:Container_add", &object0, &object1, &object2) ||
        !SWIG_ConvertNonNullArg(object0, &container, peerType(PEER_CONTAINER), {"Container_add", 1, container_text}) ||
        !document.convertReference(object1, {"Container_add", 2, "std::string const &"}) ||
        !repo.convertReference(object2, {"Container_add", 3, "std::string const &"}))
        return nullptr;
    return SWIG_Guarded(
        [&]
        {
            container->add(document.get(), repo.get());
            // Returns from the lambda, not from the wrapper; the guard's result then carries None
            // outwards.
            Py_RETURN_NONE;
        });
}

// Packages stay owned by their container: the results are lent.
static PyObject* Container_getModulePackage(PyObject*, PyObject* args)
{
    PyObject *object0, *object1;
    libsorn::ModulePackageContainer* container;
    int32_t id;
    if (!PyArg_ParseTuple(args, "OO:Container_getModulePackage", &object0, &object1) ||
        !SWIG_ConvertNonNullArg(object0, &container, peerType(PEER_CONTAINER),
                                {"Container_getModulePackage", 1, container_text}) ||
        !SWIG_ConvertLongArg(object1, &id, {"Container_getModulePackage", 2, "libsorn::Id"}))
        return nullptr;
    // The flags are 0, without SWIG_POINTER_OWN, so dropping the Python object leaves the package
    // alone. A lent result must not be used after its container is deleted.
    return SWIG_Guarded(
        [&] { return SWIG_Python_NewPointerObj(container->getModulePackage(id), peerType(PEER_PACKAGE), 0); });
}

// Sends a text through the const reference conversion and back; echo_value does the same by the
// by-value conversion, so the two paths can be compared.
static PyObject* echo_reference(PyObject*, PyObject* args)
{
    PyObject* object;
    SwigStringArg text;
    if (!PyArg_ParseTuple(args, "O:echo_reference", &object) ||
        !text.convertReference(object, {"echo_reference", 1, "std::string const &"}))
        return nullptr;
    return SWIG_From_std_string(text.get());
}

static PyObject* echo_value(PyObject*, PyObject* args)
{
    PyObject* object;
    SwigStringArg text;
    if (!PyArg_ParseTuple(args, "O:echo_value", &object) ||
        !text.convertValue(object, {"echo_value", 1, "std::string"}))
        return nullptr;
    return SWIG_From_std_string(text.get());
}

// -1 for a null pointer, else the length.
static PyObject* char_length(PyObject*, PyObject* args)
{
    PyObject* object;
    SwigCharPtrArg text;
    if (!PyArg_ParseTuple(args, "O:char_length", &object) || !text.convert(object, {"char_length", 1, "char const *"}))
        return nullptr;
    // The null test must come first, because std::strlen needs a real string. The length ends at
    // the first null byte, so a text with one inside counts only the part before it.
    return SWIG_From_long(text.get() ? static_cast<int32_t>(std::strlen(text.get())) : -1);
}

static PyObject* negate(PyObject*, PyObject* args)
{
    PyObject* object;
    int32_t value;
    if (!PyArg_ParseTuple(args, "O:negate", &object) || !SWIG_ConvertLongArg(object, &value, {"negate", 1, "int"}))
        return nullptr;
    // Widened before the negation: the negative of -2147483648 is 2147483648, which does not fit
    // in int32_t and would overflow there.
    return SWIG_From_long_SS_long(-static_cast<int64_t>(value));
}

// Returns a 32-bit unsigned value unchanged, which shows whether the upper half survives both
// ways: 4294967295 must not come back as -1.
static PyObject* same_size(PyObject*, PyObject* args)
{
    PyObject* object;
    uint32_t value;
    if (!PyArg_ParseTuple(args, "O:same_size", &object) ||
        !SWIG_ConvertUnsignedLongArg(object, &value, {"same_size", 1, "size_t"}))
        return nullptr;
    return SWIG_From_unsigned_SS_long(value);
}

// Returns the opposite of the converted value, so a result shows that the argument was really read
// and not just passed through.
static PyObject* invert(PyObject*, PyObject* args)
{
    PyObject* object;
    bool value;
    if (!PyArg_ParseTuple(args, "O:invert", &object) || !SWIG_ConvertBoolArg(object, &value, {"invert", 1, "bool"}))
        return nullptr;
    return SWIG_From_bool(!value);
}

static PyObject* multiply(PyObject*, PyObject* args)
{
    PyObject *object0, *object1;
    int32_t a, b;
    if (!PyArg_ParseTuple(args, "OO:multiply", &object0, &object1) ||
        !SWIG_ConvertLongArg(object0, &a, {"multiply", 1, "int"}) ||
        !SWIG_ConvertLongArg(object1, &b, {"multiply", 2, "int"}))
        return nullptr;
    // One factor is widened first, so the product is computed in 64 bits: 65536 * 65536 gives
    // 4294967296 instead of overflowing. Even the largest case, -2147483648 squared, is 2 to the
    // power 62 and fits.
    return SWIG_From_long_SS_long(static_cast<int64_t>(a) * b);
}

// A text of one byte, which need not be UTF-8.
static PyObject* byte_text(PyObject*, PyObject* args)
{
    PyObject* object;
    int32_t code;
    if (!PyArg_ParseTuple(args, "O:byte_text", &object) || !SWIG_ConvertLongArg(object, &code, {"byte_text", 1, "int"}))
        return nullptr;
    // The cast keeps the low byte only: 65 and 321 both give "A". A code of 255 gives a byte that
    // is never valid in UTF-8, which exercises the conversion of undecodable text.
    return SWIG_From_std_string(std::string(1, static_cast<char>(code)));
}

// Wraps a new std::string, but only in the build with PEER_WITH_STRING_TYPE; the other build
// raises NotImplementedError.
static PyObject* new_String(PyObject*, PyObject* args)
{
    PyObject* object;
    SwigStringArg text;
    if (!PyArg_ParseTuple(args, "O:new_String", &object) ||
        !text.convertReference(object, {"new_String", 1, "std::string const &"}))
        return nullptr;
    // Looked up after the argument conversion, so a bad argument raises its own error in both
    // builds. Testing the type before the allocation means nothing has to be freed on this path.
    swig_type_info* string_type = peerType(PEER_STRING);
    if (!string_type)
    {
        PyErr_SetString(PyExc_NotImplementedError, "this module wraps no std::string");
        return nullptr;
    }
    return SWIG_Python_NewPointerObj(new std::string(text.get()), string_type,
                                     SWIG_POINTER_OWN | SWIG_POINTER_NOSHADOW);
}

static PyObject* delete_String(PyObject*, PyObject* args)
{
    PyObject* object;
    std::string* text;
    // The descriptor is found by its readable name in the shared list, not by PEER_STRING, so a
    // build without its own string descriptor can still delete a string made by another module.
    if (!PyArg_ParseTuple(args, "O:delete_String", &object) ||
        !SWIG_ConvertPointerArg(object, &text, SWIG_TypeQuery("std::string *"), {"delete_String", 1, "std::string *"},
                                SWIG_POINTER_DISOWN))
        return nullptr;
    delete text;
    Py_RETURN_NONE;
}

// First of the three implementations behind pick. Each returns a different text, which tells the
// caller which form was chosen, and their formats use the public name so that errors speak of
// "pick".
static PyObject* pickPackage(PyObject*, PyObject* args)
{
    libsorn::ModulePackage* package = packageSelf(args, "O:pick", "pick");
    if (!package)
        return nullptr;
    return PyUnicode_FromString("package");
}

static PyObject* pickPackageText(PyObject*, PyObject* args)
{
    PyObject *object0, *object1;
    libsorn::ModulePackage* package;
    SwigStringArg text;
    if (!PyArg_ParseTuple(args, "OO:pick", &object0, &object1) ||
        !SWIG_ConvertNonNullArg(object0, &package, peerType(PEER_PACKAGE), {"pick", 1, package_text}) ||
        !text.convertReference(object1, {"pick", 2, "std::string const &"}))
        return nullptr;
    // The %s reads a C string, so a text holding a null byte is cut there in the result.
    return PyUnicode_FromFormat("package and %s", text.get().c_str());
}

static PyObject* pickNumbers(PyObject*, PyObject* args)
{
    PyObject *object0, *object1;
    int32_t a, b;
    // The numbers are converted but not used further; only the success of both conversions matters
    // for the result.
    if (!PyArg_ParseTuple(args, "OO:pick", &object0, &object1) ||
        !SWIG_ConvertLongArg(object0, &a, {"pick", 1, "int"}) || !SWIG_ConvertLongArg(object1, &b, {"pick", 2, "int"}))
        return nullptr;
    return PyUnicode_FromString("numbers");
}

// The probes only answer whether a form fits; the chosen implementation parses and converts the
// arguments again by itself.
static bool probePackage(PyObject* const* argv)
{
    return SWIG_CheckPointer(argv[0], peerType(PEER_PACKAGE));
}

static bool probePackageText(PyObject* const* argv)
{
    // Reads argv[1], so it may run only for calls with two arguments, as its form's count of 2
    // states. The cheaper reasoning holds for probeNumbers too.
    return probePackage(argv) && SWIG_CheckStdString(argv[1]);
}

static bool probeNumbers(PyObject* const* argv)
{
    return SWIG_CheckLong(argv[0]) && SWIG_CheckLong(argv[1]);
}

// Overloaded function: each form pairs an argument count and a probe with an implementation.
static PyObject* pick(PyObject* self, PyObject* args)
{
    // For two arguments the package form is listed before the number form. Their probes look at
    // different kinds of first argument, a package pointer and an integer.
    static const swig_overload_form forms[] = {
        {1, probePackage, pickPackage},
        {2, probePackageText, pickPackageText},
        {2, probeNumbers, pickNumbers},
    };
    static const char* const prototypes[] = {
        "peer::pick(libsorn::ModulePackage const *,std::string const &)",
        "peer::pick(libsorn::ModulePackage const *)",
        "peer::pick(int,int)",
    };
    // Both counts are written out by hand and must follow the arrays when a form or a prototype is
    // added.
    return SWIG_Python_Dispatch(self, args, "pick", forms, 3, prototypes, 3);
}

// The mangled name of the descriptor found for a name, or None.
static PyObject* type_query(PyObject*, PyObject* args)
{
    // Points into the argument string, which the args tuple keeps alive during the call.
    const char* name;
    if (!PyArg_ParseTuple(args, "s:type_query", &name))
        return nullptr;
    swig_type_info* found = SWIG_TypeQuery(name);
    if (!found)
        Py_RETURN_NONE;
    return PyUnicode_FromString(found->name);
}

// Query patterns and package sets of the library, under the descriptors of
// whichever binding module of the process has them; the caller deletes them.
static swig_type_info* sharedType(const char* name)
{
    // A miss raises LookupError here, so callers just return null when they get a null descriptor.
    swig_type_info* found = SWIG_TypeQuery(name);
    if (!found)
        PyErr_Format(PyExc_LookupError, "no descriptor for %s", name);
    return found;
}

static const char* const nsvcap_text = "libsorn::Nsvcap *";
static const char* const package_set_text = "libsorn::PackageSet *";

static PyObject* new_Nsvcap(PyObject*, PyObject* args)
{
    const char *name, *stream;
    // The descriptor is looked up before anything else, so when no loaded module provides it,
    // LookupError comes first, even with wrong arguments.
    swig_type_info* type = sharedType(nsvcap_text);
    if (!type || !PyArg_ParseTuple(args, "ss:new_Nsvcap", &name, &stream))
        return nullptr;
    auto* pattern = new libsorn::Nsvcap();
    pattern->name = name;
    pattern->stream = stream;
    // The pattern is made here but labelled with the shared descriptor, so wrappers of the module
    // that has the type can accept it.
    return SWIG_Python_NewPointerObj(pattern, type, SWIG_POINTER_OWN);
}

static PyObject* new_PackageSet(PyObject*, PyObject* args)
{
    PyObject* object;
    // Holds the converted vector for the whole call; its contents are assigned to the set below,
    // while the holder keeps its own value.
    SwigValueArg<StringVector> names;
    swig_type_info* type = sharedType(package_set_text);
    if (!type || !PyArg_ParseTuple(args, "O:new_PackageSet", &object) ||
        !names.convertReference(object, {"new_PackageSet", 1, "std::vector< std::string > const &"}))
        return nullptr;
    auto* set = new libsorn::PackageSet();
    set->names = names.get();
    return SWIG_Python_NewPointerObj(set, type, SWIG_POINTER_OWN);
}

// Common body for types described by another module. T must be the C++ type that type_text names,
// because the compiler cannot check the descriptor against the delete below.
template <class T> static PyObject* deleteShared(PyObject* args, const char* type_text)
{
    PyObject* object;
    T* value;
    swig_type_info* type = sharedType(type_text);
    if (!type || !PyArg_ParseTuple(args, "O:delete_shared", &object) ||
        !SWIG_ConvertPointerArg(object, &value, type, {"delete_shared", 1, type_text}, SWIG_POINTER_DISOWN))
        return nullptr;
    delete value;
    Py_RETURN_NONE;
}

static PyObject* delete_Nsvcap(PyObject*, PyObject* args)
{
    return deleteShared<libsorn::Nsvcap>(args, nsvcap_text);
}

static PyObject* delete_PackageSet(PyObject*, PyObject* args)
{
    return deleteShared<libsorn::PackageSet>(args, package_set_text);
}

// Number of modules in the shared list.
static PyObject* shared_modules(PyObject*, PyObject*)
{
    // Set by the time Python can call this, since the module's initialisation joins the table
    // before returning the module.
    swig_module_table* own = SWIG_Python_OwnModuleTable();
    long count = 0;
    swig_module_table* table = own;
    // Counting before the test includes the own table: a module alone in the list links to itself
    // and gives 1, two joined modules give 2.
    do
    {
        ++count;
        table = table->next;
    } while (table != own);
    return PyLong_FromLong(count);
}

static PyObject* error_type(PyObject*, PyObject* args)
{
    int status;
    if (!PyArg_ParseTuple(args, "i:error_type", &status))
        return nullptr;
    PyObject* type = SWIG_Python_ErrorType(status);
    // A method must return a reference that its caller may drop, so one is added to the exception
    // class here.
    Py_INCREF(type);
    return type;
}

// Raises through SWIG_Python_AddErrorMsg, with a pending ValueError("first")
// when asked for.
static PyObject* add_error_msg(PyObject*, PyObject* args)
{
    const char* text;
    int pending;
    // The "p" format takes any Python object by its truth value and stores 0 or 1 in an int.
    if (!PyArg_ParseTuple(args, "sp:add_error_msg", &text, &pending))
        return nullptr;
    if (pending)
        PyErr_SetString(PyExc_ValueError, "first");
    SWIG_Python_AddErrorMsg(text);
    // Null is returned in both cases, since an exception is set by now; with pending set, the
    // message meets the ValueError raised just above.
    return nullptr;
}

// Raises StopIteration carrying the given object as its value.
static PyObject* raise_stop(PyObject*, PyObject* value)
{
    // The argument is borrowed from the caller, so a reference is added for
    // SWIG_Python_SetErrorObj to consume.
    Py_INCREF(value);
    SWIG_Python_SetErrorObj(PyExc_StopIteration, value);
    return nullptr;
}

// Converts the argument to the container C and back to Python: (result,
// made), made telling whether a new container was built from Python data. A
// refused argument raises what the conversion left pending.
template <class C> static PyObject* convert(PyObject*, PyObject* object)
{
    C* container = nullptr;
    int status = swig::traits_asptr<C>::asptr(object, &container);
    if (!SWIG_IsOK(status))
    {
        // Returning null without an exception would make the interpreter raise SystemError, so a
        // silent refusal gets a message that can be told apart.
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_TypeError, "refused without message");
        return nullptr;
    }
    // An accepted argument may still yield no container; it is reported as (None, False) because
    // there is nothing to dereference.
    if (!container)
        return Py_BuildValue("(OO)", Py_None, Py_False);
    PyObject* result = swig::from(*container);
    // Only a container built for this call is deleted; otherwise the pointer belongs to an
    // existing wrapped object. This comes before the result test, so a failed conversion back does
    // not leak it.
    if (SWIG_IsNewObj(status))
        delete container;
    if (!result)
        return nullptr;
    // "N" hands over the reference held in result, while "O" adds one to the shared True or False.
    return Py_BuildValue("(NO)", result, SWIG_IsNewObj(status) ? Py_True : Py_False);
}

// The probe of the container C: (passed, text of what it left pending).
template <class C> static PyObject* probe(PyObject*, PyObject* object)
{
    // A null target asks for the check alone, so there is no container to delete afterwards.
    bool passed = SWIG_IsOK(swig::traits_asptr<C>::asptr(object, nullptr));
    if (!PyErr_Occurred())
        return Py_BuildValue("(OO)", passed ? Py_True : Py_False, Py_None);
    PyObject *type, *value, *traceback;
    // Fetching also clears the exception. That is needed before calling PyObject_Str, and a method
    // must not return a value while an exception is set. The three references now belong to this
    // function.
    PyErr_Fetch(&type, &value, &traceback);
    PyObject* text = PyObject_Str(value);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    // "N" passes on the new text reference, and a null text makes the whole call fail with the
    // error of PyObject_Str.
    return Py_BuildValue("(ON)", passed ? Py_True : Py_False, text);
}

// Owned copies of a package's profiles and dependencies.
static PyObject* Package_profiles(PyObject*, PyObject* args)
{
    libsorn::ModulePackage* package = packageSelf(args, "O:Package_profiles", "Package_profiles");
    if (!package)
        return nullptr;
    // The accessor's result is converted within the same expression, so a temporary returned by it
    // lives until the conversion is done.
    return SWIG_Guarded([&] { return swig::from(package->getProfiles()); });
}

static PyObject* Package_dependencies(PyObject*, PyObject* args)
{
    libsorn::ModulePackage* package = packageSelf(args, "O:Package_dependencies", "Package_dependencies");
    if (!package)
        return nullptr;
    return SWIG_Guarded([&] { return swig::from(package->getModuleDependencies()); });
}

// Deletes a wrapped value whose descriptor comes from traits_info for T, which keeps the
// descriptor and the deleted type in step. The registered names delete_Profile and
// delete_Dependencies are its two uses, while its errors say delete_value.
template <class T> static PyObject* deleteValue(PyObject*, PyObject* args)
{
    PyObject* object;
    T* value;
    if (!PyArg_ParseTuple(args, "O:delete_value", &object) ||
        !SWIG_ConvertPointerArg(object, &value, swig::traits_info<T>::type_info(), {"delete_value", 1, "T *"},
                                SWIG_POINTER_DISOWN))
        return nullptr;
    delete value;
    Py_RETURN_NONE;
}

// The name of a profile, from the wrapped value.
static PyObject* Profile_name(PyObject*, PyObject* object)
{
    libsorn::ModuleProfile* profile;
    // Profiles have no entry in peer_types, so the descriptor is taken from traits_info, as it is
    // for dependencies below.
    if (!SWIG_ConvertNonNullArg(object, &profile, swig::traits_info<libsorn::ModuleProfile>::type_info(),
                                {"Profile_name", 1, "libsorn::ModuleProfile const *"}))
        return nullptr;
    return SWIG_Guarded([&] { return swig::from(profile->getName()); });
}

// What a wrapped dependencies value requires.
static PyObject* Dependencies_requires(PyObject*, PyObject* object)
{
    libsorn::ModuleDependencies* dependencies;
    if (!SWIG_ConvertNonNullArg(object, &dependencies, swig::traits_info<libsorn::ModuleDependencies>::type_info(),
                                {"Dependencies_requires", 1, "libsorn::ModuleDependencies const *"}))
        return nullptr;
    return SWIG_Guarded([&] { return swig::from(dependencies->getRequires()); });
}

// A class for the exceptions that comparing iterators raise, and their text.
static PyObject* InvalidArgument_swigregister(PyObject*, PyObject* args)
{
    return SWIG_Python_RegisterClass(args, peerType(PEER_INVALID_ARGUMENT));
}

static PyObject* InvalidArgument_what(PyObject*, PyObject* object)
{
    std::invalid_argument* error;
    if (!SWIG_ConvertNonNullArg(object, &error, peerType(PEER_INVALID_ARGUMENT),
                                {"InvalidArgument_what", 1, "std::invalid_argument const *"}))
        return nullptr;
    // PyUnicode_FromString copies the text, so the result stays valid after the exception object
    // is deleted.
    return PyUnicode_FromString(error->what());
}

// Deletes an exception object after taking ownership from its Python object, in the same way as
// the other delete wrappers.
static PyObject* delete_InvalidArgument(PyObject*, PyObject* args)
{
    PyObject* object;
    std::invalid_argument* error;
    if (!PyArg_ParseTuple(args, "O:delete_InvalidArgument", &object) ||
        !SWIG_ConvertPointerArg(object, &error, peerType(PEER_INVALID_ARGUMENT),
                                {"delete_InvalidArgument", 1, "std::invalid_argument *"}, SWIG_POINTER_DISOWN))
        return nullptr;
    delete error;
    Py_RETURN_NONE;
}

// Expands to two table entries with adjacent literals joined: PEER_CONVERSION("map",
// StringVectorMap) registers to_map and probe_map. The type must be a single name, because a comma
// in a template argument list would split the macro's arguments.
#define PEER_CONVERSION(name, type)                                                                                    \
    {"to_" name, convert<type>, METH_O, nullptr},                                                                      \
    {                                                                                                                  \
        "probe_" name, probe<type>, METH_O, nullptr                                                                    \
    }

// The flag must match how a function takes its arguments: METH_O passes the object itself,
// METH_VARARGS a tuple. The entry of nulls ends the table and must stay last.
static PyMethodDef peer_methods[] = {
    {"new_Package", new_Package, METH_VARARGS, nullptr},
    {"delete_Package", delete_Package, METH_VARARGS, nullptr},
    {"delete_Package_single", delete_Package_single, METH_O, nullptr},
    {"Package_getName", Package_getName, METH_VARARGS, nullptr},
    {"Package_getNameCStr", Package_getNameCStr, METH_VARARGS, nullptr},
    {"Package_getStreamChecked", Package_getStreamChecked, METH_VARARGS, nullptr},
    {"Package_getVersionNum", Package_getVersionNum, METH_VARARGS, nullptr},
    {"Package_getId", Package_getId, METH_VARARGS, nullptr},
    {"Package_addStreamConflict", Package_addStreamConflict, METH_VARARGS, nullptr},
    {"Package_swigregister", Package_swigregister, METH_VARARGS, nullptr},
    {"new_Container", new_Container, METH_VARARGS, nullptr},
    {"delete_Container", delete_Container, METH_VARARGS, nullptr},
    {"Container_add", Container_add, METH_VARARGS, nullptr},
    {"Container_getModulePackage", Container_getModulePackage, METH_VARARGS, nullptr},
    {"echo_reference", echo_reference, METH_VARARGS, nullptr},
    {"echo_value", echo_value, METH_VARARGS, nullptr},
    {"char_length", char_length, METH_VARARGS, nullptr},
    {"negate", negate, METH_VARARGS, nullptr},
    {"same_size", same_size, METH_VARARGS, nullptr},
    {"invert", invert, METH_VARARGS, nullptr},
    {"multiply", multiply, METH_VARARGS, nullptr},
    {"byte_text", byte_text, METH_VARARGS, nullptr},
    {"new_String", new_String, METH_VARARGS, nullptr},
    {"delete_String", delete_String, METH_VARARGS, nullptr},
    {"pick", pick, METH_VARARGS, nullptr},
    {"type_query", type_query, METH_VARARGS, nullptr},
    {"shared_modules", shared_modules, METH_NOARGS, nullptr},
    {"new_Nsvcap", new_Nsvcap, METH_VARARGS, nullptr},
    {"delete_Nsvcap", delete_Nsvcap, METH_VARARGS, nullptr},
    {"new_PackageSet", new_PackageSet, METH_VARARGS, nullptr},
    {"delete_PackageSet", delete_PackageSet, METH_VARARGS, nullptr},
    {"error_type", error_type, METH_VARARGS, nullptr},
    {"add_error_msg", add_error_msg, METH_VARARGS, nullptr},
    {"raise_stop", raise_stop, METH_O, nullptr},
    {"Package_profiles", Package_profiles, METH_VARARGS, nullptr},
    {"Package_dependencies", Package_dependencies, METH_VARARGS, nullptr},
    {"delete_Profile", deleteValue<libsorn::ModuleProfile>, METH_VARARGS, nullptr},
    {"delete_Dependencies", deleteValue<libsorn::ModuleDependencies>, METH_VARARGS, nullptr},
    {"Profile_name", Profile_name, METH_O, nullptr},
    {"Dependencies_requires", Dependencies_requires, METH_O, nullptr},
    {"InvalidArgument_swigregister", InvalidArgument_swigregister, METH_VARARGS, nullptr},
    {"InvalidArgument_what", InvalidArgument_what, METH_O, nullptr},
    {"delete_InvalidArgument", delete_InvalidArgument, METH_VARARGS, nullptr},
    PEER_CONVERSION("strings", StringVector),
    PEER_CONVERSION("packages", PackageVector),
    PEER_CONVERSION("package_table", PackageVectorVector),
    PEER_CONVERSION("package_cube", PackageVectorVectorVector),
    PEER_CONVERSION("profiles", ProfileVector),
    PEER_CONVERSION("dependencies", DependenciesVector),
    PEER_CONVERSION("maps", StringVectorMapVector),
    PEER_CONVERSION("map", StringVectorMap),
    {nullptr, nullptr, 0, nullptr},
};

// The -1 says that the module keeps its state in globals, here the static type storage, so it does
// not support sub-interpreters.
static PyModuleDef peer_definition = {
    PyModuleDef_HEAD_INIT, PEER_STRINGIFY(PEER_MODULE), nullptr, -1, peer_methods, nullptr, nullptr, nullptr, nullptr,
};

// The interpreter finds this function by name, so PEER_MODULE must equal the name under which the
// module is imported.
PyMODINIT_FUNC PEER_CONCAT(PyInit_, PEER_MODULE)(void)
{
    // The second argument is the C API version the module declares; a mismatch with the
    // interpreter's brings a warning.
    PyObject* module = PyModule_Create2(&peer_definition, 1013);
    if (!module)
        return nullptr;
    // Fills the slots that peerType reads, so it must run before Python gets the module and can
    // call a wrapper.
    SWIG_InitializeModule(storage.moduleTable());
    return module;
}
