// The functions of libsorn::ModulePackage: its texts, numbers, profiles,
// dependencies and stream conflicts.

#include "class_wrappers.h"
#include "container_traits.h"
#include "method_lists.h"
#include "registration.h"

namespace
{

const char* const package_const_ptr = "libsorn::ModulePackage const *";
const char* const package_ptr = "libsorn::ModulePackage *";

using Package = libsorn::ModulePackage;

template <class Call> PyObject* packageCall(PyObject* args, const char* function, Call call)
{
    return SWIG_SelfCall<Package>(args, function, SWIGTYPE_p_libsorn__ModulePackage, package_const_ptr, call);
}

#define LAMIRA_PACKAGE_READER(method, result)                                                                          \
    PyObject* _wrap_ModulePackage_##method(PyObject*, PyObject* args)                                                  \
    {                                                                                                                  \
        return packageCall(args, "ModulePackage_" #method, [](const Package& package) { return result; });             \
    }

LAMIRA_PACKAGE_READER(getNameCStr, SWIG_FromCharPtr(package.getNameCStr()))
LAMIRA_PACKAGE_READER(getName, SWIG_From_std_string(package.getName()))
LAMIRA_PACKAGE_READER(getStreamCStr, SWIG_FromCharPtr(package.getStreamCStr()))
LAMIRA_PACKAGE_READER(getStream, SWIG_From_std_string(package.getStream()))
LAMIRA_PACKAGE_READER(getNameStream, SWIG_From_std_string(package.getNameStream()))
LAMIRA_PACKAGE_READER(getNameStreamVersion, SWIG_From_std_string(package.getNameStreamVersion()))
LAMIRA_PACKAGE_READER(getRepoID, SWIG_From_std_string(package.getRepoID()))
LAMIRA_PACKAGE_READER(getVersion, SWIG_From_std_string(package.getVersion()))
LAMIRA_PACKAGE_READER(getVersionNum, SWIG_From_long_SS_long(package.getVersionNum()))
LAMIRA_PACKAGE_READER(getContextCStr, SWIG_FromCharPtr(package.getContextCStr()))
LAMIRA_PACKAGE_READER(getContext, SWIG_From_std_string(package.getContext()))
LAMIRA_PACKAGE_READER(getArchCStr, SWIG_FromCharPtr(package.getArchCStr()))
LAMIRA_PACKAGE_READER(getArch, SWIG_From_std_string(package.getArch()))
LAMIRA_PACKAGE_READER(getFullIdentifier, SWIG_From_std_string(package.getFullIdentifier()))
LAMIRA_PACKAGE_READER(getSummary, SWIG_From_std_string(package.getSummary()))
LAMIRA_PACKAGE_READER(getDescription, SWIG_From_std_string(package.getDescription()))
LAMIRA_PACKAGE_READER(getArtifacts, swig::from(package.getArtifacts()))
LAMIRA_PACKAGE_READER(getModuleDependencies, swig::from(package.getModuleDependencies()))
LAMIRA_PACKAGE_READER(getYaml, SWIG_From_std_string(package.getMetadata().getYaml()))

#undef LAMIRA_PACKAGE_READER

PyObject* _wrap_delete_ModulePackage(PyObject*, PyObject* args)
{
    return SWIG_DeleteObject<Package>(args, "delete_ModulePackage", SWIGTYPE_p_libsorn__ModulePackage, package_ptr);
}

// The id is read without exception translation: the library never throws there.
PyObject* _wrap_ModulePackage_getId(PyObject*, PyObject* args)
{
    PyObject* object;
    Package* package;
    if (!SWIG_ParseArgs(args, "ModulePackage_getId", 1, &object) ||
        !SWIG_ConvertSelf(object, "ModulePackage_getId", SWIGTYPE_p_libsorn__ModulePackage, package_const_ptr,
                          &package))
        return nullptr;
    return SWIG_From_long(package->getId());
}

PyObject* _wrap_ModulePackage_addStreamConflict(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackage_addStreamConflict";
    PyObject* objects[2];
    Package *package, *other;
    if (!SWIG_ParseArgs(args, function, 2, objects) ||
        !SWIG_ConvertSelf(objects[0], function, SWIGTYPE_p_libsorn__ModulePackage, package_ptr, &package) ||
        !SWIG_ConvertPointerArg(objects[1], &other, moduleType(SWIGTYPE_p_libsorn__ModulePackage),
                                {function, 2, package_const_ptr}))
        return nullptr;
    return SWIG_Guarded(
        [&]
        {
            package->addStreamConflict(other);
            return SWIG_None();
        });
}

PyObject* allProfiles(PyObject*, PyObject* args)
{
    return packageCall(args, "ModulePackage_getProfiles",
                       [](const Package& package) { return swig::from(package.getProfiles()); });
}

PyObject* namedProfiles(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackage_getProfiles";
    PyObject* objects[2];
    Package* package;
    SwigStringArg name;
    if (!SWIG_ParseArgs(args, function, 2, objects) ||
        !SWIG_ConvertSelf(objects[0], function, SWIGTYPE_p_libsorn__ModulePackage, package_const_ptr, &package) ||
        !name.convertReference(objects[1], {function, 2, "std::string const &"}))
        return nullptr;
    return SWIG_Guarded([&] { return swig::from(package->getProfiles(name.get())); });
}

bool probePackage(PyObject* object)
{
    return SWIG_CheckPointer(object, moduleType(SWIGTYPE_p_libsorn__ModulePackage));
}

PyObject* _wrap_ModulePackage_getProfiles(PyObject* self, PyObject* args)
{
    static const swig_overload_form forms[] = {
        {1, [](PyObject* const* argv) { return probePackage(argv[0]); }, allProfiles},
        {2, [](PyObject* const* argv) { return probePackage(argv[0]) && SWIG_CheckStdString(argv[1]); }, namedProfiles},
    };
    static const char* const prototypes[] = {"libsorn::ModulePackage::getProfiles(std::string const &) const",
                                             "libsorn::ModulePackage::getProfiles() const"};
    return SWIG_Python_Dispatch(self, args, "ModulePackage_getProfiles", forms, 2, prototypes, 2);
}

#define LAMIRA_METHOD(name)                                                                                            \
    {                                                                                                                  \
#name, _wrap_##name, METH_VARARGS, nullptr                                                                     \
    }

const PyMethodDef package_methods[] = {
    LAMIRA_METHOD(delete_ModulePackage),
    LAMIRA_METHOD(ModulePackage_getNameCStr),
    LAMIRA_METHOD(ModulePackage_getName),
    LAMIRA_METHOD(ModulePackage_getStreamCStr),
    LAMIRA_METHOD(ModulePackage_getStream),
    LAMIRA_METHOD(ModulePackage_getNameStream),
    LAMIRA_METHOD(ModulePackage_getNameStreamVersion),
    LAMIRA_METHOD(ModulePackage_getRepoID),
    LAMIRA_METHOD(ModulePackage_getVersion),
    LAMIRA_METHOD(ModulePackage_getVersionNum),
    LAMIRA_METHOD(ModulePackage_getContextCStr),
    LAMIRA_METHOD(ModulePackage_getContext),
    LAMIRA_METHOD(ModulePackage_getArchCStr),
    LAMIRA_METHOD(ModulePackage_getArch),
    LAMIRA_METHOD(ModulePackage_getFullIdentifier),
    LAMIRA_METHOD(ModulePackage_getSummary),
    LAMIRA_METHOD(ModulePackage_getDescription),
    LAMIRA_METHOD(ModulePackage_getArtifacts),
    LAMIRA_METHOD(ModulePackage_getProfiles),
    LAMIRA_METHOD(ModulePackage_getModuleDependencies),
    LAMIRA_METHOD(ModulePackage_addStreamConflict),
    LAMIRA_METHOD(ModulePackage_getId),
    LAMIRA_METHOD(ModulePackage_getYaml),
    {"ModulePackage_swigregister", ModulePackage_swigregister, METH_VARARGS, nullptr},
};

#undef LAMIRA_METHOD

} // namespace

MethodList packageMethods()
{
    return {package_methods, sizeof(package_methods) / sizeof(package_methods[0])};
}
