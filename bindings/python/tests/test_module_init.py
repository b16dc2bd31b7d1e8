"""Start-up of _module: method table, constants, shared type table, registration."""

import ctypes
import importlib
import sys
import types
import unittest

import _module
import _peer_a

REGISTRATION_FUNCTIONS = (
    "SwigPyIterator_swigregister",
    "VectorModulePackagePtr_swigregister",
    "VectorVectorVectorModulePackagePtr_swigregister",
    "VectorModuleProfile_swigregister",
    "VectorModuleDependencies_swigregister",
    "VectorString_swigregister",
    "MapStringVectorString_swigregister",
    "VectorMapStringVectorString_swigregister",
    "ModulePackage_swigregister",
    "ModulePackageContainer_swigregister",
    "ModuleProfile_swigregister",
    "ModuleDependencies_swigregister",
)

CONSTANTS = {
    "ModulePackageContainer_ModuleState_UNKNOWN": 0,
    "ModulePackageContainer_ModuleState_ENABLED": 1,
    "ModulePackageContainer_ModuleState_DISABLED": 2,
    "ModulePackageContainer_ModuleState_DEFAULT": 3,
    "ModulePackageContainer_ModuleState_INSTALLED": 4,
    "ModulePackageContainer_ModuleErrorType_NO_ERROR": 0,
    "ModulePackageContainer_ModuleErrorType_ERROR_IN_DEFAULTS": 1,
    "ModulePackageContainer_ModuleErrorType_ERROR": 2,
    "ModulePackageContainer_ModuleErrorType_CANNOT_RESOLVE_MODULES": 3,
}


class MethodTableTest(unittest.TestCase):
    def test_registration_functions_are_builtins_without_documentation(self):
        for name in REGISTRATION_FUNCTIONS + ("SWIG_PyInstanceMethod_New",):
            with self.subTest(name=name):
                function = getattr(_module, name)
                self.assertIsInstance(function, types.BuiltinFunctionType)
                self.assertIsNone(function.__doc__)

    def test_module_has_no_documentation(self):
        self.assertEqual(_module.__name__, "_module")
        self.assertIsNone(_module.__doc__)

    def test_constants_are_plain_ints(self):
        for name, value in CONSTANTS.items():
            with self.subTest(name=name):
                self.assertIs(type(getattr(_module, name)), int)
                self.assertEqual(getattr(_module, name), value)

    def test_instance_method_binds_the_instance(self):
        def describe(self, suffix):
            return (type(self).__name__, suffix)

        method = _module.SWIG_PyInstanceMethod_New(describe)
        self.assertEqual(type(method).__name__, "instancemethod")
        owner = type("Owner", (), {"describe": method})
        self.assertEqual(owner().describe("x"), ("Owner", "x"))
        self.assertIs(method.__func__, describe)

    def test_instance_method_takes_exactly_one_object(self):
        with self.assertRaises(TypeError):
            _module.SWIG_PyInstanceMethod_New()
        with self.assertRaises(TypeError):
            _module.SWIG_PyInstanceMethod_New(len, len)


class RegistrationArgumentsTest(unittest.TestCase):
    def test_wrong_argument_count_raises_interpreter_error(self):
        for args in ((), (object, object)):
            with self.subTest(count=len(args)):
                with self.assertRaisesRegex(TypeError, "swigregister"):
                    _module.ModulePackage_swigregister(*args)

    def test_registration_returns_none(self):
        self.assertIsNone(_module.ModuleProfile_swigregister(type("ModuleProfile", (), {})))


class SharedTableTest(unittest.TestCase):
    def test_capsule_lives_in_module_without_file(self):
        holder = sys.modules["swig_runtime_data4"]
        self.assertFalse(hasattr(holder, "__file__"))
        self.assertEqual(type(holder.type_pointer_capsule).__name__, "PyCapsule")

    def test_other_module_finds_descriptors_of_this_module(self):
        self.assertEqual(_peer_a.shared_modules(), 2)
        self.assertEqual(_peer_a.type_query("swig::SwigPyIterator *"), "_p_swig__SwigPyIterator")

    def test_repeated_import_joins_the_list_once(self):
        del sys.modules["_module"]
        again = importlib.import_module("_module")
        self.assertEqual(again.ModulePackageContainer_ModuleState_DEFAULT, 3)
        self.assertEqual(_peer_a.shared_modules(), 2)

    def test_second_initialisation_makes_new_module_and_skips_merge(self):
        library = ctypes.PyDLL(_module.__file__)
        library.PyInit__module.restype = ctypes.py_object
        second = library.PyInit__module()
        self.assertIsNot(second, _module)
        self.assertEqual(second.ModulePackageContainer_ModuleErrorType_CANNOT_RESOLVE_MODULES, 3)
        self.assertEqual(_peer_a.shared_modules(), 2)
        self.assertEqual(_peer_a.type_query("_p_char"), "_p_char")


if __name__ == "__main__":
    unittest.main()
