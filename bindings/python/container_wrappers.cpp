// The functions of libsorn::ModulePackageContainer: construction and
// persistence, package queries, module state operations and the reports of
// streams and profiles.

#include "class_wrappers.h"
#include "container_traits.h"
#include "method_lists.h"
#include "registration.h"

#include "libsorn/ModulePackageContainer.hpp"

namespace
{

using Container = libsorn::ModulePackageContainer;
using Package = libsorn::ModulePackage;
using ResolvedModules = std::pair<std::vector<std::vector<std::string>>, Container::ModuleErrorType>;

const char* const container_ptr = "libsorn::ModulePackageContainer *";
const char* const container_const_ptr = "libsorn::ModulePackageContainer const *";
const char* const package_const_ptr = "libsorn::ModulePackage const *";
const char* const string_ref = "std::string const &";
const char* const string_value = "std::string";
const char* const char_ptr = "char const *";
const char* const package_vector_text =
    "std::vector< libsorn::ModulePackage *,std::allocator< libsorn::ModulePackage * > >";

// Unpacks count objects and converts argument 1 to the container.
bool unpack(PyObject* args, const char* function, size_t count, PyObject** objects, Container** container,
            const char* self_text = container_ptr)
{
    return SWIG_ParseArgs(args, function, count, objects) &&
           SWIG_ConvertSelf(objects[0], function, SWIGTYPE_p_libsorn__ModulePackageContainer, self_text, container);
}

template <class Call> PyObject* containerCall(PyObject* args, const char* function, Call call)
{
    return SWIG_SelfCall<Container>(args, function, SWIGTYPE_p_libsorn__ModulePackageContainer, container_ptr, call);
}

// The package of a state operation. None chooses the package form but is
// refused there: the library's state operations need a package.
bool convertPackage(PyObject* object, const char* function, int number, Package** package)
{
    return SWIG_ConvertNonNullArg(object, package, moduleType(SWIGTYPE_p_libsorn__ModulePackage),
                                  {function, number, package_const_ptr});
}

// Converts texts[i] from objects[first + i], each a string reference.
template <size_t N>
bool convertTexts(PyObject* const* objects, const char* function, int first, SwigStringArg (&texts)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (!texts[i].convertReference(objects[first - 1 + i], {function, first + static_cast<int>(i), string_ref}))
            return false;
    return true;
}

template <size_t N>
bool convertTextValues(PyObject* const* objects, const char* function, int first, SwigStringArg (&texts)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (!texts[i].convertValue(objects[first - 1 + i], {function, first + static_cast<int>(i), string_value}))
            return false;
    return true;
}

PyObject* fromPackages(const std::vector<Package*>& packages)
{
    return swig::from(packages);
}

PyObject* fromState(bool value)
{
    return SWIG_From_bool(value);
}

// Probes of the overloaded forms.
bool isContainer(PyObject* object)
{
    return SWIG_CheckPointer(object, moduleType(SWIGTYPE_p_libsorn__ModulePackageContainer));
}

bool isPackage(PyObject* object)
{
    return SWIG_CheckPointer(object, moduleType(SWIGTYPE_p_libsorn__ModulePackage));
}

bool isSack(PyObject* object)
{
    return SWIG_CheckPointer(object, moduleType(SWIGTYPE_p_SornSack));
}

template <size_t First, size_t Count> bool areTexts(PyObject* const* argv)
{
    for (size_t i = First; i < First + Count; ++i)
        if (!SWIG_CheckStdString(argv[i]))
            return false;
    return true;
}

bool containerOnly(PyObject* const* argv)
{
    return isContainer(argv[0]);
}

bool containerPackage(PyObject* const* argv)
{
    return isContainer(argv[0]) && isPackage(argv[1]);
}

template <size_t Count> bool containerTexts(PyObject* const* argv)
{
    return isContainer(argv[0]) && areTexts<1, Count>(argv);
}

bool containerPackageText(PyObject* const* argv)
{
    return containerPackage(argv) && SWIG_CheckStdString(argv[2]);
}

// Construction and persistence.
PyObject* construct(PyObject* args, size_t count)
{
    const char* const function = "new_ModulePackageContainer";
    PyObject* objects[4];
    bool all_arch;
    SwigStringArg root;
    SwigCharPtrArg arch, persist;
    if (!SWIG_ParseArgs(args, function, count, objects) ||
        !SWIG_ConvertBoolArg(objects[0], &all_arch, {function, 1, "bool"}) ||
        !root.convertValue(objects[1], {function, 2, string_value}) ||
        !arch.convert(objects[2], {function, 3, char_ptr}) ||
        (count == 4 && !persist.convert(objects[3], {function, 4, char_ptr})))
        return nullptr;
    return SWIG_Guarded(
        [&]
        {
            return SWIG_NewOwnedObject(new Container(all_arch, root.get(), arch.get(), persist.get()),
                                       SWIGTYPE_p_libsorn__ModulePackageContainer);
        });
}

PyObject* constructThree(PyObject*, PyObject* args)
{
    return construct(args, 3);
}

PyObject* constructFour(PyObject*, PyObject* args)
{
    return construct(args, 4);
}

bool constructorProbe(PyObject* const* argv)
{
    return SWIG_CheckBool(argv[0]) && SWIG_CheckStdString(argv[1]) && SWIG_CheckCharPtr(argv[2]);
}

PyObject* _wrap_new_ModulePackageContainer(PyObject* self, PyObject* args)
{
    static const swig_overload_form forms[] = {
        {3, constructorProbe, constructThree},
        {4, [](PyObject* const* argv) { return constructorProbe(argv) && SWIG_CheckCharPtr(argv[3]); }, constructFour},
    };
    static const char* const prototypes[] = {
        "libsorn::ModulePackageContainer::ModulePackageContainer(bool,std::string,char const *,char const *)",
        "libsorn::ModulePackageContainer::ModulePackageContainer(bool,std::string,char const *)"};
    return SWIG_Python_Dispatch(self, args, "new_ModulePackageContainer", forms, 2, prototypes, 2);
}

PyObject* _wrap_delete_ModulePackageContainer(PyObject*, PyObject* args)
{
    return SWIG_DeleteObject<Container>(args, "delete_ModulePackageContainer",
                                        SWIGTYPE_p_libsorn__ModulePackageContainer, container_ptr);
}

PyObject* addSack(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_add";
    PyObject* objects[2];
    Container* container;
    SornSack* sack;
    if (!unpack(args, function, 2, objects, &container) ||
        !SWIG_ConvertPointerArg(objects[1], &sack, moduleType(SWIGTYPE_p_SornSack), {function, 2, "SornSack *"}))
        return nullptr;
    return SWIG_Guarded(
        [&]
        {
            container->add(sack);
            return SWIG_None();
        });
}

PyObject* addDocument(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_add";
    PyObject* objects[3];
    Container* container;
    SwigStringArg texts[2];
    if (!unpack(args, function, 3, objects, &container) || !convertTexts(objects, function, 2, texts))
        return nullptr;
    return SWIG_Guarded(
        [&]
        {
            container->add(texts[0].get(), texts[1].get());
            return SWIG_None();
        });
}

PyObject* _wrap_ModulePackageContainer_add(PyObject* self, PyObject* args)
{
    static const swig_overload_form forms[] = {
        {2, [](PyObject* const* argv) { return isContainer(argv[0]) && isSack(argv[1]); }, addSack},
        {3, containerTexts<2>, addDocument},
    };
    static const char* const prototypes[] = {
        "libsorn::ModulePackageContainer::add(std::string const &,std::string const &)",
        "libsorn::ModulePackageContainer::add(SornSack *)"};
    return SWIG_Python_Dispatch(self, args, "ModulePackageContainer_add", forms, 2, prototypes, 2);
}

PyObject* platformFromFile(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_addPlatformPackage";
    PyObject* objects[3];
    Container* container;
    SwigStringArg path[1];
    SwigCharPtrArg platform;
    if (!unpack(args, function, 3, objects, &container) || !convertTexts(objects, function, 2, path) ||
        !platform.convert(objects[2], {function, 3, char_ptr}))
        return nullptr;
    return SWIG_Guarded([&] { return SWIG_From_long(container->addPlatformPackage(path[0].get(), platform.get())); });
}

PyObject* platformFromSack(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_addPlatformPackage";
    PyObject* objects[4];
    Container* container;
    SornSack* sack;
    SwigValueArg<StringVector> paths;
    SwigCharPtrArg platform;
    if (!unpack(args, function, 4, objects, &container) ||
        !SWIG_ConvertPointerArg(objects[1], &sack, moduleType(SWIGTYPE_p_SornSack), {function, 2, "SornSack *"}) ||
        !paths.convertReference(objects[2],
                                {function, 3, "std::vector< std::string,std::allocator< std::string > > const &"}) ||
        !platform.convert(objects[3], {function, 4, char_ptr}))
        return nullptr;
    return SWIG_Guarded([&]
                        { return SWIG_From_long(container->addPlatformPackage(sack, paths.get(), platform.get())); });
}

PyObject* _wrap_ModulePackageContainer_addPlatformPackage(PyObject* self, PyObject* args)
{
    static const swig_overload_form forms[] = {
        {3, [](PyObject* const* argv) { return containerTexts<1>(argv) && SWIG_CheckCharPtr(argv[2]); },
         platformFromFile},
        {4,
         [](PyObject* const* argv) {
             return isContainer(argv[0]) && isSack(argv[1]) && swig::check<StringVector>(argv[2]) &&
                    SWIG_CheckCharPtr(argv[3]);
         },
         platformFromSack},
    };
    static const char* const prototypes[] = {
        "libsorn::ModulePackageContainer::addPlatformPackage(std::string const &,char const *)",
        "libsorn::ModulePackageContainer::addPlatformPackage(SornSack *,std::vector< std::string,std::allocator< "
        "std::string > > const &,char const *)"};
    return SWIG_Python_Dispatch(self, args, "ModulePackageContainer_addPlatformPackage", forms, 2, prototypes, 2);
}

#define LAMIRA_CONTAINER_CALL(method, result)                                                                          \
    PyObject* _wrap_ModulePackageContainer_##method(PyObject*, PyObject* args)                                         \
    {                                                                                                                  \
        return containerCall(args, "ModulePackageContainer_" #method, [](Container& container) { return result; });    \
    }
#define LAMIRA_CONTAINER_ACTION(method) LAMIRA_CONTAINER_CALL(method, (container.method(), SWIG_None()))

LAMIRA_CONTAINER_ACTION(addDefaultsFromDisk)
LAMIRA_CONTAINER_ACTION(moduleDefaultsResolve)
LAMIRA_CONTAINER_ACTION(createConflictsBetweenStreams)
LAMIRA_CONTAINER_ACTION(save)
LAMIRA_CONTAINER_ACTION(rollback)
LAMIRA_CONTAINER_ACTION(loadFailSafeData)
LAMIRA_CONTAINER_ACTION(updateFailSafeData)
LAMIRA_CONTAINER_CALL(isChanged, fromState(container.isChanged()))
LAMIRA_CONTAINER_CALL(getReport, SWIG_From_std_string(container.getReport()))
LAMIRA_CONTAINER_CALL(getModulePackages, fromPackages(container.getModulePackages()))
LAMIRA_CONTAINER_CALL(getInstalledPkgNames, swig::from(container.getInstalledPkgNames()))
LAMIRA_CONTAINER_CALL(getEnabledStreams, swig::from(container.getEnabledStreams()))
LAMIRA_CONTAINER_CALL(getDisabledModules, swig::from(container.getDisabledModules()))
LAMIRA_CONTAINER_CALL(getDisabledStreams, swig::from(container.getDisabledStreams()))
LAMIRA_CONTAINER_CALL(getResetModules, swig::from(container.getResetModules()))
LAMIRA_CONTAINER_CALL(getResetStreams, swig::from(container.getResetStreams()))
LAMIRA_CONTAINER_CALL(getSwitchedStreams, swig::from(container.getSwitchedStreams()))
LAMIRA_CONTAINER_CALL(getRemovedProfiles, swig::from(container.getRemovedProfiles()))

#undef LAMIRA_CONTAINER_ACTION
#undef LAMIRA_CONTAINER_CALL

// empty() never throws: no exception translation.
PyObject* _wrap_ModulePackageContainer_empty(PyObject*, PyObject* args)
{
    PyObject* object;
    Container* container;
    if (!unpack(args, "ModulePackageContainer_empty", 1, &object, &container, container_const_ptr))
        return nullptr;
    return SWIG_From_bool(container->empty());
}

// Package queries.
PyObject* _wrap_ModulePackageContainer_getModulePackage(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_getModulePackage";
    PyObject* objects[2];
    Container* container;
    int32_t id;
    if (!unpack(args, function, 2, objects, &container) || !SWIG_ConvertLongArg(objects[1], &id, {function, 2, "Id"}))
        return nullptr;
    return SWIG_Guarded([&] { return swig::from(container->getModulePackage(id)); });
}

PyObject* _wrap_ModulePackageContainer_getLatestModulesPerRepo(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_getLatestModulesPerRepo";
    PyObject* objects[3];
    Container* container;
    int32_t state;
    SwigValueArg<PackageVector> packages;
    if (!unpack(args, function, 3, objects, &container) ||
        !SWIG_ConvertLongArg(objects[1], &state, {function, 2, "libsorn::ModulePackageContainer::ModuleState"}) ||
        !packages.convertValue(objects[2], {function, 3, package_vector_text}))
        return nullptr;
    return SWIG_Guarded(
        [&] {
            return swig::from(
                container->getLatestModulesPerRepo(static_cast<Container::ModuleState>(state), packages.get()));
        });
}

PyObject* _wrap_ModulePackageContainer_requiresModuleEnablement(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_requiresModuleEnablement";
    PyObject* objects[2];
    Container* container;
    libsorn::PackageSet* set;
    if (!unpack(args, function, 2, objects, &container) ||
        !SWIG_ConvertNonNullArg(objects[1], &set, moduleType(SWIGTYPE_p_libsorn__PackageSet),
                                {function, 2, "libsorn::PackageSet const &"}))
        return nullptr;
    return SWIG_Guarded([&] { return fromPackages(container->requiresModuleEnablement(*set)); });
}

PyObject* queryNsvcap(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_query";
    PyObject* objects[2];
    Container* container;
    libsorn::Nsvcap* nsvcap;
    if (!unpack(args, function, 2, objects, &container) ||
        !SWIG_ConvertNonNullArg(objects[1], &nsvcap, moduleType(SWIGTYPE_p_libsorn__Nsvcap),
                                {function, 2, "libsorn::Nsvcap &"}))
        return nullptr;
    return SWIG_Guarded([&] { return fromPackages(container->query(*nsvcap)); });
}

PyObject* querySubject(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_query";
    PyObject* objects[2];
    Container* container;
    SwigStringArg subject[1];
    if (!unpack(args, function, 2, objects, &container) || !convertTextValues(objects, function, 2, subject))
        return nullptr;
    return SWIG_Guarded([&] { return fromPackages(container->query(subject[0].get())); });
}

PyObject* queryParts(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_query";
    PyObject* objects[6];
    Container* container;
    SwigStringArg parts[5];
    if (!unpack(args, function, 6, objects, &container) || !convertTextValues(objects, function, 2, parts))
        return nullptr;
    return SWIG_Guarded(
        [&]
        {
            return fromPackages(
                container->query(parts[0].get(), parts[1].get(), parts[2].get(), parts[3].get(), parts[4].get()));
        });
}

PyObject* _wrap_ModulePackageContainer_query(PyObject* self, PyObject* args)
{
    static const swig_overload_form forms[] = {
        {2,
         [](PyObject* const* argv)
         { return isContainer(argv[0]) && SWIG_CheckPointer(argv[1], moduleType(SWIGTYPE_p_libsorn__Nsvcap)); },
         queryNsvcap},
        {2, containerTexts<1>, querySubject},
        {6, containerTexts<5>, queryParts},
    };
    static const char* const prototypes[] = {
        "libsorn::ModulePackageContainer::query(libsorn::Nsvcap &)",
        "libsorn::ModulePackageContainer::query(std::string)",
        "libsorn::ModulePackageContainer::query(std::string,std::string,std::string,std::string,std::string)"};
    return SWIG_Python_Dispatch(self, args, "ModulePackageContainer_query", forms, 3, prototypes, 3);
}

PyObject* _wrap_ModulePackageContainer_resolveActiveModulePackages(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_resolveActiveModulePackages";
    PyObject* objects[2];
    Container* container;
    bool debug;
    if (!unpack(args, function, 2, objects, &container) ||
        !SWIG_ConvertBoolArg(objects[1], &debug, {function, 2, "bool"}))
        return nullptr;
    return SWIG_Guarded(
        [&]
        {
            auto pair = std::make_unique<ResolvedModules>(container->resolveActiveModulePackages(debug));
            PyObject* result =
                SWIG_Python_NewPointerObj(pair.get(), moduleType(SWIGTYPE_p_pair_ResolvedModules), SWIG_POINTER_OWN);
            if (result)
                pair.release();
            return result;
        });
}

// Module state operations: a package form and a text form each, chosen by
// the arguments.
template <class Result> PyObject* withPackage(PyObject* args, const char* function, size_t count, Result result)
{
    PyObject* objects[3];
    Container* container;
    Package* package;
    SwigStringArg profile[1];
    if (!unpack(args, function, count, objects, &container) || !convertPackage(objects[1], function, 2, &package) ||
        (count == 3 && !convertTexts(objects, function, 3, profile)))
        return nullptr;
    return SWIG_Guarded([&] { return result(*container, package, count == 3 ? &profile[0].get() : nullptr); });
}

template <size_t N, class Result> PyObject* withTexts(PyObject* args, const char* function, Result result)
{
    PyObject* objects[N + 1];
    Container* container;
    SwigStringArg texts[N];
    if (!unpack(args, function, N + 1, objects, &container) || !convertTexts(objects, function, 2, texts))
        return nullptr;
    return SWIG_Guarded([&] { return result(*container, texts); });
}

#define LAMIRA_STATE_FUNCTION(method, texts, package_probe, package_count, package_result, text_result,                \
                              text_prototype, package_prototype)                                                       \
    PyObject* method##Package(PyObject*, PyObject* args)                                                               \
    {                                                                                                                  \
        return withPackage(args, "ModulePackageContainer_" #method, package_count,                                     \
                           [](Container& c, Package* p, const std::string* profile)                                    \
                           {                                                                                           \
                               (void)profile;                                                                          \
                               return package_result;                                                                  \
                           });                                                                                         \
    }                                                                                                                  \
    PyObject* method##Texts(PyObject*, PyObject* args)                                                                 \
    {                                                                                                                  \
        return withTexts<texts>(args, "ModulePackageContainer_" #method,                                               \
                                [](Container& c, SwigStringArg(&t)[texts]) { return text_result; });                   \
    }                                                                                                                  \
    PyObject* _wrap_ModulePackageContainer_##method(PyObject* self, PyObject* args)                                    \
    {                                                                                                                  \
        static const swig_overload_form forms[] = {{package_count, package_probe, method##Package},                    \
                                                   {texts + 1, containerTexts<texts>, method##Texts}};                 \
        static const char* const prototypes[] = {"libsorn::ModulePackageContainer::" text_prototype,                   \
                                                 "libsorn::ModulePackageContainer::" package_prototype};               \
        return SWIG_Python_Dispatch(self, args, "ModulePackageContainer_" #method, forms, 2, prototypes, 2);           \
    }

LAMIRA_STATE_FUNCTION(enable, 2, containerPackage, 2, fromState(c.enable(p)),
                      fromState(c.enable(t[0].get(), t[1].get())), "enable(std::string const &,std::string const &)",
                      "enable(libsorn::ModulePackage const *)")
LAMIRA_STATE_FUNCTION(disable, 1, containerPackage, 2, (c.disable(p), SWIG_None()),
                      (c.disable(t[0].get()), SWIG_None()), "disable(std::string const &)",
                      "disable(libsorn::ModulePackage const *)")
LAMIRA_STATE_FUNCTION(reset, 1, containerPackage, 2, (c.reset(p), SWIG_None()), (c.reset(t[0].get()), SWIG_None()),
                      "reset(std::string const &)", "reset(libsorn::ModulePackage const *)")
LAMIRA_STATE_FUNCTION(install, 3, containerPackageText, 3, (c.install(p, *profile), SWIG_None()),
                      (c.install(t[0].get(), t[1].get(), t[2].get()), SWIG_None()),
                      "install(std::string const &,std::string const &,std::string const &)",
                      "install(libsorn::ModulePackage const *,std::string const &)")
LAMIRA_STATE_FUNCTION(uninstall, 3, containerPackageText, 3, (c.uninstall(p, *profile), SWIG_None()),
                      (c.uninstall(t[0].get(), t[1].get(), t[2].get()), SWIG_None()),
                      "uninstall(std::string const &,std::string const &,std::string const &)",
                      "uninstall(libsorn::ModulePackage const *,std::string const &)")
LAMIRA_STATE_FUNCTION(isEnabled, 2, containerPackage, 2, fromState(c.isEnabled(p)),
                      fromState(c.isEnabled(t[0].get(), t[1].get())),
                      "isEnabled(std::string const &,std::string const &)", "isEnabled(libsorn::ModulePackage const *)")
LAMIRA_STATE_FUNCTION(isDisabled, 1, containerPackage, 2, fromState(c.isDisabled(p)),
                      fromState(c.isDisabled(t[0].get())), "isDisabled(std::string const &)",
                      "isDisabled(libsorn::ModulePackage const *)")

#undef LAMIRA_STATE_FUNCTION

PyObject* activeById(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_isModuleActive";
    PyObject* objects[2];
    Container* container;
    int32_t id;
    if (!unpack(args, function, 2, objects, &container) || !SWIG_ConvertLongArg(objects[1], &id, {function, 2, "Id"}))
        return nullptr;
    return SWIG_Guarded([&] { return fromState(container->isModuleActive(id)); });
}

PyObject* activeByPackage(PyObject*, PyObject* args)
{
    return withPackage(args, "ModulePackageContainer_isModuleActive", 2,
                       [](Container& c, Package* p, const std::string*) { return fromState(c.isModuleActive(p)); });
}

PyObject* _wrap_ModulePackageContainer_isModuleActive(PyObject* self, PyObject* args)
{
    static const swig_overload_form forms[] = {
        {2, containerPackage, activeByPackage},
        {2, [](PyObject* const* argv) { return isContainer(argv[0]) && SWIG_CheckLong(argv[1]); }, activeById},
    };
    static const char* const prototypes[] = {"libsorn::ModulePackageContainer::isModuleActive(Id)",
                                             "libsorn::ModulePackageContainer::isModuleActive(libsorn::ModulePackage "
                                             "const *)"};
    return SWIG_Python_Dispatch(self, args, "ModulePackageContainer_isModuleActive", forms, 2, prototypes, 2);
}

PyObject* _wrap_ModulePackageContainer_getModuleState(PyObject*, PyObject* args)
{
    return withTexts<1>(args, "ModulePackageContainer_getModuleState",
                        [](Container& c, SwigStringArg(&t)[1])
                        { return SWIG_From_long(static_cast<int32_t>(c.getModuleState(t[0].get()))); });
}

PyObject* _wrap_ModulePackageContainer_enableDependencyTree(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_enableDependencyTree";
    PyObject* objects[2];
    Container* container;
    PackageVector* packages;
    if (!unpack(args, function, 2, objects, &container) ||
        !SWIG_ConvertNonNullArg(objects[1], &packages, moduleType(SWIGTYPE_p_VectorModulePackagePtr),
                                {function, 2,
                                 "std::vector< libsorn::ModulePackage *,std::allocator< "
                                 "libsorn::ModulePackage * > > &"}))
        return nullptr;
    return SWIG_Guarded(
        [&]
        {
            container->enableDependencyTree(*packages);
            return SWIG_None();
        });
}

// Stream and profile reports.
PyObject* _wrap_ModulePackageContainer_getEnabledStream(PyObject*, PyObject* args)
{
    return withTexts<1>(args, "ModulePackageContainer_getEnabledStream",
                        [](Container& c, SwigStringArg(&t)[1])
                        { return SWIG_From_std_string(c.getEnabledStream(t[0].get())); });
}

PyObject* _wrap_ModulePackageContainer_getDefaultStream(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_getDefaultStream";
    PyObject* objects[2];
    Container* container;
    SwigStringArg name[1];
    if (!unpack(args, function, 2, objects, &container, container_const_ptr) ||
        !convertTexts(objects, function, 2, name))
        return nullptr;
    return SWIG_Guarded([&] { return SWIG_From_std_string(container->getDefaultStream(name[0].get())); });
}

PyObject* _wrap_ModulePackageContainer_getDefaultProfiles(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_getDefaultProfiles";
    PyObject* objects[3];
    Container* container;
    SwigStringArg texts[2];
    if (!unpack(args, function, 3, objects, &container) || !convertTextValues(objects, function, 2, texts))
        return nullptr;
    return SWIG_Guarded([&] { return swig::from(container->getDefaultProfiles(texts[0].get(), texts[1].get())); });
}

PyObject* allInstalledProfiles(PyObject*, PyObject* args)
{
    return containerCall(args, "ModulePackageContainer_getInstalledProfiles",
                         [](Container& c) { return swig::from(c.getInstalledProfiles()); });
}

PyObject* moduleInstalledProfiles(PyObject*, PyObject* args)
{
    const char* const function = "ModulePackageContainer_getInstalledProfiles";
    PyObject* objects[2];
    Container* container;
    SwigStringArg name[1];
    if (!unpack(args, function, 2, objects, &container) || !convertTextValues(objects, function, 2, name))
        return nullptr;
    return SWIG_Guarded([&] { return swig::from(container->getInstalledProfiles(name[0].get())); });
}

PyObject* _wrap_ModulePackageContainer_getInstalledProfiles(PyObject* self, PyObject* args)
{
    static const swig_overload_form forms[] = {{1, containerOnly, allInstalledProfiles},
                                               {2, containerTexts<1>, moduleInstalledProfiles}};
    static const char* const prototypes[] = {"libsorn::ModulePackageContainer::getInstalledProfiles()",
                                             "libsorn::ModulePackageContainer::getInstalledProfiles(std::string)"};
    return SWIG_Python_Dispatch(self, args, "ModulePackageContainer_getInstalledProfiles", forms, 2, prototypes, 2);
}

#define LAMIRA_METHOD(name)                                                                                            \
    {                                                                                                                  \
#name, _wrap_##name, METH_VARARGS, nullptr                                                                     \
    }
#define LAMIRA_CONTAINER_METHOD(name) LAMIRA_METHOD(ModulePackageContainer_##name)

const PyMethodDef container_methods[] = {
    LAMIRA_METHOD(new_ModulePackageContainer),
    LAMIRA_METHOD(delete_ModulePackageContainer),
    LAMIRA_CONTAINER_METHOD(add),
    LAMIRA_CONTAINER_METHOD(addDefaultsFromDisk),
    LAMIRA_CONTAINER_METHOD(moduleDefaultsResolve),
    LAMIRA_CONTAINER_METHOD(addPlatformPackage),
    LAMIRA_CONTAINER_METHOD(createConflictsBetweenStreams),
    LAMIRA_CONTAINER_METHOD(empty),
    LAMIRA_CONTAINER_METHOD(getModulePackage),
    LAMIRA_CONTAINER_METHOD(getModulePackages),
    LAMIRA_CONTAINER_METHOD(getLatestModulesPerRepo),
    LAMIRA_CONTAINER_METHOD(requiresModuleEnablement),
    LAMIRA_CONTAINER_METHOD(enable),
    LAMIRA_CONTAINER_METHOD(disable),
    LAMIRA_CONTAINER_METHOD(reset),
    LAMIRA_CONTAINER_METHOD(install),
    LAMIRA_CONTAINER_METHOD(uninstall),
    LAMIRA_CONTAINER_METHOD(save),
    LAMIRA_CONTAINER_METHOD(rollback),
    LAMIRA_CONTAINER_METHOD(isChanged),
    LAMIRA_CONTAINER_METHOD(isEnabled),
    LAMIRA_CONTAINER_METHOD(isDisabled),
    LAMIRA_CONTAINER_METHOD(getModuleState),
    LAMIRA_CONTAINER_METHOD(getInstalledPkgNames),
    LAMIRA_CONTAINER_METHOD(getReport),
    LAMIRA_CONTAINER_METHOD(getDefaultProfiles),
    LAMIRA_CONTAINER_METHOD(getDefaultStream),
    LAMIRA_CONTAINER_METHOD(getEnabledStream),
    LAMIRA_CONTAINER_METHOD(getEnabledStreams),
    LAMIRA_CONTAINER_METHOD(getDisabledModules),
    LAMIRA_CONTAINER_METHOD(getDisabledStreams),
    LAMIRA_CONTAINER_METHOD(getResetModules),
    LAMIRA_CONTAINER_METHOD(getResetStreams),
    LAMIRA_CONTAINER_METHOD(getSwitchedStreams),
    LAMIRA_CONTAINER_METHOD(getInstalledProfiles),
    LAMIRA_CONTAINER_METHOD(getRemovedProfiles),
    LAMIRA_CONTAINER_METHOD(query),
    LAMIRA_CONTAINER_METHOD(enableDependencyTree),
    LAMIRA_CONTAINER_METHOD(resolveActiveModulePackages),
    LAMIRA_CONTAINER_METHOD(isModuleActive),
    LAMIRA_CONTAINER_METHOD(loadFailSafeData),
    LAMIRA_CONTAINER_METHOD(updateFailSafeData),
    {"ModulePackageContainer_swigregister", ModulePackageContainer_swigregister, METH_VARARGS, nullptr},
};

#undef LAMIRA_CONTAINER_METHOD
#undef LAMIRA_METHOD

} // namespace

MethodList containerMethods()
{
    return {container_methods, sizeof(container_methods) / sizeof(container_methods[0])};
}

void registerContainerResultDestroy()
{
    SWIG_Python_SetNativeDestroy(moduleType(SWIGTYPE_p_pair_ResolvedModules),
                                 [](void* address) { delete static_cast<ResolvedModules*>(address); });
}
