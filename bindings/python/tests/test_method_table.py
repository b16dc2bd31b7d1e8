"""The whole method table of _module: 332 functions in table order and 9 constants."""

import types
import unittest

import _module

ITERATOR = ["delete_SwigPyIterator"] + ["SwigPyIterator_" + name for name in (
    "value", "incr", "decr", "distance", "equal", "copy", "next", "__next__", "previous", "advance", "__eq__",
    "__ne__", "__iadd__", "__isub__", "__add__", "__sub__", "swigregister")]

VECTOR_SUFFIXES = ("_iterator", "___nonzero__", "___bool__", "___len__", "___getslice__", "___setslice__",
                   "___delslice__", "___delitem__", "___getitem__", "___setitem__", "_pop", "_append", "_empty",
                   "_size", "_swap", "_begin", "_end", "_rbegin", "_rend", "_clear", "_get_allocator", "_pop_back",
                   "_erase", "new", "_push_back", "_front", "_back", "_assign", "_resize", "_insert", "_reserve",
                   "_capacity", "delete", "_swigregister")

MAP_SUFFIXES = ("_iterator", "___nonzero__", "___bool__", "___len__", "___getitem__", "___delitem__", "_has_key",
                "_keys", "_values", "_items", "___contains__", "_key_iterator", "_value_iterator", "___setitem__",
                "_asdict", "new", "_empty", "_size", "_swap", "_begin", "_end", "_rbegin", "_rend", "_clear",
                "_get_allocator", "_count", "_erase", "_find", "_lower_bound", "_upper_bound", "delete",
                "_swigregister")

PACKAGE = ["delete_ModulePackage"] + ["ModulePackage_" + name for name in (
    "getNameCStr", "getName", "getStreamCStr", "getStream", "getNameStream", "getNameStreamVersion", "getRepoID",
    "getVersion", "getVersionNum", "getContextCStr", "getContext", "getArchCStr", "getArch", "getFullIdentifier",
    "getSummary", "getDescription", "getArtifacts", "getProfiles", "getModuleDependencies", "addStreamConflict",
    "getId", "getYaml", "swigregister")]

CONTAINER = ["new_ModulePackageContainer", "delete_ModulePackageContainer"] + [
    "ModulePackageContainer_" + name for name in (
        "add", "addDefaultsFromDisk", "moduleDefaultsResolve", "addPlatformPackage", "createConflictsBetweenStreams",
        "empty", "getModulePackage", "getModulePackages", "getLatestModulesPerRepo", "requiresModuleEnablement",
        "enable", "disable", "reset", "install", "uninstall", "save", "rollback", "isChanged", "isEnabled",
        "isDisabled", "getModuleState", "getInstalledPkgNames", "getReport", "getDefaultProfiles",
        "getDefaultStream", "getEnabledStream", "getEnabledStreams", "getDisabledModules", "getDisabledStreams",
        "getResetModules", "getResetStreams", "getSwitchedStreams", "getInstalledProfiles", "getRemovedProfiles",
        "query", "enableDependencyTree", "resolveActiveModulePackages", "isModuleActive", "loadFailSafeData",
        "updateFailSafeData", "swigregister")]

PROFILE = ["new_ModuleProfile", "ModuleProfile_getName", "ModuleProfile_getDescription", "ModuleProfile_getContent",
           "delete_ModuleProfile", "ModuleProfile_swigregister"]
DEPENDENCIES = ["new_ModuleDependencies", "ModuleDependencies_getRequires", "delete_ModuleDependencies",
                "ModuleDependencies_swigregister"]


def family(name, suffixes):
    return [("new_" + name if suffix == "new" else "delete_" + name if suffix == "delete" else name + suffix)
            for suffix in suffixes]


EXPECTED = (["SWIG_PyInstanceMethod_New"] + ITERATOR + family("VectorModulePackagePtr", VECTOR_SUFFIXES) +
            family("VectorVectorVectorModulePackagePtr", VECTOR_SUFFIXES) +
            family("VectorModuleProfile", VECTOR_SUFFIXES) + family("VectorModuleDependencies", VECTOR_SUFFIXES) +
            family("VectorString", VECTOR_SUFFIXES) + family("MapStringVectorString", MAP_SUFFIXES) +
            family("VectorMapStringVectorString", VECTOR_SUFFIXES) + PACKAGE + CONTAINER + PROFILE + DEPENDENCIES)

CONSTANTS = ["ModulePackageContainer_ModuleState_" + name for name in
             ("UNKNOWN", "ENABLED", "DISABLED", "DEFAULT", "INSTALLED")] + [
    "ModulePackageContainer_ModuleErrorType_" + name for name in
    ("NO_ERROR", "ERROR_IN_DEFAULTS", "ERROR", "CANNOT_RESOLVE_MODULES")]


class MethodTableTest(unittest.TestCase):
    def test_the_332_functions_stand_in_table_order(self):
        self.assertEqual(len(EXPECTED), 332)
        functions = [name for name, value in vars(_module).items() if isinstance(value, types.BuiltinFunctionType)]
        self.assertEqual(functions, EXPECTED)
        for name in functions:
            self.assertIsNone(getattr(_module, name).__doc__, name)

    def test_the_nine_constants_follow_the_functions(self):
        names = list(vars(_module))
        constants = [name for name in names if isinstance(vars(_module)[name], int)]
        self.assertEqual(constants, CONSTANTS)
        self.assertEqual([vars(_module)[name] for name in constants], [0, 1, 2, 3, 4, 0, 1, 2, 3])


if __name__ == "__main__":
    unittest.main()
