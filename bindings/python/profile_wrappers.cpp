// The functions of the two value classes libsorn::ModuleProfile and
// libsorn::ModuleDependencies.

#include "class_wrappers.h"
#include "container_traits.h"
#include "method_lists.h"
#include "registration.h"

namespace
{

using Profile = libsorn::ModuleProfile;
using Dependencies = libsorn::ModuleDependencies;

const char* const profile_const_ptr = "libsorn::ModuleProfile const *";

PyObject* _wrap_new_ModuleProfile(PyObject*, PyObject* args)
{
    if (!SWIG_ParseArgs(args, "new_ModuleProfile", 0, nullptr))
        return nullptr;
    return SWIG_Guarded([] { return SWIG_NewOwnedObject(new Profile(), SWIGTYPE_p_libsorn__ModuleProfile); });
}

template <class Call> PyObject* profileCall(PyObject* args, const char* function, Call call)
{
    return SWIG_SelfCall<Profile>(args, function, SWIGTYPE_p_libsorn__ModuleProfile, profile_const_ptr, call);
}

PyObject* _wrap_ModuleProfile_getName(PyObject*, PyObject* args)
{
    return profileCall(args, "ModuleProfile_getName",
                       [](const Profile& profile) { return SWIG_From_std_string(profile.getName()); });
}

PyObject* _wrap_ModuleProfile_getDescription(PyObject*, PyObject* args)
{
    return profileCall(args, "ModuleProfile_getDescription",
                       [](const Profile& profile) { return SWIG_From_std_string(profile.getDescription()); });
}

PyObject* _wrap_ModuleProfile_getContent(PyObject*, PyObject* args)
{
    return profileCall(args, "ModuleProfile_getContent",
                       [](const Profile& profile) { return swig::from(profile.getContent()); });
}

PyObject* _wrap_delete_ModuleProfile(PyObject*, PyObject* args)
{
    return SWIG_DeleteObject<Profile>(args, "delete_ModuleProfile", SWIGTYPE_p_libsorn__ModuleProfile,
                                      "libsorn::ModuleProfile *");
}

PyObject* emptyDependencies(PyObject*, PyObject* args)
{
    if (!SWIG_ParseArgs(args, "new_ModuleDependencies", 0, nullptr))
        return nullptr;
    return SWIG_Guarded([] { return SWIG_NewOwnedObject(new Dependencies(), SWIGTYPE_p_libsorn__ModuleDependencies); });
}

PyObject* documentDependencies(PyObject*, PyObject* args)
{
    PyObject* object;
    VelmarDependencies* document;
    if (!SWIG_ParseArgs(args, "new_ModuleDependencies", 1, &object) ||
        !SWIG_ConvertPointerArg(object, &document, moduleType(SWIGTYPE_p_VelmarDependencies),
                                {"new_ModuleDependencies", 1, "VelmarDependencies *"}))
        return nullptr;
    return SWIG_Guarded(
        [&] { return SWIG_NewOwnedObject(new Dependencies(document), SWIGTYPE_p_libsorn__ModuleDependencies); });
}

PyObject* _wrap_new_ModuleDependencies(PyObject* self, PyObject* args)
{
    static const swig_overload_form forms[] = {
        {0, [](PyObject* const*) { return true; }, emptyDependencies},
        {1, [](PyObject* const* argv) { return SWIG_CheckPointer(argv[0], moduleType(SWIGTYPE_p_VelmarDependencies)); },
         documentDependencies},
    };
    static const char* const prototypes[] = {"libsorn::ModuleDependencies::ModuleDependencies()",
                                             "libsorn::ModuleDependencies::ModuleDependencies(VelmarDependencies *)"};
    return SWIG_Python_Dispatch(self, args, "new_ModuleDependencies", forms, 2, prototypes, 2);
}

PyObject* _wrap_ModuleDependencies_getRequires(PyObject*, PyObject* args)
{
    return SWIG_SelfCall<Dependencies>(args, "ModuleDependencies_getRequires", SWIGTYPE_p_libsorn__ModuleDependencies,
                                       "libsorn::ModuleDependencies const *",
                                       [](const Dependencies& dependencies)
                                       { return swig::from(dependencies.getRequires()); });
}

PyObject* _wrap_delete_ModuleDependencies(PyObject*, PyObject* args)
{
    return SWIG_DeleteObject<Dependencies>(args, "delete_ModuleDependencies", SWIGTYPE_p_libsorn__ModuleDependencies,
                                           "libsorn::ModuleDependencies *");
}

#define LAMIRA_METHOD(name)                                                                                            \
    {                                                                                                                  \
#name, _wrap_##name, METH_VARARGS, nullptr                                                                     \
    }

const PyMethodDef profile_methods[] = {
    LAMIRA_METHOD(new_ModuleProfile),
    LAMIRA_METHOD(ModuleProfile_getName),
    LAMIRA_METHOD(ModuleProfile_getDescription),
    LAMIRA_METHOD(ModuleProfile_getContent),
    LAMIRA_METHOD(delete_ModuleProfile),
    {"ModuleProfile_swigregister", ModuleProfile_swigregister, METH_VARARGS, nullptr},
};

const PyMethodDef dependencies_methods[] = {
    LAMIRA_METHOD(new_ModuleDependencies),
    LAMIRA_METHOD(ModuleDependencies_getRequires),
    LAMIRA_METHOD(delete_ModuleDependencies),
    {"ModuleDependencies_swigregister", ModuleDependencies_swigregister, METH_VARARGS, nullptr},
};

#undef LAMIRA_METHOD

} // namespace

MethodList profileMethods()
{
    return {profile_methods, sizeof(profile_methods) / sizeof(profile_methods[0])};
}

MethodList dependenciesMethods()
{
    return {dependencies_methods, sizeof(dependencies_methods) / sizeof(dependencies_methods[0])};
}
