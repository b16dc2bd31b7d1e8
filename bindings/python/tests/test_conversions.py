"""Wrapper convention: argument conversions, overload dispatch, exception translation."""

import unittest

import _module  # noqa: F401  (the module whose runtime the peer shares)
import _peer_a

import support
from support import Faults


class Text(str):
    pass


class Number(int):
    pass


PACKAGE_SELF = "libsorn::ModulePackage const *"


class ArgumentErrorTest(unittest.TestCase):
    def test_refused_arguments(self):
        cases = [
            (_peer_a.echo_reference, (b"x",), TypeError, "in method 'echo_reference', argument 1 of type 'std::string const &'"),
            (_peer_a.echo_reference, ("a\ud800",), TypeError, "in method 'echo_reference', argument 1 of type 'std::string const &'"),
            (_peer_a.echo_reference, (5,), TypeError, "in method 'echo_reference', argument 1 of type 'std::string const &'"),
            (_peer_a.echo_reference, (None,), ValueError,
             "invalid null reference in method 'echo_reference', argument 1 of type 'std::string const &'"),
            (_peer_a.echo_value, (None,), TypeError, "in method 'echo_value', argument 1 of type 'std::string'"),
            (_peer_a.echo_value, (b"x",), TypeError, "in method 'echo_value', argument 1 of type 'std::string'"),
            (_peer_a.char_length, (b"x",), TypeError, "in method 'char_length', argument 1 of type 'char const *'"),
            (_peer_a.invert, (1,), TypeError, "in method 'invert', argument 1 of type 'bool'"),
            (_peer_a.invert, (None,), TypeError, "in method 'invert', argument 1 of type 'bool'"),
            (_peer_a.negate, (1.0,), TypeError, "in method 'negate', argument 1 of type 'int'"),
            (_peer_a.negate, ("1",), TypeError, "in method 'negate', argument 1 of type 'int'"),
            (_peer_a.negate, (2**31,), OverflowError, "in method 'negate', argument 1 of type 'int'"),
            (_peer_a.negate, (-2**31 - 1,), OverflowError, "in method 'negate', argument 1 of type 'int'"),
            (_peer_a.same_size, (-1,), OverflowError, "in method 'same_size', argument 1 of type 'size_t'"),
            (_peer_a.same_size, (2**32,), OverflowError, "in method 'same_size', argument 1 of type 'size_t'"),
            (_peer_a.same_size, (2**70,), OverflowError, "in method 'same_size', argument 1 of type 'size_t'"),
            (_peer_a.multiply, (1, "2"), TypeError, "in method 'multiply', argument 2 of type 'int'"),
            (_peer_a.Package_getName, (5,), TypeError, "in method 'Package_getName', argument 1 of type '%s'" % PACKAGE_SELF),
            (_peer_a.Package_getName, (None,), ValueError,
             "invalid null reference in method 'Package_getName', argument 1 of type '%s'" % PACKAGE_SELF),
        ]
        for function, args, exception, message in cases:
            with self.subTest(function=function.__name__, args=args):
                with self.assertRaises(exception) as caught:
                    function(*args)
                self.assertIs(type(caught.exception), exception)
                self.assertEqual(str(caught.exception), message)

    def test_wrong_argument_count_is_the_interpreters_error(self):
        for args in ((), ("a", "b")):
            with self.subTest(count=len(args)):
                with self.assertRaises(TypeError) as caught:
                    _peer_a.echo_reference(*args)
                self.assertIn("echo_reference()", str(caught.exception))
                self.assertNotIn("in method", str(caught.exception))


class ConvertedValueTest(unittest.TestCase):
    def test_accepted_arguments_and_results(self):
        cases = [
            (_peer_a.echo_reference, ("a\0b",), "a\0b"),
            (_peer_a.echo_reference, (Text("sub"),), "sub"),
            (_peer_a.echo_value, ("h\u00e9llo \u20ac",), "h\u00e9llo \u20ac"),
            (_peer_a.echo_reference, ("",), ""),
            (_peer_a.char_length, (None,), -1),
            (_peer_a.char_length, ("abc",), 3),
            (_peer_a.char_length, ("\u00e9",), 2),
            (_peer_a.invert, (True,), False),
            (_peer_a.invert, (False,), True),
            (_peer_a.negate, (True,), -1),
            (_peer_a.negate, (Number(4),), -4),
            (_peer_a.negate, (-2**31,), 2**31),
            (_peer_a.negate, (2**31 - 1,), -(2**31 - 1)),
            (_peer_a.multiply, (2**31 - 1, -2**31), -(2**62 - 2**31)),
            (_peer_a.same_size, (0,), 0),
            (_peer_a.same_size, (4294967295,), 4294967295),
            (_peer_a.same_size, (2**31,), 2**31),
            (_peer_a.same_size, (True,), 1),
            (_peer_a.multiply, (65536, 65536), 2**32),
            (_peer_a.multiply, (-65536, 65536), -2**32),
            (_peer_a.multiply, (-2**31, -2**31), 2**62),
            (_peer_a.byte_text, (0xFF,), "\udcff"),
            (_peer_a.byte_text, (0x61,), "a"),
        ]
        for function, args, expected in cases:
            with self.subTest(function=function.__name__, args=args):
                result = function(*args)
                self.assertIs(type(result), type(expected))
                self.assertEqual(result, expected)

    def test_undecodable_result_cannot_be_passed_back(self):
        text = _peer_a.byte_text(0xFE)
        with self.assertRaisesRegex(TypeError, "^in method 'echo_reference'"):
            _peer_a.echo_reference(text)

    def test_wrapped_string_of_shared_table_is_accepted(self):
        wrapped = _peer_a.new_String("wrapped text")
        self.addCleanup(_peer_a.delete_String, wrapped)
        self.assertEqual(_peer_a.echo_reference(wrapped), "wrapped text")
        self.assertEqual(_peer_a.echo_value(wrapped), "wrapped text")


class OverloadTest(unittest.TestCase):
    MESSAGE = ("Wrong number or type of arguments for overloaded function 'pick'.\n"
               "  Possible C/C++ prototypes are:\n"
               "    peer::pick(libsorn::ModulePackage const *,std::string const &)\n"
               "    peer::pick(libsorn::ModulePackage const *)\n"
               "    peer::pick(int,int)\n")

    def setUp(self):
        self.package = _peer_a.new_Package("name: perl")
        self.addCleanup(_peer_a.delete_Package, self.package)

    def test_forms_chosen_by_count_and_probes(self):
        self.assertEqual(_peer_a.pick(self.package), "package")
        self.assertEqual(_peer_a.pick(self.package, "x"), "package and x")
        self.assertEqual(_peer_a.pick(1, True), "numbers")

    def test_no_matching_form_lists_every_prototype(self):
        for args in ((), (1,), ("a", "b"), (self.package, 5), (1, 2, 3), (1, 2**31)):
            with self.subTest(args=args):
                with self.assertRaises(NotImplementedError) as caught:
                    _peer_a.pick(*args)
                self.assertEqual(str(caught.exception), self.MESSAGE)

    def test_form_whose_probe_passes_reports_its_own_error(self):
        with self.assertRaisesRegex(ValueError, "^invalid null reference in method 'pick', argument 2 of type "
                                                "'std::string const &'$"):
            _peer_a.pick(self.package, None)
        with self.assertRaisesRegex(ValueError, "^invalid null reference in method 'pick', argument 1"):
            _peer_a.pick(None)


class ExceptionTranslationTest(support.FaultTestCase):
    def setUp(self):
        super().setUp()
        self.package = _peer_a.new_Package("name: perl\nstream: 5.30\nversion: 20200101000000")
        self.addCleanup(_peer_a.delete_Package, self.package)

    def test_library_exceptions_become_runtime_error(self):
        for fault in (Faults.RUNTIME_ERROR, Faults.OUT_OF_RANGE, Faults.INVALID_ARGUMENT):
            with self.subTest(fault=fault):
                self.faults.arm("ModulePackage::getName", fault, "no name %d" % fault)
                with self.assertRaises(RuntimeError) as caught:
                    _peer_a.Package_getName(self.package)
                self.assertIs(type(caught.exception), RuntimeError)
                self.assertEqual(str(caught.exception), "no name %d" % fault)

    def test_container_handlers_come_first(self):
        cases = [(Faults.OUT_OF_RANGE, IndexError), (Faults.INVALID_ARGUMENT, ValueError),
                 (Faults.RUNTIME_ERROR, RuntimeError)]
        for fault, exception in cases:
            with self.subTest(fault=fault):
                self.faults.arm("ModulePackage::getStream", fault, "stream %d" % fault)
                with self.assertRaises(exception) as caught:
                    _peer_a.Package_getStreamChecked(self.package)
                self.assertIs(type(caught.exception), exception)
                self.assertEqual(str(caught.exception), "stream %d" % fault)

    def test_other_exceptions_do_not_escape(self):
        self.faults.arm("ModulePackage::getName", Faults.NOT_STD, "not std")
        with self.assertRaisesRegex(RuntimeError, "^unknown exception$"):
            _peer_a.Package_getName(self.package)

    def test_calls_work_again_after_a_failure(self):
        self.faults.arm("ModulePackage::getVersionNum", Faults.RUNTIME_ERROR, "later")
        with self.assertRaises(RuntimeError):
            _peer_a.Package_getVersionNum(self.package)
        self.faults.reset()
        self.assertEqual(_peer_a.Package_getVersionNum(self.package), 20200101000000)

    def test_null_character_pointer_result_is_none(self):
        self.assertEqual(_peer_a.Package_getNameCStr(self.package), "perl")
        self.faults.arm("ModulePackage::getNameCStr", Faults.NULL_TEXT)
        self.assertIsNone(_peer_a.Package_getNameCStr(self.package))

    def test_library_refusal_of_document(self):
        with self.assertRaisesRegex(RuntimeError, "^libsorn: line 1: expected 'key: value'$"):
            _peer_a.new_Package("no colon")


class ErrorHelperTest(unittest.TestCase):
    def test_status_codes_map_to_exception_types(self):
        cases = {-1: TypeError, -2: OSError, -3: RuntimeError, -4: IndexError, -5: TypeError,
                 -6: ZeroDivisionError, -7: OverflowError, -8: SyntaxError, -9: ValueError,
                 -10: SystemError, -11: AttributeError, -12: MemoryError, -13: RuntimeError,
                 -100: RuntimeError}
        for status, exception in cases.items():
            with self.subTest(status=status):
                self.assertIs(_peer_a.error_type(status), exception)

    def test_added_message_extends_pending_exception(self):
        with self.assertRaises(ValueError) as caught:
            _peer_a.add_error_msg("in sequence element 2", True)
        self.assertEqual(str(caught.exception), "first in sequence element 2")
        with self.assertRaises(RuntimeError) as caught:
            _peer_a.add_error_msg("alone", False)
        self.assertEqual(str(caught.exception), "alone")

    def test_error_object_is_raised_with_its_value(self):
        for value in (None, 5):
            with self.subTest(value=value):
                with self.assertRaises(StopIteration) as caught:
                    _peer_a.raise_stop(value)
                self.assertEqual(caught.exception.value, value)


if __name__ == "__main__":
    unittest.main()
